#include "components/htmllexer.h"

#include "components/htmlstyling.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The colours of the usual HTML source view: blue tags, teal attribute names,
// purple values and entities, olive comments.
struct StyleLook {
    const char *description;
    QRgb color;
    QRgb paper;
};

constexpr QRgb White = 0xffffff;

constexpr StyleLook Looks[htmlstyling::StyleCount] = {
    {"Text", 0x000000, White},
    {"Tag", 0x000080, White},
    {"Attribute name", 0x008080, White},
    {"Unquoted value", 0x800080, White},
    {"Double-quoted value", 0x7f007f, White},
    {"Single-quoted value", 0x7f007f, White},
    {"Comment", 0x808000, White},
    {"Entity", 0x800080, White},
    {"Declaration", 0x000080, 0xefefff},
    {"Processing instruction or server code", 0x7f007f, 0xfff8e0},
    {"CDATA section", 0xa05000, White},
    {"Script or style contents", 0x303030, White},
};

bool isStyle(int style)
{
    return style >= 0 && style < htmlstyling::StyleCount;
}

// How many bytes of styles are handed to the editor component at once.
constexpr long StylingBatch = 1L << 20;

} // namespace

HtmlLexer::HtmlLexer(QObject *parent) : QsciLexerCustom(parent) {}

const char *HtmlLexer::language() const
{
    return "HTML";
}

QString HtmlLexer::description(int style) const
{
    return isStyle(style) ? QString::fromLatin1(Looks[style].description) : QString();
}

QColor HtmlLexer::defaultColor(int style) const
{
    return isStyle(style) ? QColor(Looks[style].color) : QsciLexerCustom::defaultColor(style);
}

QColor HtmlLexer::defaultPaper(int style) const
{
    return isStyle(style) ? QColor(Looks[style].paper) : QsciLexerCustom::defaultPaper(style);
}

void HtmlLexer::setPlain(bool plain)
{
    m_plain = plain;
}

// Called with start at the beginning of a line. Whole lines are styled, from the
// state kept with the line before; the state at the end of each line is kept with
// it.
void HtmlLexer::styleText(int start, int end)
{
    QsciScintilla *const ed = editor();
    if (!ed)
        return;
    const long length = ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long from = std::clamp(long(start), 0L, length);
    const long to = std::clamp(long(end), from, length);
    if (from >= to)
        return;
    startStyling(int(from));
    if (m_plain) {
        setStyling(int(to - from), htmlstyling::Text);
        return;
    }

    const long firstLine = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, from);
    const long lineCount = ed->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const long lastLine = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, to - 1);
    auto lineStart = [&](long line) {
        return line >= lineCount
                   ? length
                   : long(ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    };
    const long styledEnd = lineStart(lastLine + 1);
    // Scintilla returns the address of the range as its integer result.
    const auto *text = reinterpret_cast<const char *>(static_cast<quintptr>(
        ed->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, from, styledEnd - from)));
    if (!text)
        return;

    htmlstyling::State state =
        firstLine > 0 ? int(ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, firstLine - 1))
                      : htmlstyling::StartState;
    long batchStart = from;
    m_styles.clear();
    long position = from;
    for (long line = firstLine; position < styledEnd; ++line) {
        const long next = std::clamp(lineStart(line + 1), position, styledEnd);
        const long size = next - position;
        const size_t offset = m_styles.size();
        m_styles.resize(offset + size_t(size));
        state = htmlstyling::styleBytes(QByteArrayView(text + (position - from), size), state,
                                        m_styles.data() + offset);
        if (line < lineCount &&
            ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line) != state)
            ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, long(state));
        position = next;
        if (position - batchStart >= StylingBatch || position >= styledEnd) {
            ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, uintptr_t(position - batchStart),
                              reinterpret_cast<const char *>(m_styles.data()));
            batchStart = position;
            m_styles.clear();
        }
    }
}
