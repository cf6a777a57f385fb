// The document codec's way in and out: decoding a document's bytes (the order in
// which encodings are tried), encoding the text back, and loading and saving
// files through them. Detection, the raw-byte store and the naming of characters
// an encoding cannot hold live in their own files beside this one.
#include "components/documentcodec.h"

#include "common/fileio.h"
#include "components/encodingdetection.h"
#include "components/encodingtraits.h"
#include "components/rawbytes.h"
#include "components/twohalves.h"
#include "components/unencodable.h"

#include <QDir>
#include <QList>
#include <QStringEncoder>

using namespace Qt::StringLiterals;
using namespace codec::detail;

namespace {

// decodeDocument; with utf8 given, a document read exactly in a legacy encoding
// gets its text as UTF-8 there alone, not as a QString.
DecodedDocument decodeDocument(const QByteArray &bytes, QByteArray *utf8)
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
        const Reading reading = readBack(encoding, bytes, &text, utf8);
        if (reading == Reading::Undecodable)
            continue;
        if (reading == Reading::Exact)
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

} // namespace

DecodedDocument decodeDocument(const QByteArray &bytes)
{
    return decodeDocument(bytes, nullptr);
}

namespace {

// encodeDocument; mayHoldControls false when the text is known to hold none of the
// control codes ICU reads apart.
Status encodeText(const QString &text, const DocumentFormat &format, bool mayHoldControls,
                  QByteArray *bytes)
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
    const bool rotated = mayHoldControls && rotatesControls(encoding);
    QByteArray body = encoder.encode(rotated ? controlsForIcu(text) : text);
    if (encoder.hasError()) {
        // The encoder put a replacement in the character's place; find and name it.
        return Status::failure(
            describeUnencodable(text, firstUnencodable(text, encoding), encoding));
    }
    const UnicodeForm *form = unicodeForm(encoding);
    *bytes = format.byteOrderMark && form ? withMark(*form, body) : std::move(body);
    return Status::success();
}

} // namespace

Status encodeDocument(const QString &text, const DocumentFormat &format, QByteArray *bytes)
{
    return encodeText(text, format, true, bytes);
}

namespace {

// The text given as UTF-8 encoded a stretch of lines at a time, each while it is
// in the cache, appended to bytes.
Status encodeStretches(QByteArrayView utf8, const DocumentFormat &format, QByteArray *bytes)
{
    constexpr qsizetype StretchSize = 256 * 1024;
    for (qsizetype from = 0; from < utf8.size();) {
        const qsizetype next =
            from + StretchSize < utf8.size() ? utf8.indexOf('\n', from + StretchSize) + 1 : 0;
        const qsizetype to = next > 0 ? next : utf8.size();
        const QByteArrayView stretch = utf8.sliced(from, to - from);
        QByteArray part;
        const Status encoded =
            encodeText(textFromUtf8(stretch), format, holdsRotatedControl(stretch), &part);
        if (!encoded)
            return encoded;
        bytes->append(part);
        from = to;
    }
    return Status::success();
}

// The text given as UTF-8 encoded in two halves at once, cut just after an LF (a
// character of its own in UTF-8 as in the encoding); false when it is not cut or a
// half cannot be encoded.
bool encodeInHalves(QByteArrayView utf8, const DocumentFormat &format, QByteArray *bytes)
{
    const qsizetype point = convertsLinesApart(format.encoding) ? halvingPoint(utf8) : 0;
    if (point == 0)
        return false;
    Status first = Status::success();
    Status second = Status::success();
    // Neither encoding writes a character in more bytes than UTF-8 but for a few
    // that EUC-JP writes in three: room for both halves, the second copied in once.
    bytes->reserve(utf8.size());
    QByteArray secondBytes;
    secondBytes.reserve(utf8.size() - point);
    bothAtOnce([&] { first = encodeStretches(utf8.first(point), format, bytes); },
               [&] { second = encodeStretches(utf8.sliced(point), format, &secondBytes); });
    if (!first || !second)
        return false;
    bytes->append(secondBytes);
    return true;
}

} // namespace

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
    QByteArray utf8;
    DecodedDocument document = decodeDocument(bytes, &utf8);
    if (isUtf8(document.format.encoding))
        return {std::move(bytes), document.format};
    if (utf8.isNull())
        utf8 = toUtf8InHalves(document.text);
    return {std::move(utf8), document.format};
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
    // A large document in an encoding that converts lines apart is encoded in two
    // halves at once; where either half fails, the whole is encoded again, so that the
    // character named is the first the encoding cannot hold.
    QByteArray bytes;
    if (encodeInHalves(utf8, written, &bytes))
        return writeFileAtomically(path, bytes);
    return saveDocument(path, textFromUtf8(utf8), written);
}
