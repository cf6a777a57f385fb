// Where the elements of a page come from in its source. The text is scanned as
// a browser's tokenizer reads it (comments, the raw text of scripts, styles and
// text areas, character data in SVG and MathML), and each start tag found is
// given an attribute of its own that holds its place: a browser's parse of the
// marked text carries that place to the element the tag made, wherever the
// parser put it (implied, omitted and misnested tags included). The end tags
// go along, so that the extent of each element in the source can be told.
//
// Offsets are those of the text given, in its code units: for the editor's
// UTF-8 storage, the editor's own positions.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace sourcemarks {

struct Tag {
    qsizetype start = 0; // the '<'
    qsizetype end = 0;   // just after the '>'
    qsizetype nameEnd = 0;
    QByteArray name; // in lower case
    bool isEnd = false;
};

// The attribute each start tag is given in the marked text: "start end" of the
// tag in the source.
inline constexpr char MarkAttribute[] = "data-tolvane-source";

// The start and end tags of a page's source, in order.
QList<Tag> scanTags(QByteArrayView text);

struct Marked {
    QList<Tag> tags;
    // The text with each start tag marked.
    QByteArray text;
    // The end tags as a script's array: [start, end, "name", start, end, ...].
    QByteArray endTags;
};
Marked mark(QByteArrayView text);

// The start tag that begins at offset, or null.
const Tag *startTagAt(const QList<Tag> &tags, qsizetype start);

} // namespace sourcemarks
