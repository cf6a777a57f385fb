/*
 * Turns the change signals of two QFileSystemWatchers into batched reports: one watcher follows a
 * folder's entries, the other a set of files and their folders. Each signal restarts a single-shot
 * timer through batch(), and an elapsed timer caps how long a batch can be held back. File reports
 * compare each file's existence, size and modification time against a note taken when it was
 * listed, so only real differences are signalled.
 */
#include "files/folderwatch.h"

#include <QFileInfo>

FolderWatch::FolderWatch(QObject *parent) : QObject(parent)
{
    for (QTimer *timer : {&m_folderBatch, &m_fileBatch})
        timer->setSingleShot(true);
    connect(&m_folderWatcher, &QFileSystemWatcher::directoryChanged, this,
            [this] { batch(m_folderBatch, m_folderSince); });
    connect(&m_folderBatch, &QTimer::timeout, this, [this] {
        m_folderSince.invalidate();
        emit folderChanged();
    });
    connect(&m_fileWatcher, &QFileSystemWatcher::fileChanged, this,
            [this] { batch(m_fileBatch, m_fileSince); });
    // A file saved by replacing it leaves the watch with the old one: its folder
    // says when a new one takes its place.
    connect(&m_fileWatcher, &QFileSystemWatcher::directoryChanged, this,
            [this] { batch(m_fileBatch, m_fileSince); });
    connect(&m_fileBatch, &QTimer::timeout, this, &FolderWatch::reportFiles);
}

void FolderWatch::watchFolder(const QString &folder)
{
    // Asking for the same folder again keeps its watch and any batch already under way.
    if (folder == m_folder)
        return;
    if (!m_folderWatcher.directories().isEmpty())
        m_folderWatcher.removePaths(m_folderWatcher.directories());
    // A batch pending for the old folder is dropped, not reported.
    m_folderBatch.stop();
    m_folderSince.invalidate();
    m_folder = folder;
    if (!folder.isEmpty())
        m_folderWatcher.addPath(folder);
}

void FolderWatch::watchFiles(const QStringList &files)
{
    if (!m_fileWatcher.files().isEmpty())
        m_fileWatcher.removePaths(m_fileWatcher.files());
    if (!m_fileWatcher.directories().isEmpty())
        m_fileWatcher.removePaths(m_fileWatcher.directories());
    m_notes.clear();
    QStringList folders;
    for (const QString &file : files) {
        if (file.isEmpty() || m_notes.contains(file))
            continue;
        m_notes.insert(file, noteOf(file));
        const QString folder = QFileInfo(file).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    QStringList existing;
    for (auto it = m_notes.cbegin(); it != m_notes.cend(); ++it)
        if (it->exists)
            existing << it.key();
    // Only files that exist are added to the watch. A missing file is still noted, and it is
    // reported when it appears, through its folder's watch.
    if (!existing.isEmpty())
        m_fileWatcher.addPaths(existing);
    if (!folders.isEmpty())
        m_fileWatcher.addPaths(folders);
}

FolderWatch::Note FolderWatch::noteOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified()};
}

void FolderWatch::batch(QTimer &timer, QElapsedTimer &since)
{
    if (!since.isValid())
        since.start();
    // For example, a first change at 0 ms waits 120 ms; a change at 300 ms waits min(120, 100) =
    // 100 ms; a change at 450 ms gives a negative rest, so the timer fires at once.
    const qint64 left = Longest - since.elapsed();
    timer.start(int(std::max<qint64>(0, std::min<qint64>(Quiet, left))));
}

void FolderWatch::reportFiles()
{
    // This is invalidated first, so a change that arrives during the report starts a new batch.
    m_fileSince.invalidate();
    QStringList changed;
    const QStringList watched = m_fileWatcher.files();
    QStringList rewatch;
    for (auto it = m_notes.begin(); it != m_notes.end(); ++it) {
        const Note now = noteOf(it.key());
        // A file the watcher has dropped, as when it was replaced, is watched again once it
        // exists.
        if (now.exists && !watched.contains(it.key()))
            rewatch << it.key();
        if (now == *it)
            continue;
        *it = now;
        changed << it.key();
    }
    if (!rewatch.isEmpty())
        m_fileWatcher.addPaths(rewatch);
    if (!changed.isEmpty())
        emit filesChanged(changed);
}
