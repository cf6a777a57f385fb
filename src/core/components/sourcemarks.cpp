/*
 * Finds the tags of an HTML page in its bytes, reading them much as a browser's tokenizer does,
 * and marks each start tag with its own place in the text. Scanner jumps from one '<' to the next:
 * markup sends each construct to its reader, and after a start tag whose contents are not markup
 * the scan skips to the end tag that closes them. m_open follows the elements open inside SVG or
 * MathML, where CDATA sections are read and HTML's content rules do not hold. mark copies the text
 * with an attribute added after each start tag's name and lists the end tags apart; startTagAt
 * finds a scanned start tag by its offset.
 */
#include "components/sourcemarks.h"

#include <algorithm>
#include <vector>

namespace sourcemarks {

namespace {

// Setting bit 0x20 folds 'A'..'Z' onto 'a'..'z', and no other byte lands in that range, so only
// ASCII letters pass.
bool isAlpha(char c)
{
    const char lower = char(c | 0x20);
    return lower >= 'a' && lower <= 'z';
}

// A CR is read as a line feed before the tokenizer sees it.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

// Only the text's bytes are folded, so word must already be in lower case. A word that would run
// past the end of the text never matches.
bool startsWithNoCase(QByteArrayView text, qsizetype at, QByteArrayView word)
{
    if (at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (lower(text[at + i]) != word[i])
            return false;
    }
    return true;
}

bool isOneOf(const QByteArray &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return name == n; });
}

// What the tokenizer reads after a start tag in HTML content.
enum class Content { Data, RcData, RawText, ScriptData, PlainText };

Content contentAfter(const QByteArray &name)
{
    if (isOneOf(name, {"title", "textarea"}))
        return Content::RcData;
    // The page is shown with scripts on, so <noscript> holds raw text.
    if (isOneOf(name, {"style", "xmp", "iframe", "noembed", "noframes", "noscript"}))
        return Content::RawText;
    if (name == "script")
        return Content::ScriptData;
    if (name == "plaintext")
        return Content::PlainText;
    return Content::Data;
}

// Elements that have no contents: they are never pushed on m_open, since no end tag closes them.
bool isVoid(const QByteArray &name)
{
    return isOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "keygen",
                          "link", "meta", "param", "source", "track", "wbr"});
}

class Scanner {
public:
    explicit Scanner(QByteArrayView text) : m_text(text) {}

    // Bytes between tags are never read one by one. The first construct cut off by the end of the
    // text ends the scan, so no tag after it is reported. Tags are appended in the order of their
    // starts, which startTagAt relies on.
    QList<Tag> scan()
    {
        while (m_at < m_text.size()) {
            const qsizetype open = m_text.indexOf('<', m_at);
            if (open < 0)
                break;
            m_at = open;
            if (!markup())
                break;
        }
        return m_tags;
    }

private:
    // Reads what begins with the '<' at m_at; false once the rest of the text
    // is read (a tag cut off by the end of the text is no tag).
    bool markup()
    {
        const qsizetype at = m_at;
        // Past the end, '\0' stands for the missing byte; it matches no branch, so a '<' at the
        // very end is plain text.
        const char next = at + 1 < m_text.size() ? m_text[at + 1] : '\0';
        if (isAlpha(next))
            return startTag();
        if (next == '/') {
            const char after = at + 2 < m_text.size() ? m_text[at + 2] : '\0';
            if (isAlpha(after))
                return endTag();
            // "</>" is dropped whole, as the tokenizer drops it.
            if (after == '>') {
                m_at = at + 3;
                return true;
            }
            // "</" followed by anything but a letter or '>' is read up to the next '>'.
            return skipPast(at + 2, ">");
        }
        if (next == '!')
            return declaration();
        // "<?" ends at the first '>', not at "?>".
        if (next == '?')
            return skipPast(at + 2, ">");
        // A plain '<': the scan goes on from the byte after it.
        m_at = at + 1;
        return true;
    }

    bool declaration()
    {
        const qsizetype at = m_at;
        if (m_text.sliced(at).startsWith("<!--"))
            return comment(at + 4);
        if (startsWithNoCase(m_text, at, "<!doctype"))
            return skipPast(at + 9, ">");
        // Outside SVG and MathML "<![CDATA[" is no section: it falls through and ends at the first
        // '>'.
        if (m_text.sliced(at).startsWith("<![CDATA[") && inForeignContent())
            return skipPast(at + 9, "]]>");
        return skipPast(at + 2, ">");
    }

    // A comment ends at "-->" or "--!>"; "<!-->" and "<!--->" are whole ones.
    bool comment(qsizetype from)
    {
        // from stands just after "<!--", so in "<!-->" the '>' is at from.
        if (from < m_text.size() && m_text[from] == '>') {
            m_at = from + 1;
            return true;
        }
        if (m_text.sliced(from).startsWith("->")) {
            m_at = from + 2;
            return true;
        }
        // The first "--" followed by ">" or "!>": each "--" is looked at once, so a
        // page of many comments is read once, not once for each of them.
        for (qsizetype dashes = m_text.indexOf("--", from); dashes >= 0;
             dashes = m_text.indexOf("--", dashes + 1)) {
            const QByteArrayView after = m_text.sliced(dashes + 2);
            if (after.startsWith(">")) {
                m_at = dashes + 3;
                return true;
            }
            if (after.startsWith("!>")) {
                m_at = dashes + 4;
                return true;
            }
        }
        // A comment that is never closed holds the rest of the text.
        return false;
    }

    bool skipPast(qsizetype from, QByteArrayView end)
    {
        const qsizetype found = m_text.indexOf(end, from);
        if (found < 0)
            return false;
        m_at = found + end.size();
        return true;
    }

    // Reads a tag's name and attributes; false when the text ends inside it.
    bool readTag(Tag &tag)
    {
        const qsizetype size = m_text.size();
        qsizetype p = tag.start + (tag.isEnd ? 2 : 1);
        const qsizetype nameStart = p;
        // The name runs to a blank, '/' or '>', so it may hold any other byte; only ASCII letters
        // are lowered.
        while (p < size && !isSpace(m_text[p]) && m_text[p] != '/' && m_text[p] != '>')
            ++p;
        tag.nameEnd = p;
        tag.name.reserve(p - nameStart);
        for (qsizetype i = nameStart; i < p; ++i)
            tag.name.append(lower(m_text[i]));
        while (p < size) {
            const char c = m_text[p];
            if (c == '>') {
                tag.end = p + 1;
                return true;
            }
            if (c == '/') {
                // A '/' right before '>' makes the tag self-closing; any other '/' is skipped as a
                // blank would be.
                if (p + 1 < size && m_text[p + 1] == '>')
                    m_selfClosing = true;
                ++p;
                continue;
            }
            if (isSpace(c)) {
                ++p;
                continue;
            }
            // An attribute's name (its first character may be '='), and its value.
            ++p;
            while (p < size && !isSpace(m_text[p]) && m_text[p] != '/' && m_text[p] != '>' &&
                   m_text[p] != '=')
                ++p;
            qsizetype q = p;
            while (q < size && isSpace(m_text[q]))
                ++q;
            // An attribute without '=' has no value; the scan goes on from its name's end.
            if (q >= size || m_text[q] != '=')
                continue;
            p = q + 1;
            while (p < size && isSpace(m_text[p]))
                ++p;
            // Inside quotes '>' does not end the tag; an unmatched quote means the text ends
            // inside the tag.
            if (p < size && (m_text[p] == '"' || m_text[p] == '\'')) {
                const qsizetype close = m_text.indexOf(m_text[p], p + 1);
                if (close < 0)
                    return false;
                p = close + 1;
            } else {
                // An unquoted value ends only at a blank or '>', so a '/' belongs to it.
                while (p < size && !isSpace(m_text[p]) && m_text[p] != '>')
                    ++p;
            }
        }
        return false;
    }

    bool startTag()
    {
        Tag tag;
        tag.start = m_at;
        m_selfClosing = false;
        if (!readTag(tag))
            return false;
        m_at = tag.end;
        const bool foreign = inForeignContent();
        // A tag such as "<p>" inside "<svg>" closes the SVG and is then read as HTML: with [svg,
        // g] open, "<p>" empties m_open.
        if (foreign && breaksOutOfForeignContent(tag.name))
            leaveForeignContent();
        m_tags.append(tag);
        const QByteArray &name = m_tags.constLast().name;
        if (!inForeignContent()) {
            // svg and math open foreign content and never raw text; "<svg/>" opens nothing.
            if (name == "svg" || name == "math") {
                if (!m_selfClosing)
                    m_open.push_back(name);
                return true;
            }
            // HTML elements are tracked only while some svg or math is open (as inside
            // foreignObject), so that their end tags pop back to the right place; outside, m_open
            // stays empty.
            if (!m_open.empty() && !isVoid(name) && !m_selfClosing)
                m_open.push_back(name);
            return readContent(contentAfter(name), name);
        }
        // In foreign content "/>" does close an element, so such elements are not pushed.
        if (!m_selfClosing)
            m_open.push_back(name);
        return true;
    }

    bool endTag()
    {
        Tag tag;
        tag.start = m_at;
        tag.isEnd = true;
        if (!readTag(tag))
            return false;
        m_at = tag.end;
        // An end tag pops the innermost open element of its name and all within it: with [svg, g,
        // text] open, "</g>" leaves [svg]. A name that is not open changes nothing.
        for (auto it = m_open.rbegin(); it != m_open.rend(); ++it) {
            if (*it == tag.name) {
                m_open.erase(std::next(it).base(), m_open.end());
                break;
            }
        }
        // End tags are reported whether or not anything was open under their name.
        m_tags.append(std::move(tag));
        return true;
    }

    // The text after a start tag whose content is not markup, up to the end tag
    // that closes it; false when none does.
    bool readContent(Content content, const QByteArray &name)
    {
        switch (content) {
        case Content::Data:
            return true;
        case Content::PlainText:
            // After <plaintext> the rest of the text is its contents, so no tag follows.
            return false;
        case Content::RcData:
        case Content::RawText: {
            // m_at is left at the closing "</", so the next turn of scan reads it as an end tag.
            const qsizetype end = closingTag(m_at, name);
            if (end < 0)
                return false;
            m_at = end;
            return true;
        }
        case Content::ScriptData:
            return scriptData();
        }
        return true;
    }

    // Where "</name" follows, ended as a tag name ends.
    qsizetype closingTag(qsizetype from, QByteArrayView name) const
    {
        for (qsizetype at = m_text.indexOf("</", from); at >= 0;
             at = m_text.indexOf("</", at + 2)) {
            if (endsName(at + 2, name))
                return at;
        }
        return -1;
    }

    bool endsName(qsizetype at, QByteArrayView name) const
    {
        if (!startsWithNoCase(m_text, at, name))
            return false;
        const qsizetype after = at + name.size();
        // The name must be followed by a byte, so "</style" at the very end of the text closes
        // nothing.
        return after < m_text.size() &&
               (isSpace(m_text[after]) || m_text[after] == '/' || m_text[after] == '>');
    }

    // A script's text ends at "</script" unless that stands inside "<!--" and a
    // "<script" that follows it (the escaped states of the tokenizer).
    bool scriptData()
    {
        // Traced on "<!--<script></script>-->": "<!--" enters Escaped, "<script" DoublyEscaped,
        // "</script" goes back to Escaped without ending the script, "-->" returns to Plain; only
        // a later "</script" ends it.
        enum { Plain, Escaped, DoublyEscaped } state = Plain;
        const qsizetype size = m_text.size();
        for (qsizetype p = m_at; p < size; ++p) {
            const char c = m_text[p];
            if (c == '-' && state != Plain && m_text.sliced(p).startsWith("-->")) {
                state = Plain;
                p += 2;
                continue;
            }
            if (c != '<')
                continue;
            if (state == Plain && m_text.sliced(p).startsWith("<!--")) {
                state = Escaped;
                p += 3;
                continue;
            }
            if (m_text.sliced(p).startsWith("</") && endsName(p + 2, "script")) {
                if (state == DoublyEscaped) {
                    state = Escaped;
                    continue;
                }
                // m_at stops at "</script" so that scan reads it as the end tag.
                m_at = p;
                return true;
            }
            if (state == Escaped && endsName(p + 1, "script"))
                state = DoublyEscaped;
        }
        return false;
    }

    // Within SVG or MathML, and not in one of their elements that hold HTML.
    bool inForeignContent() const
    {
        // The innermost decides: walking outwards, an element that holds HTML met first means
        // HTML, and svg or math met first means foreign content.
        for (auto it = m_open.rbegin(); it != m_open.rend(); ++it) {
            if (isOneOf(*it, {"foreignobject", "desc", "title", "mi", "mo", "mn", "ms", "mtext",
                              "annotation-xml"}))
                return false;
            if (*it == "svg" || *it == "math")
                return true;
        }
        return false;
    }

    static bool breaksOutOfForeignContent(const QByteArray &name)
    {
        return isOneOf(
            name,
            {"b",      "big",  "blockquote", "body",  "br",   "center", "code",    "dd",   "div",
             "dl",     "dt",   "em",         "embed", "h1",   "h2",     "h3",      "h4",   "h5",
             "h6",     "head", "hr",         "i",     "img",  "li",     "listing", "menu", "meta",
             "nobr",   "ol",   "p",          "pre",   "ruby", "s",      "small",   "span", "strong",
             "strike", "sub",  "sup",        "table", "tt",   "u",      "ul",      "var"});
    }

    // Pops up to and including the innermost svg or math; elements outside it stay open.
    void leaveForeignContent()
    {
        while (!m_open.empty()) {
            const QByteArray name = m_open.back();
            m_open.pop_back();
            if (name == "svg" || name == "math")
                break;
        }
    }

    // Only a view: the scanned text must outlive the Scanner.
    QByteArrayView m_text;
    qsizetype m_at = 0;
    QList<Tag> m_tags;
    // Set by readTag for the tag being read and read by startTag right after.
    bool m_selfClosing = false;
    // The elements open from the outermost <svg> or <math> in, while there is one.
    std::vector<QByteArray> m_open;
};

} // namespace

QList<Tag> scanTags(QByteArrayView text)
{
    return Scanner(text).scan();
}

// Offsets in the marks are those of the original text, not of the marked one. For "<p>" at 0 the
// text gets "<p", a blank, MarkAttribute, "=\"0 3\"" and then ">". End tags stay as they are in
// the text and go into endTags as a flat array of start, end and quoted name; with none it is
// "[]".
Marked mark(QByteArrayView text)
{
    Marked marked;
    marked.tags = scanTags(text);
    // The reserved sizes are estimates only; append grows past them.
    marked.text.reserve(text.size() + marked.tags.size() * 36);
    marked.endTags.reserve(marked.tags.size() * 12 + 2);
    marked.endTags.append('[');
    qsizetype copied = 0;
    for (const Tag &tag : std::as_const(marked.tags)) {
        if (tag.isEnd) {
            // More than the opening '[' means an entry is already there and needs a comma.
            if (marked.endTags.size() > 1)
                marked.endTags.append(',');
            marked.endTags.append(QByteArray::number(tag.start) + ',' +
                                  QByteArray::number(tag.end) + ",\"" + tag.name + '"');
            continue;
        }
        marked.text.append(text.sliced(copied, tag.nameEnd - copied));
        marked.text.append(" ");
        marked.text.append(MarkAttribute);
        marked.text.append("=\"" + QByteArray::number(tag.start) + ' ' +
                           QByteArray::number(tag.end) + '"');
        copied = tag.nameEnd;
    }
    marked.text.append(text.sliced(copied));
    marked.endTags.append(']');
    return marked;
}

// The binary search needs tags sorted by start, as scanTags returns them. An end tag at that
// offset, or no tag there, gives null.
const Tag *startTagAt(const QList<Tag> &tags, qsizetype start)
{
    const auto found =
        std::lower_bound(tags.cbegin(), tags.cend(), start,
                         [](const Tag &tag, qsizetype at) { return tag.start < at; });
    return found != tags.cend() && found->start == start && !found->isEnd ? &*found : nullptr;
}

} // namespace sourcemarks
