// Watches the listed folder and a set of files on disk, and reports each batch
// of changes once: a build that writes a thousand files gives one report.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <memory>

class QFileInfo;

class FolderWatch : public QObject {
    Q_OBJECT
public:
    // A batch ends after this long without a change, or this long after its
    // first change at the latest.
    static constexpr int Quiet = 120;
    static constexpr int Longest = 400;

    explicit FolderWatch(QObject *parent = nullptr);
    ~FolderWatch() override;

    // The folder whose entries are followed; empty for none. It is followed by
    // its path: removed and made again, or replaced by a link to another folder,
    // it is followed again as soon as it is there.
    void watchFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // The files whose contents are followed. Each is noted as it is now; a
    // change reported later is one against that note.
    void watchFiles(const QStringList &files);

    // At most this many paths are watched at once, as though the system's limit
    // on watches were reached there; -1, the default, for the system's own
    // limit. Tests reach the limit with it without changing the system's.
    void setWatchLimit(qsizetype limit) { m_limit = limit; }

signals:
    // Entries of the folder appeared, disappeared or were renamed, or the
    // folder itself went away or came back.
    void folderChanged();
    // These of the watched files differ from their note (changed, replaced or
    // gone); the note is now what they are.
    void filesChanged(const QStringList &changed);
    // Paths that are there could not be watched (the system allows no more
    // watches): changes to them are not reported. Once for each folder or set
    // of files asked for.
    void failed(const QString &reason);

private:
    struct Note {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Note &other) const = default;
    };
    static Note noteOf(const QFileInfo &info);
    void batch(QTimer &timer, QElapsedTimer &since);
    bool rearmFolder();
    void reportFolder();
    void watchOnly(const QStringList &wanted);
    void newFileWatcher();
    void watch(QFileSystemWatcher &watcher, QStringList paths);
    qsizetype watchCount() const;
    void reportFiles();

    QFileSystemWatcher m_folderWatcher;
    std::unique_ptr<QFileSystemWatcher> m_fileWatcher;
    QString m_folder;
    // The folder as it was found when it was last watched (empty while it is
    // missing), and the nearest folder above it that exists.
    QString m_target;
    QString m_above;
    // Whether the folder's own watch was in place after it was last watched.
    bool m_folderFollowed = false;
    bool m_folderTouched = false;
    QHash<QString, Note> m_notes;
    QTimer m_folderBatch;
    QElapsedTimer m_folderSince;
    QTimer m_fileBatch;
    QElapsedTimer m_fileSince;
    qsizetype m_limit = -1;
    // Some path that is there went unwatched since the folder or the files
    // were last asked for (and that was reported).
    bool m_shortOfWatches = false;
};
