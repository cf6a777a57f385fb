// The list of what the checks of a page found: a strip under the editor's text,
// in the style of the find bar. Each row gives the line, the column, the check
// and what is wrong; choosing a row (a click, Enter) selects its place in the
// editor and gives the editor the focus. The header counts the rows; Esc closes
// the list. The places follow the edits made since the checks ran.
#pragma once

#include "checks/finding.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class SourceEditor;

// A change the editor reports (its modification type, where and how long), when
// it is one that moves text.
std::optional<checks::TextChange> textChangeOf(int modificationType, int position, int length);

class CheckList : public QWidget {
    Q_OBJECT
public:
    explicit CheckList(SourceEditor *editor);

    // Shows the list and puts the focus in it, on its first row.
    void open();
    // Hides the list and gives the focus back to the editor.
    void close();

    // The findings of the checks, replacing those shown; running says that some
    // checks are still under way.
    void setFindings(const QList<checks::Finding> &findings, bool running);
    // Says that the checks run again; the rows stay until their findings come.
    void setRunning();
    // The findings, their places moved by the edits made since they were found.
    QList<checks::Finding> findings() const;
    // What the header says: the count, and what it counts.
    QString countText() const;
    QTreeWidget *rows() const { return m_rows; }
    // Offers the mending of the page's declared encoding in the header.
    void offerMend(bool offered);
    QToolButton *mendButton() const { return m_mend; }
    QList<QWidget *> fields() const;

    void setVisible(bool visible) override;

signals:
    // The count changed (for the menu item that opens the list).
    void countChanged(const QString &countText);
    void mendChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(QTreeWidgetItem *item);
    void showCount();
    void place();

    SourceEditor *m_editor;
    QWidget *m_viewport;
    QLabel *m_title;
    QLabel *m_count;
    QToolButton *m_mend;
    QToolButton *m_close;
    QTreeWidget *m_rows;
    // The places are moved when they are next read: a change is only noted, so
    // that a key costs the same however much was found.
    void noteChange(const checks::TextChange &change);
    void followChanges() const;
    mutable QList<checks::Finding> m_findings;
    mutable QList<checks::TextChange> m_changesSince;
    bool m_running = false;
};
