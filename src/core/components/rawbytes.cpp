// The raw-byte store: UTF-8 storage with bytes that are not UTF-8 kept as they are,
// and its conversions to and from a QString, where each such byte is a code unit of
// U+DC80 to U+DCFF.
#include "components/rawbytes.h"

#include "components/documentcodec.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

using namespace codec::detail;

namespace {

bool isContinuation(QByteArrayView bytes, qsizetype i, unsigned char low = 0x80,
                    unsigned char high = 0xBF)
{
    if (i >= bytes.size())
        return false;
    const auto c = static_cast<unsigned char>(bytes[i]);
    return c >= low && c <= high;
}

// The length of the UTF-8 character that begins at bytes[i], by Unicode's table of
// well-formed sequences (no overlong form, no surrogate, nothing above U+10FFFF), or
// 0 when the byte there begins none. The same rule as QByteArrayView::isValidUtf8.
qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype i)
{
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return isContinuation(bytes, i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = c == 0xED ? 0x9F : 0xBF;
        return isContinuation(bytes, i + 1, low, high) && isContinuation(bytes, i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
        return isContinuation(bytes, i + 1, low, high) && isContinuation(bytes, i + 2) &&
                       isContinuation(bytes, i + 3)
                   ? 4
                   : 0;
    }
    return 0;
}

// The index of the first code unit that stands alone for a byte, or -1. The low
// half of a surrogate pair may lie in the same range (U+1F480 is D83D DC80).
qsizetype firstRawByte(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (isRawByte(c))
            return i;
    }
    return -1;
}

} // namespace

namespace codec::detail {

bool isRawByte(QChar c)
{
    return c.unicode() >= RawByteBase + 0x80 && c.unicode() <= RawByteBase + 0xFF;
}

Utf8Census takeUtf8Census(QByteArrayView bytes)
{
    Utf8Census census;
    for (qsizetype i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = utf8SequenceLength(bytes, i);
        if (length > 0) {
            ++census.characters;
            i += length;
        } else {
            ++census.invalid;
            ++i;
        }
    }
    return census;
}

} // namespace codec::detail

// QString::fromUtf8 drops a leading U+FEFF; the decoder keeps it, as every other
// character. Runs of characters are decoded at once, each byte between them
// becomes a code unit of its own.
QString textFromUtf8(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return QString();
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    if (utf8.isValidUtf8())
        return decoder.decode(utf8);
    QString text;
    text.reserve(utf8.size());
    qsizetype run = 0;
    for (qsizetype i = 0; i < utf8.size();) {
        const qsizetype length = utf8SequenceLength(utf8, i);
        if (length > 0) {
            i += length;
            continue;
        }
        text += decoder.decode(utf8.sliced(run, i - run));
        text += QChar(char16_t(RawByteBase + static_cast<unsigned char>(utf8[i])));
        run = ++i;
    }
    text += decoder.decode(utf8.sliced(run));
    return text;
}

QByteArray utf8FromText(QStringView text)
{
    const qsizetype first = firstRawByte(text);
    if (first < 0)
        return text.toUtf8();
    QByteArray utf8;
    utf8.reserve(text.size() * 3);
    qsizetype run = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (isRawByte(c)) {
            utf8 += text.sliced(run, i - run).toUtf8();
            utf8 += char(c.unicode() - RawByteBase);
            run = i + 1;
        }
    }
    utf8 += text.sliced(run).toUtf8();
    return utf8;
}

qsizetype countInvalidUtf8(QByteArrayView utf8)
{
    return utf8.isValidUtf8() ? 0 : takeUtf8Census(utf8).invalid;
}
