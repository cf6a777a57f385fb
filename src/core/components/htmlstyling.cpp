#include "components/htmlstyling.h"

#include <algorithm>
#include <cstring>

namespace htmlstyling {

namespace {

// What the scan is inside of. The state is the mode, and in its next two bits the
// element whose contents are not markup (script or style): inside such a start tag
// it is the one that its ">" opens, and in the text it is the one being read.
enum Mode : int {
    InText = 0,
    InTag,          // between the attributes of a tag
    AfterEquals,    // after "=", before the value
    InValue,        // a value without quotes
    InDoubleQuoted, // a value in double quotes
    InSingleQuoted, // a value in single quotes
    InComment,      // until "-->"
    InDeclaration,  // until ">"
    InInstruction,  // until "?>"
    InServerCode,   // until "%>"
    InCData,        // until "]]>"
    ModeCount
};

enum RawText : int { NoRawText = 0, ScriptContents, StyleContents, RawTextCount };

constexpr int ModeBits = 4;
constexpr int ModeMask = (1 << ModeBits) - 1;

State stateOf(int mode, int raw)
{
    return mode | raw << ModeBits;
}

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameCharacter(unsigned char c)
{
    return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
}

unsigned char lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The bytes from `from` on begin with `word` (ASCII letters compared without
// regard to case).
bool hasWordAt(QByteArrayView bytes, qsizetype from, const char *word)
{
    const qsizetype length = qsizetype(std::strlen(word));
    if (from < 0 || length > bytes.size() - from)
        return false;
    for (qsizetype k = 0; k < length; ++k) {
        if (lower(static_cast<unsigned char>(bytes[from + k])) !=
            static_cast<unsigned char>(word[k]))
            return false;
    }
    return true;
}

const char *rawTextName(int raw)
{
    return raw == ScriptContents ? "script" : "style";
}

// The element whose contents a start tag of this name opens as text that is not
// markup.
int rawTextOf(QByteArrayView name)
{
    if (name.size() == 6 && hasWordAt(name, 0, "script"))
        return ScriptContents;
    if (name.size() == 5 && hasWordAt(name, 0, "style"))
        return StyleContents;
    return NoRawText;
}

struct Scan {
    QByteArrayView bytes;
    unsigned char *styles;
    qsizetype i = 0;
    int mode = InText;
    int raw = NoRawText;

    unsigned char at(qsizetype k) const
    {
        return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0;
    }

    // Styles the next `count` bytes (fewer at the end) and moves past them: in
    // parts, alternately in the style and its twin, when they are many.
    void take(qsizetype count, Style style)
    {
        const qsizetype end = std::min(bytes.size(), i + count);
        unsigned char written = static_cast<unsigned char>(style);
        while (end - i > PartLength) {
            qsizetype cut = i + PartLength;
            while (cut < end && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
                ++cut; // not inside a character
            std::fill(styles + i, styles + cut, written);
            written = written == style ? static_cast<unsigned char>(style + StyleCount)
                                       : static_cast<unsigned char>(style);
            i = cut;
        }
        std::fill(styles + i, styles + end, written);
        i = end;
    }

    // How many bytes from here on are of the kind, at least one.
    template <typename Kind> qsizetype runOf(Kind kind) const
    {
        qsizetype k = i + 1;
        while (k < bytes.size() && kind(static_cast<unsigned char>(bytes[k])))
            ++k;
        return k - i;
    }

    qsizetype nameEnd(qsizetype from) const
    {
        qsizetype k = from;
        while (k < bytes.size() && isNameCharacter(static_cast<unsigned char>(bytes[k])))
            ++k;
        return k;
    }

    void text();
    void rawText();
    void markup();
    void entity();
    void inTag();
    void afterEquals();
    void until(const char *end, Style style);
};

// Text between tags: runs of plain bytes are styled at once.
void Scan::text()
{
    const unsigned char c = at(i);
    if (c == '<') {
        markup();
        return;
    }
    if (c == '&') {
        entity();
        return;
    }
    take(runOf([](unsigned char b) { return b != '<' && b != '&'; }), Text);
}

// The contents of script or style: only their own end tag ends them.
void Scan::rawText()
{
    const char *name = rawTextName(raw);
    const qsizetype nameLength = qsizetype(std::strlen(name));
    if (at(i) == '<' && at(i + 1) == '/' && hasWordAt(bytes, i + 2, name)) {
        const unsigned char after = at(i + 2 + nameLength);
        if (i + 2 + nameLength == bytes.size() || isBlank(after) || after == '/' || after == '>') {
            take(2 + nameLength, Tag);
            mode = InTag;
            raw = NoRawText;
            return;
        }
    }
    const qsizetype from = i + 1;
    const qsizetype rest = std::max<qsizetype>(0, bytes.size() - from);
    const void *next = rest > 0 ? std::memchr(bytes.data() + from, '<', size_t(rest)) : nullptr;
    const qsizetype end = next ? static_cast<const char *>(next) - bytes.data() : bytes.size();
    take(end - i, ScriptText);
}

// At "<": a tag, an end tag, a comment, a declaration, a CDATA section, a
// processing instruction or server code; or a plain "<".
void Scan::markup()
{
    const unsigned char next = at(i + 1);
    if (isLetter(next)) {
        const qsizetype end = nameEnd(i + 1);
        raw = rawTextOf(bytes.sliced(i + 1, end - i - 1));
        take(end - i, Tag);
        mode = InTag;
    } else if (next == '/' && isLetter(at(i + 2))) {
        take(nameEnd(i + 2) - i, Tag);
        raw = NoRawText;
        mode = InTag;
    } else if (next == '!' && at(i + 2) == '-' && at(i + 3) == '-') {
        // "<!-->" and "<!--->" are whole, empty comments, as a browser reads them.
        if (at(i + 4) == '>') {
            take(5, Comment);
        } else if (at(i + 4) == '-' && at(i + 5) == '>') {
            take(6, Comment);
        } else {
            take(4, Comment);
            mode = InComment;
        }
    } else if (next == '!' && hasWordAt(bytes, i + 2, "[cdata[")) {
        take(9, CData);
        mode = InCData;
    } else if (next == '!') {
        take(2, Declaration);
        mode = InDeclaration;
    } else if (next == '?') {
        take(2, Instruction);
        mode = InInstruction;
    } else if (next == '%') {
        take(2, Instruction);
        mode = InServerCode;
    } else {
        take(1, Text);
    }
}

// At "&": a named or numeric character reference ends with ";" within a few
// bytes; anything else is a plain "&".
void Scan::entity()
{
    constexpr qsizetype Longest = 32;
    static_assert(Longest + 2 <= Lookahead, "a resume point after '&' depends on the bytes read");
    qsizetype k = i + 1;
    if (at(k) == '#')
        ++k;
    const qsizetype nameStart = k;
    while (k < bytes.size() && k - i < Longest &&
           (isLetter(at(k)) || (at(k) >= '0' && at(k) <= '9')))
        ++k;
    if (k > nameStart && at(k) == ';')
        take(k + 1 - i, Entity);
    else
        take(1, Text);
}

void Scan::inTag()
{
    const unsigned char c = at(i);
    if (c == '>') {
        take(1, Tag);
        mode = InText; // into the contents of script or style, when this opened them
    } else if (c == '/' && at(i + 1) == '>') {
        take(2, Tag);
        mode = InText;
        raw = NoRawText;
    } else if (c == '=') {
        take(1, Tag);
        mode = AfterEquals;
    } else if (c == '"') {
        take(1, DoubleQuoted);
        mode = InDoubleQuoted;
    } else if (c == '\'') {
        take(1, SingleQuoted);
        mode = InSingleQuoted;
    } else if (isBlank(c)) {
        take(runOf(isBlank), Text);
    } else {
        take(runOf([](unsigned char b) {
                 return !isBlank(b) && b != '>' && b != '/' && b != '=' && b != '"' && b != '\'';
             }),
             AttributeName);
    }
}

void Scan::afterEquals()
{
    const unsigned char c = at(i);
    if (isBlank(c)) {
        take(1, Text);
    } else if (c == '>') {
        take(1, Tag);
        mode = InText;
    } else if (c == '"') {
        take(1, DoubleQuoted);
        mode = InDoubleQuoted;
    } else if (c == '\'') {
        take(1, SingleQuoted);
        mode = InSingleQuoted;
    } else {
        take(1, Value);
        mode = InValue;
    }
}

// Inside a construct that the given bytes close: they are styled with it.
void Scan::until(const char *end, Style style)
{
    const qsizetype endLength = qsizetype(std::strlen(end));
    const char *const data = bytes.data();
    for (qsizetype k = i; k < bytes.size(); ++k) {
        const void *found = std::memchr(data + k, end[0], size_t(bytes.size() - k));
        if (!found)
            break;
        k = static_cast<const char *>(found) - data;
        if (hasWordAt(bytes, k, end)) {
            take(k + endLength - i, style);
            mode = InText;
            return;
        }
    }
    take(bytes.size() - i, style);
}

// Every turn of the loop begins at a resume point: the scan keeps nothing but its
// mode and raw-text element from one piece of markup to the next, and looks only
// forward from where it stands.
State scanBytes(QByteArrayView bytes, State state, unsigned char *styles, qsizetype next,
                ResumeWatcher *watcher, qsizetype *end)
{
    Scan scan{bytes, styles};
    const int mode = state & ModeMask;
    const int raw = state >> ModeBits;
    if (mode < ModeCount && raw >= 0 && raw < RawTextCount) {
        scan.mode = mode;
        scan.raw = raw;
    }
    while (scan.i < bytes.size()) {
        if (watcher && scan.i >= next) {
            next = watcher->reached(scan.i, stateOf(scan.mode, scan.raw));
            if (next < 0)
                break;
        }
        switch (scan.mode) {
        case InText:
            if (scan.raw != NoRawText)
                scan.rawText();
            else
                scan.text();
            break;
        case InTag:
            scan.inTag();
            break;
        case AfterEquals:
            scan.afterEquals();
            break;
        case InValue:
            if (isBlank(scan.at(scan.i))) {
                scan.take(1, Text);
                scan.mode = InTag;
            } else if (scan.at(scan.i) == '>') {
                scan.take(1, Tag);
                scan.mode = InText;
            } else {
                scan.take(scan.runOf([](unsigned char b) { return !isBlank(b) && b != '>'; }),
                          Value);
            }
            break;
        case InDoubleQuoted:
        case InSingleQuoted: {
            const bool isDouble = scan.mode == InDoubleQuoted;
            scan.until(isDouble ? "\"" : "'", isDouble ? DoubleQuoted : SingleQuoted);
            if (scan.mode == InText)
                scan.mode = InTag; // the value is closed, the tag goes on
            break;
        }
        case InComment:
            scan.until("-->", Comment);
            break;
        case InDeclaration:
            scan.until(">", Declaration);
            break;
        case InInstruction:
            scan.until("?>", Instruction);
            break;
        case InServerCode:
            scan.until("%>", Instruction);
            break;
        case InCData:
            scan.until("]]>", CData);
            break;
        default:
            scan.mode = InText;
            break;
        }
    }
    *end = scan.i;
    return stateOf(scan.mode, scan.raw);
}

} // namespace

State styleBytes(QByteArrayView bytes, State state, unsigned char *styles)
{
    qsizetype end = 0;
    return scanBytes(bytes, state, styles, bytes.size(), nullptr, &end);
}

State styleBytes(QByteArrayView bytes, State state, unsigned char *styles, qsizetype first,
                 ResumeWatcher &watcher, qsizetype *end)
{
    return scanBytes(bytes, state, styles, first, &watcher, end);
}

} // namespace htmlstyling
