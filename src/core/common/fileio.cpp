#include "common/fileio.h"

#include "common/systemerror.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <dirent.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The path as the user knows it, for the reasons we return. A NUL cannot be shown.
QString shownPath(const QString &path)
{
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(QChar(u'\0'), u"\\0"_s);
    return shown;
}

// Qt cuts a path at its first NUL and would then read or replace a different file,
// so such a path is refused before it reaches Qt.
bool isUsablePath(const QString &path)
{
    return !path.isEmpty() && !path.contains(QChar(u'\0'));
}

// Whether the path names, in its last part, a file whose own name is not text in
// the system's encoding: the name it was listed under holds replacement
// characters, and another entry of its folder reads the same. Such a name cannot
// reach the file; a write through it would make a second file that looks the same.
bool standsForAnUnshownName(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!name.contains(QChar::ReplacementCharacter))
        return false;
    const QByteArray wanted = QFile::encodeName(name);
#ifdef Q_OS_UNIX
    DIR *dir = ::opendir(QFile::encodeName(info.absolutePath()).constData());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        if (bytes != wanted && QFile::decodeName(bytes) == name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
#else
    return false;
#endif
}

// Why an open, read or write failed: errno is read right after the failing call;
// where it says nothing we have words for, Qt's own description is used.
QString describeFailure(int error, const QFileDevice &file)
{
    return describeSystemError(error, file.errorString());
}

// The file a write through this path lands in: symbolic links are followed to the
// file they name, so the folder checked is the one the file is written in.
QFileInfo finalTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info;
}

// A short key of some bytes: 16 hexadecimal digits of their SHA-1.
QString keyOf(QByteArrayView bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
}

// The safety copies of a file are named "<key of its path>-<key of the content
// being written>-<its name>": the first key finds them, the second tells a copy
// whose write ended from one whose write may have been cut short.
} // namespace

QString pathKey(const QString &absolute)
{
    return keyOf(QFile::encodeName(absolute));
}

namespace {

QString contentKey(QByteArrayView content)
{
    return keyOf(content);
}

QString safetyCopyName(const QString &absolute, QByteArrayView writing)
{
    // The name of the file after the keys, within the 255 bytes of a name.
    QString name = QFileInfo(absolute).fileName();
    while (QFile::encodeName(name).size() > 200)
        name.chop(1);
    return safetyCopyFolder() + u'/' + pathKey(absolute) + u'-' + contentKey(writing) + u'-' + name;
}

// The key of the content that the write a safety copy guards was writing.
QString writingKey(const QString &safetyCopy)
{
    return QFileInfo(safetyCopy).fileName().mid(17, 16);
}

// The documents whose safety copies the user has been told of in this run: only
// their copies may go with the next save. A copy the user has not heard of is the
// only place left of what a document held before a write was cut short. (A write
// cut short within a run that goes on says where the copy is in its own report.)
struct ToldDocuments {
    QMutex mutex;
    QSet<QString> pathKeys;
};

ToldDocuments &toldDocuments()
{
    static ToldDocuments told;
    return told;
}

// A copy that no longer guards its document (the document has been written whole
// since) but that the user has not heard of yet is moved aside under this prefix.
const QString &keptPrefix()
{
    static const QString prefix = u"kept-"_s;
    return prefix;
}

// A copy's name without the prefix of one moved aside: "<key of its document's
// path>-<key of the content being written>-<its document's name>".
QString guardName(const QString &copy)
{
    const QString name = QFileInfo(copy).fileName();
    return name.startsWith(keptPrefix()) ? name.mid(keptPrefix().size()) : name;
}

bool wasTold(const QString &absolute)
{
    ToldDocuments &told = toldDocuments();
    const QMutexLocker lock(&told.mutex);
    return told.pathKeys.contains(pathKey(absolute));
}

// After a write of the document that went through: the copy that guarded it is
// no longer needed. It goes once the user has heard of it; until then it is moved
// aside, out of the way of the next write's own copy. Copies moved aside before
// go too, once the user has heard of them.
void settleSafetyCopies(const QString &absolute, const QString &guard)
{
    const bool told = wasTold(absolute);
    if (!guard.isEmpty()) {
        if (told)
            QFile::remove(guard);
        else
            QFile::rename(guard, QFileInfo(guard).absolutePath() + u'/' + keptPrefix() +
                                     QFileInfo(guard).fileName());
    }
    if (!told)
        return;
    const QStringList aside =
        QDir(safetyCopyFolder())
            .entryList({keptPrefix() + pathKey(absolute) + u"-*"_s}, QDir::Files);
    for (const QString &name : aside)
        QFile::remove(safetyCopyFolder() + u'/' + name);
}

#ifdef Q_OS_UNIX

// The name a new file takes for the moment between its write and the rename over
// the target: the program's own, recognisable beside the document. A name too
// long for the file system is shortened (a name is at most 255 bytes).
constexpr char SavingSuffix[] = ".tolvane-saving";
// Without unnamed files, each save names its file from the start, with a random
// part so that two saves never share it.
constexpr char NamedPrefix[] = ".tolvane-";

QByteArray shortened(const QByteArray &name, qsizetype room)
{
    constexpr qsizetype NameMax = 255;
    return name.left(std::max<qsizetype>(1, NameMax - room));
}

QByteArray savingName(const QByteArray &name)
{
    return '.' + shortened(name, 1 + qsizetype(sizeof SavingSuffix) - 1) + SavingSuffix;
}

// Why a system call failed; 0 is a write cut short without an error.
QString describeError(int error)
{
    if (error == 0)
        return QStringLiteral("途中までしか書き込めませんでした");
    return describeSystemError(error);
}

// A file descriptor closed at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The file being written and what the write must keep of it.
struct Target {
    QByteArray path;   // the file itself, symbolic links followed
    QByteArray folder; // the folder it lies in
    QByteArray name;   // its name in that folder
    bool exists = false;
    struct stat info = {};

    QByteArray inFolder(const QByteArray &entry) const { return folder + '/' + entry; }
};

// Writes all of bytes at offset, going on after a partial write; a write that
// gives up before the end leaves its errno (0 when none was given).
bool writeAll(int fd, const QByteArray &bytes, off_t offset, int *error)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : 0;
            return false;
        }
        done += n;
    }
    return true;
}

bool syncFile(int fd, int *error)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            *error = errno;
            return false;
        }
    }
    return true;
}

bool truncateFile(int fd, off_t size, int *error)
{
    while (::ftruncate(fd, size) != 0) {
        if (errno != EINTR) {
            *error = errno;
            return false;
        }
    }
    return true;
}

// Flushes the folder, so that a rename in it survives a power cut. A file system
// that cannot flush a folder is left as it is.
void syncFolder(const QByteArray &folder)
{
    const Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isOpen())
        ::fsync(fd.get());
}

// Removes a file an interrupted save left under one of the program's names: a
// regular file of this user with no other name, that no save at work holds. Every
// save holds a lock on its new file until that file has taken the document's
// place, so a file still locked belongs to a save of another window or process
// and is left alone, as is anything that is not the user's own.
bool removeIfAbandoned(const QByteArray &path)
{
    const Descriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen())
        return false;
    struct stat info;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_nlink != 1 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // The name may have been given to another file meanwhile.
    struct stat named;
    if (::lstat(path.constData(), &named) != 0 || named.st_ino != info.st_ino ||
        named.st_dev != info.st_dev)
        return false;
    return ::unlink(path.constData()) == 0;
}

// Whether an entry of a folder has the form of the name a save gives its new file
// when it cannot have the program's usual one: ".<name>.tolvane-" and 8 hex digits.
bool isRandomSavingName(QByteArrayView entry, const QByteArray &prefix)
{
    return entry.size() == prefix.size() + 8 && entry.startsWith(prefix) &&
           std::all_of(entry.end() - 8, entry.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

QByteArray randomSavingPrefix(const QByteArray &name)
{
    return '.' + shortened(name, 1 + qsizetype(sizeof NamedPrefix) - 1 + 8) + NamedPrefix;
}

QByteArray randomSavingName(const QByteArray &name)
{
    return randomSavingPrefix(name) +
           QByteArray::number(QRandomGenerator::system()->generate() | 0x10000000u, 16).right(8);
}

// Removes what this document's interrupted saves left beside it.
void removeLeftovers(const Target &target, bool listFolder)
{
    removeIfAbandoned(target.inFolder(savingName(target.name)));
    if (!listFolder)
        return;
    const QByteArray prefix = randomSavingPrefix(target.name);
    DIR *dir = ::opendir(target.folder.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView entryName(entry->d_name);
        if (isRandomSavingName(entryName, prefix))
            removeIfAbandoned(target.inFolder(entryName.toByteArray()));
    }
    ::closedir(dir);
}

// Holds the new file for this save: a save of another window that finds it under
// one of the program's names leaves it alone.
void holdNewFile(int fd)
{
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// Whether a user may not write the file: one with no write bit at all (read-only
// for everyone, root too, as a careful editor treats it), or one this user may
// not write. Such a file is not written, by a rename or in place.
bool isReadOnly(const Target &target)
{
    if ((target.info.st_mode & 0222) == 0)
        return true;
    return ::faccessat(AT_FDCWD, target.path.constData(), W_OK, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EPERM || errno == EROFS);
}

// The names of a file's extended attributes: of the file at path, or of the open
// file fd when path is null. A file system without them has none.
bool attributeNames(const char *path, int fd, QList<QByteArray> *names)
{
    const auto list = [&](char *into, size_t room) {
        return path ? ::listxattr(path, into, room) : ::flistxattr(fd, into, room);
    };
    names->clear();
    ssize_t size = list(nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP;
    QByteArray all(size, Qt::Uninitialized);
    size = list(all.data(), size_t(all.size()));
    if (size < 0)
        return false;
    all.truncate(size);
    for (const QByteArray &name : all.split('\0')) {
        if (!name.isEmpty())
            names->append(name);
    }
    return true;
}

// The new file gets the extended attributes of the old one (POSIX ACLs among
// them), and none of its own: a folder's default access list, given to every new
// file in it, goes again where the old file had none. Any failure says the new
// file would not be what the old one was.
bool copyAttributes(const Target &target, int fd)
{
    QList<QByteArray> old;
    QList<QByteArray> made;
    if (!attributeNames(target.path.constData(), -1, &old) || !attributeNames(nullptr, fd, &made))
        return false;
    for (const QByteArray &name : made) {
        if (!old.contains(name) && ::fremovexattr(fd, name.constData()) != 0)
            return false;
    }
    for (const QByteArray &name : old) {
        ssize_t length = ::getxattr(target.path.constData(), name.constData(), nullptr, 0);
        if (length < 0)
            return false;
        QByteArray value(length, Qt::Uninitialized);
        length = ::getxattr(target.path.constData(), name.constData(), value.data(),
                            size_t(value.size()));
        if (length < 0 ||
            ::fsetxattr(fd, name.constData(), value.constData(), size_t(length), 0) != 0)
            return false;
    }
    return true;
}

// Gives the new file what the user set on the old one: its owner and group (a
// folder that gives its own group to new files is overruled), its extended
// attributes and its whole mode. Where the kernel would not give all of it, the
// outcome is false and the file is written in place instead.
bool takeWhatTheUserSet(const Target &target, int fd)
{
    struct stat made;
    if (::fstat(fd, &made) != 0)
        return false;
    if ((made.st_uid != target.info.st_uid || made.st_gid != target.info.st_gid) &&
        ::fchown(fd, made.st_uid != target.info.st_uid ? target.info.st_uid : uid_t(-1),
                 made.st_gid != target.info.st_gid ? target.info.st_gid : gid_t(-1)) != 0)
        return false;
    if (!copyAttributes(target, fd))
        return false;
    const mode_t mode = target.info.st_mode & 07777;
    if (::fchmod(fd, mode) != 0)
        return false;
    struct stat given;
    return ::fstat(fd, &given) == 0 && given.st_uid == target.info.st_uid &&
           given.st_gid == target.info.st_gid && (given.st_mode & 07777) == mode;
}

enum class Outcome { Written, Failed, InPlace };

struct Attempt {
    Outcome outcome;
    Status status = Status::success();
};

Attempt failed(const QString &what, const QString &shown, int error)
{
    return {Outcome::Failed,
            Status::failure(u"%1: %2 (%3)"_s.arg(what, shown, describeError(error)))};
}

// ---- The new file of a save by rename ----

// The new file, open for writing, and its name in the target's folder: empty while
// it has none (an unnamed file is named only once it is whole).
struct NewFile {
    int fd = -1;
    QByteArray named;
};

#ifdef O_TMPFILE

// A new file in the folder that has no name yet; -1 with errno on failure.
int openUnnamedFile(const QByteArray &folder)
{
    return ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// Links the open file under a name in the folder; false with errno on failure.
bool linkOpenFile(int fd, const QByteArray &link)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, link.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // Without /proc, a process that may read any folder links the file itself.
    return errno == ENOENT && ::linkat(fd, "", AT_FDCWD, link.constData(), AT_EMPTY_PATH) == 0;
}

#else

// A system without unnamed files answers as a file system without them does: every
// new file is then named when it is made, and none is ever linked afterwards.
int openUnnamedFile(const QByteArray &)
{
    errno = EOPNOTSUPP;
    return -1;
}

bool linkOpenFile(int, const QByteArray &)
{
    errno = EOPNOTSUPP;
    return false;
}

#endif

// A new file under a name of its own, with a random part so that two saves never
// share it; -1 with errno when the folder takes none.
int openNamedFile(const Target &target, QByteArray *named)
{
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 16; ++tries) {
        *named = randomSavingName(target.name);
        fd = ::open(target.inFolder(*named).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

// Names the unnamed new file at the last moment: the program's own name for the
// document, or, where that name is held by a save at work or by a file that is
// not an abandoned leftover of ours, a name of its own. Another save's file is
// never removed to make room.
bool nameUnnamedFile(int fd, const Target &target, QByteArray *named, int *error)
{
    *named = savingName(target.name);
    if (linkOpenFile(fd, target.inFolder(*named)))
        return true;
    int linkError = errno;
    if (linkError == EEXIST && removeIfAbandoned(target.inFolder(*named))) {
        if (linkOpenFile(fd, target.inFolder(*named)))
            return true;
        linkError = errno;
    }
    for (int tries = 0; linkError == EEXIST && tries < 16; ++tries) {
        *named = randomSavingName(target.name);
        if (linkOpenFile(fd, target.inFolder(*named)))
            return true;
        linkError = errno;
    }
    *error = linkError;
    named->clear();
    return false;
}

// A folder that takes no new file from this user: the file that is there can still
// be written in place.
bool cannotTakeNewFile(const Target &target, int error)
{
    return target.exists && (error == EACCES || error == EPERM);
}

// Opens the new file of a save: an unnamed one where the file system has them,
// else one under a name of its own, once what interrupted saves of the document
// left beside it is removed. Nothing when the file is open; otherwise the outcome
// of the save, InPlace where the folder takes no new file but the target is there.
std::optional<Attempt> openNewFile(const Target &target, const QString &shown, NewFile *file)
{
    file->fd = openUnnamedFile(target.folder);
    if (file->fd >= 0)
        return std::nullopt;
    if (cannotTakeNewFile(target, errno))
        return Attempt{Outcome::InPlace};
    // Any other failure: the file system may have no unnamed files.
    removeLeftovers(target, true);
    file->fd = openNamedFile(target, &file->named);
    if (file->fd >= 0)
        return std::nullopt;
    if (cannotTakeNewFile(target, errno))
        return Attempt{Outcome::InPlace};
    return failed(u"保存先のフォルダーに書き込めません"_s, shown, errno);
}

// A new file given up on loses its name, when it has one.
void discardNewFile(const Target &target, const NewFile &file)
{
    if (!file.named.isEmpty())
        ::unlink(target.inFolder(file.named).constData());
}

#ifdef RENAME_EXCHANGE

// The new file and the old one trade names at once; then the old one loses its
// name, and its blocks are freed only when it is closed. A rename over the old
// file would free them while the new one still has its own name, a moment in which
// an interruption leaves that name behind. False, with nothing changed, where the
// file system cannot trade names.
bool tradeNamesWithOld(const Target &target, const QByteArray &temporary)
{
    const Descriptor oldFile(::open(target.path.constData(), O_RDONLY | O_CLOEXEC));
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.path.constData(),
                    RENAME_EXCHANGE) != 0)
        return false;
    ::unlink(temporary.constData());
    syncFolder(target.folder);
    return true;
}

#else

// Without an exchange of names, the new file is renamed over the old one.
bool tradeNamesWithOld(const Target &, const QByteArray &)
{
    return false;
}

#endif

// The new file, whole and named, takes the target's place; the folder is flushed.
Attempt putInPlace(const Target &target, const NewFile &file, const QString &shown)
{
    const QByteArray temporary = target.inFolder(file.named);
    if (target.exists && tradeNamesWithOld(target, temporary))
        return {Outcome::Written};
    if (::rename(temporary.constData(), target.path.constData()) != 0) {
        const int renameError = errno;
        discardNewFile(target, file);
        return failed(u"ファイルを保存できません"_s, shown, renameError);
    }
    syncFolder(target.folder);
    return {Outcome::Written};
}

// A new file in the target's folder that takes the target's place by a rename.
// Where that would change what the file is, the outcome is InPlace and nothing
// was changed.
Attempt replaceByRename(const Target &target, const QByteArray &bytes, const QString &shown)
{
    NewFile file;
    if (const std::optional<Attempt> withoutNewFile = openNewFile(target, shown, &file))
        return *withoutNewFile;
    const Descriptor closedAtTheEnd(file.fd);
    holdNewFile(file.fd);

    // The new file takes everything the user set on the old one; one that cannot
    // have all of it is written in place instead.
    if (target.exists && !takeWhatTheUserSet(target, file.fd)) {
        discardNewFile(target, file);
        return {Outcome::InPlace};
    }
    int error = 0;
    if (!writeAll(file.fd, bytes, 0, &error) || !syncFile(file.fd, &error)) {
        discardNewFile(target, file);
        return failed(u"ファイルに書き込めません"_s, shown, error);
    }
    // An unnamed file takes a name in the folder only now that it is whole.
    if (file.named.isEmpty() && !nameUnnamedFile(file.fd, target, &file.named, &error))
        return failed(u"ファイルを保存できません"_s, shown, error);
    return putInPlace(target, file, shown);
}

// The whole content of an open file.
bool readAll(int fd, QByteArray *bytes, int *error)
{
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        *error = errno;
        return false;
    }
    QByteArray data(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pread(fd, data.data() + done, size_t(data.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            return false;
        }
        if (n == 0)
            break;
        done += n;
    }
    data.truncate(done);
    *bytes = std::move(data);
    return true;
}

// The folder of the safety copies, readable by its user alone: the copies hold
// documents whose own folders may keep others out. It must be a folder of this
// user's own, itself and not a link planted in its place; one that others may
// read is made private.
bool isPrivateFolder(const QString &folder)
{
    const Descriptor fd(::open(QFile::encodeName(folder).constData(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 077) == 0 || ::fchmod(fd.get(), 0700) == 0;
}

bool makePrivateFolder(const QString &folder)
{
    return QDir().mkpath(folder) && isPrivateFolder(folder);
}

// Whether there are safety copies to look at: the folder is there and private.
bool safetyFolderReadable()
{
    return QFileInfo::exists(safetyCopyFolder()) && isPrivateFolder(safetyCopyFolder());
}

// Writes the file over its old content. Its old content is first kept as a safety
// copy; one already there (left by an earlier write that did not finish, while the
// file itself may be damaged) is kept as it is. Once the new content is flushed
// and reads back the same, the copy this write made goes; one left before is
// settled as the user's knowledge of it allows.
Status writeInPlace(const Target &target, const QByteArray &bytes, const QString &shown)
{
    const Descriptor file(::open(target.path.constData(), O_RDWR | O_CLOEXEC));
    if (!file.isOpen())
        return failed(u"ファイルに書き込めません"_s, shown, errno).status;
#ifdef FALLOC_FL_KEEP_SIZE
    // The room the new content needs is taken before anything is written, without
    // changing the file: a full disk refuses the save while the file is whole.
    if (::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0 &&
        (errno == ENOSPC
#ifdef EDQUOT
         || errno == EDQUOT
#endif
         ))
        return failed(u"ファイルに書き込めません"_s, shown, errno).status;
#endif

    // The content now in the file, and the safety copy an earlier write may have
    // kept. That copy still guards a file the write may have cut short, unless the
    // file holds exactly what that write was writing (it ended before the copy was
    // removed): then the copy is stale and the file's content is copied afresh.
    QByteArray old;
    int error = 0;
    if (!readAll(file.get(), &old, &error))
        return failed(u"ファイルを読み込めません"_s, shown, error).status;
    const QString absolute = QFile::decodeName(target.path);
    QString safety = safetyCopyOf(absolute);
    if (!safety.isEmpty() && writingKey(safety) == contentKey(old)) {
        QFile::remove(safety);
        safety.clear();
    }
    // The copy is named after what this write writes.
    const QString guarding = safetyCopyName(absolute, bytes);
    const auto cannotCopy = [&](const QString &why) {
        return Status::failure(
            u"安全のための写しを作れないため、書き込みませんでした: %1 (%2)"_s.arg(shown, why));
    };
    if (!makePrivateFolder(QFileInfo(guarding).absolutePath()))
        return cannotCopy(QDir::toNativeSeparators(QFileInfo(guarding).absolutePath()));
    const bool leftBefore = !safety.isEmpty();
    if (safety.isEmpty()) {
        if (const Status copied = writeFileAtomically(guarding, old); !copied)
            return cannotCopy(copied.reason());
    } else if (safety != guarding && ::rename(QFile::encodeName(safety).constData(),
                                              QFile::encodeName(guarding).constData()) != 0) {
        return cannotCopy(describeError(errno));
    }
    safety = guarding;

    QByteArray written;
    const bool done = writeAll(file.get(), bytes, 0, &error) &&
                      truncateFile(file.get(), off_t(bytes.size()), &error) &&
                      syncFile(file.get(), &error) && readAll(file.get(), &written, &error);
    if (!done || written != bytes) {
        return Status::failure(u"ファイルに書き込めません: %1 (%2)。元の内容は %3 にあります"_s.arg(
            shown, describeError(done ? EIO : error), QDir::toNativeSeparators(safety)));
    }
    if (!leftBefore) {
        QFile::remove(safety);
        safety.clear();
    }
    settleSafetyCopies(absolute, safety);
    return Status::success();
}

Status writeFileUnix(const QFileInfo &final, const QByteArray &bytes, const QString &shown)
{
    Target target;
    target.path = QFile::encodeName(final.absoluteFilePath());
    target.folder = QFile::encodeName(final.absolutePath());
    target.name = QFile::encodeName(final.fileName());
    if (::stat(target.path.constData(), &target.info) == 0) {
        target.exists = true;
        if (!S_ISREG(target.info.st_mode))
            return Status::failure(u"通常のファイルではありません: "_s + shown);
        if (isReadOnly(target))
            return Status::failure(u"読み取り専用のファイルのため、書き込みませんでした: "_s +
                                   shown);
    } else if (errno != ENOENT) {
        return failed(u"ファイルに書き込めません"_s, shown, errno).status;
    }

    // A name left by an interrupted save of this document.
    removeLeftovers(target, false);

    // Other names of the file would keep the old content after a rename.
    Attempt attempt{Outcome::InPlace};
    if (!target.exists || target.info.st_nlink <= 1)
        attempt = replaceByRename(target, bytes, shown);
    Status status = attempt.status;
    if (attempt.outcome == Outcome::InPlace)
        status = writeInPlace(target, bytes, shown);
    // A safety copy left by an earlier write in place no longer guards the file.
    if (status && attempt.outcome == Outcome::Written && target.exists) {
        const QString absolute = QFile::decodeName(target.path);
        settleSafetyCopies(absolute, safetyCopyOf(absolute));
    }
    return status;
}

#endif // Q_OS_UNIX

} // namespace

bool ensurePrivateFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    return makePrivateFolder(folder);
#else
    return QDir().mkpath(folder);
#endif
}

Status readWholeFile(const QString &path, QByteArray *bytes)
{
    const QString shown = shownPath(path);
    if (!isUsablePath(path))
        return Status::failure(u"ファイル名が正しくありません: "_s + shown);
    const QFileInfo info(path);
    if (!info.exists()) {
        return Status::failure(
            standsForAnUnshownName(path)
                ? u"名前にこのシステムの文字で表せないバイトを含むため、開けません: "_s + shown
                : u"ファイルが見つかりません: "_s + shown);
    }
    if (info.isDir())
        return Status::failure(u"ファイルではなくフォルダーです: "_s + shown);
    // Devices and pipes could block or never end; a document is a regular file.
    if (!info.isFile())
        return Status::failure(u"通常のファイルではありません: "_s + shown);

    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        return Status::failure(
            u"ファイルを開けません: %1 (%2)"_s.arg(shown, describeFailure(errno, file)));
    }

    // One buffer of the file's size, read into directly: large documents are read
    // without a second copy. A file that grows while it is read is read to its end.
    QByteArray data;
    const qint64 expected = file.size();
    if (expected > 0) {
        data.resize(expected);
        qint64 got = 0;
        while (got < expected) {
            errno = 0;
            const qint64 n = file.read(data.data() + got, expected - got);
            if (n < 0) {
                return Status::failure(u"ファイルを読み込めません: %1 (%2)"_s.arg(
                    shown, describeFailure(errno, file)));
            }
            if (n == 0)
                break;
            got += n;
        }
        data.truncate(got);
    }
    errno = 0;
    const QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return Status::failure(
            u"ファイルを読み込めません: %1 (%2)"_s.arg(shown, describeFailure(errno, file)));
    }
    if (!rest.isEmpty())
        data.append(rest);
    *bytes = std::move(data);
    return Status::success();
}

QString safetyCopyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           u"/tolvane/safety"_s;
}

QString safetyCopyOf(const QString &path)
{
#ifdef Q_OS_UNIX
    if (!safetyFolderReadable())
        return QString();
#endif
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QStringList copies =
        QDir(safetyCopyFolder())
            .entryList({pathKey(absolute) + u"-*"_s}, QDir::Files | QDir::Hidden, QDir::Name);
    return copies.isEmpty() ? QString() : safetyCopyFolder() + u'/' + copies.first();
}

QList<KeptSafetyCopy> keptSafetyCopies(const QString &document)
{
    QList<KeptSafetyCopy> kept;
    const QString folder = safetyCopyFolder();
#ifdef Q_OS_UNIX
    if (!safetyFolderReadable())
        return kept;
    // A copy whose own write was cut short left its new file under one of the
    // program's hidden names: it holds nothing whole and goes.
    const QStringList hidden = QDir(folder).entryList({u".*"_s}, QDir::Files | QDir::Hidden);
    for (const QString &name : hidden)
        removeIfAbandoned(QFile::encodeName(folder + u'/' + name));
#endif
    const QString key =
        document.isEmpty() ? QString(16, u'?') : pathKey(QFileInfo(document).absoluteFilePath());
    const QString pattern = key + u'-' + QString(16, u'?') + u"-*"_s;
    const QFileInfoList copies = QDir(folder).entryInfoList(
        {pattern, keptPrefix() + pattern}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &copy : copies)
        kept.append(
            {copy.absoluteFilePath(), guardName(copy.fileName()).mid(34), copy.lastModified()});
    return kept;
}

void safetyCopyTold(const QString &copy)
{
    ToldDocuments &told = toldDocuments();
    const QMutexLocker lock(&told.mutex);
    told.pathKeys.insert(guardName(copy).left(16));
}

Status writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QString shown = shownPath(path);
    if (!isUsablePath(path))
        return Status::failure(u"ファイル名が正しくありません: "_s + shown);
    const QFileInfo target = finalTarget(path);
    if (target.isDir())
        return Status::failure(u"ファイルではなくフォルダーです: "_s + shown);
    if (!QFileInfo(target.absolutePath()).isDir())
        return Status::failure(u"保存先のフォルダーがありません: "_s + shown);
    // A save never makes a file under a name the user did not choose.
    if (!target.exists() && standsForAnUnshownName(target.absoluteFilePath()))
        return Status::failure(
            u"名前にこのシステムの文字で表せないバイトを含むファイルには保存できません: "_s +
            shown);
#ifdef Q_OS_UNIX
    return writeFileUnix(target, bytes, shown);
#else
    // QSaveFile writes a temporary file beside the target and renames it over the
    // target only in commit(), keeping the target's permissions and writing through
    // a symbolic link to the file it names.
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        return Status::failure(
            u"ファイルに書き込めません: %1 (%2)"_s.arg(shown, describeFailure(errno, file)));
    }
    // A full disk cuts a write short without reporting an error, and commit() would
    // then put the truncated file in place: any shortfall abandons the new file.
    errno = 0;
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        const int error = errno;
        const QString why = written < 0  ? describeFailure(error, file)
                            : error != 0 ? describeFailure(error, file)
                                         : u"途中までしか書き込めませんでした"_s;
        file.cancelWriting();
        file.commit(); // discards the temporary file; the target stays as it was
        return Status::failure(u"ファイルに書き込めません: %1 (%2)"_s.arg(shown, why));
    }
    // A small file is only buffered by write(). commit() flushes the buffer but does
    // not look at the outcome: on a full disk it would put an empty file in place
    // and report success. The buffer is flushed here, and checked.
    errno = 0;
    if (!file.flush()) {
        const QString why = describeFailure(errno, file);
        file.cancelWriting();
        file.commit();
        return Status::failure(u"ファイルに書き込めません: %1 (%2)"_s.arg(shown, why));
    }
    errno = 0;
    if (!file.commit()) {
        return Status::failure(
            u"ファイルを保存できません: %1 (%2)"_s.arg(shown, describeFailure(errno, file)));
    }
    return Status::success();
#endif
}
