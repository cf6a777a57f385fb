/*
 * Converts between byte offsets in UTF-8 text and 1-based lines and columns, where LF, CR LF and a
 * lone CR each end a line and a column counts bytes that start a character. placeOf and offsetOf
 * each convert one place. place fills a whole list in one forward walk, and followChanges keeps
 * offsets and lengths in step with edits.
 */
#include "checks/finding.h"

#include <algorithm>

namespace checks {

namespace {

// A byte of the form 10xxxxxx. Skipping these makes each multi-byte character one column.
bool continuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the line holding offset begins, and its number.
struct LineStart {
    qsizetype at = 0;
    int line = 1;
};

} // namespace

Place placeOf(QByteArrayView utf8, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, utf8.size());
    LineStart start;
    for (qsizetype i = 0; i < offset; ++i) {
        const char c = utf8[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= utf8.size() || utf8[i + 1] != '\n'))) {
            ++start.line;
            start.at = i + 1;
        }
    }
    int column = 1;
    for (qsizetype i = start.at; i < offset; ++i) {
        if (!continuationByte(utf8[i]))
            ++column;
    }
    return {start.line, column};
}

qsizetype offsetOf(QByteArrayView utf8, int line, int column)
{
    qsizetype i = 0;
    for (int l = 1; l < line && i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= utf8.size() || utf8[i + 1] != '\n')))
            ++l;
    }
    // Stops at a line break, so a column beyond the line's end gives the offset of that break.
    for (int c = 1; c < column && i < utf8.size(); ++c) {
        if (utf8[i] == '\n' || utf8[i] == '\r')
            break;
        ++i;
        while (i < utf8.size() && continuationByte(utf8[i]))
            ++i;
    }
    return i;
}

void place(QByteArrayView utf8, QList<Finding> *findings)
{
    // One walk over the text for all of them, in the order of their offsets.
    QList<qsizetype> order(findings->size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return findings->at(a).offset < findings->at(b).offset;
    });
    // The column is counted along, not from the line's start for each finding:
    // a page on one long line may have a great many of them.
    qsizetype at = 0;
    int line = 1;
    int column = 1;
    for (const qsizetype index : std::as_const(order)) {
        Finding &finding = (*findings)[index];
        const qsizetype offset = std::clamp<qsizetype>(finding.offset, 0, utf8.size());
        // The offsets come in ascending order and at never moves back, so the text is walked once
        // for all the findings.
        for (; at < offset; ++at) {
            const char c = utf8[at];
            if (c == '\n' || (c == '\r' && (at + 1 >= utf8.size() || utf8[at + 1] != '\n'))) {
                ++line;
                column = 1;
            } else if (!continuationByte(c)) {
                ++column;
            }
        }
        finding.line = line;
        finding.column = column;
    }
}

void followChanges(QList<Finding> *findings, const QList<TextChange> &changes)
{
    for (const TextChange &change : changes) {
        const qsizetype position = change.position;
        const qsizetype length = change.length;
        for (Finding &finding : *findings) {
            qsizetype end = finding.offset + finding.length;
            if (change.kind == TextChange::Kind::Inserted) {
                // Text inserted exactly at a finding's start pushes it along, but text inserted at
                // its end is not taken in. With offset 5 and length 3, 2 bytes inserted at 8 leave
                // offset 5, length 3.
                if (finding.offset >= position)
                    finding.offset += length;
                if (end > position)
                    end += length;
            } else {
                const qsizetype deletedEnd = position + length;
                auto moved = [&](qsizetype at) {
                    // Deleting 3 bytes at 4 keeps 2 at 2, moves 9 to 6 and brings 5 to 4.
                    return at <= position ? at : at >= deletedEnd ? at - length : position;
                };
                finding.offset = moved(finding.offset);
                end = moved(end);
            }
            // A finding wholly inside deleted text ends with length 0.
            finding.length = std::max<qsizetype>(0, end - finding.offset);
        }
    }
}

} // namespace checks
