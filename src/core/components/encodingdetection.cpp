// Telling a document's encoding: the charset a page declares, the statistical
// detector (uchardet), the test of each candidate, the characters a candidate would
// write back under other codes, and the counts of the line endings.
#include "components/encodingdetection.h"

#include "components/encodingtraits.h"
#include "components/rawbytes.h"
#include "components/unencodable.h"

#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cstring>

using namespace codec::detail;

namespace {

constexpr QStringConverter::Flags DecodeFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// How much of the start of a page is searched for its declared charset, and how much
// of a document the statistical detector is shown.
constexpr qsizetype DeclarationWindow = 4096;
constexpr qsizetype DetectionWindow = 1024 * 1024;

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

// For an encoding with shift states, whose characters cannot be found one by one
// in the bytes: the characters that saving and reading again would change.
QString changedByRoundTrip(const QString &text, const QByteArray &encoding)
{
    QStringEncoder encoder(encoding.constData(), encoderFlags(encoding));
    QString again;
    const QByteArray bytes = encoder.encode(text);
    if (!decodeCleanly(encoding, bytes, &again) || again.size() != text.size())
        return text;
    QString changed;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != again[i])
            changed += text[i];
    }
    return changed;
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

// ---- Reading in stretches of lines ----

constexpr qsizetype StretchSize = 256 * 1024;

// Text decoded cleanly (no lone surrogate: QString::toUtf8 writes the same) appended
// to utf8 as UTF-8, written straight into its end.
void appendUtf8(QStringView text, QByteArray *utf8)
{
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype size = utf8->size();
    utf8->resize(size + encoder.requiredSpace(text.size()));
    const char *const end = encoder.appendToBuffer(utf8->data() + size, text);
    utf8->truncate(end - utf8->constData());
}

// Bytes in an encoding that converts lines apart, read a stretch of lines at a time,
// each decoded, encoded back and compared while it is in the cache; the text is
// appended to text and, as UTF-8, to utf8 (either may be null). Inexact when a
// stretch did not encode back to its own bytes.
Reading readStretches(const QByteArray &encoding, QByteArrayView bytes, QString *text,
                      QByteArray *utf8)
{
    QStringDecoder decoder(encoding.constData(), DecodeFlags);
    QStringEncoder encoder(encoding.constData(), encoderFlags(encoding));
    if (!decoder.isValid())
        return Reading::Undecodable;
    const bool rotates = rotatesControls(encoding);
    bool exact = encoder.isValid();
    for (qsizetype from = 0; from < bytes.size();) {
        const qsizetype next =
            from + StretchSize < bytes.size() ? bytes.indexOf('\n', from + StretchSize) + 1 : 0;
        const qsizetype to = next > 0 ? next : bytes.size();
        const QByteArrayView stretch = bytes.sliced(from, to - from);
        QString part = decoder.decode(stretch);
        if (decoder.hasError())
            return Reading::Undecodable;
        const bool rotated = rotates && holdsRotatedControl(stretch);
        if (rotated)
            controlsFromIcu(&part);
        if (exact) {
            const QByteArray back = encoder.encode(rotated ? controlsForIcu(part) : part);
            exact = !encoder.hasError() && back == stretch;
        }
        if (text)
            text->append(part);
        if (utf8)
            appendUtf8(part, utf8);
        from = to;
    }
    return exact ? Reading::Exact : Reading::Inexact;
}

// The same in two halves at once, cut at point (none when it is 0). A byte that a
// half does not understand, the whole does not understand either, and the text of
// two halves understood is the text of the whole.
Reading readInHalves(const QByteArray &encoding, QByteArrayView bytes, qsizetype point,
                     QString *text, QByteArray *utf8)
{
    if (point == 0)
        return readStretches(encoding, bytes, text, utf8);
    Reading first = Reading::Undecodable;
    Reading second = Reading::Undecodable;
    QString secondText;
    QByteArray secondUtf8;
    bothAtOnce([&] { first = readStretches(encoding, bytes.first(point), text, utf8); },
               [&] {
                   second =
                       readStretches(encoding, bytes.sliced(point), text ? &secondText : nullptr,
                                     utf8 ? &secondUtf8 : nullptr);
               });
    if (first == Reading::Undecodable || second == Reading::Undecodable)
        return Reading::Undecodable;
    if (text)
        text->append(secondText);
    if (utf8)
        utf8->append(secondUtf8);
    return first == Reading::Exact && second == Reading::Exact ? Reading::Exact : Reading::Inexact;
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

} // namespace

namespace codec::detail {

// UTF-8 but for a few bytes: at least as many characters of several bytes as bytes
// that are not UTF-8. Text in the legacy Japanese encodings, in the 8-bit ones and
// random bytes hold several times more bytes that are not UTF-8 than characters
// that happen to be.
bool isMostlyUtf8(QByteArrayView bytes)
{
    const Utf8Census census = takeUtf8Census(bytes);
    return census.characters > 0 && census.characters >= census.invalid;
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

Reading readBack(const QByteArray &encoding, QByteArrayView bytes, QString *text, QByteArray *utf8,
                 qsizetype smallest)
{
    // Nothing of an earlier reading stays: the stretches append to what they are given.
    text->clear();
    if (utf8)
        utf8->clear();
    if (!convertsLinesApart(encoding)) {
        if (!decodeCleanly(encoding, bytes, text))
            return Reading::Undecodable;
        if (!encodesBackTo(*text, encoding, bytes))
            return Reading::Inexact;
        if (utf8)
            *utf8 = toUtf8InHalves(*text);
        return Reading::Exact;
    }
    const qsizetype point = halvingPoint(bytes, smallest);
    const Reading reading = readInHalves(encoding, bytes, point, utf8 ? nullptr : text, utf8);
    if (reading == Reading::Exact)
        return reading;
    // Only an exact reading leaves its text in utf8.
    if (utf8)
        utf8->clear();
    if (reading == Reading::Undecodable)
        return reading;
    // The characters written back under other codes are found in the text.
    if (utf8)
        readInHalves(encoding, bytes, point, text, nullptr);
    // Stretches that each encode back to other bytes might still give the whole's
    // bytes together: the whole decides.
    if (!encodesBackTo(*text, encoding, bytes))
        return Reading::Inexact;
    if (utf8)
        *utf8 = toUtf8InHalves(*text);
    return Reading::Exact;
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
    return encodingForLabel(declared);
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
    // The detector names Korean pages by Windows' form of EUC-KR, which is what a
    // browser reads for EUC-KR; ICU knows it by another name.
    if (guess == "UHC")
        guess = QByteArrayLiteral("windows-949");
    return canonicalName(guess);
}

// Seven-bit bytes read the same in any ASCII-based encoding: the page's declared
// charset is then kept, so that Japanese typed into a page declaring Shift_JIS is
// saved in Shift_JIS. Seven-bit text with escape sequences may be ISO-2022-JP. True
// when one of those encodings takes the bytes.
//
// ISO-2022-JP is written with other escape sequences than the ones saving writes
// (the 1978 set, JIS X 0201 Roman, a switch into the set already in use); a
// browser reads them all, and so does the editor: the document is then inexact,
// its characters the same, the escapes between them saved in the standard form.
bool decodeSevenBit(const QByteArray &bytes, DecodedDocument *document)
{
    QList<QByteArray> sevenBit{declaredCharset(bytes)};
    if (bytes.contains('\x1B'))
        sevenBit.append(Iso2022JpName);
    for (const QByteArray &encoding : std::as_const(sevenBit)) {
        QString candidate;
        if (encoding.isEmpty() || isUtf8(encoding) || !decodeCleanly(encoding, bytes, &candidate))
            continue;
        if (encodesBackTo(candidate, encoding, bytes)) {
            *document = finish(std::move(candidate), encoding, false, true, bytes);
            return true;
        }
        if (encoding == Iso2022JpName && encodesCleanly(candidate, encoding)) {
            *document = finishInexact(std::move(candidate), encoding, bytes);
            return true;
        }
    }
    return false;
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
    document.format.recoded = encoding == Iso2022JpName
                                  ? changedByRoundTrip(document.text, encoding)
                                  : recodedCharacters(document.text, encoding, bytes);
    return document;
}

} // namespace codec::detail

// ---- The charset labels of pages ----

namespace {

// Encodings that ICU names apart and a browser reads as one, with the name a
// page is best given for them.
struct BrowserEncoding {
    const char *label;
    std::initializer_list<const char *> names;
};
const BrowserEncoding BrowserEncodings[] = {
    {"windows-1252", {"windows-1252", "ISO-8859-1", "US-ASCII"}},
    {"EUC-KR", {"EUC-KR", "KSC_5601"}},
    {"GBK", {"GBK", "GB2312"}},
    {"windows-1254", {"windows-1254", "ISO-8859-9"}},
    {"UTF-16", {"UTF-16", "UTF-16LE", "UTF-16BE"}},
    {"UTF-32", {"UTF-32", "UTF-32LE", "UTF-32BE"}},
};

const BrowserEncoding *browserEncoding(const QByteArray &encoding)
{
    for (const BrowserEncoding &entry : BrowserEncodings) {
        for (const char *name : entry.names) {
            if (encoding == name)
                return &entry;
        }
    }
    return nullptr;
}

} // namespace

QByteArray encodingForLabel(QByteArrayView label)
{
    QByteArray declared = label.trimmed().toByteArray().toLower();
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

QByteArray labelForEncoding(const QByteArray &encoding)
{
    if (const BrowserEncoding *entry = browserEncoding(encoding))
        return entry->label;
    return encoding;
}

bool sameForBrowsers(const QByteArray &a, const QByteArray &b)
{
    if (a == b)
        return true;
    const BrowserEncoding *entry = browserEncoding(a);
    return entry && entry == browserEncoding(b);
}
