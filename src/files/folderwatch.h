// Watches the listed folder and a set of files on disk, and reports each batch
// of changes once: a build that writes a thousand files gives one report.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

class FolderWatch : public QObject {
    Q_OBJECT
public:
    // A batch ends after this long without a change, or this long after its
    // first change at the latest.
    static constexpr int Quiet = 120;
    static constexpr int Longest = 400;

    explicit FolderWatch(QObject *parent = nullptr);

    // The folder whose entries are followed; empty for none.
    void watchFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // The files whose contents are followed. Each is noted as it is now; a
    // change reported later is one against that note.
    void watchFiles(const QStringList &files);

signals:
    // Entries of the folder appeared, disappeared or were renamed.
    void folderChanged();
    // These of the watched files differ from their note (changed, replaced or
    // gone); the note is now what they are.
    void filesChanged(const QStringList &changed);

private:
    struct Note {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Note &other) const = default;
    };
    static Note noteOf(const QString &path);
    void batch(QTimer &timer, QElapsedTimer &since);
    void reportFiles();

    QFileSystemWatcher m_folderWatcher;
    QFileSystemWatcher m_fileWatcher;
    QString m_folder;
    QHash<QString, Note> m_notes;
    QTimer m_folderBatch;
    QElapsedTimer m_folderSince;
    QTimer m_fileBatch;
    QElapsedTimer m_fileSince;
};
