// Replacing every occurrence in the editor's UTF-8, given any text, search text and
// replacement as UTF-16 code units (every control character takes part; a lone
// surrogate, which the editor never holds, becomes U+FFFD as the editor's
// conversion makes it).
//
// The first two bytes give the lengths, in code units, of the search text (0 to 7)
// and of the replacement (0 to 7); the code units that follow are the search text,
// the replacement and then the text. Checked against a plain left-to-right scan of
// the characters.
#include "fuzzcheck.h"

#include "editing/replacescan.h"

#include <QString>
#include <QStringView>

namespace {

QString takeUnits(const std::uint8_t *&data, std::size_t &size, std::size_t units)
{
    QString text;
    for (std::size_t i = 0; i < units && size >= 2; ++i) {
        text.append(QChar(char16_t(data[0] | (data[1] << 8))));
        data += 2;
        size -= 2;
    }
    return text;
}

QString scanAndReplace(const QString &text, const QString &search, const QString &replacement)
{
    if (search.isEmpty())
        return text;
    QString result;
    qsizetype i = 0;
    while (i < text.size()) {
        if (QStringView(text).sliced(i).startsWith(search, Qt::CaseSensitive)) {
            result += replacement;
            i += search.size();
        } else {
            result += text[i];
            ++i;
        }
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t searchUnits = data[0] % 8;
    const std::size_t replacementUnits = data[1] % 8;
    data += 2;
    size -= 2;
    const QByteArray search = takeUnits(data, size, searchUnits).toUtf8();
    const QByteArray replacement = takeUnits(data, size, replacementUnits).toUtf8();
    const QByteArray text = takeUnits(data, size, size / 2).toUtf8();

    const QString expected = scanAndReplace(QString::fromUtf8(text), QString::fromUtf8(search),
                                            QString::fromUtf8(replacement));
    QByteArray replaced;
    const bool changed = replaceEveryUtf8(text, search, replacement, &replaced);
    fuzzCheck(changed == (expected != QString::fromUtf8(text)),
              "a change is reported exactly when the text changes");
    fuzzCheck(!changed || replaced == expected.toUtf8(),
              "every occurrence is replaced, left to right, without overlaps");
    return 0;
}
