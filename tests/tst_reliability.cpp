// Reliability: every save and load that cannot be done gives an error value and a
// message naming the path, and never a crash or a partly written file; hostile
// documents and settings files, opened through the window's own operations, leave
// the program working, leave the files as they were, and the user is told what
// happened where it matters.
#include "common/fileio.h"
#include "components/shadowtext.h"
#include "components/sourceeditor.h"
#include "files/filelist.h"
#include "settings/recordfile.h"
#include "support/testfiles.h"
#include "support/windowfixture.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

const QByteArray OldContent = QByteArrayLiteral("<p>元の内容</p>\n");
const QByteArray OkPage = QByteArrayLiteral("<p>ok</p>\n");

// A digest of a file, for files too large to keep a copy of.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result().toHex() + '/' + QByteArray::number(file.size());
}

// Every entry below a folder, with the size of each file.
QStringList tree(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries.append(it.filePath().mid(folder.size()) + u' ' +
                       QString::number(it.fileInfo().isFile() ? it.fileInfo().size() : -1));
    }
    entries.sort();
    return entries;
}

// ---- The places a save or a load cannot use ----

enum class Place {
    ReadOnlyFile,
    ReadOnlyFolder,
    MissingFile,
    MissingFolder,
    FolderForFile,
    NulInPath,
    NameTooLong,
    PathTooLong,
    UnreadableFile,
    Fifo,
    Device,
};

const QList<std::pair<Place, const char *>> SavePlaces{
    {Place::ReadOnlyFile, "read-only file"},     {Place::ReadOnlyFolder, "read-only folder"},
    {Place::MissingFolder, "missing folder"},    {Place::FolderForFile, "a folder for the file"},
    {Place::NulInPath, "NUL in the path"},       {Place::NameTooLong, "name over the limit"},
    {Place::PathTooLong, "path over the limit"},
};

const QList<std::pair<Place, const char *>> LoadPlaces{
    {Place::MissingFile, "missing file"},
    {Place::MissingFolder, "missing folder"},
    {Place::FolderForFile, "a folder for the file"},
    {Place::NulInPath, "NUL in the path"},
    {Place::NameTooLong, "name over the limit"},
    {Place::PathTooLong, "path over the limit"},
    {Place::UnreadableFile, "unreadable file"},
    {Place::Fifo, "a FIFO named .html"},
    {Place::Device, "a link to a device"},
};

bool needsOrdinaryUser(Place place)
{
    return place == Place::ReadOnlyFile || place == Place::ReadOnlyFolder ||
           place == Place::UnreadableFile;
}

// Prepares the place in `folder` (which holds old.html and sub/) and returns the
// path that names it.
QString preparePlace(Place place, const QString &folder)
{
    const QString old = folder + u"/old.html"_s;
    switch (place) {
    case Place::ReadOnlyFile:
        QFile::setPermissions(old, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        return old;
    case Place::ReadOnlyFolder:
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        return old;
    case Place::MissingFile:
        return folder + u"/missing.html"_s;
    case Place::MissingFolder:
        return folder + u"/missing/new.html"_s;
    case Place::FolderForFile:
        return folder + u"/sub"_s;
    case Place::NulInPath:
        // Qt would cut the path at the NUL and use old.html.
        return old + QChar(u'\0') + u".bak"_s;
    case Place::NameTooLong:
        return folder + u'/' + QString(300, QChar(u'あ')) + u".html"_s;
    case Place::PathTooLong:
        return folder + QString(u'/' + QString(200, u'd')).repeated(25) + u"/new.html"_s;
    case Place::UnreadableFile:
        QFile::setPermissions(old, QFile::WriteOwner);
        return old;
    case Place::Fifo:
#ifdef Q_OS_UNIX
        ::mkfifo(QFile::encodeName(folder + u"/fifo.html"_s).constData(), 0666);
#endif
        return folder + u"/fifo.html"_s;
    case Place::Device:
        QFile::link(u"/dev/zero"_s, folder + u"/zero.html"_s);
        return folder + u"/zero.html"_s;
    }
    return QString();
}

// ---- Hostile documents ----

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// Writes a large file piece by piece, so the test holds none of it.
bool writeLarge(const QString &path, qint64 size, const QByteArray &head, const QByteArray &piece,
                const QByteArray &tail)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size())
        return false;
    qint64 written = head.size();
    while (written + piece.size() + tail.size() <= size) {
        if (file.write(piece) != piece.size())
            return false;
        written += piece.size();
    }
    return file.write(tail) == tail.size() && file.flush();
}

} // namespace

Q_DECLARE_METATYPE(Place)

class Test_reliability : public QObject, WindowFixture {
    Q_OBJECT

    // The folder "site" with a good page beside the one under test.
    QString makeSite()
    {
        sandbox->write(u"site/ok.html"_s, OkPage);
        return sandbox->path(u"site"_s);
    }

    // A click and a double click on the entry, as the user opens a document.
    [[nodiscard]] bool openThroughChooser(const QString &name)
    {
        const int index = int(window->Combo1->entries().indexOf(name));
        HELPER_CHECK2(index >= 0, qPrintable(window->Combo1->entries().join(u", "_s)));
        HELPER_CHECK(doubleClickEntry(index));
        return true;
    }

    // The window still does its work: it opens the good page and saves an edit.
    [[nodiscard]] bool checkStillWorking()
    {
        HELPER_CHECK(window->Dir1->setPath(sandbox->path(u"site"_s)));
        HELPER_CHECK(openThroughChooser(u"ok.html"_s));
        HELPER_CHECK2(window->message().isEmpty(), qPrintable(window->message()));
        HELPER_COMPARE(window->RichTextBox1->Text(), QString::fromUtf8(OkPage));
        window->RichTextBox1->replaceAll(u"<p>まだ動く</p>\n"_s);
        HELPER_CHECK(press(window->Command1));
        HELPER_CHECK2(window->message().isEmpty(), qPrintable(window->message()));
        HELPER_COMPARE(sandbox->read(u"site/ok.html"_s), u"<p>まだ動く</p>\n"_s.toUtf8());
        HELPER_CHECK(!window->RichTextBox1->isModified());
        return true;
    }

private slots:
    // The window is shown, as the user has it, before a case sets it up.
    void init()
    {
        startWindowTest();
        QVERIFY(showWindow());
    }
    void cleanup()
    {
        window.reset();
        // Give the sandbox back to its owner whatever a case did to it.
        if (sandbox) {
            QDirIterator it(sandbox->path(),
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            QFile::setPermissions(sandbox->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            while (it.hasNext()) {
                it.next();
                if (!it.fileInfo().isSymLink())
                    QFile::setPermissions(it.filePath(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        sandbox.reset();
    }

    // ------------------------------------------------ saves and loads refused

    void saveRefused_data();
    void saveRefused();
    void loadRefused_data();
    void loadRefused();

    // ------------------------------------------------------- hostile input

    void hostileDocument_data();
    void hostileDocument();
    void pageWithBytesThatAreNotUtf8IsEditedAsUtf8();
    void restoredDocumentIsTold_data();
    void restoredDocumentIsTold();
    void documentChangesWhileRead_data();
    void documentChangesWhileRead();
    void hostileSettings_data();
    void hostileSettings();
};

// ---------------------------------------------------------------------------
// Saves and loads refused

void Test_reliability::saveRefused_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("writer");
    for (const auto &[place, name] : SavePlaces) {
        for (const QString &writer : {u"shadow"_s, u"editor"_s, u"records"_s, u"window"_s})
            QTest::addRow("%s, %s", name, qPrintable(writer)) << place << writer;
    }
}

// Each writer of the program refuses the place with a reason that names it; the
// old file and the folder stay exactly as they were, and the text is kept.
void Test_reliability::saveRefused()
{
    QFETCH(Place, place);
    QFETCH(QString, writer);

    sandbox->write(u"w/old.html"_s, OldContent);
    QVERIFY(QDir().mkpath(sandbox->path(u"w/sub"_s)));
    const QString folder = sandbox->path(u"w"_s);
    if (needsOrdinaryUser(place)) {
        // The way to the folder is open to others, the folder itself writable
        // unless the case says otherwise.
        QVERIFY(QFile::setPermissions(sandbox->path(), QFile::permissions(sandbox->path()) |
                                                           QFile::ExeOther | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOther |
                                                  QFile::ExeOther | QFile::ReadOther));
    }
    const QString path = preparePlace(place, folder);
    const QStringList before = tree(folder);
    const QString text = u"<p>新しい内容</p>\n"_s;
    if (writer == u"window"_s) {
        window->setCurrentFile(path);
        window->Text1->setText(u"about:blank"_s);
        window->RichTextBox1->replaceAll(text);
    }

    Status saved = Status::success();
    {
        std::unique_ptr<AsOrdinaryUser> ordinary;
        if (needsOrdinaryUser(place)) {
            ordinary = std::make_unique<AsOrdinaryUser>();
            if (!ordinary->effective())
                QSKIP("cannot act as an ordinary user here");
        }
        if (writer == u"shadow"_s) {
            ShadowText shadow;
            shadow.setText(text);
            saved = shadow.SaveFile(path, 1);
        } else if (writer == u"editor"_s) {
            SourceEditor editor;
            editor.replaceAll(text);
            saved = editor.SaveFile(path, 1);
            QVERIFY2(editor.isModified(), "a refused save marked the editor saved");
        } else if (writer == u"records"_s) {
            // A record holds no line break: the text's own line is recorded.
            RecordWriter records;
            records.addString(text.trimmed());
            saved = records.writeTo(path);
        } else {
            QVERIFY(press(window->Command1));
            saved = window->message().isEmpty() ? Status::success()
                                                : Status::failure(window->message());
        }
    }

    QVERIFY2(!saved.ok(), "the save was reported done");
    QVERIFY2(saved.reason().contains(folder), qPrintable(saved.reason()));
    if (writer == u"window"_s) {
        QVERIFY2(saved.reason().startsWith(u"保存できませんでした: "_s),
                 qPrintable(saved.reason()));
        QVERIFY(window->RichTextBox1->isModified());
        QCOMPARE(window->RichTextBox1->Text(), text);
        QCOMPARE(browser->navigated.last(), u"about:blank"_s);
    }
    QCOMPARE(tree(folder), before);
    QCOMPARE(readBytes(folder + u"/old.html"_s), OldContent);
}

void Test_reliability::loadRefused_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("reader");
    for (const auto &[place, name] : LoadPlaces) {
        for (const QString &reader : {u"shadow"_s, u"editor"_s, u"records"_s, u"window"_s}) {
            // A folder recorded as the document is no document: the window keeps quiet.
            if (place == Place::FolderForFile && reader == u"window"_s)
                continue;
            QTest::addRow("%s, %s", name, qPrintable(reader)) << place << reader;
        }
    }
}

// Each reader refuses the place with a reason that names it, returns at once (a
// FIFO or a device is never read), and keeps what it held.
void Test_reliability::loadRefused()
{
    QFETCH(Place, place);
    QFETCH(QString, reader);

    sandbox->write(u"w/old.html"_s, OldContent);
    QVERIFY(QDir().mkpath(sandbox->path(u"w/sub"_s)));
    const QString folder = sandbox->path(u"w"_s);
    if (needsOrdinaryUser(place)) {
        // The settings files and the folder are open to others; the file is not.
        QVERIFY(QFile::setPermissions(sandbox->path(), QFile::permissions(sandbox->path()) |
                                                           QFile::ExeOther | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ExeOther |
                                                  QFile::ReadOther));
    }
    const QString path = preparePlace(place, folder);
    if (reader == u"window"_s) {
        sandbox->writeState(folder, folder, path);
        QFile::setPermissions(sandbox->path(u"property.ini"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    const QStringList before = tree(folder);

    Status loaded = Status::success();
    QString kept;
    {
        std::unique_ptr<AsOrdinaryUser> ordinary;
        if (needsOrdinaryUser(place)) {
            ordinary = std::make_unique<AsOrdinaryUser>();
            if (!ordinary->effective())
                QSKIP("cannot act as an ordinary user here");
        }
        if (reader == u"shadow"_s) {
            ShadowText shadow(u"kept"_s);
            loaded = shadow.LoadFile(path);
            kept = shadow.Text();
        } else if (reader == u"editor"_s) {
            SourceEditor editor;
            editor.setText(u"kept"_s);
            loaded = editor.LoadFile(path);
            kept = editor.Text();
        } else if (reader == u"records"_s) {
            RecordReader records(QByteArrayLiteral("\"kept\"\r\n"));
            loaded = RecordReader::open(path, &records);
            records.readString(&kept);
        } else {
            window->RichTextBox1->setText(u"kept"_s);
            window->RestoreState();
            loaded = window->message().isEmpty() ? Status::success()
                                                 : Status::failure(window->message());
            kept = window->RichTextBox1->Text();
            QCOMPARE(window->CurrentFile(), path);
        }
    }

    QVERIFY2(!loaded.ok(), "the load was reported done");
    QVERIFY2(loaded.reason().contains(folder), qPrintable(loaded.reason()));
    QCOMPARE(kept, u"kept"_s);
    QCOMPARE(tree(folder), before);
}

// ---------------------------------------------------------------------------
// Hostile documents, opened through the file chooser

void Test_reliability::hostileDocument_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");       // what the message area must say; empty: nothing
    QTest::addColumn<bool>("sameBytes");     // saving it unedited writes the same bytes
    QTest::addColumn<QString>("toldAtSave"); // what the save must say; empty: nothing

    QTest::newRow("binary file named .html") << u"binary"_s << u"Latin-1"_s << true << QString();
    QTest::newRow("invalid UTF-8")
        << u"invalid-utf8"_s << u"UTF-8 ではないバイトが 6 個"_s << true << QString();
    // An empty text is saved as an empty file, without its mark.
    QTest::newRow("byte order mark alone") << u"bom-only"_s << QString() << false << QString();
    QTest::newRow("NUL bytes") << u"nul"_s << QString() << true << QString();
    QTest::newRow("Shift_JIS with duplicate codes")
        << u"inexact"_s << u"Shift_JIS"_s << false << u"1 文字"_s;
    QTest::newRow("UTF-16 with a lone surrogate")
        << u"lone-surrogate"_s << u"UTF-16LE"_s << false << u"1 文字"_s;
    QTest::newRow("10 MB on one line (slow)") << u"long-line"_s << QString() << true << QString();
    QTest::newRow("100 MB document (slow)") << u"huge"_s << QString() << true << QString();
}

void Test_reliability::hostileDocument()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    QFETCH(bool, sameBytes);
    QFETCH(QString, toldAtSave);

    const QString site = makeSite();
    const QString path = site + u"/page.html"_s;
    QByteArray bytes;
    if (kind == u"binary"_s) {
        bytes = randomBytes(64 * 1024, 1);
    } else if (kind == u"invalid-utf8"_s) {
        bytes = u"<p>日本語のページ</p>\n"_s.toUtf8() + "\xFF\xFE<p>\xC0\x80</p>\n" +
                u"<p>続き</p>\n"_s.toUtf8() + "\xE6\x97";
    } else if (kind == u"bom-only"_s) {
        bytes = "\xEF\xBB\xBF";
    } else if (kind == u"nul"_s) {
        bytes = QByteArray("<p>a\0b</p>\r\n", 12) + u"<p>日本\0語</p>"_s.toUtf8() + '\0';
    } else if (kind == u"inexact"_s) {
        bytes = readBytes(fixturePath(u"shiftjis-nec-selected.html"_s));
    } else if (kind == u"lone-surrogate"_s) {
        bytes = readBytes(fixturePath(u"utf16le-lone-surrogate.txt"_s));
    }
    QElapsedTimer clock;
    clock.start();
    if (kind == u"long-line"_s) {
        QVERIFY(writeLarge(path, 10 * 1024 * 1024, "<html><body>",
                           u"<span class=\"a\">一行だけの長いページ</span>"_s.toUtf8(),
                           "</body></html>"));
    } else if (kind == u"huge"_s) {
        QVERIFY(
            writeLarge(path, 100 * 1024 * 1024, "<html><body>\n",
                       u"<p>百メガバイトの文書の一行です。abcdefghij 0123456789</p>\n"_s.toUtf8(),
                       "</body></html>\n"));
    } else {
        QVERIFY(writeBytes(path, bytes));
    }
    const QByteArray before = digest(path);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->Dir1->setPath(site));
    clock.restart();

    QVERIFY(openThroughChooser(u"page.html"_s));
    // The editor shows the document: its first screen is laid out and painted.
    window->RichTextBox1->repaint();
    const qint64 openTime = clock.restart();
    if (told.isEmpty()) {
        QVERIFY2(window->message().isEmpty(), qPrintable(window->message()));
    } else {
        QVERIFY2(window->message().contains(told), qPrintable(window->message()));
        QVERIFY2(window->message().contains(path), qPrintable(window->message()));
    }
    QCOMPARE(window->CurrentFile(), path);
    QCOMPARE(digest(path), before);
    if (!bytes.isEmpty() && window->RichTextBox1->Format().encoding == "ISO-8859-1")
        QCOMPARE(window->RichTextBox1->Text().toLatin1(), bytes);

    // Saved unedited: the same bytes, or where the encoding cannot give them back
    // (the mark of an empty text, a character with two codes) the same text.
    const QString text = window->RichTextBox1->Text();
    QVERIFY(press(window->Command1));
    if (toldAtSave.isEmpty()) {
        QVERIFY2(window->message().isEmpty(), qPrintable(window->message()));
    } else {
        QVERIFY2(window->message().contains(toldAtSave), qPrintable(window->message()));
        QVERIFY2(window->message().contains(path), qPrintable(window->message()));
    }
    if (sameBytes) {
        QCOMPARE(digest(path), before);
    } else {
        ShadowText reread;
        QVERIFY(reread.LoadFile(path));
        QCOMPARE(reread.Text(), text);
    }
    const qint64 saveTime = clock.restart();
    if (kind == u"long-line"_s || kind == u"huge"_s)
        qInfo("opened and shown in %lld ms, saved and checked in %lld ms", openTime, saveTime);

    window->RichTextBox1->setText(QString()); // frees the large text before the next steps
    QVERIFY(checkStillWorking());
}

// A UTF-8 page with bytes that are not UTF-8, opened with a double click on its
// entry: its Japanese reads as Japanese, the user is told of the bytes, and Japanese
// typed at its start is saved with every other byte as it was.
void Test_reliability::pageWithBytesThatAreNotUtf8IsEditedAsUtf8()
{
    const QString site = makeSite();
    const QString path = site + u"/page.html"_s;
    const QByteArray bytes = readBytes(fixturePath(u"utf8-declared-invalid.html"_s));
    QVERIFY(writeBytes(path, bytes));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->Dir1->setPath(site));

    ChooserList *list = window->Combo1->list();
    const int row = int(window->Combo1->entries().indexOf(u"page.html"_s));
    QVERIFY(row >= 0);
    const QPoint entry = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry);
    QTRY_COMPARE(window->CurrentFile(), path);
    QVERIFY2(window->message().contains(u"UTF-8 ではないバイトが 8 個"_s),
             qPrintable(window->message()));
    QVERIFY2(window->message().contains(path), qPrintable(window->message()));
    QVERIFY(window->RichTextBox1->Text().contains(u"<p>日本語のページ</p>"_s));

    QWidget *editor = window->RichTextBox1->viewport();
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(80, 8));
    QTest::keyClick(window->RichTextBox1, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(window->RichTextBox1, u"<!-- "_s);
    // Japanese comes from the input method, committed into the editor.
    QInputMethodEvent typed;
    typed.setCommitString(u"追記しました"_s);
    QCoreApplication::sendEvent(window->RichTextBox1, &typed);
    QTest::keyClicks(window->RichTextBox1, u" -->"_s);
    QTest::mouseClick(window->Command1, Qt::LeftButton);
    QVERIFY2(window->message().isEmpty(), qPrintable(window->message()));
    QCOMPARE(readBytes(path).toHex(' '),
             QByteArray(u"<!-- 追記しました -->"_s.toUtf8() + bytes).toHex(' '));
}

// The document recorded in property.ini is read at the start as one opened from
// the chooser, and what the user must know of it is told the same way.
void Test_reliability::restoredDocumentIsTold_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("told");
    QTest::newRow("binary") << randomBytes(4096, 3) << u"Latin-1"_s;
    QTest::newRow("Shift_JIS with duplicate codes")
        << readBytes(fixturePath(u"shiftjis-nec-selected.html"_s)) << u"Shift_JIS"_s;
    QTest::newRow("UTF-8") << u"<p>普通のページ</p>\n"_s.toUtf8() << QString();
}

void Test_reliability::restoredDocumentIsTold()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, told);

    const QString site = makeSite();
    const QString path = site + u"/page.html"_s;
    QVERIFY(writeBytes(path, bytes));
    sandbox->writeState(site, site, path);
    makeWindow(); // a new start of the program
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QCOMPARE(window->CurrentFile(), path);
    if (told.isEmpty()) {
        QVERIFY2(window->message().isEmpty(), qPrintable(window->message()));
    } else {
        QVERIFY2(window->message().contains(told), qPrintable(window->message()));
        QVERIFY2(window->message().contains(path), qPrintable(window->message()));
    }
    QCOMPARE(readBytes(path), bytes);
}

// A document that grows, or shrinks and grows again, while it is read: the
// editor gets a consistent text, the file as it stood at some moment (every
// version of it begins with the same bytes), or the user is told of an error.
void Test_reliability::documentChangesWhileRead_data()
{
    QTest::addColumn<bool>("shrinks");
    QTest::newRow("grows while read") << false;
    QTest::newRow("shrinks and grows while read") << true;
}

void Test_reliability::documentChangesWhileRead()
{
    QFETCH(bool, shrinks);

    const QString site = makeSite();
    const QString path = site + u"/page.html"_s;
    const QByteArray line = "<p>a line of a page that changes while it is read</p>\n";
    constexpr qint64 StartSize = 24 * 1024 * 1024;
    QVERIFY(writeLarge(path, StartSize, "<html>\n", line, QByteArray()));
    const qint64 startSize = QFileInfo(path).size();
    QVERIFY(window->Dir1->setPath(site));

    std::atomic<bool> stop{false};
    std::atomic<int> changes{0};
    std::thread writer([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            return;
        const QByteArray block = line.repeated(1024);
        file.seek(startSize / 2);
        const QByteArray second = file.read(startSize - startSize / 2);
        // A growing file stops growing at some point; the load reads to its end.
        while (!stop && file.size() < 3 * startSize) {
            if (shrinks) {
                // Cut to half and write the same bytes back.
                file.resize(startSize / 2);
                file.seek(startSize / 2);
                file.write(second);
            } else {
                file.seek(file.size());
                file.write(block);
            }
            ++changes;
        }
    });
    auto join = qScopeGuard([&] {
        stop = true;
        writer.join();
    });
    // Changes are under way before the load starts.
    QTRY_VERIFY(changes > 0);
    QVERIFY(openThroughChooser(u"page.html"_s));
    stop = true;
    join.dismiss();
    writer.join();

    const QByteArray now = readBytes(path);
    if (window->message().isEmpty()) {
        const QByteArray loaded = window->RichTextBox1->Text().toUtf8();
        QVERIFY2(now.startsWith(loaded),
                 qPrintable(u"%1 bytes loaded, not the start of the file"_s.arg(loaded.size())));
        qInfo("%d changes ran beside the load; %lld bytes loaded of %lld at the start, %lld at "
              "the end",
              changes.load(), qint64(loaded.size()), startSize, qint64(now.size()));
    } else {
        QVERIFY2(window->message().contains(path), qPrintable(window->message()));
    }
    window->RichTextBox1->setText(QString());
    QVERIFY(checkStillWorking());
}

// ---------------------------------------------------------------------------
// Hostile settings files, read at the start of the program

void Test_reliability::hostileSettings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");

    for (const QString &file : {u"property.ini"_s, u"favorite.ini"_s, u"DATA.ini"_s}) {
        for (const QString &kind :
             {u"empty"_s, u"binary"_s, u"truncated"_s, u"10 MB"_s, u"1000 records"_s})
            QTest::addRow("%s, %s", qPrintable(file), qPrintable(kind)) << file << kind;
    }
}

void Test_reliability::hostileSettings()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);

    const QString site = makeSite();
    const QString page = site + u"/ok.html"_s;
    // Records that make sense for each file, the start of every hostile version.
    QList<QByteArray> good;
    if (file == u"property.ini"_s) {
        good = {Sandbox::record(site), Sandbox::record(site), Sandbox::record(page)};
    } else if (file == u"favorite.ini"_s) {
        for (int slot = 0; slot < 5; ++slot) {
            good += {Sandbox::record(u"お気に入り%1"_s.arg(slot)), Sandbox::record(site),
                     Sandbox::record(site), Sandbox::record(page)};
        }
    } else {
        good = {"0\r\n", "6000\r\n", "9000\r\n"};
    }

    QByteArray bytes;
    if (kind == u"binary"_s) {
        bytes = randomBytes(64 * 1024, 2);
    } else if (kind == u"truncated"_s) {
        // Cut in the middle of the last record.
        bytes = good.mid(0, good.size() - 1).join() + good.last().first(good.last().size() / 2);
    } else if (kind == u"10 MB"_s) {
        // One record of 10 MB: the document of property.ini, the first name of
        // favorite.ini, the height in DATA.ini.
        if (file == u"DATA.ini"_s)
            good[1] = QByteArray(10 * 1024 * 1024, '7') + "\r\n";
        else if (file == u"property.ini"_s)
            good[2] = Sandbox::record(site + u'/' + QString(10 * 1024 * 1024, u'x') + u".html"_s);
        else
            good[0] = Sandbox::record(QString(10 * 1024 * 1024, u'名'));
        bytes = good.join();
    } else if (kind == u"1000 records"_s) {
        bytes = good.join();
        for (qsizetype record = good.size(); record < 1000; ++record)
            bytes += file == u"DATA.ini"_s ? QByteArray::number(record) + "\r\n"
                                           : Sandbox::record(u"余分な記録%1"_s.arg(record));
    }
    sandbox->write(file, bytes);
    const QByteArray before = digest(sandbox->path(file));

    // The start of the program: the load event restores the recorded state.
    QElapsedTimer clock;
    clock.start();
    makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->repaint(); // every control is laid out and painted with what it was given
    const qint64 startTime = clock.elapsed();
    if (startTime > 1000)
        qInfo("started in %lld ms", startTime);

    // A document path that names nothing is told; damaged favorites and window
    // placement are passed over in silence, as a missing file is.
    if (file == u"property.ini"_s &&
        (kind == u"truncated"_s || kind == u"10 MB"_s || kind == u"binary"_s)) {
        QVERIFY2(!window->message().isEmpty(),
                 "a recorded document that is not there was not told");
    } else {
        QVERIFY2(window->message().isEmpty(), qPrintable(window->message().left(300)));
    }
    // What the window shows stays a line long whatever the files hold: laying out
    // megabytes of text in a label, a menu or a list stalls the window for long.
    QVERIFY2(window->message().size() < 2000,
             qPrintable(u"a message of %1 characters"_s.arg(window->message().size())));
    QVERIFY2(window->saveTarget().size() < 2000,
             qPrintable(u"a save target of %1 characters"_s.arg(window->saveTarget().size())));
    for (int slot = 0; slot < 5; ++slot) {
        QVERIFY(window->M2_[slot]->text().size() < 1000);
        QVERIFY(window->Combo2->itemText(slot).size() < 1000);
    }
    if (kind == u"10 MB"_s && file == u"favorite.ini"_s)
        QCOMPARE(window->Favorites()[0][0].size(), 10 * 1024 * 1024); // kept whole

    // The favorites are shown where the user looks for them: the menu and the
    // slot chooser of the favorites panel.
    clock.restart();
    window->M2->popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(window->M2));
    window->M2->repaint();
    window->M2->hide();
    window->TogglePanel(window->Frame5);
    window->Frame5->repaint();
    window->Combo2->showPopup();
    window->Combo2->hidePopup();
    window->TogglePanel(window->Frame5);
    const qint64 favoritesTime = clock.elapsed();
    if (favoritesTime > 1000)
        qInfo("favorites shown in %lld ms", favoritesTime);

    if (kind == u"1000 records"_s && file == u"property.ini"_s)
        QCOMPARE(window->RichTextBox1->Text(), QString::fromUtf8(OkPage));
    if (kind == u"1000 records"_s && file == u"favorite.ini"_s)
        QCOMPARE(window->Favorites()[3][4], page);

    // The program never writes property.ini or favorite.ini at the start; DATA.ini
    // is rewritten whole with the window's placement whenever the window is laid
    // out.
    if (file == u"DATA.ini"_s) {
        const QByteArray now = sandbox->read(file);
        if (digest(sandbox->path(file)) != before) {
            RecordReader placement(now);
            qint32 number = 0;
            for (int record = 0; record < 3; ++record)
                QVERIFY2(placement.readInt32(&number), now.left(100).constData());
            QVERIFY(placement.atEnd());
        }
    } else {
        QCOMPARE(digest(sandbox->path(file)), before);
    }
    QVERIFY(checkStillWorking());
}

QTEST_MAIN(Test_reliability)
#include "tst_reliability.moc"
