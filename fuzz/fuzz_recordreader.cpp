// The record reader of the settings files, given any bytes and any order of reads.
//
// The first byte is the reading plan: read i is kind (plan >> 2 * (i % 4)) & 3, where
// 0 and 3 read a string, 1 a 16-bit and 2 a 32-bit number. The rest is the file.
//
// Checked: every read consumes one field, so a file of n characters ends after at
// most n + 1 reads; a failed read leaves its destination alone; a number read agrees
// with an independent reading of the same field's text; and what was read, written
// again with the record writer, reads back the same.
#include "fuzzcheck.h"

#include "settings/recordfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <limits>
#include <optional>
#include <string>

namespace {

enum class ReadKind { String, Int16, Int32 };

ReadKind kindAt(std::uint8_t plan, qsizetype index)
{
    switch ((plan >> (2 * (index % 4))) & 3) {
    case 1:
        return ReadKind::Int16;
    case 2:
        return ReadKind::Int32;
    default:
        return ReadKind::String;
    }
}

// A field's text as a whole number, worked out on the decimal digits as written:
// optional sign, digits, optional "." and fraction, blanks around; rounded to the
// nearest, halves to even. Empty when the text is no number or the value does not
// fit in 40 bits (nothing that large is ever in range).
std::optional<qint64> referenceWhole(const QString &field)
{
    const std::string text = field.trimmed().toStdString();
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string whole;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        whole += text[i++];
    std::string fraction;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            fraction += text[i++];
    }
    if (i != text.size() || whole.size() + fraction.size() == 0)
        return std::nullopt;

    whole.erase(0, whole.find_first_not_of('0'));
    if (whole.size() > 12)
        return std::nullopt;
    qint64 magnitude = whole.empty() ? 0 : std::stoll(whole);
    if (magnitude > (qint64(1) << 40))
        return std::nullopt;
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (!fraction.empty()) {
        const bool half = fraction == "5";
        if (fraction[0] > '5' || (fraction[0] == '5' && !half) || (half && magnitude % 2 == 1))
            ++magnitude;
    }
    return negative ? -magnitude : magnitude;
}

bool inRange(const std::optional<qint64> &value, qint64 minimum, qint64 maximum)
{
    return value && *value >= minimum && *value <= maximum;
}

struct Field {
    ReadKind kind;
    QString text;
    qint64 number = 0;
};

// One read of the given kind; the value read, or nothing when the read fails.
std::optional<Field> readOne(RecordReader &reader, ReadKind kind)
{
    switch (kind) {
    case ReadKind::String: {
        const QString unchanged = QStringLiteral("\u2603 unchanged");
        QString value = unchanged;
        if (!reader.readString(&value)) {
            fuzzCheck(value == unchanged, "a failed string read leaves its destination alone");
            return std::nullopt;
        }
        return Field{kind, value};
    }
    case ReadKind::Int16: {
        qint16 value = 12345;
        if (!reader.readInt16(&value)) {
            fuzzCheck(value == 12345, "a failed int16 read leaves its destination alone");
            return std::nullopt;
        }
        return Field{kind, {}, value};
    }
    case ReadKind::Int32: {
        qint32 value = 1234567890;
        if (!reader.readInt32(&value)) {
            fuzzCheck(value == 1234567890, "a failed int32 read leaves its destination alone");
            return std::nullopt;
        }
        return Field{kind, {}, value};
    }
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t plan = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    // The reader under test follows the plan; a second one reads the same fields as
    // strings, so that each number read can be compared with its field's text.
    RecordReader reader(bytes);
    RecordReader asText(bytes);
    QList<Field> read;
    qsizetype reads = 0;
    while (!reader.atEnd()) {
        fuzzCheck(reads <= bytes.size(), "every read consumes a field");
        const ReadKind kind = kindAt(plan, reads);
        QString text;
        fuzzCheck(asText.readString(&text), "the same field reads as a string");
        const std::optional<Field> field = readOne(reader, kind);
        ++reads;
        fuzzCheck(reader.atEnd() == asText.atEnd(), "a field is consumed whatever its kind");

        const std::optional<qint64> expected = referenceWhole(text);
        switch (kind) {
        case ReadKind::String:
            fuzzCheck(field && field->text == text, "a string read never fails before the end");
            break;
        case ReadKind::Int16:
            fuzzCheck(field.has_value() == inRange(expected, std::numeric_limits<qint16>::min(),
                                                   std::numeric_limits<qint16>::max()),
                      "an int16 read succeeds exactly when its field is a number in range");
            fuzzCheck(!field || field->number == *expected, "an int16 read rounds as written");
            break;
        case ReadKind::Int32:
            fuzzCheck(field.has_value() == inRange(expected, std::numeric_limits<qint32>::min(),
                                                   std::numeric_limits<qint32>::max()),
                      "an int32 read succeeds exactly when its field is a number in range");
            fuzzCheck(!field || field->number == *expected, "an int32 read rounds as written");
            break;
        }
        if (field)
            read.append(*field);
    }
    fuzzCheck(reads <= bytes.size() + 1, "a file of n characters has at most n + 1 fields");
    fuzzCheck(!readOne(reader, kindAt(plan, reads)).has_value(), "every read fails at the end");

    // Written again, every value reads back as it was read.
    RecordWriter writer;
    for (const Field &field : std::as_const(read)) {
        if (field.kind == ReadKind::String)
            writer.addString(field.text);
        else
            writer.addNumber(field.number);
    }
    RecordReader again(writer.bytes());
    for (const Field &field : std::as_const(read)) {
        const std::optional<Field> back = readOne(again, field.kind);
        fuzzCheck(back && back->text == field.text && back->number == field.number,
                  "a value written by the record writer reads back the same");
    }
    fuzzCheck(again.atEnd(), "the rewritten file holds nothing more");
    return 0;
}
