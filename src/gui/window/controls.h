// The window's own controls where a plain Qt widget does not behave as the
// window needs: the address box, the file chooser, the drive list and the folder
// tree. Each reports the events the window binds, and nothing more.
#pragma once

#include "common/status.h"

#include <QComboBox>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QTreeView>
#include <QWidget>

class QFileSystemModel;
class QLineEdit;
class QStringListModel;

// Text1: an editable line with a drop-down list (the address history).
// Choosing an entry (from the list, with the arrow keys, or from code) raises
// Click; Enter in the edit line raises KeyPress(13) and is then handled as usual.
// What is typed stays as typed: there is no completion, and neither Enter nor
// leaving the box chooses an entry of its own accord.
class AddressBox : public QComboBox {
    Q_OBJECT
public:
    explicit AddressBox(QWidget *parent = nullptr);

    QString Text() const;
    void setText(const QString &text);
    // Selects an entry from code: its text goes into the edit line and Click is raised.
    void setListIndex(int index);

signals:
    void Click();
    void KeyPress(int keyAscii);

protected:
    // A key typed into the box reaches the combo box, which feeds its line edit
    // directly; the line edit's own events are watched too, for input that goes
    // to it straight.
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool isEnter(const QKeyEvent *event);
    void chosen();

    // Set while the line edit handles a key or the loss of the focus: the combo
    // box then looks the typed text up in the list and reports it as chosen,
    // which is not a choice of the user's.
    bool m_editing = false;
};

// The list part of the file chooser. Whatever the user does to move the
// highlight (a click of any button, a press dragged to another row, the arrow
// keys, Ctrl+Space) is its click, so the highlighted entry is always the one
// chosen; a click on the highlighted entry is a click as well. A double click is
// its double click. The user cannot take the highlight away without choosing
// another entry.
class ChooserList : public QListView {
    Q_OBJECT
public:
    explicit ChooserList(QWidget *parent = nullptr);

    // The highlighted row, -1 for none.
    int selectedRow() const;
    // Highlights a row from code, without a click; -1 clears the highlight.
    void selectRow(int row);
    void setModel(QAbstractItemModel *model) override;

signals:
    void entryClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;

private:
    void selectionMoved();

    bool m_fromCode = false;
    bool m_movedByPress = false;
};

// Combo1: an edit line over a list that is always open. The list is filled
// through a model, so a folder of 100,000 files fills at once. What is typed
// into the edit line scrolls the list to the first name that starts with it.
class FileChooser : public QWidget {
    Q_OBJECT
public:
    explicit FileChooser(QWidget *parent = nullptr);

    void clear();
    void setEntries(const QStringList &names);
    QStringList entries() const;
    int count() const;
    int ListIndex() const; // -1 when nothing is selected
    void setListIndex(int index);
    QString Text() const;

    QLineEdit *editLine() const { return m_edit; }
    ChooserList *list() const { return m_list; }
    // Scrolls the list to the first name that starts with the text (without
    // regard to case), without highlighting it; false when none does.
    bool showFirstStartingWith(const QString &text);

signals:
    void Click();
    void DblClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void takeEntryText();

    QLineEdit *m_edit;
    ChooserList *m_list;
    QStringListModel *m_model;
};

// Drive1: the mounted volumes, the root first. Choosing one raises DriveChanged
// with the folder to show on it (the one shown there last, or its root).
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget *parent = nullptr);

    QString Drive() const;
    void Refresh();
    // Shows the volume that holds the folder, and remembers the folder as the last
    // one shown on it.
    void followFolder(const QString &folder);
    // The root among these that holds the folder: the longest one that the folder
    // is, or lies under by whole names; empty when none does.
    static QString volumeOf(const QString &folder, const QStringList &roots);

signals:
    void DriveChanged(const QString &folder);

private:
    QHash<QString, QString> m_lastFolder;
};

// Dir1: the folder tree. Path is the folder shown as open; opening a folder
// (double click or Enter) sets it, and setting it, by the user or from code,
// raises Change.
class FolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit FolderTree(QWidget *parent = nullptr);

    QString Path() const { return m_path; }
    // A folder that does not exist leaves the tree where it was.
    Status setPath(const QString &path);
    void Refresh();

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openIndex(const QModelIndex &index);
    void showPath();

    QFileSystemModel *m_model;
    QString m_path;
};

// A one-line label that shows as much of its text as its width allows, cut in
// the middle (so that a path keeps its file name), with the whole text in its
// tool tip.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget *parent = nullptr);

    QString fullText() const { return m_full; }
    void setFullText(const QString &text);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_full;
};

// imlToolbarIcons: the toolbar's images, numbered from 1.
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QObject *parent = nullptr);
    int count() const { return int(m_images.size()); }
    QIcon image(int number) const; // 1-based; an empty icon outside the list

private:
    QList<QIcon> m_images;
};
