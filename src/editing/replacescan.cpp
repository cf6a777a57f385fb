#include "editing/replacescan.h"

QString replaceEvery(const QString &text, const QString &search, const QString &replacement)
{
    if (search.isEmpty())
        return text;

    // One pass: copy the stretch before each match, then the replacement, and go on
    // behind the match. indexOf is a linear-time search, so the whole scan is linear.
    QString result;
    qsizetype from = 0;
    qsizetype match = text.indexOf(search, from, Qt::CaseSensitive);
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
