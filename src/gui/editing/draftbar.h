// The draft bar: a strip above the editor's text that offers back a draft of
// the document shown (unsaved text kept aside when a page was left, or when
// the program ended or was killed). 復元 puts the draft in place of the text,
// 破棄 throws it away; the bar asks nothing and holds up nothing meanwhile.
#pragma once

#include "editing/drafts.h"

#include <QWidget>

class QLabel;
class QPushButton;
class SourceEditor;

class DraftBar : public QWidget {
    Q_OBJECT
public:
    explicit DraftBar(SourceEditor *editor);

    // Shows the bar for the draft; others of the document are said in its words.
    void offer(const Draft &draft, int others);
    // The draft the bar offers; empty when it is hidden.
    const Draft &offered() const { return m_draft; }
    void withdraw();
    QString note() const;
    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *discardButton() const { return m_discard; }

    void setVisible(bool visible) override;

signals:
    void restoreChosen();
    void discardChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    SourceEditor *m_editor;
    QWidget *m_viewport;
    QLabel *m_note;
    QPushButton *m_restore;
    QPushButton *m_discard;
    Draft m_draft;
};
