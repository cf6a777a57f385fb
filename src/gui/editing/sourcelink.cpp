#include "editing/sourcelink.h"

#include "components/browserview.h"
#include "components/sourceeditor.h"

#include <QScrollBar>

namespace {

// Texts longer than this are marked and matched once an edit pauses this long.
constexpr long LongText = 256 * 1024;
constexpr int LongTextPause = 300;
// A side scrolled by the program reports it for about this long: what it
// reports meanwhile is not the user's scrolling.
constexpr int EchoMs = 300;

} // namespace

SourceLink::SourceLink(SourceEditor *editor, BrowserView *browser,
                       std::function<bool()> pageIsSource, QObject *parent)
    : QObject(parent), m_editor(editor), m_browser(browser), m_pageIsSource(std::move(pageIsSource))
{
    m_outline.setSingleShot(true);
    connect(&m_outline, &QTimer::timeout, this, &SourceLink::outlineCaret);
    connect(m_editor, &QsciScintilla::textChanged, this, &SourceLink::textChanged);
    connect(m_editor, &QsciScintilla::cursorPositionChanged, this, &SourceLink::caretMoved);
    connect(m_editor->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SourceLink::editorScrolled);
    connect(m_browser, &BrowserView::SourcePointed, this, &SourceLink::pointed);
    connect(m_browser, &BrowserView::PageScrolled, this, &SourceLink::pageScrolled);
    m_browser->MapSource({[this] { return version(); },
                          [this]() -> const sourcemarks::Marked & { return marks(); }});
}

quint64 SourceLink::version() const
{
    return m_pageIsSource() ? m_version : 0;
}

const sourcemarks::Marked &SourceLink::marks()
{
    if (m_markedVersion != m_version) {
        m_marks = sourcemarks::mark(m_editor->utf8Text());
        m_markedVersion = m_version;
    }
    return m_marks;
}

int SourceLink::pauseAfterEdit() const
{
    const bool typing = m_lastEdit.isValid() && m_lastEdit.elapsed() < LongTextPause;
    return typing && m_editor->utf8Length() > LongText ? LongTextPause : 0;
}

void SourceLink::textChanged()
{
    ++m_version;
    m_lastEdit.start();
    m_reveal = false;
    // The page is not made of the text as it now is until it is shown again
    // (the live preview) or saved and shown (the page navigated to).
    if (!m_pageIsSource())
        m_browser->OutlineSource(-1);
}

void SourceLink::caretMoved()
{
    if (m_outlinedVersion == m_version)
        m_reveal = true;
    m_outline.start(pauseAfterEdit());
}

void SourceLink::pageChanged()
{
    m_outline.start(pauseAfterEdit());
}

void SourceLink::outlineCaret()
{
    const long caret = m_editor->caretPosition();
    m_browser->OutlineSource(version() && !beforeFirstTag(caret) ? caret : -1, m_reveal);
    m_reveal = false;
    m_outlinedVersion = m_version;
}

// Before the page's first start tag no element can hold the caret, so the page is
// not asked: its first question of a text has it parse the whole source again,
// which costs the page about as much memory again as the document, and a page just
// opened has its caret at the top.
bool SourceLink::beforeFirstTag(long position)
{
    for (const sourcemarks::Tag &tag : marks().tags) {
        if (!tag.isEnd)
            return position < tag.start;
    }
    return true;
}

void SourceLink::pointed(qsizetype start)
{
    if (!version())
        return;
    const sourcemarks::Tag *tag = sourcemarks::startTagAt(marks().tags, start);
    if (!tag)
        return;
    // The tag selected, the caret at its start, in view.
    m_editor->select({long(tag->end), long(tag->start)});
    m_editor->setFocus(Qt::MouseFocusReason);
}

void SourceLink::setScrollTogether(bool together)
{
    m_together = together;
    m_browser->FollowPageScroll(together);
    if (together)
        editorScrolled();
}

void SourceLink::editorScrolled()
{
    if (!m_together || !version() ||
        (m_editorDriven.isValid() && m_editorDriven.elapsed() < EchoMs))
        return;
    m_pageDriven.start();
    m_browser->ScrollToSource(m_editor->topPosition());
}

void SourceLink::pageScrolled(qsizetype start)
{
    if (!m_together || !version() || (m_pageDriven.isValid() && m_pageDriven.elapsed() < EchoMs))
        return;
    m_editorDriven.start();
    m_editor->showAtTop(long(start));
}
