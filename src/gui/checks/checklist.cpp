/*
 * Builds the strip of check findings under the source editor and keeps it in step with the editor.
 * setFindings sorts the findings by offset and fills one row per finding, storing that finding's
 * index in the row; choose reads the index back to select the place. Edits reported by the editor
 * are only noted, and followChanges applies them to the findings before the findings are read or a
 * place is chosen. Event filters on the rows, the editor and its viewport close the list on Esc
 * and place it again when the editor moves or resizes.
 */
#include "checks/checklist.h"

#include "components/sourceeditor.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using checks::Check;
using checks::Finding;
using checks::Severity;

namespace {

// How many rows the list shows at once.
constexpr int RowsShown = 7;

// Gives the column text for a check; a value outside the switch gives an empty name.
QString checkName(Check check)
{
    switch (check) {
    case Check::Encoding:
        return u"文字コード"_s;
    case Check::Links:
        return u"リンク"_s;
    case Check::Markup:
        return u"マークアップ"_s;
    }
    return {};
}

// Gives the style's standard message-box icon for each severity, or an empty icon for any other
// value.
QIcon severityIcon(const QStyle *style, Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case Severity::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case Severity::NotChecked:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    }
    return {};
}

} // namespace

std::optional<checks::TextChange> textChangeOf(int modificationType, int position, int length)
{
    using Kind = checks::TextChange::Kind;
    // Insertion is tested before deletion, so a type that carries both flags counts as an
    // insertion; any other modification moves no text and gives nothing.
    if (modificationType & QsciScintillaBase::SC_MOD_INSERTTEXT)
        return checks::TextChange{Kind::Inserted, position, length};
    if (modificationType & QsciScintillaBase::SC_MOD_DELETETEXT)
        return checks::TextChange{Kind::Deleted, position, length};
    return std::nullopt;
}

CheckList::CheckList(SourceEditor *editor)
    : QWidget(editor), m_editor(editor), m_viewport(editor->viewport()),
      m_title(new QLabel(u"ページの検査"_s, this)), m_count(new QLabel(this)),
      m_mend(new QToolButton(this)), m_close(new QToolButton(this)), m_rows(new QTreeWidget(this))
{
    setObjectName(u"checkList"_s);
    setAutoFillBackground(true);
    m_count->setObjectName(u"checkCount"_s);
    m_count->setAccessibleName(u"検査の結果の数"_s);
    m_mend->setObjectName(u"checkListMend"_s);
    m_mend->setText(u"文字コードの宣言を直す"_s);
    m_mend->setToolTip(
        u"文字コードの宣言を、この文書を保存する文字コードに合わせます（元に戻す: Ctrl+Z）"_s);
    m_mend->setAccessibleName(m_mend->toolTip());
    m_mend->hide();
    m_close->setObjectName(u"checkListClose"_s);
    m_close->setText(u"×"_s);
    m_close->setToolTip(u"検査の一覧を閉じる (Esc)"_s);
    m_close->setAccessibleName(m_close->toolTip());
    m_close->setAutoRaise(true);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    m_rows->setObjectName(u"checkListRows"_s);
    m_rows->setAccessibleName(u"ページの検査の結果"_s);
    m_rows->setAccessibleDescription(
        u"クリックするか Enter を押すと、その箇所にカーソルを移します"_s);
    m_rows->setHeaderLabels({u"行"_s, u"桁"_s, u"検査"_s, u"内容"_s});
    m_rows->setRootIsDecorated(false);
    m_rows->setUniformRowHeights(true);
    m_rows->setAllColumnsShowFocus(true);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rows->header()->setStretchLastSection(true);
    m_rows->header()->setSectionsMovable(false);
    const QFontMetrics metrics(font());
    // The widths come from the widest expected text: six digits for the line, five for the column,
    // and the longest check name plus 32 pixels of room.
    m_rows->setColumnWidth(0, metrics.horizontalAdvance(u"000000"_s));
    m_rows->setColumnWidth(1, metrics.horizontalAdvance(u"00000"_s));
    m_rows->setColumnWidth(2, metrics.horizontalAdvance(u"マークアップ"_s) + 32);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 2, 0);
    header->setSpacing(8);
    header->addWidget(m_title);
    header->addWidget(m_count, 1);
    header->addWidget(m_mend);
    header->addWidget(m_close);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 1, 2, 1);
    column->setSpacing(1);
    column->addLayout(header);
    column->addWidget(m_rows, 1);

    connect(m_close, &QToolButton::clicked, this, &CheckList::close);
    connect(m_mend, &QToolButton::clicked, this, &CheckList::mendChosen);
    connect(m_rows, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { choose(item); });
    connect(m_rows, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { choose(item); });
    // With no findings nothing can move, so changes are not noted.
    connect(m_editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length) {
                if (const auto change = textChangeOf(type, position, length);
                    change && !m_findings.isEmpty())
                    noteChange(*change);
            });

    // The rows are filtered for Esc; the editor and viewport are filtered for moves and resizes,
    // which call place.
    m_rows->installEventFilter(this);
    m_editor->installEventFilter(this);
    m_viewport->installEventFilter(this);
    // The header gets its count before the list is first shown, and the list starts hidden.
    showCount();
    hide();
}

QList<QWidget *> CheckList::fields() const
{
    return {m_rows, m_mend, m_close};
}

QList<Finding> CheckList::findings() const
{
    // Pending changes are applied first, so the offsets match the editor's current text.
    followChanges();
    return m_findings;
}

void CheckList::noteChange(const checks::TextChange &change)
{
    // A long run of typing is applied now and then, so the notes stay few.
    constexpr qsizetype MostNoted = 256;
    // Applying the notes at 256 keeps the list at most 256 long before a new note is added; the
    // 257th change, for example, applies the first 256 and then starts a new list of one.
    if (m_changesSince.size() >= MostNoted)
        followChanges();
    m_changesSince.append(change);
}

void CheckList::followChanges() const
{
    // This method is const so that findings() can call it, and both lists are mutable for that
    // reason.
    checks::followChanges(&m_findings, m_changesSince);
    m_changesSince.clear();
}

void CheckList::offerMend(bool offered)
{
    m_mend->setVisible(offered);
}

void CheckList::open()
{
    show();
    m_rows->setFocus(Qt::ShortcutFocusReason);
    // A current row that already exists keeps its place; otherwise the first row is made current,
    // so Enter works at once.
    if (!m_rows->currentItem() && m_rows->topLevelItemCount() > 0)
        m_rows->setCurrentItem(m_rows->topLevelItem(0));
}

void CheckList::close()
{
    hide();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void CheckList::setFindings(const QList<Finding> &findings, bool running)
{
    m_findings = findings;
    // Noted changes belong to the findings being replaced, so they are dropped with them.
    m_changesSince.clear();
    m_running = running;
    // The sort is stable, so findings at the same offset keep the order they came in.
    std::stable_sort(m_findings.begin(), m_findings.end(),
                     [](const Finding &a, const Finding &b) { return a.offset < b.offset; });
    m_rows->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(m_findings.size());
    for (qsizetype i = 0; i < m_findings.size(); ++i) {
        const Finding &finding = m_findings.at(i);
        auto *item =
            new QTreeWidgetItem({QString::number(finding.line), QString::number(finding.column),
                                 checkName(finding.check), finding.message});
        item->setIcon(2, severityIcon(style(), finding.severity));
        // This is the index into the sorted list, which choose reads back; row order and list
        // order are the same.
        item->setData(0, Qt::UserRole, i);
        item->setToolTip(3, finding.message);
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    m_rows->addTopLevelItems(items);
    showCount();
}

void CheckList::setRunning()
{
    m_running = true;
    showCount();
}

QString CheckList::countText() const
{
    return m_count->text();
}

void CheckList::showCount()
{
    qsizetype problems = 0;
    qsizetype notChecked = 0;
    for (const Finding &finding : std::as_const(m_findings))
        ++(finding.severity == Severity::NotChecked ? notChecked : problems);
    // The no-problems text is shown only when nothing was found and no check is still running;
    // while checks run, even zero is shown as a count.
    QString text = problems == 0 && !m_running ? u"問題はありません"_s
                                               : u"%1 件"_s.arg(QString::number(problems));
    if (notChecked > 0)
        text +=
            u"（ほかに確かめていない外部のアドレスが %1 件）"_s.arg(QString::number(notChecked));
    if (m_running)
        text += u"　確認中…"_s;
    // countChanged is emitted only when the text actually differs.
    if (text != m_count->text()) {
        m_count->setText(text);
        emit countChanged(text);
    }
}

void CheckList::choose(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // An index outside the current findings is ignored.
    const qsizetype index = item->data(0, Qt::UserRole).toLongLong();
    if (index < 0 || index >= m_findings.size())
        return;
    followChanges();
    const Finding &finding = m_findings.at(index);
    const long length = m_editor->utf8Length();
    // Offsets are clamped to the text, with end never before start: offset 10 and length 5 in a
    // 12-byte text give 10 to 12.
    const long start = std::clamp<long>(long(finding.offset), 0, length);
    const long end = std::clamp<long>(long(finding.offset + finding.length), start, length);
    // The caret at the start of the place, the place selected.
    m_editor->select({end, start});
    m_editor->ensureCursorVisible();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void CheckList::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // Placing the strip on every show and hide keeps its height and position current.
    place();
}

void CheckList::place()
{
    // The height is the title's height plus 8, then the header plus seven rows, each the font's
    // height plus 4.
    const int height = m_title->sizeHint().height() + 8 +
                       (m_rows->header()->sizeHint().height() +
                        RowsShown * (QFontMetrics(m_rows->font()).height() + 4));
    m_editor->placeBelowText(this, m_viewport, height);
}

bool CheckList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rows && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        (watched == m_editor || watched == m_viewport))
        place();
    // Events are passed on, so the editor and viewport still receive their resizes and moves.
    return QWidget::eventFilter(watched, event);
}
