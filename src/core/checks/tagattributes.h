// The attributes of a start tag, read as a browser's tokenizer reads them: a
// name runs to whitespace, '/', '>' or '=' (its first character may be '='); a
// value is double quoted, single quoted, or runs to whitespace or '>'; an
// attribute without '=' has an empty value. The checks of a page keep the first
// of two attributes of one name, as the tokenizer does.
#pragma once

#include "components/sourcemarks.h"

#include <QByteArrayView>

#include <algorithm>

namespace checks {

// Where an attribute's value lies in the text: from start up to end.
struct AttributeValue {
    qsizetype start = -1; // -1: the attribute is not there
    qsizetype end = -1;
    bool present() const { return start >= 0; }
};

inline bool isTagSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Calls take(name, value) for each attribute of a start tag the scan found, in
// the order of the text, the name as written.
template <typename Take>
void forEachAttribute(QByteArrayView text, const sourcemarks::Tag &tag, Take take)
{
    const qsizetype end = tag.end - 1; // the '>'
    qsizetype p = tag.nameEnd;
    while (p < end) {
        if (isTagSpace(text[p]) || text[p] == '/') {
            ++p;
            continue;
        }
        const qsizetype nameStart = p++;
        while (p < end && !isTagSpace(text[p]) && text[p] != '/' && text[p] != '=')
            ++p;
        const qsizetype nameEnd = p;
        AttributeValue value{nameEnd, nameEnd};
        qsizetype q = p;
        while (q < end && isTagSpace(text[q]))
            ++q;
        if (q < end && text[q] == '=') {
            p = q + 1;
            while (p < end && isTagSpace(text[p]))
                ++p;
            if (p < end && (text[p] == '"' || text[p] == '\'')) {
                qsizetype close = text.sliced(0, end).indexOf(text[p], p + 1);
                if (close < 0)
                    close = end;
                value = {p + 1, close};
                p = std::min(close + 1, end);
            } else {
                const qsizetype start = p;
                while (p < end && !isTagSpace(text[p]))
                    ++p;
                value = {start, p};
            }
        } else {
            p = q;
        }
        take(text.sliced(nameStart, nameEnd - nameStart), value);
    }
}

} // namespace checks
