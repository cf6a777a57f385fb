// Colouring the source of a page: which part of the markup each byte belongs to.
//
// The source editor colours with this scan rather than with the HTML lexer that
// comes with the editor component. That lexer keeps internal checks that end the
// whole process when they fail, and a few bytes of ordinary text make one fail
// (a server block opened twice and closed as a processing instruction, then "<!":
// "<%<%?><!"). This scan takes any bytes: it only looks at the bytes it is given,
// writes exactly one style for each of them, and keeps its whole state in one
// small number, which the editor stores with each line so that it can start again
// at any line.
#pragma once

#include <QByteArrayView>

namespace htmlstyling {

enum Style : unsigned char {
    Text = 0,      // text between tags
    Tag,           // "<name", "</name", ">", "/>" and "=" inside a tag
    AttributeName, // the name of an attribute
    Value,         // an attribute value without quotes
    DoubleQuoted,  // an attribute value in double quotes
    SingleQuoted,  // an attribute value in single quotes
    Comment,       // <!-- ... -->
    Entity,        // &amp; &#39; &#x41;
    Declaration,   // <!DOCTYPE ...> and other "<!" declarations
    Instruction,   // <? ... ?> and server code <% ... %>
    CData,         // <![CDATA[ ... ]]>
    ScriptText,    // the contents of <script> and <style>
};
inline constexpr int StyleCount = ScriptText + 1;

// A long run of one style is written in parts of about PartLength bytes (ended at
// a character's end), alternately in the style and in its twin, style +
// StyleCount, which the editor shows alike: the editor component keeps the
// measured widths of pieces of text shorter than 30 bytes between one style
// change and the next, and measures longer ones again each time it lays out a
// line (a key in a 5 MB line then measured most of it again). The parts begin
// at the start of each piece of markup, so they are the same however the bytes
// around it were styled.
inline constexpr qsizetype PartLength = 11;
inline constexpr int StyleNumbers = 2 * StyleCount;
// The style that a style written by styleBytes shows (itself or its twin's).
constexpr int shownStyle(int written)
{
    return written % StyleCount;
}

// Where the scan stands between two bytes. The state before the first byte of a
// page is StartState.
using State = int;
inline constexpr State StartState = 0;

// Styles bytes, which begin in the given state: styles[i] receives the style of
// bytes[i] or its twin (styles holds bytes.size() entries). Returns the state after the last
// byte. A state that is not one this function returned is read as StartState.
//
// Markup is recognised within the bytes given: the editor gives one line at a
// time, and a tag name, "<!--" or an entity split over two lines is not one.
State styleBytes(QByteArrayView bytes, State state, unsigned char *styles);

// Styling a long line in pieces. Between two pieces of markup the scan reads no
// byte before the one it stands at: styling the bytes from such a place on, from
// the scan's state there, gives the styles that styling all of them gives. Such a
// place is a resume point. What the scan found before a resume point, and its
// state there, depend on no byte more than Lookahead bytes after it.
inline constexpr qsizetype Lookahead = 64;

// Told of the resume points that a scan passes.
class ResumeWatcher {
public:
    // The scan stands at the resume point `offset` in `state`, the first at or
    // after the offset asked for last. Returns the offset to be told of next
    // (greater than this one), or -1 to end the scan here.
    virtual qsizetype reached(qsizetype offset, State state) = 0;

protected:
    ~ResumeWatcher() = default;
};

// styleBytes telling the watcher of the first resume point at or after `first`,
// and then of those it asks for. Returns the state where the scan ended; *end
// receives where that is: bytes.size(), or the resume point at which the watcher
// ended it (no styles are written from there on).
State styleBytes(QByteArrayView bytes, State state, unsigned char *styles, qsizetype first,
                 ResumeWatcher &watcher, qsizetype *end);

} // namespace htmlstyling
