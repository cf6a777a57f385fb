/*
 * Finds the addresses that link and resource attributes of a page's start tags name, and resolves
 * each against the page's file or its first <base> the way a browser's address parser would. Local
 * files are looked up on disk, with the name's case checked against the folder's listing.
 * Fragments are checked against the anchors of this page or of the target page. Remote addresses
 * are listed as not checked, and schemes such as mailto are skipped. LinkCheck holds the state for
 * one run: the resolved base, and caches of disk answers, folder listings and read pages under a
 * byte budget; run scans tags, then finds the base, then checks each tag.
 */
#include "checks/pagelinks.h"

#include "checks/tagattributes.h"
#include "components/sourcemarks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace checks {

namespace {

// What is read of another page for its anchors, and of all of them together.
constexpr qsizetype PageReadLimit = 8 * 1024 * 1024;
// The budget for all target pages read together. Once it is spent, pageAnchors opens no more
// pages, and fragments into them go unreported.
constexpr qsizetype TotalReadLimit = 128 * 1024 * 1024;
// How much of an address a message shows.
constexpr qsizetype ShownLength = 120;

bool isAsciiAlpha(char c)
{
    // Setting bit 0x20 maps 'A'..'Z' onto 'a'..'z', and no other byte lands in that range.
    const char lower = char(c | 0x20);
    return lower >= 'a' && lower <= 'z';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAlnum(char c)
{
    return isAsciiAlpha(c) || isDigit(c);
}

bool isHexDigit(char c)
{
    const char lower = char(c | 0x20);
    return isDigit(c) || (lower >= 'a' && lower <= 'f');
}

int hexValue(char c)
{
    // Only meaningful for a byte isHexDigit accepts.
    return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

char lower(char c)
{
    // Changes only 'A'..'Z', so equalsNoCase does not equate pairs like '@' and '`', and bytes
    // above 0x7F compare exactly.
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

bool equalsNoCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool endsWithNoCase(QByteArrayView text, QByteArrayView end)
{
    return text.size() >= end.size() && equalsNoCase(text.last(end.size()), end);
}

// ---- Attributes of a start tag ----

using Value = AttributeValue;

// The attributes the check reads; the first of duplicates counts, as in the
// tokenizer.
struct Attributes {
    // Each holds where its value lies in the text, or reports not present() when the tag lacks it.
    Value href, src, srcset, data, poster, type, id, name;
};

Value *slotFor(Attributes &attributes, QByteArrayView name)
{
    struct Known {
        const char *name;
        Value Attributes::*slot;
    };
    // Pointers to members let one loop fill whichever field a name matches, compared without
    // regard to ASCII case.
    static constexpr std::array<Known, 8> known{{{"href", &Attributes::href},
                                                 {"src", &Attributes::src},
                                                 {"srcset", &Attributes::srcset},
                                                 {"data", &Attributes::data},
                                                 {"poster", &Attributes::poster},
                                                 {"type", &Attributes::type},
                                                 {"id", &Attributes::id},
                                                 {"name", &Attributes::name}}};
    for (const Known &k : known) {
        if (equalsNoCase(name, k.name))
            return &(attributes.*k.slot);
    }
    return nullptr;
}

// The attributes of a start tag the check reads.
Attributes readAttributes(QByteArrayView text, const sourcemarks::Tag &tag)
{
    Attributes attributes;
    forEachAttribute(text, tag, [&](QByteArrayView name, AttributeValue value) {
        Value *slot = slotFor(attributes, name);
        // A field already filled is left alone, so a repeated attribute does not replace the
        // first.
        if (slot && !slot->present())
            *slot = value;
    });
    return attributes;
}

// ---- Character references ----

void appendUtf8(QByteArray &out, char32_t c)
{
    // Standard UTF-8 encoding. numericReference never yields a surrogate or anything beyond
    // U+10FFFF, so four lengths suffice: U+00A0 becomes C2 A0.
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// What a numeric reference gives, with the tokenizer's replacements.
char32_t numericReference(char32_t c)
{
    // The C1 controls read as windows-1252 (0 where a byte has no character).
    static constexpr std::array<char16_t, 32> windows1252{
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // NUL, values past U+10FFFF and surrogates all become U+FFFD.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0xFFFD;
    // Indexed by c - 0x80. A zero entry leaves the code point as written.
    if (c >= 0x80 && c <= 0x9F && windows1252[c - 0x80])
        return windows1252[c - 0x80];
    return c;
}

struct NamedReference {
    const char *name;
    char32_t character;
    bool withoutSemicolon; // also recognised without its ';'
};

// The named references a page's addresses are likely to hold; others stay as
// they are written.
constexpr std::array<NamedReference, 25> NamedReferences{{
    {"amp", '&', true},       {"lt", '<', true},      {"gt", '>', true},     {"quot", '"', true},
    {"nbsp", 0xA0, true},     {"apos", '\'', false},  {"num", '#', false},   {"sol", '/', false},
    {"bsol", '\\', false},    {"percnt", '%', false}, {"quest", '?', false}, {"equals", '=', false},
    {"period", '.', false},   {"lowbar", '_', false}, {"colon", ':', false}, {"semi", ';', false},
    {"commat", '@', false},   {"excl", '!', false},   {"plus", '+', false},  {"comma", ',', false},
    {"lpar", '(', false},     {"rpar", ')', false},   {"ast", '*', false},   {"Tab", '\t', false},
    {"NewLine", '\n', false},
}};

// An attribute's value with its character references decoded, and where each
// byte of it came from in the text (one more entry: the value's end).
struct Decoded {
    QByteArray bytes;
    std::vector<qsizetype> from;

    // from has one entry more than bytes, so rawStart(bytes.size()) is the value's end in the
    // text.
    qsizetype rawStart(qsizetype i) const { return from[size_t(i)]; }
};

// Reads a reference at text[at] == '&'; the character and the reference's end,
// or nothing when the '&' is a plain '&' (as in an attribute value).
std::optional<std::pair<char32_t, qsizetype>> reference(QByteArrayView text, qsizetype at,
                                                        qsizetype end)
{
    qsizetype p = at + 1;
    if (p < end && text[p] == '#') {
        ++p;
        // Both 'x' and 'X' start a hexadecimal reference.
        const bool hex = p < end && (text[p] == 'x' || text[p] == 'X');
        if (hex)
            ++p;
        const qsizetype digits = p;
        char32_t value = 0;
        while (p < end && (hex ? isHexDigit(text[p]) : isDigit(text[p]))) {
            value = value * (hex ? 16 : 10) + char32_t(hex ? hexValue(text[p]) : text[p] - '0');
            // Capped at 0x110000 so long digit runs cannot overflow; numericReference turns the
            // cap into U+FFFD.
            value = std::min<char32_t>(value, 0x110000);
            ++p;
        }
        // "&#" or "&#x" without digits is a plain '&'.
        if (p == digits)
            return std::nullopt;
        // The ';' is optional: "&#65b" gives 'A' and ends before 'b'.
        if (p < end && text[p] == ';')
            ++p;
        return std::pair{numericReference(value), p};
    }
    const QByteArrayView rest = text.sliced(p, end - p);
    // The longest name that matches; one without its ';' is no reference when a
    // letter, a digit or '=' follows it.
    const NamedReference *best = nullptr;
    qsizetype bestLength = 0;
    qsizetype bestEnd = 0;
    for (const NamedReference &named : NamedReferences) {
        const QByteArrayView name(named.name);
        // Only a strictly longer name can replace the current match.
        if (!rest.startsWith(name) || name.size() <= bestLength)
            continue;
        const qsizetype after = p + name.size();
        if (after < end && text[after] == ';') {
            best = &named;
            bestLength = name.size();
            bestEnd = after + 1;
        } else if (named.withoutSemicolon &&
                   !(after < end && (isAlnum(text[after]) || text[after] == '='))) {
            best = &named;
            bestLength = name.size();
            bestEnd = after;
        }
    }
    if (!best)
        return std::nullopt;
    return std::pair{best->character, bestEnd};
}

Decoded decodeValue(QByteArrayView text, Value value)
{
    Decoded decoded;
    decoded.bytes.reserve(value.end - value.start);
    decoded.from.reserve(size_t(value.end - value.start + 1));
    qsizetype p = value.start;
    while (p < value.end) {
        if (text[p] == '&') {
            if (const auto found = reference(text, p, value.end)) {
                const qsizetype before = decoded.bytes.size();
                appendUtf8(decoded.bytes, found->first);
                // Every byte a reference expands to records the reference's '&'. For "a&amp;b" at
                // offset 10, bytes are "a&b" and from is {10, 11, 16, 17}.
                decoded.from.insert(decoded.from.end(), size_t(decoded.bytes.size() - before), p);
                p = found->second;
                continue;
            }
        }
        decoded.bytes.append(text[p]);
        decoded.from.push_back(p);
        ++p;
    }
    decoded.from.push_back(value.end);
    return decoded;
}

// What the address parser reads of a value: no leading or trailing controls or
// spaces, no tabs or line breaks anywhere.
QByteArray cleanAddress(QByteArrayView value)
{
    qsizetype start = 0;
    qsizetype end = value.size();
    // Bytes up to 0x20 count as spaces or controls here, so NUL through space are trimmed from
    // both ends.
    while (start < end && uchar(value[start]) <= 0x20)
        ++start;
    while (end > start && uchar(value[end - 1]) <= 0x20)
        --end;
    QByteArray clean;
    clean.reserve(end - start);
    for (qsizetype i = start; i < end; ++i) {
        const char c = value[i];
        // Inside the address, only tab, LF and CR are removed: " a\tb \n" gives "ab".
        if (c != '\t' && c != '\n' && c != '\r')
            clean.append(c);
    }
    return clean;
}

// ---- Addresses ----

// A file address: its host ("" for this machine) and its path's segments as
// written (percent-encoding kept).
struct FileAddress {
    QByteArray host;
    QList<QByteArray> path;
};

bool isSingleDot(QByteArrayView segment)
{
    // The percent-encoded dot is matched in either case: "%2E" is a dot too.
    return segment == "." || equalsNoCase(segment, "%2e");
}

bool isDoubleDot(QByteArrayView segment)
{
    return segment == ".." || equalsNoCase(segment, ".%2e") || equalsNoCase(segment, "%2e.") ||
           equalsNoCase(segment, "%2e%2e");
}

bool isDriveLetter(QByteArrayView segment)
{
    // A Windows drive segment such as "C:". appendSegments never removes it with "..".
    return segment.size() == 2 && isAsciiAlpha(segment[0]) && segment[1] == ':';
}

// Adds the segments of a relative path to path, dot segments taken as the
// address parser takes them ("../" above the root stays at the root).
void appendSegments(QList<QByteArray> &path, QByteArrayView relative)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype slash = relative.indexOf('/', start);
        const bool last = slash < 0;
        const QByteArrayView segment =
            relative.sliced(start, (last ? relative.size() : slash) - start);
        if (isDoubleDot(segment)) {
            // ".." above the root removes nothing, and it never removes a lone drive segment.
            if (!path.isEmpty() && !(path.size() == 1 && isDriveLetter(path.constFirst())))
                path.removeLast();
            if (last)
                path.append(QByteArray());
        } else if (isSingleDot(segment)) {
            if (last)
                path.append(QByteArray());
        } else {
            // Empty segments from "a//b" are kept as written.
            path.append(segment.toByteArray());
        }
        if (last)
            break;
        start = slash + 1;
    }
}

// The scheme of an address, in lower case, or empty when it has none.
QByteArray schemeOf(QByteArrayView address)
{
    if (address.isEmpty() || !isAsciiAlpha(address[0]))
        return {};
    // A scheme is a letter followed by letters, digits, '+', '-' or '.', up to ':'. "a/b:c" has
    // none because '/' comes first.
    for (qsizetype i = 1; i < address.size(); ++i) {
        const char c = address[i];
        if (c == ':')
            return address.first(i).toByteArray().toLower();
        if (!isAlnum(c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return {};
}

// Addresses that do not name a file and are nobody's to check.
bool isIgnoredScheme(QByteArrayView scheme)
{
    for (const char *ignored : {"mailto", "tel", "javascript", "data", "about", "blob"}) {
        if (scheme == ignored)
            return true;
    }
    return false;
}

struct Resolved {
    enum Kind { Local, Remote } kind = Local;
    FileAddress address;
    // Unset when the address has no '#'; empty for a bare "#".
    std::optional<QByteArray> fragment;
};

// Reads what follows "file:" (or a relative address against a file address), as
// the address parser does: backslashes are slashes in the path, "//host/" names
// a host ("localhost" is this machine's), a path without a leading slash is
// relative to base's folder, an empty path is base itself.
Resolved resolveFile(QByteArrayView input, const FileAddress *base)
{
    Resolved resolved;
    const qsizetype hash = input.indexOf('#');
    if (hash >= 0) {
        resolved.fragment = input.sliced(hash + 1).toByteArray();
        // The fragment is split off first, so a '?' after '#' stays in the fragment.
        input = input.first(hash);
    }
    const qsizetype question = input.indexOf('?');
    // The query never takes part in the path.
    QByteArray path = (question >= 0 ? input.first(question) : input).toByteArray();
    path.replace('\\', '/');
    FileAddress &address = resolved.address;
    if (path.startsWith("//")) {
        const qsizetype slash = path.indexOf('/', 2);
        address.host = path.sliced(2, (slash < 0 ? path.size() : slash) - 2).toLower();
        if (address.host == "localhost")
            address.host.clear();
        appendSegments(address.path, slash < 0 ? QByteArrayView() : path.sliced(slash + 1));
        // A host other than the base's host makes the address remote. Without a base, any named
        // host does.
        if (address.host != (base ? base->host : QByteArray()))
            resolved.kind = Resolved::Remote;
    } else if (path.startsWith('/')) {
        if (base) {
            address.host = base->host;
            // A rooted path keeps the base's drive: base ["C:","d","p.html"] with "/x" gives
            // ["C:","x"].
            if (!base->path.isEmpty() && isDriveLetter(base->path.constFirst()))
                address.path.append(base->path.constFirst());
        }
        appendSegments(address.path, path.sliced(1));
    } else if (base) {
        address.host = base->host;
        if (path.isEmpty()) {
            // An empty path, as in "?q" or "#f", is the base address itself.
            address.path = base->path;
        } else {
            address.path = base->path;
            // The base's last segment, its file name, is replaced. ["d","p.html"] with "img/a.png"
            // gives ["d","img","a.png"].
            if (!address.path.isEmpty())
                address.path.removeLast();
            appendSegments(address.path, path);
        }
    } else {
        appendSegments(address.path, path);
    }
    return resolved;
}

// A path's segments percent-decoded to the bytes of the file's name, "/" between
// them; nothing when a segment decodes to a slash or a NUL, which no name holds.
std::optional<QByteArray> decodedPath(const QList<QByteArray> &path)
{
    QByteArray bytes;
    for (const QByteArray &segment : path) {
        const QByteArray name = QByteArray::fromPercentEncoding(segment);
        // "%2F" or "%00" in a segment makes the address one no file can answer, and checkAddress
        // reports it missing.
        if (name.contains('/') || name.contains('\0'))
            return std::nullopt;
        bytes.append('/');
        bytes.append(name);
    }
    if (bytes.isEmpty())
        bytes = "/";
    return bytes;
}

QString shown(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    }
    if (text.size() > ShownLength)
        text = text.first(ShownLength - 1) + u'…';
    return text;
}

// ---- Anchors ----

struct Anchors {
    QSet<QByteArray> names;
    // False when the page was cut at a read limit, so a missing anchor may lie beyond what was
    // read.
    bool complete = true; // the whole page was read
};

void collectAnchors(QByteArrayView text, Anchors *anchors)
{
    for (const sourcemarks::Tag &tag : sourcemarks::scanTags(text)) {
        if (tag.isEnd)
            continue;
        const Attributes attributes = readAttributes(text, tag);
        // Empty id and name values are no anchors. A name counts only on <a>, while an id counts
        // on any start tag.
        if (attributes.id.present() && attributes.id.end > attributes.id.start)
            anchors->names.insert(decodeValue(text, attributes.id).bytes);
        if (tag.name == "a" && attributes.name.present() &&
            attributes.name.end > attributes.name.start)
            anchors->names.insert(decodeValue(text, attributes.name).bytes);
    }
}

// Whether a fragment leads somewhere in a page with these anchors: as written, or
// percent-decoded when that is UTF-8; "top" and an empty one are the page's top.
bool anchorFound(const Anchors &anchors, const QByteArray &fragment)
{
    if (fragment.isEmpty() || anchors.names.contains(fragment))
        return true;
    // "%C3%A9" is also tried as the two bytes of "é", but only when the decoded bytes are valid
    // UTF-8.
    const QByteArray decoded = QByteArray::fromPercentEncoding(fragment);
    if (QByteArrayView(decoded).isValidUtf8() && anchors.names.contains(decoded))
        return true;
    // "top" in any case, including "%74op", is the page's top even with no such anchor.
    return equalsNoCase(decoded, "top");
}

// ---- The check ----

enum class Kind { Link, File };

struct Wanted {
    const char *element;
    Value Attributes::*attribute;
    Kind kind;
    // Set for srcset values, which hold several addresses with descriptors.
    bool srcset = false;
};

// An element may have several rows, such as img with src and srcset. Kind chooses the wording of a
// missing-target message.
constexpr std::array<Wanted, 17> WantedAttributes{{
    {"a", &Attributes::href, Kind::Link},
    {"area", &Attributes::href, Kind::Link},
    {"link", &Attributes::href, Kind::File},
    {"img", &Attributes::src, Kind::File},
    {"img", &Attributes::srcset, Kind::File, true},
    {"source", &Attributes::src, Kind::File},
    {"source", &Attributes::srcset, Kind::File, true},
    {"script", &Attributes::src, Kind::File},
    {"iframe", &Attributes::src, Kind::File},
    {"frame", &Attributes::src, Kind::File},
    {"embed", &Attributes::src, Kind::File},
    {"object", &Attributes::data, Kind::File},
    {"video", &Attributes::src, Kind::File},
    {"video", &Attributes::poster, Kind::File},
    {"audio", &Attributes::src, Kind::File},
    {"track", &Attributes::src, Kind::File},
    {"input", &Attributes::src, Kind::File}, // type=image alone
}};

struct DiskAnswer {
    bool exists = false;
    bool isFolder = false;
    bool isFile = false;
    // Empty unless the folder's listing holds the name in another case only.
    QString otherCase; // a name in the same folder that differs only in case
};

class LinkCheck {
public:
    // Without a document path, m_document stays empty. Relative addresses are then checked only
    // against a file <base>, while bare "#..." addresses are still checked against this page.
    LinkCheck(QByteArrayView text, const QString &documentPath) : m_text(text)
    {
        if (documentPath.isEmpty())
            return;
        const QUrl url = QUrl::fromLocalFile(QFileInfo(documentPath).absoluteFilePath());
        FileAddress document;
        document.host = url.host(QUrl::FullyEncoded).toUtf8().toLower();
        // The path is taken fully encoded so its segments compare with the page's percent-encoded
        // addresses. sliced(1) drops the leading '/'.
        appendSegments(document.path, url.path(QUrl::FullyEncoded).toUtf8().sliced(1));
        m_document = document;
        // Compared with each resolved path to recognise links to this very page.
        m_documentPath = decodedPath(document.path).value_or(QByteArray());
    }

    QList<Finding> run()
    {
        // The base must be known before any address is resolved, so findBase runs over the whole
        // tag list first.
        m_tags = sourcemarks::scanTags(m_text);
        findBase();
        for (const sourcemarks::Tag &tag : std::as_const(m_tags)) {
            if (tag.isEnd)
                continue;
            bool wanted = false;
            for (const Wanted &w : WantedAttributes)
                wanted = wanted || tag.name == w.element;
            if (!wanted)
                continue;
            const Attributes attributes = readAttributes(m_text, tag);
            // An <input> counts only with type=image.
            if (tag.name == "input" && !isImageInput(attributes))
                continue;
            for (const Wanted &w : WantedAttributes) {
                const Value value = attributes.*(w.attribute);
                if (tag.name != w.element || !value.present())
                    continue;
                if (w.srcset)
                    checkSrcset(value, w.kind);
                else
                    checkAddress(decodeValue(m_text, value), 0, -1, value, w.kind);
            }
        }
        // Stable, so the addresses of one srcset at the same offset keep their order.
        std::stable_sort(m_findings.begin(), m_findings.end(),
                         [](const Finding &a, const Finding &b) { return a.offset < b.offset; });
        place(m_text, &m_findings);
        // Moves the findings out, so run is meant to be called once per LinkCheck.
        return std::move(m_findings);
    }

private:
    // Document means no usable <base>, so the page's own file is the base. Unusable means a base
    // with an ignored scheme, or a relative base without a document path; relative addresses then
    // go unchecked.
    enum class BaseKind { Document, File, Remote, Unusable };

    bool isImageInput(const Attributes &attributes) const
    {
        if (!attributes.type.present())
            return false;
        const Decoded type = decodeValue(m_text, attributes.type);
        // Compared after decoding references, so "IMAGE" and "&#105;mage" both count.
        return equalsNoCase(type.bytes, "image");
    }

    // The first <base> with an href sets the base of every address of the page.
    void findBase()
    {
        for (const sourcemarks::Tag &tag : std::as_const(m_tags)) {
            // A <base> without href is passed over. The first one with href ends the search,
            // whatever it holds.
            if (tag.isEnd || tag.name != "base")
                continue;
            const Attributes attributes = readAttributes(m_text, tag);
            if (!attributes.href.present())
                continue;
            const QByteArray href = cleanAddress(decodeValue(m_text, attributes.href).bytes);
            const QByteArray scheme = schemeOf(href);
            if (scheme == "data" || scheme == "javascript")
                return; // not allowed as a base: the page's own address stays
            if (isIgnoredScheme(scheme)) {
                m_baseKind = BaseKind::Unusable;
            } else if (scheme.isEmpty() || scheme == "file") {
                // A relative base needs the page's own file to resolve against.
                if (!m_document && scheme.isEmpty()) {
                    m_baseKind = BaseKind::Unusable;
                    return;
                }
                const FileAddress *document = m_document ? &*m_document : nullptr;
                const Resolved resolved =
                    scheme.isEmpty() ? resolveFile(href, document)
                                     : resolveFile(QByteArrayView(href).sliced(5), document);
                if (resolved.kind == Resolved::Remote) {
                    // A file on another machine ("//host/..." is "file://host/...").
                    m_baseKind = BaseKind::Remote;
                    m_remoteBase =
                        QUrl(QString::fromUtf8(scheme.isEmpty() ? "file:" + href : href));
                } else {
                    m_baseKind = BaseKind::File;
                    m_base = resolved.address;
                }
            } else {
                m_baseKind = BaseKind::Remote;
                // Any other scheme, such as https, makes every relative address remote.
                m_remoteBase = QUrl(QString::fromUtf8(href));
            }
            return;
        }
    }

    const FileAddress *base() const
    {
        if (m_baseKind == BaseKind::File)
            return &m_base;
        if (m_baseKind == BaseKind::Document && m_document)
            return &*m_document;
        // Null for a remote or unusable base, and for the page's own file when it has no path.
        return nullptr;
    }

    void checkSrcset(Value value, Kind kind)
    {
        const Decoded decoded = decodeValue(m_text, value);
        const QByteArray &s = decoded.bytes;
        qsizetype p = 0;
        while (p < s.size()) {
            while (p < s.size() && (isTagSpace(s[p]) || s[p] == ','))
                ++p;
            if (p >= s.size())
                break;
            const qsizetype start = p;
            while (p < s.size() && !isTagSpace(s[p]))
                ++p;
            qsizetype end = p;
            // p > start here, since the candidate's first byte is neither space nor comma.
            // Trailing commas belong to the separator of a candidate without descriptors.
            if (s[end - 1] == ',') {
                while (end > start && s[end - 1] == ',')
                    --end;
            } else {
                // The descriptors, up to a comma outside parentheses.
                bool inParentheses = false;
                // For "a.png 1x, b.png 2x", this skips " 1x" up to the comma at 8, and the next
                // candidate starts at "b.png".
                for (; p < s.size(); ++p) {
                    if (s[p] == '(')
                        inParentheses = true;
                    else if (s[p] == ')')
                        inParentheses = false;
                    else if (s[p] == ',' && !inParentheses)
                        break;
                }
            }
            if (end > start)
                checkAddress(decoded, start, end, value, kind);
        }
    }

    // Checks the address decoded.bytes[start, end) (end -1: to the end); a
    // finding covers its place in the text, the whole value when it is all of it.
    void checkAddress(const Decoded &decoded, qsizetype start, qsizetype end, Value value,
                      Kind kind)
    {
        // A whole value's finding spans the raw value, surrounding spaces included. A srcset
        // candidate's span is mapped back through rawStart.
        const bool whole = end < 0;
        if (whole)
            end = decoded.bytes.size();
        const QByteArray address =
            cleanAddress(QByteArrayView(decoded.bytes).sliced(start, end - start));
        Finding finding;
        finding.check = Check::Links;
        finding.offset = whole ? value.start : decoded.rawStart(start);
        finding.length = (whole ? value.end : decoded.rawStart(end)) - finding.offset;

        // Copies the prepared finding with its severity and message. Each path below reports at
        // most once and then returns.
        const auto report = [&](Severity severity, QString message) {
            finding.severity = severity;
            finding.message = std::move(message);
            m_findings.append(finding);
        };
        const auto remote = [&](const QString &shownAddress) {
            report(Severity::NotChecked,
                   QStringLiteral("外部のアドレスは確かめていません: ") + shownAddress);
        };

        if (address.isEmpty())
            return; // the page itself
        const QByteArray scheme = schemeOf(address);
        if (isIgnoredScheme(scheme))
            return;
        Resolved resolved;
        if (scheme == "file") {
            resolved = resolveFile(QByteArrayView(address).sliced(5), base());
        } else if (!scheme.isEmpty()) {
            remote(shown(address));
            return;
        } else if (m_baseKind == BaseKind::Document && address.startsWith('#')) {
            const QByteArray fragment = address.sliced(1);
            if (!anchorFound(ownAnchors(), fragment))
                report(Severity::Error,
                       QStringLiteral("このページに「#%1」がありません").arg(shown(fragment)));
            return;
        } else if (m_baseKind == BaseKind::Remote) {
            // A remote base is resolved only to show the full address; nothing is fetched.
            remote(
                shown(m_remoteBase.resolved(QUrl(QString::fromUtf8(address))).toString().toUtf8()));
            return;
        } else if (const FileAddress *b = base()) {
            // Relative addresses, "//host/..." among them, resolve against the base file.
            resolved = resolveFile(address, b);
        } else {
            return; // no file to resolve it from
        }
        if (resolved.kind == Resolved::Remote) {
            remote(shown(address));
            return;
        }

        const std::optional<QByteArray> path = decodedPath(resolved.address.path);
        const QString missing = (kind == Kind::Link ? QStringLiteral("リンク先がありません: ")
                                                    : QStringLiteral("ファイルがありません: ")) +
                                shown(address);
        if (!path) {
            report(Severity::Error, missing);
            return;
        }
        // A link to this page is checked against its own text, not the disk. Without a fragment,
        // nothing is reported.
        const bool samePage =
            m_document && resolved.address.host == m_document->host && *path == m_documentPath;
        if (samePage) {
            if (resolved.fragment && !anchorFound(ownAnchors(), *resolved.fragment))
                report(Severity::Error, QStringLiteral("このページに「#%1」がありません")
                                            .arg(shown(*resolved.fragment)));
            return;
        }
        // A trailing '/' means the target must be a folder.
        const bool folder = path->endsWith('/');
        const DiskAnswer &answer = lookUp(resolved.address.host, *path);
        if (!answer.exists || (folder && !answer.isFolder)) {
            QString message = missing;
            if (!answer.otherCase.isEmpty())
                message += QStringLiteral("（大文字・小文字が違う「%1」があります）")
                               .arg(answer.otherCase);
            report(Severity::Error, message);
            return;
        }
        if (resolved.fragment && answer.isFile && isPage(*path)) {
            const Anchors *anchors = pageAnchors(resolved.address.host, *path);
            // A fragment into a page cut at a read limit is not reported, since the anchor may lie
            // in the unread part.
            if (anchors && !anchorFound(*anchors, *resolved.fragment) && anchors->complete)
                report(Severity::Error, QStringLiteral("リンク先のページに「#%1」がありません")
                                            .arg(shown(*resolved.fragment)));
        }
    }

    static bool isPage(QByteArrayView path)
    {
        // Judged by the name's extension, in any case. Fragments into other files are not checked.
        return endsWithNoCase(path, ".html") || endsWithNoCase(path, ".htm") ||
               endsWithNoCase(path, ".xhtml");
    }

    static QString localPath(const QByteArray &host, const QByteArray &path)
    {
        // Converts the path to the file system's encoding for file names. A host gives
        // "//host/path", and "/C:/x" becomes "C:/x".
        QString local = QFile::decodeName(path);
        if (!host.isEmpty())
            local = QStringLiteral("//") + QString::fromUtf8(host) + local;
        else if (local.size() >= 3 && local[0] == u'/' && local[2] == u':' &&
                 isAsciiAlpha(char(local[1].unicode() & 0x7F)))
            local.remove(0, 1); // "/C:/..." is "C:/..."
        return local;
    }

    const DiskAnswer &lookUp(const QByteArray &host, const QByteArray &path)
    {
        // Answers are cached by host and path, so each target is looked up once per run.
        const QByteArray key = host + path;
        const auto cached = m_disk.constFind(key);
        if (cached != m_disk.cend())
            return *cached;
        DiskAnswer answer;
        const QString local = localPath(host, path);
        const QFileInfo info(local);
        answer.exists = info.exists();
        answer.isFolder = info.isDir();
        answer.isFile = info.isFile();
        // The name as the folder holds it: a file system that ignores case finds
        // "Index.html" for "index.html", the engine elsewhere does not.
        QString trimmed = local;
        // Trailing slashes are dropped so "dir/" is looked for as the name "dir" in its parent.
        while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
            trimmed.chop(1);
        const qsizetype slash = trimmed.lastIndexOf(u'/');
        if (slash >= 0 && slash + 1 < trimmed.size()) {
            const QString name = trimmed.sliced(slash + 1);
            // A slash at 0 means the root: "/Index.html" lists "/".
            const Listing &listing = listingOf(trimmed.first(std::max<qsizetype>(slash, 1)));
            // An empty listing, from a missing or empty folder, skips the case check. If the disk
            // holds "Index.html" and the link says "index.html", the link is reported missing with
            // "Index.html" as the hint, even where the file system finds it.
            if (!listing.exact.isEmpty() && !listing.exact.contains(name)) {
                answer.otherCase = listing.byCase.value(name.toCaseFolded());
                if (answer.exists && !answer.otherCase.isEmpty())
                    answer.exists = false;
            }
        }
        return *m_disk.insert(key, answer);
    }

    struct Listing {
        QSet<QString> exact;
        QHash<QString, QString> byCase; // case-folded name: a name
    };

    const Listing &listingOf(const QString &folder)
    {
        const auto cached = m_listings.constFind(folder);
        if (cached != m_listings.cend())
            return *cached;
        Listing listing;
        // Hidden and system entries are included so their names are not mistaken for missing.
        const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            listing.exact.insert(name);
            // Two names folding alike keep only the later one as the hint.
            listing.byCase.insert(name.toCaseFolded(), name);
        }
        return *m_listings.insert(folder, listing);
    }

    const Anchors &ownAnchors()
    {
        // The page's own anchors are collected only when a fragment first needs them.
        if (!m_ownAnchors) {
            m_ownAnchors.emplace();
            collectAnchors(m_text, &*m_ownAnchors);
        }
        return *m_ownAnchors;
    }

    // The anchors of another page, read once; null when it could not be read.
    const Anchors *pageAnchors(const QByteArray &host, const QByteArray &path)
    {
        const QByteArray key = host + path;
        const auto cached = m_pages.constFind(key);
        if (cached != m_pages.cend())
            return cached->has_value() ? &**cached : nullptr;
        std::optional<Anchors> anchors;
        QFile file(localPath(host, path));
        // Each page gets at most PageReadLimit bytes, and less once the total budget runs low.
        const qsizetype limit = std::min(PageReadLimit, m_readLeft);
        if (limit > 0 && file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.read(limit);
            m_readLeft -= bytes.size();
            anchors.emplace();
            // Fewer bytes than asked means the end was reached. A page exactly at the limit counts
            // as complete when atEnd says so.
            anchors->complete = bytes.size() < limit || file.atEnd();
            collectAnchors(bytes, &*anchors);
        }
        // A page that could not be opened is cached as empty, so it is not tried again.
        const auto inserted = m_pages.insert(key, anchors);
        return inserted->has_value() ? &**inserted : nullptr;
    }

    // A view of the caller's text, which must outlive the LinkCheck. checkLinks builds and runs it
    // in one expression.
    QByteArrayView m_text;
    QList<sourcemarks::Tag> m_tags;
    std::optional<FileAddress> m_document;
    QByteArray m_documentPath;
    BaseKind m_baseKind = BaseKind::Document;
    FileAddress m_base;
    QUrl m_remoteBase;
    std::optional<Anchors> m_ownAnchors;
    QHash<QByteArray, DiskAnswer> m_disk;
    QHash<QString, Listing> m_listings;
    QHash<QByteArray, std::optional<Anchors>> m_pages;
    // Decreases with every page read and is shared by all pages of the run.
    qsizetype m_readLeft = TotalReadLimit;
    QList<Finding> m_findings;
};

} // namespace

QList<Finding> checkLinks(QByteArrayView utf8, const QString &documentPath)
{
    // A fresh LinkCheck per call, so no caches or budget carry over between checks.
    return LinkCheck(utf8, documentPath).run();
}

} // namespace checks
