/*
 * Replaces every non-overlapping match of a search text, left to right, either in a QString or in
 * raw UTF-8 bytes. Both versions copy the text between matches, and the replacement, into one
 * output reserved at the input's size.
 */
#include "editing/replacescan.h"

#include <QByteArrayMatcher>

QString replaceEvery(const QString &text, const QString &search, const QString &replacement)
{
    if (search.isEmpty())
        return text;

    // One pass: copy the stretch before each match, then the replacement, and go on
    // behind the match. indexOf is a linear-time search, so the whole scan is linear.
    QString result;
    qsizetype from = 0;
    qsizetype match = text.indexOf(search, from, Qt::CaseSensitive);
    // With no match the text itself is returned, without building a copy.
    if (match < 0)
        return text;
    result.reserve(text.size());
    while (match >= 0) {
        result.append(QStringView(text).sliced(from, match - from));
        result.append(replacement);
        from = match + search.size();
        match = text.indexOf(search, from, Qt::CaseSensitive);
    }
    result.append(QStringView(text).sliced(from));
    return result;
}

bool replaceEveryUtf8(QByteArrayView text, QByteArrayView search, QByteArrayView replacement,
                      QByteArray *result)
{
    // Returning false means there is nothing to replace, and *result is left as it was.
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
        from = match + search.size();
        match = matcher.indexIn(text, from);
    }
    out.append(text.sliced(from));
    // A replacement equal to what it replaces gives the same bytes, and this is reported as no
    // change, as when "ab" is replaced with "ab".
    if (out == text)
        return false;
    *result = std::move(out);
    return true;
}
