/*
 * Cuts an overlong text in its middle around an ellipsis, keeping about equal head and tail and
 * never splitting a surrogate pair.
 */
#include "common/displaytext.h"

QString shortenedForDisplay(const QString &text, qsizetype longest)
{
    if (text.size() <= longest)
        return text;
    // For longest 9, head keeps 4 characters, the tail keeps the last 4, and the ellipsis makes 9.
    qsizetype head = (longest - 1) / 2;
    if (head > 0 && text[head - 1].isHighSurrogate())
        --head;
    qsizetype tail = text.size() - (longest - 1 - head);
    if (text[tail].isLowSurrogate())
        ++tail;
    return text.first(head) + QStringLiteral("…") + text.sliced(tail);
}
