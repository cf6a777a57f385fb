#include "checks/markupcheck.h"

#include "checks/tagattributes.h"
#include "components/sourcemarks.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <QSet>

#include <algorithm>
#include <cctype>
#include <memory>
#include <type_traits>

namespace checks {

namespace {

bool continuationByte(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of bytes (no overlong
// forms, no surrogates, nothing past U+10FFFF), or 0.
qsizetype wellFormedLength(QByteArrayView bytes)
{
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (!continuationByte(at(i)))
            return 0;
    }
    return length;
}

// The text as tidy is given it: every line break one LF, and every character of
// the editor's text (a byte that is not a UTF-8 continuation, with those that
// follow it) one character for tidy. Tidy counts a lone CR as no line break,
// skips NUL and the other control characters and a leading byte order mark
// without counting a column, and counts the bytes of a broken sequence one by
// one; so its lines and columns in this copy are the editor's lines and columns.
QByteArray forTidy(QByteArrayView utf8)
{
    static constexpr char replacement[] = "\xEF\xBF\xBD";
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 8);
    qsizetype i = 0;
    if (utf8.startsWith("\xEF\xBB\xBF")) {
        out += ' ';
        i = 3;
    }
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\r') {
            out += '\n';
            i += (i + 1 < utf8.size() && utf8[i + 1] == '\n') ? 2 : 1;
        } else if (c == '\n' || c == '\t') {
            out += char(c);
            ++i;
        } else if (c < 0x20) {
            out += replacement;
            ++i;
        } else if (c < 0x80) {
            out += char(c);
            ++i;
        } else if (continuationByte(c)) {
            ++i; // part of the character before it, as the editor counts
        } else {
            qsizetype end = i + 1;
            while (end < utf8.size() && continuationByte(static_cast<unsigned char>(utf8[end])))
                ++end;
            const QByteArrayView unit = utf8.sliced(i, end - i);
            if (wellFormedLength(unit) == unit.size())
                out += unit;
            else
                out += replacement;
            i = end;
        }
    }
    return out;
}

// Elements that have no content, and those whose end tag the page may leave out
// or that a browser closes at the end of an enclosing element.
const QSet<QByteArray> &voidElements()
{
    static const QSet<QByteArray> names{"area",  "base",  "br",     "col",   "embed",   "hr",
                                        "img",   "input", "link",   "meta",  "param",   "source",
                                        "track", "wbr",   "keygen", "frame", "isindex", "basefont"};
    return names;
}

const QSet<QByteArray> &closedByEnclosingEnd()
{
    static const QSet<QByteArray> names{
        "p",     "li",    "dt",    "dd",   "option", "optgroup", "tr",   "td",     "th",
        "thead", "tbody", "tfoot", "rt",   "rp",     "colgroup", "a",    "abbr",   "b",
        "bdi",   "bdo",   "cite",  "code", "data",   "dfn",      "em",   "font",   "i",
        "kbd",   "mark",  "q",     "s",    "samp",   "small",    "span", "strong", "sub",
        "sup",   "time",  "u",     "var",  "big",    "tt",       "nobr", "label"};
    return names;
}

const QSet<QByteArray> &closedBySibling()
{
    static const QSet<QByteArray> names{"p",  "li", "dt",    "dd",    "option", "optgroup", "tr",
                                        "td", "th", "thead", "tbody", "tfoot",  "rt",       "rp"};
    return names;
}

struct Cut {
    qsizetype at = -1; // where the check stops, or -1
    QString why;
};

// Where tidy is to stop reading: before the first element nested deeper than
// MaxMarkupDepth, or the first tag with more than MaxMarkupAttributes attributes.
// The depth is estimated from the tags alone and errs on the deep side: an end
// tag closes elements above its own only when a browser closes those at an
// enclosing end (phrasing elements, paragraphs, list items, table cells).
Cut cutFor(QByteArrayView utf8)
{
    QList<QByteArray> open;
    for (const sourcemarks::Tag &tag : sourcemarks::scanTags(utf8)) {
        if (tag.isEnd) {
            for (qsizetype i = open.size() - 1; i >= 0; --i) {
                if (open[i] == tag.name) {
                    open.resize(i);
                    break;
                }
                if (!closedByEnclosingEnd().contains(open[i]))
                    break;
            }
            continue;
        }
        const QByteArrayView text = utf8.sliced(tag.start, tag.end - tag.start);
        qsizetype attributes = 0;
        forEachAttribute(utf8, tag, [&](QByteArrayView, AttributeValue) { ++attributes; });
        if (attributes > MaxMarkupAttributes)
            return {tag.start, QStringLiteral("属性が多すぎるタグがあるため、ここから先は調べて"
                                              "いません")};
        if (voidElements().contains(tag.name) || text.endsWith("/>"))
            continue;
        if (closedBySibling().contains(tag.name)) {
            // <li> closes an open <li>, <tr> an open <tr> with its cells, and so on.
            for (qsizetype i = open.size() - 1; i >= 0 && i >= open.size() - 4; --i) {
                if (open[i] == tag.name) {
                    open.resize(i);
                    break;
                }
                if (!closedBySibling().contains(open[i]))
                    break;
            }
        }
        open.append(tag.name);
        if (open.size() > MaxMarkupDepth)
            return {tag.start, QStringLiteral("要素の入れ子が深すぎるため、ここから先は調べて"
                                              "いません")};
    }
    return {};
}

// One message of tidy's, as the callback is given it.
struct Report {
    uint code = 0;
    Severity severity = Severity::Warning;
    int line = 0;
    int column = 0;
    QList<QByteArray> arguments;
    QByteArray english; // tidy's own text, without its place
};

// What a check collects while tidy runs (the document's application data).
struct Collector {
    QList<Report> reports;
    qsizetype omitted = 0;
    Report firstOmitted;
};

Bool TIDY_CALL collect(TidyMessage message)
{
    auto *collector = static_cast<Collector *>(tidyGetAppData(tidyGetMessageDoc(message)));
    // Only what is wrong with the page: no information, no accessibility advice,
    // no summary lines ("Document content looks like HTML5", counts).
    Severity severity;
    switch (tidyGetMessageLevel(message)) {
    case TidyWarning:
        severity = Severity::Warning;
        break;
    case TidyError:
    case TidyBadDocument:
    case TidyFatal:
        severity = Severity::Error;
        break;
    default:
        return no;
    }
    Report report;
    report.code = tidyGetMessageCode(message);
    report.severity = severity;
    report.line = tidyGetMessageLine(message);
    report.column = tidyGetMessageColumn(message);
    for (TidyIterator it = tidyGetMessageArguments(message); it;) {
        TidyMessageArgument argument = tidyGetNextMessageArgument(message, &it);
        switch (tidyGetArgType(message, &argument)) {
        case tidyFormatType_STRING:
            if (const char *value = tidyGetArgValueString(message, &argument))
                report.arguments << QByteArray(value);
            else
                report.arguments << QByteArray();
            break;
        case tidyFormatType_INT:
            report.arguments << QByteArray::number(tidyGetArgValueInt(message, &argument));
            break;
        case tidyFormatType_UINT:
            report.arguments << QByteArray::number(tidyGetArgValueUInt(message, &argument));
            break;
        default:
            report.arguments << QByteArray();
            break;
        }
    }
    if (const char *text = tidyGetMessage(message))
        report.english = QByteArray(text).simplified();
    if (collector->reports.size() < MaxMarkupFindings) {
        collector->reports.append(std::move(report));
    } else {
        if (collector->omitted == 0)
            collector->firstOmitted = std::move(report);
        ++collector->omitted;
    }
    return no; // tidy writes nothing of it anywhere
}

QString text(const QByteArray &utf8)
{
    return QString::fromUtf8(utf8);
}

// "<b>" → "b"
QByteArray bareName(QByteArray tag)
{
    if (tag.startsWith("</"))
        tag.remove(0, 2);
    else if (tag.startsWith('<'))
        tag.remove(0, 1);
    if (tag.endsWith('>'))
        tag.chop(1);
    return tag;
}

// The name of the tag written at offset, or empty.
QByteArray tagNameAt(QByteArrayView utf8, qsizetype offset)
{
    if (offset >= utf8.size() || utf8[offset] != '<')
        return {};
    qsizetype end = offset + 1;
    while (end < utf8.size() && end - offset < 64 &&
           (std::isalnum(static_cast<unsigned char>(utf8[end])) || utf8[end] == '-'))
        ++end;
    return utf8.sliced(offset + 1, end - offset - 1).toByteArray().toLower();
}

// The length of the tag written at offset (through its '>'), or 0.
qsizetype tagLengthAt(QByteArrayView utf8, qsizetype offset)
{
    if (offset >= utf8.size() || utf8[offset] != '<')
        return 0;
    const qsizetype limit = std::min(utf8.size(), offset + 4096);
    for (qsizetype i = offset + 1; i < limit; ++i) {
        if (utf8[i] == '>')
            return i + 1 - offset;
        if (utf8[i] == '<')
            break;
    }
    return 0;
}

// The elements whose tags a page may leave out: tidy's "inserting implicit
// <body>" is how every page without them is read, nothing to mend.
bool impliedStructure(const QByteArray &name)
{
    return name == "html" || name == "head" || name == "body";
}

// Attributes of today's HTML that tidy 5.6 does not know yet.
bool newerAttribute(const QByteArray &name)
{
    static const QSet<QByteArray> names{"loading",
                                        "decoding",
                                        "fetchpriority",
                                        "inert",
                                        "popover",
                                        "popovertarget",
                                        "popovertargetaction",
                                        "enterkeyhint",
                                        "imagesrcset",
                                        "imagesizes",
                                        "blocking",
                                        "referrerpolicy"};
    return names.contains(name.toLower());
}

// The finding's line in the interface's language, or an empty string when the
// report is noise for a page's author.
QString messageFor(const Report &report, QByteArrayView utf8, qsizetype offset,
                   const QSet<QByteArray> &unknownElements)
{
    const auto arg = [&](qsizetype i) {
        return i < report.arguments.size() ? report.arguments[i] : QByteArray();
    };
    switch (report.code) {
    case MISSING_ENDTAG_FOR:
        return QStringLiteral("</%1> がありません").arg(text(arg(0)));
    case MISSING_ENDTAG_BEFORE:
        return QStringLiteral("%2 の前に </%1> がありません").arg(text(arg(0)), text(arg(1)));
    case NON_MATCHING_ENDTAG: {
        // Placed at the element still open when the end tag came.
        const QByteArray inner = tagNameAt(utf8, offset);
        if (!inner.isEmpty() && inner != bareName(arg(0)))
            return QStringLiteral("<%1> の中で </%2> は閉じられません（入れ子の誤り）")
                .arg(text(inner), text(bareName(arg(0))));
        return QStringLiteral("</%1> の入れ子が正しくありません").arg(text(bareName(arg(0))));
    }
    case DISCARDING_UNEXPECTED:
        // An unknown element is said once, where it is unknown.
        if (unknownElements.contains(bareName(arg(0))))
            return {};
        return QStringLiteral("ここに %1 は置けません（無視されます）").arg(text(arg(0)));
    case UNEXPECTED_ENDTAG:
    case UNEXPECTED_ENDTAG_ERR:
        return QStringLiteral("余分な </%1> があります").arg(text(bareName(arg(0))));
    case REPLACING_ELEMENT:
        // Tidy's "replacing </p> with <br>": an end tag with nothing open to close.
        if (arg(0).startsWith("</"))
            return QStringLiteral("対応する開始タグのない %1 があります").arg(text(arg(0)));
        return text(report.english);
    case INSERTING_TAG:
        if (impliedStructure(arg(0)))
            return {};
        return QStringLiteral("<%1> が補われます（閉じた後の </%1> か、開始タグがありません）")
            .arg(text(arg(0)));
    case TAG_NOT_ALLOWED_IN:
        // Text after the head's last element starts the body: a page that
        // leaves out <body> is written so. Text inside an explicit <head> ...
        // </head> is still reported, by the </head> and <body> that follow it.
        if (arg(0) == "plain text" && arg(1) == "head")
            return {};
        if (arg(0) == "plain text")
            return QStringLiteral("<%1> の中に文字は置けません").arg(text(arg(1)));
        return QStringLiteral("<%2> の中に %1 は置けません").arg(text(arg(0)), text(arg(1)));
    case ANCHOR_NOT_UNIQUE:
        return QStringLiteral("id「%1」が重複しています").arg(text(arg(1)));
    case MISSING_ATTR_VALUE:
        return QStringLiteral("%1 の属性 %2 に値がありません").arg(text(arg(0)), text(arg(1)));
    case MISSING_ATTRIBUTE:
        return QStringLiteral("%1 に %2 属性がありません").arg(text(arg(0)), text(arg(1)));
    case REPEATED_ATTRIBUTE:
        return QStringLiteral("%1 の属性 %2 が繰り返されています").arg(text(arg(0)), text(arg(2)));
    case REMOVED_HTML5:
    case OBSOLETE_ELEMENT:
        return QStringLiteral("%1 は廃止された要素です").arg(text(arg(0)));
    case PROPRIETARY_ELEMENT:
        return QStringLiteral("%1 は標準にない要素です").arg(text(arg(0)));
    case UNKNOWN_ELEMENT:
    case UNKNOWN_ELEMENT_LOOKS_CUSTOM:
        return QStringLiteral("%1 は知られていない要素です").arg(text(arg(0)));
    case PROPRIETARY_ATTRIBUTE:
        if (newerAttribute(arg(1)))
            return {};
        return QStringLiteral("%1 の属性 %2 は標準にありません").arg(text(arg(0)), text(arg(1)));
    case UNKNOWN_ENTITY:
        return QStringLiteral("%1 は知られていない文字参照です（& は &amp; と書きます）")
            .arg(text(arg(0)));
    case MISSING_DOCTYPE:
        // Kept: without it a browser shows the page in its quirks mode.
        return QStringLiteral("<!DOCTYPE html> がありません（互換モードで表示されます）");
    case MISSING_TITLE_ELEMENT:
        return QStringLiteral("<title> がありません");
    case TRIM_EMPTY_ELEMENT:
        // Tidy's own clean-up (and off): an empty element is no fault.
        return {};
    default:
        return text(report.english);
    }
}

struct TidyDocRelease {
    void operator()(TidyDoc doc) const { tidyRelease(doc); }
};
struct TidyBufferFree {
    void operator()(TidyBuffer *buffer) const
    {
        tidyBufFree(buffer);
        delete buffer;
    }
};

} // namespace

QList<Finding> checkMarkup(QByteArrayView utf8)
{
    const Cut cut = cutFor(utf8);
    const QByteArray input = forTidy(cut.at < 0 ? utf8 : utf8.first(cut.at));

    Collector collector;
    const std::unique_ptr<std::remove_pointer_t<TidyDoc>, TidyDocRelease> doc(tidyCreate());
    // Whatever tidy would print goes here (the callback lets nothing through).
    const std::unique_ptr<TidyBuffer, TidyBufferFree> errors(new TidyBuffer);
    tidyBufInit(errors.get());
    tidySetErrorBuffer(doc.get(), errors.get());
    tidySetAppData(doc.get(), &collector);
    tidySetMessageCallback(doc.get(), collect);
    tidySetInCharEncoding(doc.get(), "utf8");
    tidyOptSetBool(doc.get(), TidyQuiet, yes);
    tidyOptSetBool(doc.get(), TidyShowWarnings, yes);
    tidyOptSetBool(doc.get(), TidyShowInfo, no);
    tidyOptSetInt(doc.get(), TidyAccessibilityCheckLevel, 0);
    // Tidy stops listing errors after 6 unless told.
    tidyOptSetInt(doc.get(), TidyShowErrors, 1000000);
    // A tab is one column, as the editor counts.
    tidyOptSetInt(doc.get(), TidyTabSize, 1);
    // Custom elements (<my-widget>) are HTML; other unknown names are still reported.
    tidyOptSetInt(doc.get(), TidyUseCustomTags, TidyCustomInline);
    // An empty element is no fault; <b>x<b> is a nested <b> to a browser, not an
    // end tag.
    tidyOptSetBool(doc.get(), TidyDropEmptyElems, no);
    tidyOptSetBool(doc.get(), TidyDropEmptyParas, no);
    tidyOptSetBool(doc.get(), TidyCoerceEndTags, no);

    TidyBuffer in;
    tidyBufInit(&in);
    tidyBufAttach(&in, reinterpret_cast<byte *>(const_cast<char *>(input.constData())),
                  uint(input.size()));
    // The obsolete and proprietary elements and attributes are told by the
    // clean-up and the diagnostics; nothing is written out.
    if (tidyParseBuffer(doc.get(), &in) >= 0 && tidyCleanAndRepair(doc.get()) >= 0)
        tidyRunDiagnostics(doc.get());
    tidyBufDetach(&in);

    QSet<QByteArray> unknownElements;
    for (const Report &report : std::as_const(collector.reports)) {
        if (report.code == UNKNOWN_ELEMENT || report.code == UNKNOWN_ELEMENT_LOOKS_CUSTOM)
            unknownElements.insert(bareName(report.arguments.value(0)));
    }

    const auto offsetFor = [&](const Report &report) {
        return report.line <= 0 ? 0 : offsetOf(utf8, report.line, std::max(1, report.column));
    };
    QList<Finding> findings;
    for (const Report &report : std::as_const(collector.reports)) {
        Finding finding;
        finding.check = Check::Markup;
        finding.severity = report.severity;
        finding.offset = offsetFor(report);
        finding.length = report.line <= 0 ? 0 : tagLengthAt(utf8, finding.offset);
        finding.message = messageFor(report, utf8, finding.offset, unknownElements);
        if (!finding.message.isEmpty())
            findings.append(std::move(finding));
    }
    if (collector.omitted > 0) {
        Finding more;
        more.check = Check::Markup;
        more.severity = Severity::NotChecked;
        more.offset = offsetFor(collector.firstOmitted);
        more.message =
            QStringLiteral("ほかに %1 件の問題があります（最初の %2 件だけを挙げています）")
                .arg(collector.omitted)
                .arg(MaxMarkupFindings);
        findings.append(std::move(more));
    }
    if (cut.at >= 0) {
        Finding stop;
        stop.check = Check::Markup;
        stop.severity = Severity::NotChecked;
        stop.offset = cut.at;
        stop.length = tagLengthAt(utf8, cut.at);
        stop.message = cut.why;
        findings.append(std::move(stop));
    }
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding &a, const Finding &b) { return a.offset < b.offset; });
    place(utf8, &findings);
    return findings;
}

} // namespace checks
