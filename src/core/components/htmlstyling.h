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

// Where the scan stands between two bytes. The state before the first byte of a
// page is StartState.
using State = int;
inline constexpr State StartState = 0;

// Styles bytes, which begin in the given state: styles[i] receives the style of
// bytes[i] (styles holds bytes.size() entries). Returns the state after the last
// byte. A state that is not one this function returned is read as StartState.
//
// Markup is recognised within the bytes given: the editor gives one line at a
// time, and a tag name, "<!--" or an entity split over two lines is not one.
State styleBytes(QByteArrayView bytes, State state, unsigned char *styles);

} // namespace htmlstyling
