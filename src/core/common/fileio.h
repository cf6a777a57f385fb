// File input and output of the core: whole-file reads and safe whole-file writes.
//
// Every file the program writes (documents, new files, the settings files) goes
// through writeFileAtomically. Every write is checked for a shortfall (a full disk
// cuts a write short without an error). A file with no write bit, or one the user
// may not write, is read-only and is not written. A symbolic link stays a link and
// the file it names is written.
//
// Where it can, the writer puts the bytes in a new file beside the target, flushes
// it to the disk, renames it over the target and flushes the folder, so that a
// failed or interrupted save leaves the old file whole and the new name survives a
// power cut. On Linux the new file has no name until the moment of the rename; a
// name it was given just before (".<name>.tolvane-saving", or a name of its own
// where another save holds that one) and that an interruption left behind is
// removed by a later save of the same document.
//
// A rename would change what the file is where the folder cannot take a new file,
// where the file has other names (hard links) that would keep the old content, or
// where its owner, group, mode or extended attributes (POSIX ACLs among them)
// could not all be given to the new file. There the file is written in place, as
// editors have long done: a safety copy of the old content is kept first outside
// the document's folder (safetyCopyOf), and removed once the new content is
// flushed and read back.
#pragma once

#include "common/status.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

Status readWholeFile(const QString &path, QByteArray *bytes);
Status writeFileAtomically(const QString &path, const QByteArray &bytes);

// A short key of a file's absolute path (16 hexadecimal digits of a hash), for
// names of the files the program keeps about it elsewhere.
QString pathKey(const QString &absolute);

// Makes the folder when it is missing; true when it is a folder of this user's
// own, itself and not a link, that no one else may read (one others may read is
// made private).
bool ensurePrivateFolder(const QString &folder);

// Where writes in place keep the old content of a file until the new content is
// safely written: the user's cache folder (".../tolvane/safety").
QString safetyCopyFolder();
// The safety copy that guards the file at path, or an empty string when there is
// none. A copy stays after a write in place that failed or was interrupted, as
// the file may be damaged; the next write of the file that goes through no longer
// needs it. It then goes once the user has been told of it (safetyCopyTold); until
// then it is moved aside, and stays among the kept copies.
QString safetyCopyOf(const QString &path);

// A safety copy left by a write in place that did not finish: the old content of
// a document, as it was before that write.
struct KeptSafetyCopy {
    QString path;     // the copy itself
    QString document; // the name of the document it is a copy of
    QDateTime kept;   // when the copy was made, just before the write
};
// The safety copies now kept, of every document or of the one given, oldest first.
// Hidden files a copy's own interrupted write left in the safety folder hold
// nothing whole, and are removed.
QList<KeptSafetyCopy> keptSafetyCopies(const QString &document = QString());
// The user has been told where a copy of a document is: from now on the next
// write of that document that goes through removes its copies.
void safetyCopyTold(const QString &copy);
