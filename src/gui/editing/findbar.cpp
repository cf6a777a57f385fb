/*
 * Builds the find bar's row of controls over a SourceEditor and runs two searches through the
 * editor's findUtf8. find picks one match near the selection and wraps once past either end.
 * countSlice counts every match, one slice per timer tick, into m_starts. Typing, toggling an
 * option, or an edit of the document after m_recount's pause restarts the count through
 * startCounting. Every path ends in showNote, which reads m_notFound, m_wrap and m_starts to write
 * the note. All positions are UTF-8 byte offsets in the editor's text, so lengths of the search
 * are taken from its UTF-8 as well.
 */
#include "editing/findbar.h"

#include "components/sourceeditor.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// How much of the document one slice of counting searches.
constexpr long CountSlice = 4 * 1024 * 1024;

// Makes an auto-raised tool button whose tooltip also serves as its accessible name and
// description, so a screen reader hears the same words.
QToolButton *barButton(QWidget *parent, const char *name, const QString &text,
                       const QString &toolTip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setAccessibleDescription(toolTip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

FindBar::FindBar(SourceEditor *editor)
    : QWidget(editor), m_editor(editor), m_viewport(editor->viewport()),
      m_field(new QLineEdit(this)),
      m_previous(barButton(this, "findPrevious", u"▲"_s, u"前を検索 (Shift+F3, Shift+Enter)"_s)),
      m_next(barButton(this, "findNext", u"▼"_s, u"次を検索 (F3, Enter)"_s)),
      m_matchCase(new QCheckBox(u"大小区別"_s, this)),
      m_wholeWord(new QCheckBox(u"単語単位"_s, this)), m_note(new QLabel(this)),
      m_close(barButton(this, "findClose", u"×"_s, u"検索バーを閉じる (Esc)"_s))
{
    setObjectName(u"findBar"_s);
    setAutoFillBackground(true);
    m_field->setObjectName(u"findField"_s);
    m_field->setPlaceholderText(u"ソース内を検索"_s);
    m_field->setAccessibleName(u"検索する文字列（ソース内）"_s);
    m_field->setAccessibleDescription(u"入力するたびにソースの中を検索します"_s);
    m_matchCase->setObjectName(u"findMatchCase"_s);
    m_matchCase->setToolTip(u"大文字と小文字を区別する"_s);
    m_matchCase->setAccessibleDescription(u"大文字と小文字を区別して検索します"_s);
    m_wholeWord->setObjectName(u"findWholeWord"_s);
    m_wholeWord->setToolTip(u"単語全体が一致するものだけ"_s);
    m_wholeWord->setAccessibleDescription(u"単語全体が一致するものだけを検索します"_s);
    m_note->setObjectName(u"findNote"_s);
    m_note->setAccessibleName(u"検索の結果"_s);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(3);
    row->addWidget(m_field, 2);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_matchCase);
    row->addWidget(m_wholeWord);
    row->addWidget(m_note, 3);
    row->addWidget(m_close);

    // Searching from the selection's start keeps the match being extended selected; the count is
    // redone for the new text.
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        find(true, true);
        startCounting();
    });
    connect(m_next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);
    // Either option changes what matches, so the current match and the count are both redone.
    for (QCheckBox *option : {m_matchCase, m_wholeWord})
        connect(option, &QCheckBox::toggled, this, [this] {
            find(true, true);
            startCounting();
        });

    // F3 and Shift+F3 wherever the focus is in the window, while the editor shows.
    auto *next = new QAction(this);
    next->setShortcut(QKeySequence(Qt::Key_F3));
    auto *previous = new QAction(this);
    previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    for (QAction *action : {next, previous}) {
        action->setShortcutContext(Qt::WindowShortcut);
        m_editor->addAction(action);
    }
    connect(next, &QAction::triggered, this, [this] {
        // With nothing to search, F3 opens the bar instead, taking a one-line selection as the
        // search.
        if (m_field->text().isEmpty())
            return open();
        show();
        findNext();
    });
    connect(previous, &QAction::triggered, this, [this] {
        if (m_field->text().isEmpty())
            return open();
        show();
        findPrevious();
    });

    // An interval of 0 runs one slice per pass of the event loop, so input and painting are
    // handled between slices.
    m_counter.setInterval(0);
    connect(&m_counter, &QTimer::timeout, this, &FindBar::countSlice);
    // An edit of the document counts again once typing pauses.
    m_recount.setSingleShot(true);
    m_recount.setInterval(200);
    connect(&m_recount, &QTimer::timeout, this, &FindBar::startCounting);
    // Restarting the single-shot timer on each edit pushes the recount back, so a burst of edits
    // gives one recount after it.
    connect(m_editor, &QsciScintilla::textChanged, this, [this] {
        if (isVisible())
            m_recount.start();
    });

    // The field is watched for Enter and Esc, the editor and its viewport for moves and resizes
    // that need the bar placed again.
    m_field->installEventFilter(this);
    m_editor->installEventFilter(this);
    m_viewport->installEventFilter(this);
    hide();
}

QList<QWidget *> FindBar::fields() const
{
    // The note label is left out since it only shows text.
    return {m_field, m_previous, m_next, m_matchCase, m_wholeWord, m_close};
}

void FindBar::open()
{
    const QString selected = m_editor->selectedText();
    // Text with a line break is not taken, since the field holds one line.
    const bool oneLine = !selected.contains(u'\n') && !selected.contains(u'\r');
    show();
    // When the selection already equals the search, the count and the last outcome are kept as
    // they are.
    if (!selected.isEmpty() && oneLine && selected != m_field->text()) {
        // Blocked so that setting the text does not run the textChanged handler and search; the
        // outcome is reset and the count restarted here instead.
        const QSignalBlocker quiet(m_field);
        m_field->setText(selected);
        m_notFound = false;
        m_wrap = Wrap::None;
        startCounting();
    }
    m_field->setFocus(Qt::ShortcutFocusReason);
    // Selected so that typing replaces the previous search.
    m_field->selectAll();
}

void FindBar::close()
{
    // Both timers stop so that no slice or recount runs for a hidden bar.
    m_counter.stop();
    m_recount.stop();
    hide();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void FindBar::findNext()
{
    find(true, false);
}

void FindBar::findPrevious()
{
    find(false, false);
}

// find passes a from above to for a backward search. A miss comes back as a Match with start -1,
// which tests false.
FindBar::Match FindBar::search(long from, long to) const
{
    const SourceEditor::Range found = m_editor->findUtf8(
        m_field->text().toUtf8(), from, to, m_matchCase->isChecked(), m_wholeWord->isChecked());
    if (found.start < 0)
        return {};
    return {found.start, found.end};
}

// Searches on from the selection (from its start while the search is typed, so
// a longer search keeps the match it extends), and past the end from the other end.
void FindBar::find(bool forward, bool fromSelectionStart)
{
    m_wrap = Wrap::None;
    m_notFound = false;
    // Measured in UTF-8 bytes to match the editor's offsets.
    const long needle = long(m_field->text().toUtf8().size());
    if (needle == 0) {
        showNote();
        return;
    }
    const long length = m_editor->utf8Length();
    const auto [selStart, selEnd] = m_editor->selection();
    Match match;
    if (forward) {
        const long from = fromSelectionStart ? selStart : selEnd;
        match = search(from, length);
        if (!match && from > 0) {
            // The wrapped search ends needle-1 bytes past from, so a match straddling from is
            // found, but none lying wholly after it, which the first search covered. With from 100
            // and needle 5 it searches 0..104.
            match = search(0, std::min(length, from + needle - 1));
            m_wrap = Wrap::ToStart;
        }
    } else {
        match = search(selStart, 0);
        if (!match && selStart < length) {
            // The search runs back from the end down to selEnd-needle+1, clamped at 0, so a match
            // overlapping the selection's end is still reachable. With selEnd 100 and needle 5 it
            // stops at 96.
            match = search(length, std::max(0L, selEnd - needle + 1));
            m_wrap = Wrap::ToEnd;
        }
    }
    if (!match) {
        // Cleared so the note never reports a wrap for a search that found nothing.
        m_wrap = Wrap::None;
        m_notFound = true;
    } else {
        m_editor->select({match.start, match.end});
    }
    showNote();
}

void FindBar::startCounting()
{
    m_starts.clear();
    m_countFrom = 0;
    m_countDone = false;
    m_limitReached = false;
    // An empty search is counted as done with no matches; showNote then shows nothing because it
    // also checks the field.
    if (m_field->text().isEmpty()) {
        m_counter.stop();
        m_countDone = true;
    } else {
        m_counter.start();
    }
    showNote();
}

// One slice: the matches that start within it (one that runs over its end is
// found whole, and the next slice begins behind it).
void FindBar::countSlice()
{
    const long needle = long(m_field->text().toUtf8().size());
    const long length = m_editor->utf8Length();
    // A 10 MiB document is done in slices ending at 4, 8 and 10 MiB. searchEnd reaches needle-1
    // bytes further, so a match starting before sliceEnd is found whole.
    const long sliceEnd = std::min(length, m_countFrom + CountSlice);
    long from = m_countFrom;
    const long searchEnd = std::min(length, sliceEnd + needle - 1);
    while (from < sliceEnd) {
        const Match match = search(from, searchEnd);
        // A match starting at or after sliceEnd belongs to the next slice.
        if (!match || match.start >= sliceEnd)
            break;
        // Checked before appending, so m_starts never holds more than CountLimit starts.
        if (m_starts.size() >= CountLimit) {
            m_limitReached = true;
            break;
        }
        m_starts.append(match.start);
        // The next search begins behind this match, so counted matches never overlap; the +1 still
        // moves on if a match has no length.
        from = std::max(match.end, match.start + 1);
    }
    // The next slice begins at the later of this slice's end and the end of a match that ran over
    // it.
    m_countFrom = std::max(sliceEnd, from);
    if (m_limitReached || m_countFrom >= length) {
        m_countDone = true;
        m_counter.stop();
    }
    showNote();
}

QString FindBar::note() const
{
    return m_note->text();
}

void FindBar::showNote()
{
    QStringList parts;
    // A finished count with no matches also reads as not found, even when find itself had not
    // failed.
    if (m_notFound || (m_countDone && m_starts.isEmpty() && !m_field->text().isEmpty())) {
        parts << u"見つかりません"_s;
    } else if (!m_field->text().isEmpty()) {
        const long selStart = m_editor->selection().start;
        // lower_bound is valid because slices move forward, so m_starts ascends. The position is
        // shown only when the selection starts exactly at a counted match: with starts {10, 40,
        // 90} and the selection at 40 it reads 2 of the total.
        const auto at = std::lower_bound(m_starts.cbegin(), m_starts.cend(), selStart);
        const QString total = m_limitReached
                                  ? u"%1 件以上（ここで数えるのをやめました）"_s.arg(CountLimit)
                                  : (m_countDone ? u"%1 件"_s : u"%1 件…"_s).arg(m_starts.size());
        if (at != m_starts.cend() && *at == selStart)
            parts << u"%1 / %2"_s.arg(at - m_starts.cbegin() + 1).arg(total);
        else
            parts << total;
        if (m_wrap == Wrap::ToStart)
            parts << u"末尾まで検索したので先頭から続けました"_s;
        else if (m_wrap == Wrap::ToEnd)
            parts << u"先頭まで検索したので末尾から続けました"_s;
    }
    m_note->setText(parts.join(u"　"_s));
    // The field is tinted only while the last search found nothing.
    m_field->setStyleSheet(m_notFound ? u"background: #ffd6d6;"_s : QString());
}

void FindBar::setVisible(bool visible)
{
    // place runs after the base call, on hiding as well as showing, so the editor gets the strip
    // back.
    QWidget::setVisible(visible);
    place();
}

void FindBar::place()
{
    m_editor->placeBelowText(this, m_viewport, sizeHint().height());
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter searches forward from the selection's end, Shift+Enter back from its start.
        // Returning true keeps the key from the field.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(!(key->modifiers() & Qt::ShiftModifier), false);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    // Any move or resize of the editor or its viewport puts the bar back below the text.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        (watched == m_editor || watched == m_viewport))
        place();
    return QWidget::eventFilter(watched, event);
}
