// What the document codec knows of each encoding: the Unicode forms, the flags of
// an encoder that reports every character it cannot hold, and Shift_JIS's control
// codes as ICU reads them.
#include "components/encodingtraits.h"

#include <algorithm>
#include <cstring>

namespace {

bool hasRotatedControl(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x1A || u == 0x1C || u == 0x7F;
    });
}

void mapControls(QString *text, char16_t from1A, char16_t from1C, char16_t from7F)
{
    for (QChar &c : *text) {
        switch (c.unicode()) {
        case 0x1A:
            c = QChar(from1A);
            break;
        case 0x1C:
            c = QChar(from1C);
            break;
        case 0x7F:
            c = QChar(from7F);
            break;
        default:
            break;
        }
    }
}

} // namespace

namespace codec::detail {

// ---- Unicode forms and their byte order marks ----

const UnicodeForm *unicodeForm(const QByteArray &encoding)
{
    for (const UnicodeForm &form : UnicodeForms) {
        if (encoding == form.encoding)
            return &form;
    }
    return nullptr;
}

bool isUtf8(const QByteArray &encoding)
{
    return encoding == Utf8Name;
}

// Qt writes U+FFFD for a lone surrogate in UTF-32 without reporting it.
bool isUtf32(const QByteArray &encoding)
{
    return encoding.startsWith("UTF-32");
}

// A Unicode form's mark followed by the body.
QByteArray withMark(const UnicodeForm &form, QByteArrayView body)
{
    QByteArray marked;
    marked.reserve(form.markSize + body.size());
    marked.append(form.mark, form.markSize);
    marked.append(body);
    return marked;
}

// The flags of an encoder that reports every character it cannot hold. Stateless
// makes Qt's UTF-8 and ICU's encoders report a surrogate left open at the end instead
// of holding it back, but switches off the error count of Qt's Latin-1 encoder.
// (An encoder is built where it is used: a moved ICU encoder no longer counts its
// errors, since ICU keeps the address of the original's state.)
QStringConverter::Flags encoderFlags(const QByteArray &encoding)
{
    return QStringConverter::encodingForName(encoding.constData()) == QStringConverter::Latin1
               ? QStringConverter::Flags(QStringConverter::Flag::Default)
               : QStringConverter::Flags(QStringConverter::Flag::Stateless);
}

// ---- Shift_JIS control codes ----

// ICU's table for code page 932 rotates three control codes (byte 0x1A is read as
// U+001C, 0x1C as U+007F, 0x7F as U+001A) where Windows maps every byte below 0x80 to
// itself. The text keeps the Windows meaning, so a DEL byte is a DEL in the editor.
bool rotatesControls(const QByteArray &encoding)
{
    return encoding == ShiftJisName;
}

// ICU's reading -> the Windows reading.
void controlsFromIcu(QString *text)
{
    if (hasRotatedControl(*text))
        mapControls(text, 0x7F, 0x1A, 0x1C);
}

// The Windows reading -> what ICU writes as the same byte.
QString controlsForIcu(const QString &text)
{
    if (!hasRotatedControl(text))
        return text;
    QString copy = text;
    mapControls(&copy, 0x1C, 0x7F, 0x1A);
    return copy;
}

bool holdsRotatedControl(QByteArrayView bytes)
{
    const auto holds = [&](char byte) {
        return std::memchr(bytes.data(), byte, size_t(bytes.size())) != nullptr;
    };
    return !bytes.isEmpty() && (holds('\x1A') || holds('\x1C') || holds('\x7F'));
}

} // namespace codec::detail
