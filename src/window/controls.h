// The window's own controls where a plain Qt widget does not behave as the
// window needs: the address box, the file chooser, the drive list and the folder
// tree. Each reports the events the window binds, and nothing more.
#pragma once

#include "common/status.h"

#include <QComboBox>
#include <QHash>
#include <QIcon>
#include <QListView>
#include <QTreeView>
#include <QWidget>

class QFileSystemModel;
class QLineEdit;
class QStringListModel;

// Text1: an editable line with a drop-down list (the address history).
// Choosing an entry, by the user or from code, raises Click; Enter in the edit
// line raises KeyPress(13) and is then handled as usual.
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
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The list part of the file chooser. A mouse click on an entry or a keyboard move
// of the selection is its click; a double click its double click.
class ChooserList : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

signals:
    void entryClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Combo1: an edit line over a list that is always open. The list is filled
// through a model, so a folder of 100,000 files fills at once.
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
