/*
 * Builds a new text with each non-overlapping match replaced, using one matcher that resumes
 * behind each match, and reports false whenever nothing would change.
 */
#include "editing/replacescan.h"

#include <QByteArrayMatcher>

bool replaceEveryUtf8(QByteArrayView text, QByteArrayView search, QByteArrayView replacement,
                      QByteArray *result)
{
    if (search.isEmpty())
        return false;
    const QByteArrayMatcher matcher(search.data(), search.size());
    qsizetype match = matcher.indexIn(text);
    if (match < 0)
        return false;
    QByteArray out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (match >= 0) {
        out.append(text.sliced(from, match - from));
        out.append(replacement);
        // Resuming behind the match keeps matches from overlapping: searching "aa" in "aaa"
        // replaces only the one at 0.
        from = match + search.size();
        match = matcher.indexIn(text, from);
    }
    out.append(text.sliced(from));
    // Replacing a search with itself, such as "ab" by "ab", gives the same bytes, so false is
    // returned.
    if (out == text)
        return false;
    *result = std::move(out);
    return true;
}
