/*
 * Finds where a page or style sheet names its character encoding and compares each name with the
 * encoding the document is saved in. The four forms are an XML declaration, <meta charset>, <meta
 * http-equiv> with a Content-Type, and a leading @charset rule. declarationsIn collects them from
 * the text and the tags sourcemarks::scanTags reports. checkEncoding turns each unknown or
 * mismatched name into an error with a mend that writes the saved encoding's label in its place. A
 * non-ASCII page with no byte order mark that declares nothing gets a warning and, when it has a
 * <head> start tag, a mend that inserts a <meta charset> after that tag.
 */
#include "checks/encodingdeclarations.h"

#include "checks/tagattributes.h"
#include "components/encodingdetection.h"
#include "components/sourcemarks.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace checks {

namespace {

// Which way a declaration is written; formName turns it into the words of a message.
enum class Form { Meta, HttpEquiv, Xml, CssCharset };

// offset and length locate the declared name in the UTF-8 text, and a mend replaces exactly those
// bytes; for <meta charset> the span is the whole attribute value, while label is that value
// trimmed.
struct Declaration {
    Form form = Form::Meta;
    qsizetype offset = 0; // the name as written
    qsizetype length = 0;
    QByteArray label;
};

// A word that would run past the end of the text counts as absent instead of being sliced out of
// range.
bool startsWithNoCase(QByteArrayView text, qsizetype at, QByteArrayView word)
{
    return at + word.size() <= text.size() &&
           text.sliced(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The name after "charset" in a Content-Type value, where a browser finds it:
// "charset", blanks, "=", blanks, then the name, quoted or not.
bool charsetInContent(QByteArrayView text, qsizetype from, qsizetype end, Declaration *found)
{
    // The 7 is the length of "charset". Example: in the value text/html; charset = "utf-8" the
    // search matches at index 11, skips the blanks and '=', sees the quote, and takes utf-8 up to
    // the closing quote.
    for (qsizetype at = from; at + 7 <= end; ++at) {
        if (!startsWithNoCase(text, at, "charset"))
            continue;
        qsizetype i = at + 7;
        while (i < end && isTagSpace(text[i]))
            ++i;
        if (i >= end || text[i] != '=')
            continue;
        ++i;
        while (i < end && isTagSpace(text[i]))
            ++i;
        char quote = 0;
        if (i < end && (text[i] == '"' || text[i] == '\''))
            quote = text[i++];
        const qsizetype start = i;
        // A quoted name ends at its quote or at ';'; an unquoted one also ends at a blank.
        while (i < end && text[i] != quote && text[i] != ';' && (quote || !isTagSpace(text[i])))
            ++i;
        // An empty name is passed over and the search goes on, so a later "charset=" in the same
        // value can still be found.
        if (i == start)
            continue;
        found->offset = start;
        found->length = i - start;
        found->label = text.sliced(start, i - start).toByteArray();
        return true;
    }
    return false;
}

// The declarations in the text, in its order.
QList<Declaration> declarationsIn(QByteArrayView text, bool styleSheet,
                                  const QList<sourcemarks::Tag> &tags)
{
    QList<Declaration> found;
    if (styleSheet) {
        // Only "@charset "name";" at the very start counts, exactly so written.
        constexpr QByteArrayView Rule("@charset \"");
        // The match is case-sensitive and needs byte 0 and a double quote; a single-quoted or
        // upper-case rule is not read.
        if (text.startsWith(Rule)) {
            const qsizetype close = text.indexOf('"', Rule.size());
            // The quote must be followed directly by ';'. Example: @charset "utf-8"; gives offset
            // 10 (the rule's length), length 5 and label utf-8.
            if (close > 0 && close + 1 < text.size() && text[close + 1] == ';')
                found.append({Form::CssCharset, Rule.size(), close - Rule.size(),
                              text.sliced(Rule.size(), close - Rule.size()).toByteArray()});
        }
        return found;
    }
    // An XML declaration is one only when it ends, within its first line or so,
    // at its first '>' (where the HTML tokenizer ends it too).
    const qsizetype xmlEnd = startsWithNoCase(text, 0, "<?xml") ? text.indexOf("?>") : -1;
    // The first '>' in the text must be the one that closes "?>", and "?>" must start before byte
    // 512.
    if (xmlEnd > 0 && xmlEnd < 512 && text.indexOf('>') == xmlEnd + 1) {
        const qsizetype limit = xmlEnd;
        // The search starts after "<?xml", and the 8 is the length of "encoding". The first
        // "encoding" decides: if it is not followed by '=' and a quoted value, the search ends
        // instead of looking further.
        for (qsizetype at = 5; at + 8 <= limit; ++at) {
            if (!text.sliced(at).startsWith("encoding"))
                continue;
            qsizetype i = at + 8;
            while (i < limit && isTagSpace(text[i]))
                ++i;
            if (i >= limit || text[i] != '=')
                break;
            ++i;
            while (i < limit && isTagSpace(text[i]))
                ++i;
            if (i >= limit || (text[i] != '"' && text[i] != '\''))
                break;
            const char quote = text[i++];
            const qsizetype close = text.indexOf(quote, i);
            // The value's closing quote must come before the "?>".
            if (close < 0 || close > limit)
                break;
            found.append({Form::Xml, i, close - i, text.sliced(i, close - i).toByteArray()});
            break;
        }
    }
    for (const sourcemarks::Tag &tag : tags) {
        if (tag.isEnd || tag.name != "meta")
            continue;
        AttributeValue charset;
        AttributeValue equiv;
        AttributeValue content;
        // Only the first occurrence of each of the three attributes is used; repeats are ignored.
        forEachAttribute(text, tag, [&](QByteArrayView name, AttributeValue value) {
            AttributeValue *slot = name.compare("charset", Qt::CaseInsensitive) == 0      ? &charset
                                   : name.compare("http-equiv", Qt::CaseInsensitive) == 0 ? &equiv
                                   : name.compare("content", Qt::CaseInsensitive) == 0    ? &content
                                                                                          : nullptr;
            if (slot && !slot->present())
                *slot = value;
        });
        // An empty name declares nothing; a browser looks on.
        const QByteArrayView charsetName =
            charset.present() ? text.sliced(charset.start, charset.end - charset.start).trimmed()
                              : QByteArrayView();
        // A non-empty charset attribute wins, and the tag's http-equiv is then not read.
        if (!charsetName.isEmpty()) {
            found.append({Form::Meta, charset.start, charset.end - charset.start,
                          charsetName.toByteArray()});
            continue;
        }
        if (!equiv.present() || !content.present())
            continue;
        // The http-equiv value must be content-type, compared after trimming and ignoring case.
        if (text.sliced(equiv.start, equiv.end - equiv.start)
                .trimmed()
                .compare("content-type", Qt::CaseInsensitive) != 0)
            continue;
        Declaration declaration;
        declaration.form = Form::HttpEquiv;
        // content.start and content.end are positions in the whole text, so the offset found is
        // one as well.
        if (charsetInContent(text, content.start, content.end, &declaration))
            found.append(declaration);
    }
    return found;
}

QString formName(Form form)
{
    switch (form) {
    case Form::Meta:
        return u"<meta charset>"_s;
    case Form::HttpEquiv:
        return u"<meta http-equiv>"_s;
    case Form::Xml:
        return u"XML 宣言"_s;
    case Form::CssCharset:
        return u"@charset"_s;
    }
    return {};
}

// Where a <meta charset> goes in a page that declares nothing: just after its
// <head> start tag; -1 when it has none.
qsizetype afterHead(const QList<sourcemarks::Tag> &tags)
{
    // The search stops at the first <body> start tag, so a <head> after it is not used; the
    // insertion point is the tag's end.
    for (const sourcemarks::Tag &tag : tags) {
        if (!tag.isEnd && tag.name == "head")
            return tag.end;
        if (!tag.isEnd && tag.name == "body")
            break;
    }
    return -1;
}

// The inserted <meta> goes on a line of its own and uses the document's own line ending.
QByteArray lineBreak(LineEnding ending)
{
    switch (ending) {
    case LineEnding::CrLf:
        return "\r\n";
    case LineEnding::Cr:
        return "\r";
    case LineEnding::Lf:
        return "\n";
    }
    return "\n";
}

} // namespace

// Only the extension decides, ignoring case: STYLE.CSS counts as a style sheet.
bool isStyleSheet(const QString &path)
{
    return path.endsWith(u".css"_s, Qt::CaseInsensitive);
}

EncodingCheck checkEncoding(QByteArrayView utf8, const DocumentFormat &format, bool styleSheet)
{
    EncodingCheck check;
    // A document that is not text has no encoding to declare.
    if (format.oneCharacterPerByte)
        return check;
    const QByteArray encoding = format.encoding;
    // This label is what every mend writes and what every message names.
    const QByteArray rightLabel = labelForEncoding(encoding);
    const QString encodingName = QString::fromLatin1(rightLabel);
    // A style sheet has no tags to scan; only its @charset rule is read.
    const QList<sourcemarks::Tag> tags =
        styleSheet ? QList<sourcemarks::Tag>() : sourcemarks::scanTags(utf8);
    const QList<Declaration> declarations = declarationsIn(utf8, styleSheet, tags);

    for (const Declaration &declaration : declarations) {
        // Names are compared trimmed and lower-cased, so " UTF-8 " is looked up as "utf-8".
        const QByteArray declared = declaration.label.trimmed().toLower();
        // A UTF-16 or UTF-32 page names its form; its byte order mark is what is
        // read.
        const bool unicodeNamed =
            (declared.startsWith("utf-16") && encoding.startsWith("UTF-16")) ||
            (declared.startsWith("utf-32") && encoding.startsWith("UTF-32"));
        const QByteArray named = encodingForLabel(declared);
        // A name for the saved encoding, or one that browsers treat as the same encoding, gives no
        // finding.
        if (unicodeNamed || (!named.isEmpty() && sameForBrowsers(named, encoding)))
            continue;
        Finding finding;
        finding.check = Check::Encoding;
        finding.severity = Severity::Error;
        finding.offset = declaration.offset;
        finding.length = declaration.length;
        const QString label = QString::fromUtf8(declaration.label);
        // An unknown name is reported first; otherwise the message says whether the byte order
        // mark or the saved encoding is what disagrees with the declaration.
        if (named.isEmpty())
            finding.message =
                u"%1 の「%2」はブラウザーが知らない文字コード名です（保存は %3）"_s.arg(
                    formName(declaration.form), label, encodingName);
        else if (format.byteOrderMark)
            finding.message =
                u"%1 は「%2」ですが、バイト順マークは %3 です（ブラウザーはマークに従います）"_s
                    .arg(formName(declaration.form), label, encodingName);
        else
            finding.message = u"%1 は「%2」ですが、この文書は %3 で保存されます"_s.arg(
                formName(declaration.form), label, encodingName);
        check.findings.append(finding);
        // The mend replaces the declared span with rightLabel, so the declaration then names the
        // saved encoding.
        check.mend.append({declaration.offset, declaration.length, rightLabel});
    }

    // A page in an encoding no mark names, with characters beyond ASCII, that
    // declares nothing: the browser guesses.
    if (declarations.isEmpty() && !styleSheet && !format.byteOrderMark &&
        !codec::detail::isAscii(utf8)) {
        Finding finding;
        finding.check = Check::Encoding;
        finding.severity = Severity::Warning;
        const qsizetype head = afterHead(tags);
        // Without a <head> start tag the warning is placed at offset 0 and no mend is offered.
        finding.offset = std::max<qsizetype>(head, 0);
        finding.message =
            u"文字コードの宣言がありません（この文書は %1 で保存されます）"_s.arg(encodingName);
        check.findings.append(finding);
        if (head >= 0)
            check.mend.append(
                {head, 0, lineBreak(format.newLine) + "<meta charset=\"" + rightLabel + "\">"});
    }

    place(utf8, &check.findings);
    // The status bar tells what garbles the page: a declaration that names
    // another encoding, or one no browser knows.
    const qsizetype errors =
        std::count_if(check.findings.cbegin(), check.findings.cend(),
                      [](const Finding &finding) { return finding.severity == Severity::Error; });
    // Warnings never make a summary. Example: with three errors the summary is the first finding's
    // message followed by （ほかに 2 件）.
    if (errors > 0) {
        check.summary = check.findings.first().message;
        if (errors > 1)
            check.summary += u"（ほかに %1 件）"_s.arg(QString::number(errors - 1));
    }
    return check;
}

} // namespace checks
