#include "files/folderwatch.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Qt's watcher looks through every path it has for each path removed, and
// through the paths added before for each one added. So when many paths go, a
// new watcher given the ones that stay can be quicker than removing them.
constexpr qsizetype FewToRemove = 100;

bool quickerAnew(qsizetype gone, qsizetype watched)
{
    const qsizetype kept = watched - gone;
    return gone > FewToRemove && gone * watched > kept * kept / 2;
}

// The folder that holds this one; empty for a root.
QString folderAbove(const QString &folder)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return QDir(clean).isRoot() ? QString() : QFileInfo(clean).absolutePath();
}

// The folder itself, or the nearest folder above it that exists; empty when
// none does.
QString nearestExisting(QString folder)
{
    while (!folder.isEmpty() && !QFileInfo(folder).isDir())
        folder = folderAbove(folder);
    return folder;
}

bool anyThere(const QStringList &paths)
{
    return std::any_of(paths.cbegin(), paths.cend(),
                       [](const QString &path) { return QFileInfo::exists(path); });
}

} // namespace

FolderWatch::FolderWatch(QObject *parent) : QObject(parent)
{
    for (QTimer *timer : {&m_folderBatch, &m_fileBatch})
        timer->setSingleShot(true);
    // The folder above tells when the folder is removed, made again or replaced.
    connect(&m_folderWatcher, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString &path) {
                m_folderTouched = m_folderTouched || path == m_folder;
                batch(m_folderBatch, m_folderSince);
            });
    connect(&m_folderBatch, &QTimer::timeout, this, &FolderWatch::reportFolder);
    connect(&m_fileBatch, &QTimer::timeout, this, &FolderWatch::reportFiles);
    newFileWatcher();
}

FolderWatch::~FolderWatch() = default;

void FolderWatch::watchFolder(const QString &folder)
{
    // The same folder again (the lists were filled once more, or refreshed): its
    // watch is made good if the folder was replaced unnoticed.
    if (folder == m_folder) {
        rearmFolder();
        return;
    }
    m_folderBatch.stop();
    m_folderSince.invalidate();
    m_folderTouched = false;
    m_folder = folder;
    m_shortOfWatches = false;
    rearmFolder();
}

// Watches the folder as it is on disk now and the nearest folder above it that
// exists. True when the folder found is another than the one watched before
// (gone, made again, or a link that now leads elsewhere).
bool FolderWatch::rearmFolder()
{
    const QString target = m_folder.isEmpty() ? QString() : QFileInfo(m_folder).canonicalFilePath();
    const QString above = m_folder.isEmpty() ? QString() : nearestExisting(folderAbove(m_folder));
    const QStringList watched = m_folderWatcher.directories();
    const bool followed = watched.contains(m_folder);
    // A folder removed leaves the watch by itself, even when one of the same
    // name is made again in its place at once.
    const bool replaced = target != m_target || (m_folderFollowed && !followed);
    const bool whole =
        (target.isEmpty() || followed) && (above.isEmpty() || watched.contains(above));
    if (!replaced && above == m_above && whole)
        return false;
    if (!watched.isEmpty())
        m_folderWatcher.removePaths(watched);
    m_target = target;
    m_above = above;
    QStringList wanted;
    if (!target.isEmpty())
        wanted << m_folder;
    if (!above.isEmpty())
        wanted << above;
    watch(m_folderWatcher, wanted);
    m_folderFollowed = m_folderWatcher.directories().contains(m_folder);
    return replaced;
}

void FolderWatch::reportFolder()
{
    m_folderSince.invalidate();
    const bool replaced = rearmFolder();
    if (!replaced && !m_folderTouched)
        return;
    m_folderTouched = false;
    emit folderChanged();
}

void FolderWatch::watchFiles(const QStringList &files)
{
    QHash<QString, Note> notes;
    notes.reserve(files.size());
    QStringList wanted;
    wanted.reserve(files.size());
    QSet<QString> folders;
    QStringList folderList;
    for (const QString &file : files) {
        if (file.isEmpty() || notes.contains(file))
            continue;
        const QFileInfo info(file);
        const Note note = noteOf(info);
        notes.insert(file, note);
        if (note.exists)
            wanted << file;
        // A file saved by replacing it leaves the watch with the old one: its
        // folder says when a new one takes its place.
        const QString folder = info.absolutePath();
        if (!folders.contains(folder)) {
            folders.insert(folder);
            folderList << folder;
        }
    }
    m_notes = std::move(notes);
    m_shortOfWatches = false;
    watchOnly(wanted + folderList);
}

// Makes the file watcher watch exactly these paths. Only the difference is
// added and removed: the same page noted again (each 保存・更新) adds no watch.
// The paths are added in the order given (the page's order, which is also the
// order their names were made in): Qt's watcher looks through all the paths it
// has for each one added, and goes through them quickest in that order.
void FolderWatch::watchOnly(const QStringList &wanted)
{
    const QSet<QString> keep(wanted.cbegin(), wanted.cend());
    QSet<QString> watched;
    const QStringList files = m_fileWatcher->files();
    const QStringList folders = m_fileWatcher->directories();
    watched.reserve(files.size() + folders.size());
    for (const QStringList *paths : {&files, &folders})
        for (const QString &path : *paths)
            watched.insert(path);

    QStringList gone;
    for (const QString &path : std::as_const(watched))
        if (!keep.contains(path))
            gone << path;
    if (quickerAnew(gone.size(), watched.size())) {
        newFileWatcher();
        watched.clear();
    } else if (!gone.isEmpty()) {
        m_fileWatcher->removePaths(gone);
    }

    QStringList added;
    for (const QString &path : wanted)
        if (!watched.contains(path))
            added << path;
    watch(*m_fileWatcher, added);
}

void FolderWatch::newFileWatcher()
{
    m_fileWatcher = std::make_unique<QFileSystemWatcher>();
    connect(m_fileWatcher.get(), &QFileSystemWatcher::fileChanged, this,
            [this] { batch(m_fileBatch, m_fileSince); });
    connect(m_fileWatcher.get(), &QFileSystemWatcher::directoryChanged, this,
            [this] { batch(m_fileBatch, m_fileSince); });
}

// Adds the paths to the watcher. When some that are there cannot be watched,
// the system's limit on watches is reached: that is reported, once for each
// folder or set of files asked for.
void FolderWatch::watch(QFileSystemWatcher &watcher, QStringList paths)
{
    QStringList refused;
    if (m_limit >= 0) {
        const qsizetype room = std::max<qsizetype>(0, m_limit - watchCount());
        if (paths.size() > room) {
            refused = paths.sliced(room);
            paths.resize(room);
        }
    }
    if (!paths.isEmpty())
        refused += watcher.addPaths(paths);
    // A path missing by now was not to be watched anyway.
    if (m_shortOfWatches || !anyThere(refused))
        return;
    m_shortOfWatches = true;
    emit failed(QStringLiteral("監視できるファイルの数の上限に達したため、"
                               "一覧とプレビューはディスクの変更に追従しません"));
}

qsizetype FolderWatch::watchCount() const
{
    return m_folderWatcher.files().size() + m_folderWatcher.directories().size() +
           m_fileWatcher->files().size() + m_fileWatcher->directories().size();
}

FolderWatch::Note FolderWatch::noteOf(const QFileInfo &info)
{
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified()};
}

void FolderWatch::batch(QTimer &timer, QElapsedTimer &since)
{
    if (!since.isValid())
        since.start();
    const qint64 left = Longest - since.elapsed();
    timer.start(int(std::max<qint64>(0, std::min<qint64>(Quiet, left))));
}

void FolderWatch::reportFiles()
{
    m_fileSince.invalidate();
    const QStringList files = m_fileWatcher->files();
    const QSet<QString> watched(files.cbegin(), files.cend());
    QStringList changed;
    QStringList rewatch;
    for (auto it = m_notes.begin(); it != m_notes.end(); ++it) {
        const Note now = noteOf(QFileInfo(it.key()));
        if (now.exists && !watched.contains(it.key()))
            rewatch << it.key();
        if (now == *it)
            continue;
        *it = now;
        changed << it.key();
    }
    watch(*m_fileWatcher, rewatch);
    if (!changed.isEmpty())
        emit filesChanged(changed);
}
