// Replacing every occurrence, given any text, search text and replacement, as
// UTF-16 code units (so lone surrogates and every control character take part).
//
// The first two bytes give the lengths, in code units, of the search text (0 to 7)
// and of the replacement (0 to 7); the code units that follow are the search text,
// the replacement and then the text. Checked against a plain left-to-right scan.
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
    const QString search = takeUnits(data, size, searchUnits);
    const QString replacement = takeUnits(data, size, replacementUnits);
    const QString text = takeUnits(data, size, size / 2);

    const QString replaced = replaceEvery(text, search, replacement);
    fuzzCheck(replaced == scanAndReplace(text, search, replacement),
              "every occurrence is replaced, left to right, without overlaps");
    return 0;
}
