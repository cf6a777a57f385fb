#include "settings/recordfile.h"

#include "common/fileio.h"

#include <QStringDecoder>

#include <limits>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------
// Writing

void RecordWriter::addString(const QString &text)
{
    if (m_unrecordable.isEmpty() && (text.contains(u'\r') || text.contains(u'\n')))
        m_unrecordable = text;
    // Nothing inside the text is escaped or doubled: a quote in the text is written
    // as it is, and the reader takes a quoted field up to the last quote of its line.
    m_bytes += '"';
    m_bytes += text.toUtf8();
    m_bytes += "\"\r\n";
}

void RecordWriter::addNumber(qint64 value)
{
    // QByteArray::number is locale-independent: bare decimal digits, "-" when negative.
    m_bytes += QByteArray::number(value);
    m_bytes += "\r\n";
}

Status RecordWriter::writeTo(const QString &path) const
{
    if (!m_unrecordable.isEmpty()) {
        QString shown = m_unrecordable;
        shown.replace(u"\r\n"_s, u"⏎"_s).replace(u'\r', u'⏎').replace(u'\n', u'⏎');
        return Status::failure(
            u"改行を含むため設定ファイルに記録できません（前の記録のままです）: %1"_s.arg(shown));
    }
    return writeFileAtomically(path, m_bytes);
}

// ---------------------------------------------------------------------------
// Reading

namespace {

QString decodeRecords(const QByteArray &bytes)
{
    // Stateless, so that a sequence cut short at the end of the file counts as an
    // error instead of being dropped silently. A leading byte order mark is skipped.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;

    // Older files, or files written by other tools, in the Japanese ANSI code page.
    QStringDecoder cp932("Shift_JIS");
    if (cp932.isValid())
        return cp932.decode(bytes);
    // Without the codec, keep what UTF-8 made of it (invalid bytes as U+FFFD).
    return text;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Converts a decimal number (optional sign, digits, optional "." and fraction) to a
// whole number, rounding to the nearest and halves to even. Fails on anything else
// and on values outside [minimum, maximum].
bool convertWhole(QStringView field, qint64 minimum, qint64 maximum, qint64 *result)
{
    field = field.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == u'+' || field[i] == u'-')) {
        negative = field[i] == u'-';
        ++i;
    }

    // Every accepted value fits in 32 bits; a magnitude beyond this limit is out of
    // range whatever follows, and stops the accumulation before it can overflow.
    constexpr qint64 limit = qint64(1) << 40;
    qint64 magnitude = 0;
    bool tooLarge = false;
    qsizetype digits = 0;
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i, ++digits) {
        if (!tooLarge) {
            magnitude = magnitude * 10 + (field[i].unicode() - u'0');
            tooLarge = magnitude > limit;
        }
    }

    // The fraction only decides the rounding: its first digit against 5, and for an
    // exact 5 whether any later digit is non-zero.
    int firstFractionDigit = 0;
    bool restNonZero = false;
    if (i < field.size() && field[i] == u'.') {
        ++i;
        qsizetype fractionDigits = 0;
        for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i, ++fractionDigits) {
            const int digit = field[i].unicode() - u'0';
            if (fractionDigits == 0)
                firstFractionDigit = digit;
            else if (digit != 0)
                restNonZero = true;
        }
        digits += fractionDigits;
    }
    if (digits == 0 || i != field.size() || tooLarge)
        return false;

    const bool roundUp =
        firstFractionDigit > 5 || (firstFractionDigit == 5 && (restNonZero || magnitude % 2 == 1));
    if (roundUp)
        ++magnitude;
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < minimum || value > maximum)
        return false;
    *result = value;
    return true;
}

} // namespace

RecordReader::RecordReader(const QByteArray &bytes) : m_text(decodeRecords(bytes)) {}

Status RecordReader::open(const QString &path, RecordReader *reader)
{
    QByteArray bytes;
    const Status read = readWholeFile(path, &bytes);
    if (!read)
        return read;
    *reader = RecordReader(bytes);
    return Status::success();
}

bool RecordReader::atEnd() const
{
    return m_pos >= m_text.size();
}

// Takes the next field. A field that begins with a quote (after leading blanks)
// yields the text up to the last quote of its line, so that a string holding a
// quote reads back as it was written; without a closing quote it yields the rest of
// the line. Any other field yields the text up to the next comma or line end, blanks
// trimmed. After a field the reader stands behind the comma that ends it, or at the
// start of the next line. Lines end in CR LF, LF or a lone CR.
bool RecordReader::nextField(QString *field, bool *quoted)
{
    const qsizetype size = m_text.size();
    if (m_pos >= size)
        return false;

    const QChar *data = m_text.constData();
    qsizetype pos = m_pos;
    while (pos < size && isBlank(data[pos]))
        ++pos;

    // Where the field stops (a comma or the line end), and where the next one begins.
    qsizetype stop = pos;
    if (pos < size && data[pos] == u'"') {
        qsizetype lineEnd = pos + 1;
        while (lineEnd < size && !isLineEnd(data[lineEnd]))
            ++lineEnd;
        qsizetype closing = lineEnd - 1;
        while (closing > pos && data[closing] != u'"')
            --closing;
        if (closing > pos) {
            *field = m_text.sliced(pos + 1, closing - pos - 1);
            stop = closing + 1;
            while (stop < lineEnd && data[stop] != u',')
                ++stop;
        } else {
            *field = m_text.sliced(pos + 1, lineEnd - pos - 1);
            stop = lineEnd;
        }
        *quoted = true;
    } else {
        while (stop < size && data[stop] != u',' && !isLineEnd(data[stop]))
            ++stop;
        qsizetype end = stop;
        while (end > pos && isBlank(data[end - 1]))
            --end;
        *field = m_text.sliced(pos, end - pos);
        *quoted = false;
    }

    if (stop < size && data[stop] == u',') {
        m_pos = stop + 1;
    } else if (stop < size) {
        // A line end: CR LF counts as one.
        m_pos = stop + 1;
        if (data[stop] == u'\r' && m_pos < size && data[m_pos] == u'\n')
            ++m_pos;
    } else {
        m_pos = size;
    }
    return true;
}

bool RecordReader::readString(QString *destination)
{
    QString field;
    bool quoted = false;
    if (!nextField(&field, &quoted))
        return false;
    *destination = field;
    return true;
}

bool RecordReader::readWhole(qint64 minimum, qint64 maximum, qint64 *value)
{
    QString field;
    bool quoted = false;
    if (!nextField(&field, &quoted))
        return false;
    return convertWhole(field, minimum, maximum, value);
}
