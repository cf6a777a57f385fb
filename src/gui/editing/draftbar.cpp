/*
 * Shows a tinted strip above the editor's text with a note about a kept draft and two buttons
 * whose clicks are forwarded as restoreChosen and discardChosen. offer fills the note and shows
 * the bar, withdraw clears the draft and hides it. Every show or hide goes through setVisible,
 * which calls place to size the strip the editor reserves above its text and to put the bar in it.
 */
#include "editing/draftbar.h"

#include "components/sourceeditor.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

DraftBar::DraftBar(SourceEditor *editor)
    : QWidget(editor), m_editor(editor), m_viewport(editor->viewport()), m_note(new QLabel(this)),
      m_restore(new QPushButton(u"復元"_s, this)), m_discard(new QPushButton(u"破棄"_s, this))
{
    setObjectName(u"draftBar"_s);
    setAutoFillBackground(true);
    QPalette tinted = palette();
    tinted.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xce));
    tinted.setColor(QPalette::WindowText, Qt::black);
    setPalette(tinted);
    m_note->setObjectName(u"draftNote"_s);
    m_note->setAccessibleName(u"下書きについて"_s);
    m_restore->setObjectName(u"draftRestore"_s);
    m_restore->setToolTip(
        u"下書きをエディターに戻します（未保存のまま。元に戻すで取り消せます）"_s);
    m_restore->setAccessibleDescription(m_restore->toolTip());
    m_discard->setObjectName(u"draftDiscard"_s);
    m_discard->setToolTip(u"下書きを削除します"_s);
    m_discard->setAccessibleDescription(m_discard->toolTip());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);
    row->addWidget(m_note, 1);
    row->addWidget(m_restore);
    row->addWidget(m_discard);

    connect(m_restore, &QPushButton::clicked, this, &DraftBar::restoreChosen);
    connect(m_discard, &QPushButton::clicked, this, &DraftBar::discardChosen);
    // Both are watched because a move or resize of either one shifts where the text begins.
    m_editor->installEventFilter(this);
    m_viewport->installEventFilter(this);
    // Through the setVisible override, this also releases the editor's reserved space.
    hide();
}

void DraftBar::offer(const Draft &draft, int others)
{
    m_draft = draft;
    const QString when = draft.written.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
    QString words = draft.document.isEmpty()
                        ? u"保存されていない文章の下書きがあります（%1）"_s.arg(when)
                        : u"この文書には保存されていない下書きがあります（%1）"_s.arg(when);
    // The file was modified after the draft was written, so the note warns about it.
    if (!drafts::isNewerThanItsDocument(draft))
        words += u"。ファイルはその後に更新されています"_s;
    if (others > 0)
        words += u"。ほかに %1 件の文書に下書きがあります"_s.arg(others);
    m_note->setText(words);
    m_note->setToolTip(draft.document);
    show();
}

void DraftBar::withdraw()
{
    m_draft = Draft();
    hide();
}

QString DraftBar::note() const
{
    // The label keeps its last text after withdraw, so a hidden bar reports nothing.
    return isVisible() ? m_note->text() : QString();
}

void DraftBar::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // Runs after the base call so that isHidden already reflects the new state.
    place();
}

void DraftBar::place()
{
    if (isHidden()) {
        m_editor->reserveAboveText(0);
        return;
    }
    const int height = sizeHint().height();
    m_editor->reserveAboveText(height);
    const QRect text = m_viewport->geometry();
    // The bar ends at the viewport's top edge: with the top at 40 and a height of 24, it spans 16
    // to 40.
    setGeometry(text.left(), text.top() - height, text.width(), height);
    raise();
}

bool DraftBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        place();
    // The event is never consumed, so the editor and viewport still handle their own resizes.
    return QWidget::eventFilter(watched, event);
}
