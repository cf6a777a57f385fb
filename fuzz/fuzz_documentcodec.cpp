// The document codec, given any bytes as a file's contents.
//
// Checked: decoding never fails; a document marked exact encodes back, unedited, to
// exactly the bytes it was read from (an empty file, a byte order mark alone, a file
// cut short or in no encoding at all); a decoded document can always be encoded in
// its own format; and the line ending new lines get is the most frequent one in the
// text. The editor's way in, decodeDocumentToUtf8, gives the same text in UTF-8 (a
// byte that is not UTF-8 in a UTF-8 document as itself) and the same format; the
// text in UTF-8 reads back as the same text. Shift_JIS and EUC-JP read in two halves,
// cut after an LF, give the outcome and the text of the whole read in one piece.
#include "fuzzcheck.h"

#include "components/documentcodec.h"
#include "components/encodingdetection.h"
#include "components/encodingtraits.h"
#include "components/twohalves.h"

#include <QByteArray>
#include <QString>

namespace {

LineEnding mostFrequentEnding(const QString &text)
{
    qsizetype crLf = 0;
    qsizetype lf = 0;
    qsizetype cr = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            ++lf;
        } else if (text[i] == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++crLf;
                ++i;
            } else {
                ++cr;
            }
        }
    }
    // LF when there is none, and on a tie LF, then CR LF.
    if (lf >= crLf && lf >= cr)
        return LineEnding::Lf;
    return crLf >= cr ? LineEnding::CrLf : LineEnding::Cr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const DecodedDocument document = decodeDocument(bytes);

    QByteArray back;
    const Status encoded = encodeDocument(document.text, document.format, &back);
    fuzzCheck(encoded.ok(), "a decoded document encodes in its own format");
    if (document.format.exact)
        fuzzCheck(back == bytes, "an exact document encodes back to the bytes it was read from");
    fuzzCheck(document.format.newLine == mostFrequentEnding(document.text),
              "new lines get the most frequent ending of the text");

    const DecodedUtf8Document utf8 = decodeDocumentToUtf8(bytes);
    fuzzCheck(utf8.utf8 == utf8FromText(document.text), "the editor's way in gives the same text");
    fuzzCheck(textFromUtf8(utf8.utf8) == document.text, "the text in UTF-8 reads back the same");
    fuzzCheck(utf8.format == document.format, "the editor's way in gives the same format");

    using namespace codec::detail;
    for (const QByteArray &encoding : {ShiftJisName, EucJpName}) {
        QString inOnePiece;
        QString inHalves;
        const Reading whole = readBack(encoding, bytes, &inOnePiece, nullptr, bytes.size() + 1);
        fuzzCheck(readBack(encoding, bytes, &inHalves, nullptr, 2) == whole,
                  "two halves read as the whole in one piece");
        if (whole != Reading::Undecodable)
            fuzzCheck(inHalves == inOnePiece, "two halves give the text of the whole");
        QString text;
        QByteArray stored;
        fuzzCheck(readBack(encoding, bytes, &text, &stored, 2) == whole,
                  "two halves read for UTF-8 storage as the whole in one piece");
        if (whole == Reading::Exact)
            fuzzCheck(stored == inOnePiece.toUtf8(), "an exact reading gives its text as UTF-8");
        else
            fuzzCheck(stored.isNull(), "only an exact reading gives its text as UTF-8");
    }
    fuzzCheck(toUtf8InHalves(document.text, 2) == document.text.toUtf8(),
              "the text in UTF-8 made in two halves is the text in UTF-8");
    return 0;
}
