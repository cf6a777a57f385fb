// Marking the start tags of a page's source, given any bytes.
//
// Checked: the tags found stand in order, each within the text, from a '<' to a
// '>' and apart from the others; each start tag is found again by its place; and
// the marked text is the text with one attribute put in after the name of each
// start tag, nothing else changed.
#include "fuzzcheck.h"

#include "components/sourcemarks.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    const sourcemarks::Marked marked = sourcemarks::mark(text);

    qsizetype after = 0;
    QByteArray rebuilt;
    qsizetype copied = 0;
    for (const sourcemarks::Tag &tag : marked.tags) {
        fuzzCheck(tag.start >= after, "tags stand in order, apart");
        fuzzCheck(tag.end > tag.start && tag.end <= text.size(), "a tag lies within the text");
        fuzzCheck(text[tag.start] == '<' && text[tag.end - 1] == '>', "a tag runs from '<' to '>'");
        fuzzCheck(tag.nameEnd > tag.start && tag.nameEnd < tag.end, "a tag's name is inside it");
        after = tag.end;
        if (tag.isEnd)
            continue;
        fuzzCheck(sourcemarks::startTagAt(marked.tags, tag.start) == &tag,
                  "a start tag is found by its place");
        rebuilt += text.sliced(copied, tag.nameEnd - copied);
        rebuilt += ' ' + QByteArray(sourcemarks::MarkAttribute) + "=\"" +
                   QByteArray::number(tag.start) + ' ' + QByteArray::number(tag.end) + '"';
        copied = tag.nameEnd;
    }
    rebuilt += text.sliced(copied);
    fuzzCheck(rebuilt == marked.text, "the marked text is the text with the marks alone");
    return 0;
}
