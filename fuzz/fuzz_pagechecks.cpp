// The checks of a page, given any bytes read as the editor reads a document.
//
// Checked: every finding lies within the text, with the line and column of its
// offset; the edits that mend the declared encoding stand in order, apart, within
// the text; and once made, the page declares no encoding that disagrees with the
// one it is saved in.
#include "fuzzcheck.h"

#include "checks/encodingdeclarations.h"
#include "checks/markupcheck.h"
#include "checks/pagelinks.h"
#include "components/documentcodec.h"

#include <QByteArray>

namespace {

void checkPlaces(QByteArrayView text, const QList<checks::Finding> &findings)
{
    for (const checks::Finding &finding : findings) {
        fuzzCheck(finding.offset >= 0 && finding.length >= 0 &&
                      finding.offset + finding.length <= text.size(),
                  "a finding lies within the text");
        const checks::Place place = checks::placeOf(text, finding.offset);
        fuzzCheck(place.line == finding.line && place.column == finding.column,
                  "a finding's line and column are those of its offset");
        fuzzCheck(!finding.message.isEmpty(), "a finding says what is wrong");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const DecodedUtf8Document document = decodeDocumentToUtf8(bytes);
    const QByteArray &text = document.utf8;

    for (const bool styleSheet : {false, true}) {
        const checks::EncodingCheck encoding =
            checks::checkEncoding(text, document.format, styleSheet);
        checkPlaces(text, encoding.findings);
        qsizetype after = 0;
        QByteArray mended = text;
        for (qsizetype i = encoding.mend.size() - 1; i >= 0; --i) {
            const checks::Edit &edit = encoding.mend[i];
            fuzzCheck(edit.offset >= 0 && edit.length >= 0 &&
                          edit.offset + edit.length <= text.size(),
                      "an edit lies within the text");
            mended.replace(edit.offset, edit.length, edit.text);
        }
        for (const checks::Edit &edit : encoding.mend) {
            fuzzCheck(edit.offset >= after, "the edits stand in order, apart");
            after = edit.offset + edit.length;
        }
        if (!encoding.mend.isEmpty()) {
            const checks::EncodingCheck again =
                checks::checkEncoding(mended, document.format, styleSheet);
            fuzzCheck(again.summary.isEmpty(), "a mended page declares its own encoding");
        }
    }
    checkPlaces(text, checks::checkMarkup(text));
    // With no file, the links to the page itself and the remote ones are checked.
    checkPlaces(text, checks::checkLinks(text, QString()));
    return 0;
}
