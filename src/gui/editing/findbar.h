// The find bar: a strip under the editor's text that finds in the source as
// the user types, with the editor's own search.
//
// Enter and F3 find the next match, Shift+Enter and Shift+F3 the one before;
// a search that runs past either end goes on from the other and says so; Esc
// closes the bar and gives the focus back to the editor. The matches are
// counted a slice of the document at a time, so a very large document keeps
// the window responsive, and the count stops at a limit, which it then says.
#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class SourceEditor;

class FindBar : public QWidget {
    Q_OBJECT
public:
    // The most matches counted; beyond it the count says "or more".
    static constexpr int CountLimit = 10000;

    explicit FindBar(SourceEditor *editor);

    // Shows the bar with the editor's selection (on one line) as the search and
    // puts the caret in the search field with its text selected.
    void open();
    // Hides the bar and gives the focus back to the editor.
    void close();
    void findNext();
    void findPrevious();

    // What the bar says: where the match is among all, a wrap, or that there is none.
    QString note() const;
    QLineEdit *field() const { return m_field; }
    // The bar's controls in the order Tab goes through them.
    QList<QWidget *> fields() const;
    // True while the matches are still being counted.
    bool counting() const { return m_counter.isActive(); }

    // Showing and hiding the bar gives it its strip below the text, or takes it back.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Match {
        long start = -1;
        long end = -1;
        explicit operator bool() const { return start >= 0; }
    };
    enum class Wrap { None, ToStart, ToEnd };

    Match search(long from, long to) const;
    void find(bool forward, bool fromSelectionStart);
    void place();
    void startCounting();
    void countSlice();
    void showNote();

    SourceEditor *m_editor;
    // The editor's text area, kept from the start: while the editor is destroyed
    // it is no longer a scroll area, and its viewport() may not be asked.
    QWidget *m_viewport;
    QLineEdit *m_field;
    QToolButton *m_previous;
    QToolButton *m_next;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QLabel *m_note;
    QToolButton *m_close;

    // The last search's outcome.
    bool m_notFound = false;
    Wrap m_wrap = Wrap::None;

    // Counting: the starts of the matches found so far, where the next slice
    // begins, and whether the limit was reached.
    QTimer m_counter;
    QTimer m_recount;
    QList<long> m_starts;
    long m_countFrom = 0;
    bool m_countDone = false;
    bool m_limitReached = false;
};
