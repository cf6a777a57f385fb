#include "components/documentcodec.h"

#include "common/fileio.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringConverter::Flags DecodeFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

const QByteArray Utf8Name = QByteArrayLiteral("UTF-8");
const QByteArray ShiftJisName = QByteArrayLiteral("Shift_JIS");
const QByteArray EucJpName = QByteArrayLiteral("EUC-JP");
const QByteArray Iso2022JpName = QByteArrayLiteral("ISO-2022-JP");
const QByteArray Latin1Name = QByteArrayLiteral("ISO-8859-1");

// How much of the start of a page is searched for its declared charset, and how much
// of a document the statistical detector is shown.
constexpr qsizetype DeclarationWindow = 4096;
constexpr qsizetype DetectionWindow = 1024 * 1024;

// ---- Unicode forms and their byte order marks ----

struct UnicodeForm {
    const char *encoding;
    const char *mark;
    qsizetype markSize;
    qsizetype unitSize;
};

// UTF-32LE comes before UTF-16LE: its mark begins with the UTF-16LE mark.
const UnicodeForm UnicodeForms[] = {
    {"UTF-8", "\xEF\xBB\xBF", 3, 1},    {"UTF-32LE", "\xFF\xFE\0\0", 4, 4},
    {"UTF-32BE", "\0\0\xFE\xFF", 4, 4}, {"UTF-16LE", "\xFF\xFE", 2, 2},
    {"UTF-16BE", "\xFE\xFF", 2, 2},
};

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

// ---- UTF-8 with bytes that are not UTF-8 ----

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

// A byte that is not part of a UTF-8 character, in a QString.
constexpr char16_t RawByteBase = 0xDC00;

bool isRawByte(QChar c)
{
    return c.unicode() >= RawByteBase + 0x80 && c.unicode() <= RawByteBase + 0xFF;
}

// The characters of several bytes and the bytes that are not UTF-8 in a document.
struct Utf8Census {
    qsizetype characters = 0;
    qsizetype invalid = 0;
};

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

// UTF-8 but for a few bytes: at least as many characters of several bytes as bytes
// that are not UTF-8. Text in the legacy Japanese encodings, in the 8-bit ones and
// random bytes hold several times more bytes that are not UTF-8 than characters
// that happen to be.
bool isMostlyUtf8(QByteArrayView bytes)
{
    const Utf8Census census = takeUtf8Census(bytes);
    return census.characters > 0 && census.characters >= census.invalid;
}

// Where the first lone surrogate lies that does not stand for a raw byte, or -1.
qsizetype firstUnwritableSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate() && !isRawByte(c))
            return i;
    }
    return -1;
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

// Qt writes U+FFFD for a lone surrogate in UTF-32 without reporting it.
bool isUtf32(const QByteArray &encoding)
{
    return encoding.startsWith("UTF-32");
}

qsizetype firstLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return i;
    }
    return -1;
}

// A lone surrogate of UTF-16 becomes U+FFFD, the replacement character: the text of
// the editor holds none. Returns how many there were.
qsizetype replaceLoneSurrogates(QString *text)
{
    qsizetype replaced = 0;
    for (qsizetype i = firstLoneSurrogate(*text); i >= 0 && i < text->size(); ++i) {
        const QChar c = (*text)[i];
        if (c.isHighSurrogate() && i + 1 < text->size() && (*text)[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            (*text)[i] = QChar::ReplacementCharacter;
            ++replaced;
        }
    }
    return replaced;
}

// ---- Shift_JIS control codes ----

// ICU's table for code page 932 rotates three control codes (byte 0x1A is read as
// U+001C, 0x1C as U+007F, 0x7F as U+001A) where Windows maps every byte below 0x80 to
// itself. The text keeps the Windows meaning, so a DEL byte is a DEL in the editor.
bool rotatesControls(const QByteArray &encoding)
{
    return encoding == ShiftJisName;
}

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

// ---- Decoding candidates ----

// The name QStringConverter knows the encoding by (ICU's canonical name for the
// legacy ones, so "sjis", "CP932" and "windows-31j" all become "Shift_JIS"); empty
// when the encoding is not available, or when it does not keep ASCII as it is. A
// browser takes no such encoding from a page (EBCDIC, UTF-7; and the detector names
// "UTF-16" or "UTF-32" only from a mark, which decoding has already tried), and the
// line endings are counted on the bytes.
QByteArray canonicalName(const QByteArray &name)
{
    if (name.isEmpty())
        return {};
    const QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return {};
    const QByteArray canonical(decoder.name());
    // Unicode's compression schemes write ASCII as it is, but switch into modes in
    // which any byte, CR and LF too, is part of another character; no browser
    // reads them.
    if (canonical == "SCSU" || canonical == "BOCU-1")
        return {};
    const QByteArray ascii = QByteArrayLiteral("<meta charset=\"x-y_z.0:9\">\r\n\t ABC");
    QStringEncoder encoder(canonical.constData());
    if (encoder.encode(QString::fromLatin1(ascii)) != ascii)
        return {};
    return canonical;
}

// Decodes the whole of bytes; true only when every byte was understood.
bool decodeCleanly(const QByteArray &encoding, QByteArrayView bytes, QString *text)
{
    // Qt drops a trailing part of a UTF-16 or UTF-32 unit without reporting it.
    const qsizetype unitSize = encoding.startsWith("UTF-16") ? 2 : isUtf32(encoding) ? 4 : 1;
    if (bytes.size() % unitSize != 0)
        return false;
    QStringDecoder decoder(encoding.constData(), DecodeFlags);
    if (!decoder.isValid())
        return false;
    *text = decoder.decode(bytes);
    if (decoder.hasError())
        return false;
    if (rotatesControls(encoding))
        controlsFromIcu(text);
    return true;
}

bool encodesBackTo(const QString &text, const QByteArray &encoding, QByteArrayView bytes)
{
    QStringEncoder encoder(encoding.constData(), encoderFlags(encoding));
    const QByteArray back = encoder.encode(rotatesControls(encoding) ? controlsForIcu(text) : text);
    return !encoder.hasError() && back == bytes;
}

// How many bytes at the start of bytes the character was read from: the fewest
// that decode to it alone; 0 when none do.
qsizetype readLength(QStringView character, const QByteArray &encoding, QByteArrayView bytes)
{
    constexpr qsizetype Longest = 8;
    for (qsizetype length = 1; length <= std::min(bytes.size(), Longest); ++length) {
        QString decoded;
        if (decodeCleanly(encoding, bytes.first(length), &decoded) && decoded == character)
            return length;
    }
    return 0;
}

// The characters of text that the encoding writes under other bytes than the ones
// they were read from, once for each time. Each character is looked for at its
// place in bytes, the bytes it was decoded from; one found under other bytes is
// passed by the fewest bytes that decode to it. Where even that fails (an encoding
// with shift states), the walk ends with the characters found so far.
QString recodedCharacters(QStringView text, const QByteArray &encoding, QByteArrayView bytes)
{
    QHash<char32_t, QByteArray> codes;
    QString recoded;
    qsizetype at = 0;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QStringView character = text.sliced(i, pair ? 2 : 1);
        i += character.size();
        const char32_t key =
            pair ? QChar::surrogateToUcs4(character[0], character[1]) : character[0].unicode();
        auto code = codes.constFind(key);
        if (code == codes.constEnd()) {
            QStringEncoder encoder(encoding.constData(), encoderFlags(encoding));
            const QString one = character.toString();
            code = codes.insert(
                key, encoder.encode(rotatesControls(encoding) ? controlsForIcu(one) : one));
        }
        if (!code->isEmpty() && bytes.sliced(at).startsWith(*code)) {
            at += code->size();
            continue;
        }
        recoded += character;
        const qsizetype read = readLength(character, encoding, bytes.sliced(at));
        if (read == 0)
            break;
        at += read;
    }
    return recoded;
}

// The value after "charset" or "encoding" at from: optional blanks, '=', optional
// blanks, an optional quote, then the name.
QByteArray valueAfter(const QByteArray &tag, qsizetype from)
{
    auto skipBlanks = [&](qsizetype i) {
        while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' ||
                                  tag[i] == '\r' || tag[i] == '\f'))
            ++i;
        return i;
    };
    qsizetype i = skipBlanks(from);
    if (i >= tag.size() || tag[i] != '=')
        return {};
    i = skipBlanks(i + 1);
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\''))
        ++i;
    const qsizetype start = i;
    while (i < tag.size()) {
        const char c = tag[i];
        const bool nameChar = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                              c == '_' || c == '.' || c == ':';
        if (!nameChar)
            break;
        ++i;
    }
    return tag.mid(start, i - start);
}

// The charset a page declares near its start: <meta charset="...">, <meta
// http-equiv="Content-Type" content="text/html; charset=...">, or the encoding of an
// XML declaration. Names are read as a browser reads them: a page cannot declare
// UTF-16 or UTF-32 in its own bytes (that means UTF-8), and ISO-8859-1 and US-ASCII
// mean windows-1252.
QByteArray declaredCharset(QByteArrayView bytes)
{
    const QByteArray head =
        bytes.first(std::min(bytes.size(), DeclarationWindow)).toByteArray().toLower();
    QByteArray declared;
    if (head.startsWith("<?xml")) {
        const qsizetype end = head.indexOf("?>");
        const qsizetype at = head.indexOf("encoding");
        if (at >= 0 && (end < 0 || at < end))
            declared = valueAfter(head, at + 8);
    }
    for (qsizetype meta = head.indexOf("<meta"); declared.isEmpty() && meta >= 0;
         meta = head.indexOf("<meta", meta + 5)) {
        qsizetype end = head.indexOf('>', meta);
        if (end < 0)
            end = head.size();
        const QByteArray tag = head.mid(meta, end - meta);
        for (qsizetype at = tag.indexOf("charset"); declared.isEmpty() && at >= 0;
             at = tag.indexOf("charset", at + 7))
            declared = valueAfter(tag, at + 7);
    }
    if (declared.isEmpty())
        return {};
    if (declared.startsWith("utf-16") || declared.startsWith("utf-32") ||
        declared.startsWith("ucs-") || declared.startsWith("unicode"))
        return Utf8Name;
    if (declared == "iso-8859-1" || declared == "latin1" || declared == "us-ascii" ||
        declared == "ascii" || declared == "l1" || declared == "iso_8859-1")
        declared = QByteArrayLiteral("windows-1252");
    return canonicalName(declared);
}

// The statistical detector's guess, or empty when it has none.
QByteArray detectedCharset(QByteArrayView bytes)
{
    uchardet_t detector = uchardet_new();
    if (!detector)
        return {};
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), DetectionWindow));
    QByteArray guess;
    if (uchardet_handle_data(detector, sample.data(), size_t(sample.size())) == 0) {
        uchardet_data_end(detector);
        guess = QByteArray(uchardet_get_charset(detector));
    }
    uchardet_delete(detector);
    return canonicalName(guess);
}

// ---- Line endings ----

struct LineEndingCounts {
    qsizetype crLf = 0;
    qsizetype lf = 0;
    qsizetype cr = 0;
};

// For the encodings in which CR and LF are the single bytes 0x0D and 0x0A and never
// part of another character (UTF-8, the Japanese and the 8-bit encodings): counted on
// the bytes, which memchr scans far faster than a loop over the text.
LineEndingCounts countEndings(QByteArrayView bytes)
{
    LineEndingCounts counts;
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    qsizetype lineFeeds = 0;
    for (const char *p = begin; p < end; ++p) {
        p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!p)
            break;
        ++lineFeeds;
    }
    qsizetype returns = 0;
    for (const char *p = begin; p < end; ++p) {
        p = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
        if (!p)
            break;
        ++returns;
        if (p + 1 < end && p[1] == '\n')
            ++counts.crLf;
    }
    counts.lf = lineFeeds - counts.crLf;
    counts.cr = returns - counts.crLf;
    return counts;
}

LineEndingCounts countEndings(QStringView text)
{
    LineEndingCounts counts;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n') {
            ++counts.lf;
        } else if (c == u'\r') {
            if (i + 1 < size && text[i + 1] == u'\n') {
                ++counts.crLf;
                ++i;
            } else {
                ++counts.cr;
            }
        }
    }
    return counts;
}

// The most frequent ending; LF when there is none, and on a tie LF, then CR LF.
LineEnding mostFrequent(const LineEndingCounts &counts)
{
    LineEnding best = LineEnding::Lf;
    qsizetype bestCount = counts.lf;
    if (counts.crLf > bestCount) {
        best = LineEnding::CrLf;
        bestCount = counts.crLf;
    }
    if (counts.cr > bestCount)
        best = LineEnding::Cr;
    return best;
}

DecodedDocument finish(QString text, const QByteArray &encoding, bool byteOrderMark, bool exact,
                       QByteArrayView body)
{
    DecodedDocument document;
    document.format.encoding = encoding;
    document.format.byteOrderMark = byteOrderMark;
    document.format.exact = exact;
    const bool asciiLineEndings = !encoding.startsWith("UTF-16") && !encoding.startsWith("UTF-32");
    document.format.newLine =
        mostFrequent(asciiLineEndings ? countEndings(body) : countEndings(QStringView(text)));
    document.text = std::move(text);
    return document;
}

// A document whose text does not encode back to the bytes read.
DecodedDocument finishInexact(QString text, const QByteArray &encoding, QByteArrayView bytes)
{
    DecodedDocument document = finish(std::move(text), encoding, false, false, bytes);
    document.format.recoded = recodedCharacters(document.text, encoding, bytes);
    return document;
}

// ---- Unencodable characters ----

bool encodesCleanly(QStringView text, const QByteArray &encoding)
{
    QStringEncoder encoder(encoding.constData(), encoderFlags(encoding));
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError();
}

// The index of the first character the encoding cannot hold, in a text known to
// hold one: the range is halved, never between the two halves of a surrogate pair.
qsizetype firstUnencodable(QStringView text, const QByteArray &encoding)
{
    qsizetype low = 0;
    qsizetype high = text.size();
    for (;;) {
        const bool pairAtLow =
            low + 1 < high && text[low].isHighSurrogate() && text[low + 1].isLowSurrogate();
        const qsizetype firstLength = pairAtLow ? 2 : 1;
        if (high - low <= firstLength)
            return low;
        qsizetype middle = low + (high - low) / 2;
        if (text[middle].isLowSurrogate() && text[middle - 1].isHighSurrogate())
            middle = middle - 1 > low ? middle - 1 : middle + 1;
        if (encodesCleanly(text.sliced(low, middle - low), encoding))
            low = middle;
        else
            high = middle;
    }
}

// 1-based: CR LF, LF and CR each end a line.
qsizetype lineNumberAt(QStringView text, qsizetype index)
{
    qsizetype line = 1;
    for (qsizetype i = 0; i < index; ++i) {
        const QChar c = text[i];
        if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
            ++line;
    }
    return line;
}

QString describeUnencodable(QStringView text, qsizetype index, const QByteArray &encoding)
{
    char32_t codePoint = text[index].unicode();
    qsizetype length = 1;
    if (text[index].isHighSurrogate() && index + 1 < text.size() &&
        text[index + 1].isLowSurrogate()) {
        codePoint = QChar::surrogateToUcs4(text[index], text[index + 1]);
        length = 2;
    }
    const QString code =
        u"U+"_s + QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0');
    const QString shown = QChar::isPrint(codePoint)
                              ? u"「%1」(%2)"_s.arg(text.sliced(index, length).toString(), code)
                              : code;
    return u"%1 行目の文字 %2 は文字コード %3 で保存できません"_s.arg(
        QString::number(lineNumberAt(text, index)), shown, QString::fromLatin1(encoding));
}

// Seven-bit bytes read the same in any ASCII-based encoding: the page's declared
// charset is then kept, so that Japanese typed into a page declaring Shift_JIS is
// saved in Shift_JIS. Seven-bit text with escape sequences may be ISO-2022-JP. True
// when one of those encodings takes the bytes.
bool decodeSevenBit(const QByteArray &bytes, DecodedDocument *document)
{
    QList<QByteArray> sevenBit{declaredCharset(bytes)};
    if (bytes.contains('\x1B'))
        sevenBit.append(Iso2022JpName);
    for (const QByteArray &encoding : std::as_const(sevenBit)) {
        QString candidate;
        if (!encoding.isEmpty() && !isUtf8(encoding) &&
            decodeCleanly(encoding, bytes, &candidate) &&
            encodesBackTo(candidate, encoding, bytes)) {
            *document = finish(std::move(candidate), encoding, false, true, bytes);
            return true;
        }
    }
    return false;
}

// Looked at a block at a time, so that a document with a non-ASCII character near
// its start is not read to the end.
bool isAscii(QByteArrayView bytes)
{
    constexpr qsizetype Block = 4096;
    for (qsizetype from = 0; from < bytes.size(); from += Block) {
        unsigned char any = 0;
        for (const char c : bytes.sliced(from, std::min(Block, bytes.size() - from)))
            any |= static_cast<unsigned char>(c);
        if (any >= 0x80)
            return false;
    }
    return true;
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

} // namespace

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

// Each character of format.recoded counts as often as the text holds it, but no
// more often than it was read under another code.
qsizetype countRecoded(QByteArrayView utf8, const DocumentFormat &format)
{
    QHash<QString, qsizetype> read;
    for (qsizetype i = 0; i < format.recoded.size(); ++i) {
        const bool pair = format.recoded[i].isHighSurrogate() && i + 1 < format.recoded.size();
        ++read[format.recoded.sliced(i, pair ? 2 : 1)];
        if (pair)
            ++i;
    }
    qsizetype count = 0;
    for (auto entry = read.cbegin(); entry != read.cend(); ++entry) {
        const QByteArray code = entry.key().toUtf8();
        qsizetype held = 0;
        for (qsizetype at = utf8.indexOf(code); at >= 0 && held < entry.value();
             at = utf8.indexOf(code, at + code.size()))
            ++held;
        count += held;
    }
    return count;
}

DecodedDocument decodeDocument(const QByteArray &bytes)
{
    QString text;

    // A byte order mark names its Unicode form. The rest is decoded as it stands
    // (a second mark stays in the text). UTF-8 after its mark is taken even with
    // bytes that are not UTF-8, which are kept as they are. A lone surrogate of
    // UTF-16 is read as U+FFFD, and the document is then not exact. UTF-32 is
    // checked, since Qt passes invalid units through.
    for (const UnicodeForm &form : UnicodeForms) {
        const QByteArrayView mark(form.mark, form.markSize);
        if (!bytes.startsWith(mark))
            continue;
        const QByteArray encoding(form.encoding);
        const QByteArrayView body = QByteArrayView(bytes).sliced(form.markSize);
        if (isUtf8(encoding))
            return finish(textFromUtf8(body), encoding, true, true, body);
        if (!decodeCleanly(encoding, body, &text))
            continue;
        if (form.unitSize == 2) {
            const qsizetype replaced = replaceLoneSurrogates(&text);
            DecodedDocument document = finish(std::move(text), encoding, true, replaced == 0, body);
            document.format.recoded = QString(replaced, QChar::ReplacementCharacter);
            return document;
        }
        if (encodesBackTo(text, encoding, body))
            return finish(std::move(text), encoding, true, true, body);
    }

    // Valid UTF-8, unless its bytes are all seven-bit and another encoding claims
    // them.
    // (The check stops at the first byte that is not UTF-8; the decoder would read
    // on to the end.)
    if (QByteArrayView(bytes).isValidUtf8() && decodeCleanly(Utf8Name, bytes, &text)) {
        DecodedDocument sevenBit;
        if (text.size() == bytes.size() && decodeSevenBit(bytes, &sevenBit))
            return sevenBit;
        return finish(std::move(text), Utf8Name, false, true, bytes);
    }

    // A page that is UTF-8 but for a few bytes is UTF-8 (unless the legacy charset
    // it declares reads it), and so is one that declares UTF-8 and that no legacy
    // encoding reads exactly (a page declaring UTF-8 but written in Shift_JIS is
    // read as Shift_JIS). The bytes that are not UTF-8 are kept as they are.
    const QByteArray declared = declaredCharset(bytes);

    // The legacy encodings, in order of trust. A charset the page declares is taken
    // when it decodes every byte, as the browser takes it, even when some characters
    // would be written back under other codes (Shift_JIS's duplicate codes): the
    // document is then marked inexact. Of the guesses that follow, the first that
    // decodes every byte and encodes back to the same bytes wins; one that only
    // decodes cleanly is kept in reserve, marked inexact.
    QList<QByteArray> tried;
    QString inexactText;
    QByteArray inexactEncoding;
    for (int stage = 0; stage < 4; ++stage) {
        if (stage == 1 && isMostlyUtf8(bytes))
            return finish(textFromUtf8(bytes), Utf8Name, false, true, bytes);
        const QByteArray encoding = stage == 0   ? declared
                                    : stage == 1 ? detectedCharset(bytes)
                                    : stage == 2 ? ShiftJisName
                                                 : EucJpName;
        if (encoding.isEmpty() || isUtf8(encoding) || unicodeForm(encoding) ||
            tried.contains(encoding))
            continue;
        tried.append(encoding);
        if (!decodeCleanly(encoding, bytes, &text))
            continue;
        const bool exact = encodesBackTo(text, encoding, bytes);
        if (exact)
            return finish(std::move(text), encoding, false, true, bytes);
        // A text that the encoding cannot write at all (a compression scheme such
        // as SCSU, which no browser reads either) could never be saved.
        if (!encodesCleanly(rotatesControls(encoding) ? controlsForIcu(text) : text, encoding))
            continue;
        if (stage == 0)
            return finishInexact(std::move(text), encoding, bytes);
        if (inexactEncoding.isEmpty()) {
            inexactText = std::move(text);
            inexactEncoding = encoding;
        }
    }
    if (isUtf8(declared))
        return finish(textFromUtf8(bytes), Utf8Name, false, true, bytes);
    if (!inexactEncoding.isEmpty())
        return finishInexact(std::move(inexactText), inexactEncoding, bytes);

    // Nothing understood every byte: one character a byte, so that none is lost.
    DecodedDocument document = finish(QString::fromLatin1(bytes), Latin1Name, false, true, bytes);
    document.format.oneCharacterPerByte = true;
    return document;
}

QString describeRecoded(QByteArrayView utf8, const DocumentFormat &format)
{
    if (format.exact)
        return QString();
    const QString encoding = QString::fromLatin1(format.encoding);
    // Without characters to name, the difference lies in the bytes between them
    // (the escape sequences of an encoding with shift states).
    if (format.recoded.isEmpty())
        return u"読み込んだときと違うバイト列で書きました（%1）"_s.arg(encoding);
    const qsizetype count = countRecoded(utf8, format);
    if (count == 0)
        return QString();
    return u"%1 文字を読み込んだときと違うコードで書きました（%2）"_s.arg(QString::number(count),
                                                                          encoding);
}

Status encodeDocument(const QString &text, const DocumentFormat &format, QByteArray *bytes)
{
    const QByteArray &encoding = format.encoding;
    if (isUtf8(encoding)) {
        // The code units that stand for bytes that are not UTF-8 are those bytes.
        const qsizetype lone = firstUnwritableSurrogate(text);
        if (lone >= 0)
            return Status::failure(describeUnencodable(text, lone, encoding));
        const QByteArray body = utf8FromText(text);
        *bytes = format.byteOrderMark ? withMark(UnicodeForms[0], body) : body;
        return Status::success();
    }
    QStringEncoder encoder(encoding.constData(), encoderFlags(encoding));
    if (!encoder.isValid()) {
        return Status::failure(
            u"文字コード %1 では保存できません"_s.arg(QString::fromLatin1(encoding)));
    }
    if (isUtf32(encoding)) {
        const qsizetype lone = firstLoneSurrogate(text);
        if (lone >= 0)
            return Status::failure(describeUnencodable(text, lone, encoding));
    }
    QByteArray body = encoder.encode(rotatesControls(encoding) ? controlsForIcu(text) : text);
    if (encoder.hasError()) {
        // The encoder put a replacement in the character's place; find and name it.
        return Status::failure(
            describeUnencodable(text, firstUnencodable(text, encoding), encoding));
    }
    const UnicodeForm *form = unicodeForm(encoding);
    *bytes = format.byteOrderMark && form ? withMark(*form, body) : std::move(body);
    return Status::success();
}

// A document in UTF-8 is handed on as it was read, after the checks decodeDocument
// makes (a UTF-8 mark; all of it valid UTF-8 and not taken by a seven-bit encoding;
// a page that declares UTF-8 or is UTF-8 but for a few bytes, whose bytes that are
// not UTF-8 are kept as they are); any other is decoded and converted.
DecodedUtf8Document decodeDocumentToUtf8(QByteArray bytes)
{
    const UnicodeForm &utf8Form = UnicodeForms[0];
    const QByteArrayView mark(utf8Form.mark, utf8Form.markSize);
    if (bytes.startsWith(mark)) {
        const DocumentFormat format =
            finish(QString(), Utf8Name, true, true, QByteArrayView(bytes).sliced(mark.size()))
                .format;
        bytes.remove(0, mark.size());
        return {std::move(bytes), format};
    }
    // A valid UTF-8 document cannot begin with the mark of another Unicode form: the
    // bytes 0xFE and 0xFF never occur in UTF-8.
    const bool ascii = isAscii(bytes);
    if (ascii || bytes.isValidUtf8()) {
        DecodedDocument sevenBit;
        if (ascii && decodeSevenBit(bytes, &sevenBit))
            return {sevenBit.text.toUtf8(), sevenBit.format};
        const DocumentFormat format = finish(QString(), Utf8Name, false, true, bytes).format;
        return {std::move(bytes), format};
    }
    DecodedDocument document = decodeDocument(bytes);
    if (isUtf8(document.format.encoding))
        return {std::move(bytes), document.format};
    return {document.text.toUtf8(), document.format};
}

Status loadDocumentAsUtf8(const QString &path, DecodedUtf8Document *document)
{
    QByteArray bytes;
    const Status read = readWholeFile(path, &bytes);
    if (!read)
        return read;
    *document = decodeDocumentToUtf8(std::move(bytes));
    return Status::success();
}

Status saveDocument(const QString &path, const QString &text, const DocumentFormat &format)
{
    QByteArray bytes;
    const Status encoded = encodeDocument(text, format, &bytes);
    if (!encoded) {
        return Status::failure(u"ファイルを保存できません: %1 (%2)"_s.arg(
            QDir::toNativeSeparators(path), encoded.reason()));
    }
    return writeFileAtomically(path, bytes);
}

Status saveDocumentFromUtf8(const QString &path, QByteArrayView utf8, const DocumentFormat &format)
{
    // An empty text gives an empty file: no mark alone.
    DocumentFormat written = format;
    if (utf8.isEmpty())
        written.byteOrderMark = false;
    // The storage of a UTF-8 document is its bytes, those that are not UTF-8
    // included: written as it is, after the mark when the document has one.
    if (isUtf8(written.encoding)) {
        if (!written.byteOrderMark)
            return writeFileAtomically(path, QByteArray::fromRawData(utf8.data(), utf8.size()));
        return writeFileAtomically(path, withMark(UnicodeForms[0], utf8));
    }
    return saveDocument(path, textFromUtf8(utf8), written);
}
