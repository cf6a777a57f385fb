// A full disk: on a small file system mounted for the test, a save that does not
// fit fails, says so, leaves the original whole and leaves no temporary file (and
// no space held by one) behind. Needs the right to mount a tmpfs; skipped without.
#include "common/fileio.h"
#include "components/shadowtext.h"
#include "components/sourceeditor.h"
#include "settings/recordfile.h"
#include "support/person.h"
#include "support/sandbox.h"
#include "support/scriptedbrowser.h"
#include "support/testfiles.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 DiskSize = 256 * 1024;
const QString NoSpace = u"ディスクに空きがありません"_s;

qint64 bytesFree(const QString &path)
{
    QStorageInfo info(path);
    info.refresh();
    return info.bytesAvailable();
}

// Writes a filler file until no more than `leave` bytes are free (0: until the
// file system refuses more).
bool fill(const QString &folder, qint64 leave)
{
    QFile filler(folder + u"/filler.bin"_s);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (bytesFree(folder) > leave) {
        if (filler.write(block) != block.size())
            break;
    }
    return true;
}

// A page of about `size` bytes.
QString pageOfSize(qsizetype size, const QString &word)
{
    const QString line = u"<p>%1：ディスクがいっぱいでも元の文書は残る。</p>\n"_s.arg(word);
    QString text = u"<html><body>\n"_s;
    while (text.toUtf8().size() + line.toUtf8().size() < size)
        text += line;
    return text;
}

const QByteArray Original = QByteArrayLiteral("<html><body><p>元の文書</p></body></html>\n");

} // namespace

class Test_diskfull : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_cache;
    QString m_disk; // the mount point
    bool m_mounted = false;

    QStringList entries() const
    {
        return QDir(m_disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                      QDir::System);
    }

private slots:
    void init();
    void cleanup();

    void componentSaveFails_data();
    void componentSaveFails();
    void windowSaveTellsTheFailure();
    void windowStateFileTellsTheFailure();
};

void Test_diskfull::init()
{
#ifdef Q_OS_UNIX
    if (geteuid() != 0)
        QSKIP("mounting the small test file system needs root; the full-disk cases are not run");
#else
    QSKIP("the full-disk cases mount a tmpfs, which only Linux has");
#endif
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_disk = m_dir->path();
    // Safety copies of writes in place go to a cache of the test's own.
    m_cache = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cache->isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache->path()));
    QProcess mount;
    mount.start(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=256k"_s, u"tmpfs"_s, m_disk});
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit ||
        mount.exitCode() != 0) {
        const QByteArray why = mount.readAllStandardError().trimmed();
        QSKIP(qPrintable(u"mounting a tmpfs is not permitted here (%1); the full-disk cases "
                         u"are not run"_s.arg(why.isEmpty() ? mount.errorString()
                                                            : QString::fromLocal8Bit(why))));
    }
    m_mounted = true;
    QCOMPARE(QStorageInfo(m_disk).bytesTotal(), DiskSize);
}

void Test_diskfull::cleanup()
{
    if (m_mounted) {
        if (QProcess::execute(u"umount"_s, {m_disk}) != 0)
            QProcess::execute(u"umount"_s, {u"-l"_s, m_disk});
        m_mounted = false;
    }
    m_dir.reset();
    m_cache.reset();
}

void Test_diskfull::componentSaveFails_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<qint64>("leave"); // bytes left free before the save
    QTest::addColumn<qint64>("size");  // bytes of the new content
    QTest::addColumn<bool>("inPlace"); // the file has a second name: written in place

    // A large save is cut short in its write; a small one fits the write buffer
    // and fails when it is flushed, in the commit. A write in place takes the room
    // first and fails before it writes.
    for (const QString &writer : {u"shadow"_s, u"editor"_s, u"records"_s}) {
        QTest::addRow("%s, larger than the free space", qPrintable(writer))
            << writer << qint64(64 * 1024) << qint64(150 * 1024) << false;
        QTest::addRow("%s, small, disk full", qPrintable(writer))
            << writer << qint64(0) << qint64(6 * 1024) << false;
        QTest::addRow("%s, in place, larger than the free space", qPrintable(writer))
            << writer << qint64(64 * 1024) << qint64(150 * 1024) << true;
        QTest::addRow("%s, in place, small, disk full", qPrintable(writer))
            << writer << qint64(0) << qint64(6 * 1024) << true;
    }
}

void Test_diskfull::componentSaveFails()
{
    QFETCH(QString, writer);
    QFETCH(qint64, leave);
    QFETCH(qint64, size);
    QFETCH(bool, inPlace);

    const QString path = m_disk + (writer == u"records"_s ? u"/favorite.ini"_s : u"/page.html"_s);
    QVERIFY(writeBytes(path, Original));
    if (inPlace)
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(m_disk + u"/second name"_s).constData()) == 0);
    QVERIFY(fill(m_disk, leave));
    const QStringList before = entries();
    const qint64 freeBefore = bytesFree(m_disk);
    QVERIFY(freeBefore < size);

    Status saved = Status::success();
    if (writer == u"records"_s) {
        RecordWriter records;
        while (records.bytes().size() < size)
            records.addString(u"とても長いお気に入りの名前"_s.repeated(20));
        saved = records.writeTo(path);
    } else {
        const QString text = pageOfSize(size, u"新しい版"_s);
        if (writer == u"editor"_s) {
            SourceEditor editor;
            QVERIFY(editor.LoadFile(path));
            editor.replaceAll(text); // an edit: the editor holds unsaved changes
            saved = editor.SaveFile(path, 1);
            QVERIFY2(editor.isModified(), "a failed save marked the editor saved");
            QCOMPARE(editor.Text(), text);
        } else {
            ShadowText shadow;
            QVERIFY(shadow.LoadFile(path));
            shadow.setText(text);
            saved = shadow.SaveFile(path, 1);
            QCOMPARE(shadow.Text(), text);
        }
    }

    QVERIFY2(!saved.ok(), "a save onto a full disk reported success");
    QVERIFY2(saved.reason().contains(path), qPrintable(saved.reason()));
    QVERIFY2(saved.reason().contains(NoSpace), qPrintable(saved.reason()));
    QCOMPARE(readBytes(path), Original);
    QCOMPARE(entries(), before);
    QCOMPARE(bytesFree(m_disk), freeBefore);
    QCOMPARE(safetyCopyOf(path), QString());
}

// "保存・更新" onto a full disk: the window says the save failed and why, the
// editor keeps its text as unsaved, the preview is still updated.
void Test_diskfull::windowSaveTellsTheFailure()
{
    Sandbox sandbox;
    auto *browser = new ScriptedBrowser;
    form1 window(browser);
    window.endProgram = [] {};
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const QString path = m_disk + u"/page.html"_s;
    QVERIFY(writeBytes(path, Original));
    QVERIFY(window.RichTextBox1->LoadFile(path));
    window.setCurrentFile(path);
    window.Text1->setText(path);
    QVERIFY(fill(m_disk, 32 * 1024));
    const QStringList before = entries();
    const qint64 freeBefore = bytesFree(m_disk);

    const QString edited = pageOfSize(100 * 1024, u"編集後"_s);
    window.RichTextBox1->replaceAll(edited);
    person::click(window.Command1);

    QVERIFY2(window.message().contains(u"保存できませんでした"_s), qPrintable(window.message()));
    QVERIFY2(window.message().contains(path), qPrintable(window.message()));
    QVERIFY2(window.message().contains(NoSpace), qPrintable(window.message()));
    QVERIFY(window.RichTextBox1->isModified());
    QCOMPARE(window.RichTextBox1->Text(), edited);
    QVERIFY2(window.saveTarget().contains(u"未保存の変更あり"_s), qPrintable(window.saveTarget()));
    QCOMPARE(browser->navigated.last(), path);
    QCOMPARE(readBytes(path), Original);
    QCOMPARE(entries(), before);
    QCOMPARE(bytesFree(m_disk), freeBefore);
}

// Opening a document while the settings folder is full: the document opens, the
// state file cannot be written and the window says so; the old one stays.
void Test_diskfull::windowStateFileTellsTheFailure()
{
    const QString previous = QDir::currentPath();
    auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    QVERIFY(QDir::setCurrent(m_disk));
    const QString site = m_disk + u"/site"_s;
    QVERIFY(QDir().mkdir(site));
    QVERIFY(writeBytes(site + u"/a.html"_s, Original));
    const QByteArray oldState = Sandbox::record(u"/old/folder"_s) +
                                Sandbox::record(u"/old/folder"_s) +
                                Sandbox::record(u"/old/folder/page.html"_s);
    QVERIFY(writeBytes(m_disk + u"/property.ini"_s, oldState));

    auto *browser = new ScriptedBrowser;
    form1 window(browser);
    window.endProgram = [] {};
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(window.Dir1->setPath(site));
    QCOMPARE(window.Combo1->entries(), QStringList{u"a.html"_s});
    QVERIFY(fill(m_disk, 0));
    const QStringList before = entries();

    QListView *list = window.Combo1->list();
    person::doubleClickRow(list, list->model()->index(0, 0));

    QCOMPARE(window.RichTextBox1->Text(), QString::fromUtf8(Original));
    const QString state = m_disk + u"/property.ini"_s;
    QVERIFY2(window.message().contains(state), qPrintable(window.message()));
    QVERIFY2(window.message().contains(NoSpace), qPrintable(window.message()));
    QCOMPARE(readBytes(state), oldState);
    QCOMPARE(entries(), before);
}

QTEST_MAIN(Test_diskfull)
#include "tst_diskfull.moc"
