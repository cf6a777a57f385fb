/*
 * Implements the window's custom controls on top of Qt widgets. The address box is an editable
 * combo whose inner line edit is watched so that Enter raises KeyPress(13), and choosing an entry
 * raises Click. The file chooser lays a line edit over a list backed by a string list model, and
 * copies the chosen entry into the edit before raising Click. The drive list rebuilds itself from
 * the mounted volumes and remembers the last folder per volume root. The folder tree shows only
 * folders and re-shows its path as the model finishes loading folders in the background.
 */
#include "window/controls.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStorageInfo>
#include <QStringListModel>
#include <QVBoxLayout>

// ---------------------------------------------------------------- AddressBox

AddressBox::AddressBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Only the navigation handling adds to the history; Enter never inserts.
    setInsertPolicy(QComboBox::NoInsert);
    // With duplicates allowed the combo box does not look the typed text up in
    // the list on Enter, so Enter raises no click of its own.
    setDuplicatesEnabled(true);
    // Keys reach the inner line edit rather than the combo itself, so Enter can only be seen by
    // filtering that widget.
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, &AddressBox::Click);
}

QString AddressBox::Text() const
{
    return currentText();
}

void AddressBox::setText(const QString &text)
{
    setEditText(text);
}

void AddressBox::setListIndex(int index)
{
    setCurrentIndex(index);
    // For an index outside 0..count()-1 the edit text is left as it was, yet Click is still raised
    // below.
    if (index >= 0 && index < count())
        setEditText(itemText(index));
    // setCurrentIndex does not emit activated, so a choice made from code has to raise Click
    // itself.
    emit Click();
}

bool AddressBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            emit KeyPress(13);
    }
    // Passing the event on means Enter is still handled as usual after KeyPress has been raised.
    return QComboBox::eventFilter(watched, event);
}

// ---------------------------------------------------------------- FileChooser

void ChooserList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    // Only a key that actually moves to a valid row counts as a click; Down on the last row raises
    // nothing.
    if (currentIndex() != before && currentIndex().isValid())
        emit entryClicked();
}

FileChooser::FileChooser(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_list(new ChooserList(this)),
      m_model(new QStringListModel(this))
{
    m_edit->setObjectName(QStringLiteral("Combo1_edit"));
    m_list->setObjectName(QStringLiteral("Combo1_list"));
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(m_list, &QListView::clicked, this, [this] {
        // The entry text goes into the edit before Click, so a handler reading Text() sees the new
        // entry.
        takeEntryText();
        emit Click();
    });
    connect(m_list, &ChooserList::entryClicked, this, [this] {
        takeEntryText();
        emit Click();
    });
    // A double click is preceded by its first click, which has already raised Click.
    connect(m_list, &QListView::doubleClicked, this, &FileChooser::DblClick);
}

void FileChooser::clear()
{
    m_model->setStringList({});
    m_edit->clear();
}

void FileChooser::setEntries(const QStringList &names)
{
    m_model->setStringList(names);
}

QStringList FileChooser::entries() const
{
    return m_model->stringList();
}

int FileChooser::count() const
{
    return m_model->rowCount();
}

int FileChooser::ListIndex() const
{
    const QModelIndex current = m_list->currentIndex();
    // A current row that is not selected, as after setListIndex(-1), reads as -1.
    if (!current.isValid() || !m_list->selectionModel()->isSelected(current))
        return -1;
    return current.row();
}

void FileChooser::setListIndex(int index)
{
    if (index < 0 || index >= count()) {
        m_list->selectionModel()->clearSelection();
        m_list->setCurrentIndex(QModelIndex());
        return;
    }
    // Raises no Click, because entryClicked comes only from key presses and clicked only from the
    // mouse.
    m_list->setCurrentIndex(m_model->index(index));
    takeEntryText();
}

QString FileChooser::Text() const
{
    return m_edit->text();
}

void FileChooser::takeEntryText()
{
    m_edit->setText(m_list->currentIndex().data().toString());
}

void FileChooser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int editHeight = m_edit->sizeHint().height();
    m_edit->setGeometry(0, 0, width(), editHeight);
    // The edit takes its hinted height at the top and the list fills the rest; qMax keeps the list
    // height from going negative when the widget is shorter than the edit.
    m_list->setGeometry(0, editHeight, width(), qMax(0, height() - editHeight));
}

// ---------------------------------------------------------------- DriveList

DriveList::DriveList(QWidget *parent) : QComboBox(parent)
{
    Refresh();
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString root = itemData(index).toString();
        // A volume never followed falls back to its root, because the root is also the key into
        // m_lastFolder.
        emit DriveChanged(m_lastFolder.value(root, root));
    });
}

QString DriveList::Drive() const
{
    return currentData().toString();
}

void DriveList::Refresh()
{
    // The current drive is kept so that it can be chosen again after the rebuild.
    const QString shown = Drive();
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            roots.append(QDir::toNativeSeparators(volume.rootPath()));
    }
    roots.removeDuplicates();
    // The root of the file system first, then the others by name.
    std::sort(roots.begin(), roots.end(), [](const QString &a, const QString &b) {
        // Counts as the root only when QDir calls it a root and it is at most three characters
        // long, such as "/" or "C:\"; a root sorts before every other volume.
        const bool aRoot = QDir(a).isRoot() && a.size() <= 3;
        const bool bRoot = QDir(b).isRoot() && b.size() <= 3;
        if (aRoot != bRoot)
            return aRoot;
        return a < b;
    });
    // The combo's signals stay quiet while it is emptied and refilled.
    const QSignalBlocker quiet(this);
    QComboBox::clear();
    for (const QString &root : std::as_const(roots))
        addItem(root, root);
    const int again = findData(shown);
    // When the drive shown before has gone, the first entry is chosen, which is the root when
    // there is one.
    setCurrentIndex(again >= 0 ? again : 0);
}

void DriveList::followFolder(const QString &folder)
{
    // The volume whose root is the longest prefix of the folder holds it.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        // Given "/home/u/docs" with roots "/" and "/home", both are prefixes and "/home" wins
        // because it is longer.
        if (folder.startsWith(root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    // A folder on no listed volume changes nothing and is not remembered.
    if (best < 0)
        return;
    const QSignalBlocker quiet(this);
    setCurrentIndex(best);
    m_lastFolder.insert(itemData(best).toString(), folder);
}

// ---------------------------------------------------------------- FolderTree

FolderTree::FolderTree(QWidget *parent) : QTreeView(parent), m_model(new QFileSystemModel(this))
{
    // Lists folders and drives only, without the "." and ".." entries.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Expanding on double click is turned off so that a double click opens the folder instead of
    // toggling it.
    setExpandsOnDoubleClick(false);
    connect(this, &QTreeView::doubleClicked, this, &FolderTree::openIndex);
    // The model reads folders in the background; once a folder on the way to
    // the path has been read, the path can be shown.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        // m_path uses native separators while the model reports paths with '/', so it is converted
        // before the prefix test.
        if (!m_path.isEmpty() && QDir::fromNativeSeparators(m_path).startsWith(loaded))
            showPath();
    });
}

Status FolderTree::setPath(const QString &path)
{
    const QFileInfo folder(path);
    // A rejected path leaves m_path and the tree as they were, and raises no Change.
    if (path.isEmpty() || !folder.isDir())
        return Status::failure(QStringLiteral("フォルダがありません: %1").arg(path));
    m_path = path;
    showPath();
    // Change is raised even when the model has not yet loaded the folder; the view catches up once
    // directoryLoaded arrives.
    emit Change();
    return Status::success();
}

void FolderTree::Refresh()
{
    // The model follows the file system through its watcher; showing the path
    // again brings folders created meanwhile into view.
    if (!m_path.isEmpty())
        showPath();
}

void FolderTree::keyPressEvent(QKeyEvent *event)
{
    // Enter opens the current folder; any other key keeps the tree's usual handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        openIndex(currentIndex());
        return;
    }
    QTreeView::keyPressEvent(event);
}

void FolderTree::openIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The model gives '/' paths, which are converted to native separators to match what setPath
    // stores.
    setPath(QDir::toNativeSeparators(m_model->filePath(index)));
}

void FolderTree::showPath()
{
    const QModelIndex index = m_model->index(QDir::fromNativeSeparators(m_path));
    // The index stays invalid until the model has read the folders along the path, and
    // directoryLoaded then retries.
    if (!index.isValid())
        return;
    expand(index);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// ---------------------------------------------------------------- ImageList

ImageList::ImageList(QObject *parent) : QObject(parent)
{
    // A name's position in this list gives its icon number, starting at 1 for the first.
    static const char *const files[] = {
        "tb01-back",        "tb02-forward", "tb03-stop",      "tb04-refresh", "tb05-home",
        "tb06-search",      "tb07-new",     "tb08-delete",    "tb09-rename",  "tb10-blank",
        "tb11-refresh-all", "tb12-code",    "tb13-html",      "tb14-split",   "tb15-left-column",
        "tb16-exit",        "tb17-replace", "tb18-favorites",
    };
    for (const char *file : files)
        m_images.append(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file))));
}

QIcon ImageList::image(int number) const
{
    // Numbers 0 or below, or above the count, give an empty icon.
    if (number < 1 || number > m_images.size())
        return QIcon();
    return m_images.at(number - 1);
}
