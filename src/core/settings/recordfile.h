// The record format of the settings files: one value a line, each line ending in
// CR LF. Strings are written between double quotes, unescaped; numbers bare, in
// decimal, whatever the locale. Text is UTF-8; a file that is not valid UTF-8 is
// read as CP932.
#pragma once

#include "common/status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <limits>

class RecordWriter {
public:
    void addString(const QString &text);
    void addNumber(qint64 value);
    const QByteArray &bytes() const { return m_bytes; }
    // Replaces the file atomically with the records added so far. A string with a
    // line break cannot be read back as it was (a record ends at the line's end):
    // then nothing is written, the file keeps what it held, and the reason names
    // the string.
    Status writeTo(const QString &path) const;

private:
    QByteArray m_bytes;
    QString m_unrecordable; // the first string added that a record cannot hold
};

// Reads the fields of a record file in order, one per call. A read that fails
// (end of file, a value that does not convert, a number out of range) returns
// false and leaves its destination unchanged; the field is consumed all the same.
class RecordReader {
public:
    RecordReader() = default; // a reader with no records
    explicit RecordReader(const QByteArray &bytes);
    static Status open(const QString &path, RecordReader *reader);

    bool readString(QString *destination);
    // A whole decimal number within the destination's range.
    template <typename Integer> bool readInteger(Integer *destination)
    {
        qint64 value = 0;
        if (!readWhole(std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max(),
                       &value))
            return false;
        *destination = Integer(value);
        return true;
    }
    bool readInt16(qint16 *destination) { return readInteger(destination); }
    bool readInt32(qint32 *destination) { return readInteger(destination); }
    bool atEnd() const;

private:
    bool nextField(QString *field, bool *quoted);
    bool readWhole(qint64 minimum, qint64 maximum, qint64 *value);

    QString m_text;
    qsizetype m_pos = 0;
};
