// What a save keeps of what the user set on a file: a read-only file is not
// written, the group, the mode and the extended attributes of the old file are
// those of the new one, files under the program's names that are not its
// leftovers stay, two saves at once each tell the truth, a safety copy stays
// until the user has heard of it, and a name the system cannot show is never
// written to under the name it was shown with.
#include "common/fileio.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

const QByteArray OldContent = QByteArrayLiteral("<p>old content</p>\n");
const QByteArray NewContent = u"<p>新しい内容</p>\n"_s.toUtf8();

#ifdef Q_OS_UNIX
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

struct stat statOf(const QString &path)
{
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Owner, group and mode of a path, as root sets them for a case.
bool own(const QString &path, uid_t owner, gid_t group, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    return ::chown(native.constData(), owner, group) == 0 && ::chmod(native.constData(), mode) == 0;
}

QByteArray attribute(const QString &path, const char *name)
{
    const QByteArray native = QFile::encodeName(path);
    const ssize_t size = ::getxattr(native.constData(), name, nullptr, 0);
    if (size < 0)
        return QByteArray();
    QByteArray value(size, Qt::Uninitialized);
    return ::getxattr(native.constData(), name, value.data(), size_t(size)) == size ? value
                                                                                    : QByteArray();
}

// An access list that lets the user nobody read the file: owner rw, nobody r,
// group r, mask r, others nothing (the kernel's form of it).
QByteArray accessListForNobody()
{
    QByteArray list;
    const auto add32 = [&](quint32 value) {
        for (int i = 0; i < 4; ++i)
            list.append(char((value >> (8 * i)) & 0xff));
    };
    const auto entry = [&](quint16 tag, quint16 permissions, quint32 id) {
        list.append(char(tag & 0xff)).append(char(tag >> 8));
        list.append(char(permissions & 0xff)).append(char(permissions >> 8));
        add32(id);
    };
    add32(2);                   // the version of the form
    entry(0x01, 6, 0xffffffff); // the owner
    entry(0x02, 4, Nobody);     // the user nobody
    entry(0x04, 4, 0xffffffff); // the group
    entry(0x10, 4, 0xffffffff); // the mask
    entry(0x20, 0, 0xffffffff); // others
    return list;
}
#endif

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class Test_savekeeps : public QObject {
    Q_OBJECT
    // The user's cache, where a write in place keeps its safety copy; open to the
    // unprivileged user the permission cases act as.
    QTemporaryDir m_cache;
    // A folder the unprivileged user may enter, for the cases' files.
    QTemporaryDir m_root;

    QString newFolder(const QString &name)
    {
        const QString folder = m_root.filePath(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::Permissions(0x7777));
        return folder;
    }

private slots:
    void initTestCase();
    void cleanup();

    void readOnlyFileIsNotWritten_data();
    void readOnlyFileIsNotWritten();
    void groupStaysInAFolderThatGivesItsOwn();
    void modeAndAttributesStay_data();
    void modeAndAttributesStay();
    void namesThatAreNotLeftoversStay_data();
    void namesThatAreNotLeftoversStay();
    void twoSavesAtOnceEachTellTheTruth();
    void safetyCopyStaysUntilTheUserIsTold_data();
    void safetyCopyStaysUntilTheUserIsTold();
    void halfWrittenSafetyCopiesGo();
    void safetyFolderMustBeTheUsersOwn_data();
    void safetyFolderMustBeTheUsersOwn();
    void nameTheSystemCannotShowIsNeverWrittenAnew();
};

void Test_savekeeps::initTestCase()
{
    QVERIFY(m_cache.isValid());
    QVERIFY(m_root.isValid());
    QVERIFY(QFile::setPermissions(m_cache.path(), QFile::Permissions(0x7777)));
    QVERIFY(QFile::setPermissions(m_root.path(), QFile::Permissions(0x7777)));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
}

void Test_savekeeps::cleanup()
{
    QFile::setPermissions(m_cache.path(), QFile::Permissions(0x7777));
    QFile::remove(safetyCopyFolder());
    QDir(safetyCopyFolder()).removeRecursively();
}

// A file with no write bit is read-only for everyone, root too; a file the user may
// not write is read-only for that user. Neither is written, by a rename or in
// place, and the reason names it read-only.
void Test_savekeeps::readOnlyFileIsNotWritten_data()
{
    QTest::addColumn<bool>("asOrdinaryUser"); // else as root
    QTest::addColumn<bool>("ownFile");        // else another user's
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("secondName"); // a hard link: the in-place path
    QTest::addColumn<bool>("written");

    QTest::newRow("own file, no write bit") << true << true << 0444 << false << false;
    QTest::newRow("own file, no write bit, second name") << true << true << 0444 << true << false;
    QTest::newRow("another user's file the user may not write")
        << true << false << 0644 << false << false;
    QTest::newRow("root, own file, no write bit") << false << true << 0444 << false << false;
    QTest::newRow("root, another user's file, no write bit, second name")
        << false << false << 0444 << true << false;
    QTest::newRow("own file, writable") << true << true << 0644 << false << true;
    QTest::newRow("root, another user's writable file") << false << false << 0644 << false << true;
}

void Test_savekeeps::readOnlyFileIsNotWritten()
{
#ifndef Q_OS_UNIX
    QSKIP("modes and owners of this kind are those of Unix");
#else
    QFETCH(bool, asOrdinaryUser);
    QFETCH(bool, ownFile);
    QFETCH(int, mode);
    QFETCH(bool, secondName);
    QFETCH(bool, written);
    if (getuid() != 0)
        QSKIP("needs root to act as two users");

    const QString folder = newFolder(QString::fromLatin1(QTest::currentDataTag()));
    const QString path = folder + u"/page.html"_s;
    QVERIFY(writeBytes(path, OldContent));
    if (secondName)
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(folder + u"/other.html"_s).constData()),
                 0);
    const bool nobodysFile = asOrdinaryUser == ownFile;
    QVERIFY(own(path, nobodysFile ? Nobody : 0, nobodysFile ? NoGroup : 0, mode_t(mode)));
    const struct stat before = statOf(path);
    const QStringList entriesBefore = entriesOf(folder);

    Status status = Status::success();
    if (asOrdinaryUser) {
        AsOrdinaryUser unprivileged;
        if (!unprivileged.effective())
            QSKIP("cannot act as an unprivileged user");
        status = writeFileAtomically(path, NewContent);
    } else {
        status = writeFileAtomically(path, NewContent);
    }

    const struct stat after = statOf(path);
    if (written) {
        QVERIFY2(status.ok(), qPrintable(status.reason()));
        QCOMPARE(readBytes(path), NewContent);
    } else {
        QVERIFY(!status.ok());
        QVERIFY2(status.reason().contains(u"読み取り専用"_s), qPrintable(status.reason()));
        QVERIFY2(status.reason().contains(QDir::toNativeSeparators(path)),
                 qPrintable(status.reason()));
        QCOMPARE(readBytes(path), OldContent);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(safetyCopyOf(path), QString());
    }
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(entriesOf(folder), entriesBefore);
#endif
}

// In a folder that gives its own group to new files (the set-group-ID bit), a
// file of another group comes back in its own group, with its mode: that group's
// members could otherwise read it.
void Test_savekeeps::groupStaysInAFolderThatGivesItsOwn()
{
#ifndef Q_OS_UNIX
    QSKIP("groups of this kind are those of Unix");
#else
    if (getuid() != 0)
        QSKIP("needs root to make the folder of another group");
    constexpr gid_t WebGroup = 33;
    const QString folder = newFolder(u"shared"_s);
    QVERIFY(own(folder, Nobody, WebGroup, 02775));
    const QString path = folder + u"/page.html"_s;
    QVERIFY(writeBytes(path, OldContent));
    QVERIFY(own(path, Nobody, NoGroup, 0640));
    const struct stat before = statOf(path);

    {
        AsOrdinaryUser unprivileged;
        if (!unprivileged.effective())
            QSKIP("cannot act as an unprivileged user");
        const Status status = writeFileAtomically(path, NewContent);
        QVERIFY2(status.ok(), qPrintable(status.reason()));
    }

    const struct stat after = statOf(path);
    QCOMPARE(readBytes(path), NewContent);
    QCOMPARE(after.st_gid, NoGroup);
    QCOMPARE(after.st_uid, Nobody);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(entriesOf(folder), QStringList{u"page.html"_s});
#endif
}

// The whole mode (set-ID and sticky bits too) and every extended attribute, the
// access list among them, are the same after a save.
void Test_savekeeps::modeAndAttributesStay_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("userAttribute");
    QTest::addColumn<bool>("accessList");
    QTest::addColumn<bool>("secondName");
    QTest::addColumn<bool>("folderGivesAList"); // a default access list on the folder

    QTest::newRow("set-group-ID and sticky bits") << 03750 << false << false << false << false;
    QTest::newRow("a user attribute") << 0644 << true << false << false << false;
    QTest::newRow("an access list") << 0640 << false << true << false << false;
    QTest::newRow("both") << 0640 << true << true << false << false;
    QTest::newRow("both, written in place") << 0640 << true << true << true << false;
    QTest::newRow("none, in a folder that gives new files a list")
        << 0640 << false << false << false << true;
}

void Test_savekeeps::modeAndAttributesStay()
{
#ifndef Q_OS_UNIX
    QSKIP("modes and attributes of this kind are those of Linux");
#else
    QFETCH(int, mode);
    QFETCH(bool, userAttribute);
    QFETCH(bool, accessList);
    QFETCH(bool, secondName);
    QFETCH(bool, folderGivesAList);

    const QString folder = newFolder(QString::fromLatin1(QTest::currentDataTag()));
    const QString path = folder + u"/page.html"_s;
    QVERIFY(writeBytes(path, OldContent));
    const QByteArray native = QFile::encodeName(path);
    QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
    const QByteArray list = accessListForNobody();
    if (folderGivesAList &&
        ::setxattr(QFile::encodeName(folder).constData(), "system.posix_acl_default",
                   list.constData(), size_t(list.size()), 0) != 0)
        QSKIP(qPrintable(u"this file system takes no access lists: "_s +
                         QString::fromLocal8Bit(std::strerror(errno))));
    if (userAttribute && ::setxattr(native.constData(), "user.origin", "from the web", 12, 0) != 0)
        QSKIP(qPrintable(u"this file system takes no user attributes: "_s +
                         QString::fromLocal8Bit(std::strerror(errno))));
    if (accessList && ::setxattr(native.constData(), "system.posix_acl_access", list.constData(),
                                 size_t(list.size()), 0) != 0)
        QSKIP(qPrintable(u"this file system takes no access lists: "_s +
                         QString::fromLocal8Bit(std::strerror(errno))));
    if (secondName)
        QCOMPARE(
            ::link(native.constData(), QFile::encodeName(folder + u"/other.html"_s).constData()),
            0);
    const struct stat before = statOf(path);
    const QByteArray listBefore = attribute(path, "system.posix_acl_access");

    const Status status = writeFileAtomically(path, NewContent);
    QVERIFY2(status.ok(), qPrintable(status.reason()));

    const struct stat after = statOf(path);
    QCOMPARE(readBytes(path), NewContent);
    QCOMPARE(after.st_mode, before.st_mode);
    if (userAttribute)
        QCOMPARE(attribute(path, "user.origin"), QByteArray("from the web"));
    if (accessList)
        QVERIFY(!listBefore.isEmpty());
    QCOMPARE(attribute(path, "system.posix_acl_access"), listBefore);
#endif
}

// The program's name for a save's new file may be taken by something that is not
// a leftover of an interrupted save: a link, another user's file, a file with a
// second name, a file a save at work holds. Each stays as it is; the save takes a
// name of its own and leaves nothing beside the document.
void Test_savekeeps::namesThatAreNotLeftoversStay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a symbolic link") << u"link"_s;
    QTest::newRow("another user's file") << u"other owner"_s;
    QTest::newRow("a file with a second name") << u"hard link"_s;
    QTest::newRow("a file a save at work holds") << u"held"_s;
}

void Test_savekeeps::namesThatAreNotLeftoversStay()
{
#ifndef Q_OS_UNIX
    QSKIP("links and owners of this kind are those of Unix");
#else
    QFETCH(QString, kind);
    const QString folder = newFolder(kind);
    const QString path = folder + u"/page.html"_s;
    QVERIFY(writeBytes(path, OldContent));
    const QString taken = folder + u"/.page.html.tolvane-saving"_s;
    const QString precious = folder + u"/precious.txt"_s;
    QVERIFY(writeBytes(precious, "the user's own"));
    int held = -1;
    auto release = qScopeGuard([&] {
        if (held >= 0)
            ::close(held);
    });
    if (kind == u"link"_s) {
        QVERIFY(QFile::link(precious, taken));
    } else if (kind == u"other owner"_s) {
        if (getuid() != 0)
            QSKIP("needs root to give the file to another user");
        QVERIFY(writeBytes(taken, "another user's"));
        QVERIFY(own(taken, Nobody, NoGroup, 0644));
    } else if (kind == u"hard link"_s) {
        QCOMPARE(
            ::link(QFile::encodeName(precious).constData(), QFile::encodeName(taken).constData()),
            0);
    } else {
        QVERIFY(writeBytes(taken, "a save at work"));
        held = ::open(QFile::encodeName(taken).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
    }
    const struct stat takenBefore = statOf(taken);
    const QByteArray takenContent = readBytes(taken);
    const QStringList entriesBefore = entriesOf(folder);

    for (int save = 0; save < 3; ++save) {
        const Status status = writeFileAtomically(path, NewContent + QByteArray::number(save));
        QVERIFY2(status.ok(), qPrintable(status.reason()));
        QCOMPARE(readBytes(path), NewContent + QByteArray::number(save));
    }

    const struct stat takenAfter = statOf(taken);
    QCOMPARE(takenAfter.st_ino, takenBefore.st_ino);
    QCOMPARE(takenAfter.st_mode, takenBefore.st_mode);
    QCOMPARE(readBytes(taken), takenContent);
    QCOMPARE(readBytes(precious), QByteArray("the user's own"));
    QCOMPARE(entriesOf(folder), entriesBefore);

    // Once nothing holds it, a leftover of the user's own goes with the next save.
    if (kind == u"held"_s) {
        ::close(held);
        held = -1;
        QVERIFY(writeFileAtomically(path, NewContent).ok());
        QVERIFY(!QFileInfo::exists(taken));
    }
#endif
}

// Two windows saving one document at the same moment: each save that says it
// wrote the file did, and one that says it failed left nothing of its text in it.
void Test_savekeeps::twoSavesAtOnceEachTellTheTruth()
{
    const QString folder = newFolder(u"two windows"_s);
    const QString path = folder + u"/page.html"_s;
    QVERIFY(writeBytes(path, OldContent));

    constexpr int Rounds = 4000;
    QSemaphore ready;
    QSemaphore go;
    QSemaphore done;
    QSemaphore next;
    struct Window {
        QByteArray text;
        Status outcome = Status::success();
        QThread *thread = nullptr;
    };
    Window windows[2];
    for (int w = 0; w < 2; ++w) {
        windows[w].thread = QThread::create([&, w] {
            for (int round = 0; round < Rounds; ++round) {
                ready.release();
                go.acquire();
                windows[w].outcome = writeFileAtomically(path, windows[w].text);
                done.release();
                next.acquire();
            }
        });
    }
    for (Window &window : windows)
        window.thread->start();
    // Every round is checked to its end, so that the threads finish before a
    // failure is told.
    int bothWrote = 0;
    QStringList untrue;
    for (int round = 0; round < Rounds; ++round) {
        windows[0].text = "window A, round " + QByteArray::number(round) + '\n';
        windows[1].text = "window B, round " + QByteArray::number(round) + '\n';
        ready.acquire(2);
        go.release(2);
        done.acquire(2);
        const QByteArray now = readBytes(path);
        const bool aWrote = windows[0].outcome.ok();
        const bool bWrote = windows[1].outcome.ok();
        const bool holdsA = now == windows[0].text;
        const bool holdsB = now == windows[1].text;
        const bool truthful = (aWrote && bWrote && (holdsA || holdsB)) ||
                              (aWrote && !bWrote && holdsA) || (bWrote && !aWrote && holdsB);
        if (!truthful) {
            untrue << u"round %1: A %2, B %3, the file holds %4"_s.arg(
                QString::number(round), aWrote ? u"saved"_s : windows[0].outcome.reason(),
                bWrote ? u"saved"_s : windows[1].outcome.reason(),
                QString::fromUtf8(now.trimmed()));
        }
        bothWrote += aWrote && bWrote;
        next.release(2);
    }
    for (Window &window : windows) {
        window.thread->wait();
        delete window.thread;
    }
    QVERIFY2(untrue.isEmpty(), qPrintable(untrue.join(u'\n')));
    QVERIFY(bothWrote > 0);
    QCOMPARE(entriesOf(folder), QStringList{u"page.html"_s});
}

// A write in place cut short leaves the old content in a safety copy. No save
// removes it until the user has been told where it is; the next save after that
// may.
void Test_savekeeps::safetyCopyStaysUntilTheUserIsTold_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("the next save renames") << false;
    QTest::newRow("the next save writes in place") << true;
}

void Test_savekeeps::safetyCopyStaysUntilTheUserIsTold()
{
    QFETCH(bool, inPlace);
    const QString folder = newFolder(inPlace ? u"copy, in place"_s : u"copy, renamed"_s);
    const QString path = folder + u"/page.html"_s;
    // What a write cut short left: half of the new content in the file, the old
    // content whole in its safety copy.
    const QByteArray interrupted = "<p>the write that was cut short</p>\n";
    QVERIFY(writeBytes(path, interrupted.left(10)));
#ifdef Q_OS_UNIX
    if (inPlace)
        QCOMPARE(::link(QFile::encodeName(path).constData(),
                        QFile::encodeName(folder + u"/other.html"_s).constData()),
                 0);
#endif
    const QString copy = leaveSafetyCopy(path, interrupted, OldContent);
    QVERIFY(!copy.isEmpty());

    QCOMPARE(safetyCopyOf(path), copy);
    const QList<KeptSafetyCopy> kept = keptSafetyCopies();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().path, copy);
    QCOMPARE(kept.first().document, u"page.html"_s);
    QVERIFY(qAbs(kept.first().kept.secsTo(QDateTime::currentDateTime())) < 60);

    // The first write that goes through no longer needs the copy as a guard: it
    // is moved aside, and the writes after it keep copies of their own.
    for (int save = 0; save < 2; ++save) {
        const Status status = writeFileAtomically(path, NewContent + QByteArray::number(save));
        QVERIFY2(status.ok(), qPrintable(status.reason()));
        QCOMPARE(readBytes(path), NewContent + QByteArray::number(save));
        QCOMPARE(safetyCopyOf(path), QString());
        const QList<KeptSafetyCopy> still = keptSafetyCopies(path);
        QCOMPARE(still.size(), 1);
        QCOMPARE(readBytes(still.first().path), OldContent);
        QCOMPARE(still.first().document, u"page.html"_s);
    }

    safetyCopyTold(keptSafetyCopies(path).first().path);
    const Status status = writeFileAtomically(path, NewContent);
    QVERIFY2(status.ok(), qPrintable(status.reason()));
    QCOMPARE(safetyCopyOf(path), QString());
    QVERIFY(keptSafetyCopies().isEmpty());
}

// A safety copy whose own write was cut short left a hidden file in the safety
// folder: it holds nothing whole and goes when the copies are looked at.
void Test_savekeeps::halfWrittenSafetyCopiesGo()
{
    QVERIFY(makeSafetyFolder());
    const QString half =
        safetyCopyFolder() + u"/.0123456789abcdef-0123456789abcdef-page.html.tolvane-saving"_s;
    QVERIFY(writeBytes(half, "half of a co"));
    const QString whole = safetyCopyFolder() + u"/0123456789abcdef-fedcba9876543210-page.html"_s;
    QVERIFY(writeBytes(whole, OldContent));

    const QList<KeptSafetyCopy> kept = keptSafetyCopies();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().path, whole);
    QVERIFY(!QFileInfo::exists(half));
    QCOMPARE(readBytes(whole), OldContent);
}

// The safety folder holds copies of documents that their own folders may keep
// from others: a write in place uses it only when it is the user's own folder,
// itself and not a link planted in its place.
void Test_savekeeps::safetyFolderMustBeTheUsersOwn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link planted in its place") << u"link"_s;
    QTest::newRow("another user's folder") << u"other owner"_s;
}

void Test_savekeeps::safetyFolderMustBeTheUsersOwn()
{
#ifndef Q_OS_UNIX
    QSKIP("owners of this kind are those of Unix");
#else
    QFETCH(QString, kind);
    const QString elsewhere = newFolder(u"planted "_s + kind);
    QVERIFY(QDir().mkpath(QFileInfo(safetyCopyFolder()).absolutePath()));
    if (kind == u"link"_s) {
        QVERIFY(QFile::link(elsewhere, safetyCopyFolder()));
    } else {
        if (getuid() != 0)
            QSKIP("needs root to give the folder to another user");
        QVERIFY(QDir().mkpath(safetyCopyFolder()));
        QVERIFY(own(safetyCopyFolder(), Nobody, NoGroup, 0700));
    }
    const QString folder = newFolder(u"document "_s + kind);
    const QString path = folder + u"/page.html"_s;
    QVERIFY(writeBytes(path, OldContent));
    QCOMPARE(::link(QFile::encodeName(path).constData(),
                    QFile::encodeName(folder + u"/other.html"_s).constData()),
             0);

    const Status status = writeFileAtomically(path, NewContent);
    QVERIFY(!status.ok());
    QVERIFY2(status.reason().contains(u"安全のための写し"_s), qPrintable(status.reason()));
    QCOMPARE(readBytes(path), OldContent);
    QVERIFY(entriesOf(elsewhere).isEmpty());
    if (kind != u"link"_s)
        QVERIFY(entriesOf(safetyCopyFolder()).isEmpty());
    QCOMPARE(safetyCopyOf(path), QString());
#endif
}

// A file whose name is not text in the system's encoding is listed under a name
// with replacement characters. That name reaches no file: opening it says why,
// and a save through it makes no second file that looks the same.
void Test_savekeeps::nameTheSystemCannotShowIsNeverWrittenAnew()
{
#ifndef Q_OS_UNIX
    QSKIP("names of raw bytes are those of Unix");
#else
    const QString folder = newFolder(u"names"_s);
    const QByteArray raw = QFile::encodeName(folder) + "/bad\xff\xfe.html";
    QVERIFY(writeUnderRawName(raw, OldContent));
    // Qt lists no such name and so cannot remove it with the temporary folder.
    auto removeRaw = qScopeGuard([&] { ::unlink(raw.constData()); });
    const QStringList listed = namesOnDisk(folder);
    QCOMPARE(listed.size(), 1);
    const QString shown = folder + u'/' + listed.first();
    QVERIFY(shown.contains(QChar::ReplacementCharacter));

    QByteArray bytes = "kept";
    const Status read = readWholeFile(shown, &bytes);
    QVERIFY(!read.ok());
    QVERIFY2(read.reason().contains(u"表せない"_s), qPrintable(read.reason()));
    QCOMPARE(bytes, QByteArray("kept"));

    const Status written = writeFileAtomically(shown, NewContent);
    QVERIFY(!written.ok());
    QVERIFY2(written.reason().contains(u"表せない"_s), qPrintable(written.reason()));
    QCOMPARE(namesOnDisk(folder), listed);
    QCOMPARE(readBytes(QFile::decodeName(raw)), QByteArray("<unreadable>"));

    // A name that holds the replacement character itself is a name like any other.
    const QString chosen = folder + u"/chosen\uFFFD.html"_s;
    QVERIFY(writeFileAtomically(chosen, NewContent).ok());
    QCOMPARE(readBytes(chosen), NewContent);
#endif
}

QTEST_GUILESS_MAIN(Test_savekeeps)
#include "tst_savekeeps.moc"
