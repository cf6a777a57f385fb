#include "window/controls.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStorageInfo>
#include <QStringListModel>
#include <QVBoxLayout>

// ---------------------------------------------------------------- AddressBox

AddressBox::AddressBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Only the navigation handling adds to the history; Enter never inserts.
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    // The address goes to the preview exactly as typed: no inline completion
    // from the history.
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, &AddressBox::chosen);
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
    if (index >= 0 && index < count())
        setEditText(itemText(index));
    emit Click();
}

void AddressBox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = isEnter(event);
    if (enter)
        emit KeyPress(13);
    const QScopedValueRollback editing(m_editing, m_editing || enter);
    QComboBox::keyPressEvent(event);
}

void AddressBox::focusOutEvent(QFocusEvent *event)
{
    const QScopedValueRollback editing(m_editing, true);
    QComboBox::focusOutEvent(event);
}

bool AddressBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        const bool enter =
            event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event));
        if (enter)
            emit KeyPress(13);
        if (enter || event->type() == QEvent::FocusOut) {
            // The line edit's own reaction runs here, guarded. The key has then
            // been handled: it does not go on to the combo box as well.
            const QScopedValueRollback editing(m_editing, true);
            lineEdit()->event(event);
            event->accept();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

bool AddressBox::isEnter(const QKeyEvent *event)
{
    // Enter of the main keyboard and of the keypad alike.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

void AddressBox::chosen()
{
    // An entry chosen from the list or with the arrow keys; not the line edit's
    // own lookup of the typed text on Enter or on leaving the box.
    if (!m_editing)
        emit Click();
}

// ---------------------------------------------------------------- FileChooser

ChooserList::ChooserList(QWidget *parent) : QListView(parent)
{
    // A click on the entry that is already highlighted chooses it again.
    connect(this, &QListView::clicked, this, [this] {
        if (!m_movedByPress)
            emit entryClicked();
        m_movedByPress = false;
    });
}

void ChooserList::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ChooserList::selectionMoved);
}

int ChooserList::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ChooserList::selectRow(int row)
{
    const QScopedValueRollback quiet(m_fromCode, true);
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void ChooserList::mousePressEvent(QMouseEvent *event)
{
    m_movedByPress = false;
    QListView::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags ChooserList::selectionCommand(const QModelIndex &index,
                                                                  const QEvent *event) const
{
    // The highlight goes from entry to entry; a click beside the entries, Ctrl
    // with a click or with Space never takes it away.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect;
    return flags;
}

void ChooserList::selectionMoved()
{
    if (m_fromCode || selectedRow() < 0)
        return;
    m_movedByPress = true;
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

    connect(m_list, &ChooserList::entryClicked, this, [this] {
        takeEntryText();
        emit Click();
    });
    connect(m_list, &QListView::doubleClicked, this, &FileChooser::DblClick);
    connect(m_edit, &QLineEdit::textEdited, this, &FileChooser::showFirstStartingWith);
}

bool FileChooser::showFirstStartingWith(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QStringList names = m_model->stringList();
    for (qsizetype row = 0; row < names.size(); ++row) {
        if (names.at(row).startsWith(text, Qt::CaseInsensitive)) {
            m_list->scrollTo(m_model->index(int(row)), QAbstractItemView::PositionAtTop);
            return true;
        }
    }
    return false;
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
    return m_list->selectedRow();
}

void FileChooser::setListIndex(int index)
{
    m_list->selectRow(index);
    if (ListIndex() >= 0)
        takeEntryText();
}

QString FileChooser::Text() const
{
    return m_edit->text();
}

void FileChooser::takeEntryText()
{
    const int row = ListIndex();
    m_edit->setText(row >= 0 ? m_model->index(row).data().toString() : QString());
}

void FileChooser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int editHeight = m_edit->sizeHint().height();
    m_edit->setGeometry(0, 0, width(), editHeight);
    m_list->setGeometry(0, editHeight, width(), qMax(0, height() - editHeight));
}

// ---------------------------------------------------------------- DriveList

DriveList::DriveList(QWidget *parent) : QComboBox(parent)
{
    Refresh();
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString root = itemData(index).toString();
        emit DriveChanged(m_lastFolder.value(root, root));
    });
}

QString DriveList::Drive() const
{
    return currentData().toString();
}

void DriveList::Refresh()
{
    const QString shown = Drive();
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            roots.append(QDir::toNativeSeparators(volume.rootPath()));
    }
    roots.removeDuplicates();
    // The root of the file system first, then the others by name.
    std::sort(roots.begin(), roots.end(), [](const QString &a, const QString &b) {
        const bool aRoot = QDir(a).isRoot() && a.size() <= 3;
        const bool bRoot = QDir(b).isRoot() && b.size() <= 3;
        if (aRoot != bRoot)
            return aRoot;
        return a < b;
    });
    const QSignalBlocker quiet(this);
    QComboBox::clear();
    for (const QString &root : std::as_const(roots))
        addItem(root, root);
    const int again = findData(shown);
    setCurrentIndex(again >= 0 ? again : 0);
}

QString DriveList::volumeOf(const QString &folder, const QStringList &roots)
{
    const QString separator = QDir::separator();
    QString best;
    for (const QString &root : roots) {
        // "/home" holds "/home" and "/home/site", not "/homework".
        const QString prefix = root.endsWith(separator) ? root : root + separator;
        const bool holds = folder == root || folder.startsWith(prefix);
        if (holds && root.size() > best.size())
            best = root;
    }
    return best;
}

void DriveList::followFolder(const QString &folder)
{
    QStringList roots;
    for (int i = 0; i < count(); ++i)
        roots.append(itemData(i).toString());
    const QString volume = volumeOf(folder, roots);
    if (volume.isEmpty())
        return;
    const QSignalBlocker quiet(this);
    setCurrentIndex(findData(volume));
    m_lastFolder.insert(volume, folder);
}

// ---------------------------------------------------------------- FolderTree

namespace {

// The tree shows folders only, but its model reads every entry of each folder it
// opens and asks the icon provider for each one's icon and type: for a file, a
// look into the MIME database (and at times into the file). Files get none here;
// folders and drives get the usual ones.
class FolderIcons : public QAbstractFileIconProvider {
public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override
    {
        return info.isDir() ? QAbstractFileIconProvider::icon(info) : QIcon();
    }
    QString type(const QFileInfo &info) const override
    {
        return info.isDir() ? QAbstractFileIconProvider::type(info) : QString();
    }
};

QAbstractFileIconProvider *folderIcons()
{
    // Shared by every tree and used from each model's reading thread; it holds no
    // state of its own.
    static FolderIcons icons;
    return &icons;
}

} // namespace

FolderTree::FolderTree(QWidget *parent) : QTreeView(parent), m_model(new QFileSystemModel(this))
{
    m_model->setIconProvider(folderIcons());
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    connect(this, &QTreeView::doubleClicked, this, &FolderTree::openIndex);
    // The model reads folders in the background; once a folder on the way to
    // the path has been read, the path can be shown.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        if (!m_path.isEmpty() && QDir::fromNativeSeparators(m_path).startsWith(loaded))
            showPath();
    });
}

Status FolderTree::setPath(const QString &path)
{
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isDir())
        return Status::failure(QStringLiteral("フォルダーがありません: %1").arg(path));
    m_path = path;
    showPath();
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
    setPath(QDir::toNativeSeparators(m_model->filePath(index)));
}

void FolderTree::showPath()
{
    const QModelIndex index = m_model->index(QDir::fromNativeSeparators(m_path));
    if (!index.isValid())
        return;
    expand(index);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// ---------------------------------------------------------------- ElidingLabel

ElidingLabel::ElidingLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidingLabel::setFullText(const QString &text)
{
    m_full = text;
    setToolTip(text);
    updateGeometry();
    elide();
}

QSize ElidingLabel::minimumSizeHint() const
{
    // Room for a few characters around the ellipsis.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM…MMMMMM")),
                 QLabel::minimumSizeHint().height());
}

QSize ElidingLabel::sizeHint() const
{
    const int margins = contentsMargins().left() + contentsMargins().right();
    return QSize(fontMetrics().horizontalAdvance(m_full) + margins + 2,
                 QLabel::sizeHint().height());
}

void ElidingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidingLabel::elide()
{
    setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, contentsRect().width()));
}

// ---------------------------------------------------------------- ImageList

ImageList::ImageList(QObject *parent) : QObject(parent)
{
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
    if (number < 1 || number > m_images.size())
        return QIcon();
    return m_images.at(number - 1);
}
