// Drafts: text typed and not saved is kept aside when another page is opened,
// at 終了 and while typing (for a kill), and offered back on a bar above the
// editor with 復元 and 破棄; a restored draft keeps the document's encoding, byte
// order mark and line endings.
#include "components/sourceeditor.h"
#include "editing/draftbar.h"
#include "editing/drafts.h"
#include "support/testfiles.h"
#include "support/windowfixture.h"

#include <QInputMethodEvent>
#include <QPushButton>
#include <QStringEncoder>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDraftTimeoutMs = 10000;

QByteArray encoded(const QString &text, const char *encoding)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

} // namespace

class Test_drafts : public QObject, public WindowFixture {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }
    void cleanup() { endWindowTest(); }

    void draftsAreKeptWholeAndPrivate();
    void unreadableDraftsAreLeftOut_data();
    void unreadableDraftsAreLeftOut();

    void draftKeptOnOpeningAnotherPageIsRestored();
    void draftKeptOnLeavingIsOfferedBack_data();
    void draftKeptOnLeavingIsOfferedBack();
    void draftKeptWhileTypingSurvivesAKillAndIsDiscarded();
    void restoredDraftSavesTheSameBytes_data();
    void restoredDraftSavesTheSameBytes();
    void draftTheFileHoldsIsNotOffered();
    void newestOfTwoDraftsIsOfferedAndRestoringEndsBoth();
    void textBeingComposedIsNotKept();
    void draftFolderThatCannotBeWrittenIsTold();

private:
    // Opens the page as the recorded document of a new start.
    void startWith(const QString &name);
    // Types at the end of the editor's text, as a person does after a click in it.
    void typeAtEnd(const QString &text);
    QString document(const QString &name) const { return sandbox->path(name); }
};

void Test_drafts::startWith(const QString &name)
{
    sandbox->writeState(sandbox->path(), sandbox->path(), sandbox->path(name));
    QVERIFY(showWindow());
}

void Test_drafts::typeAtEnd(const QString &text)
{
    SourceEditor *editor = window->RichTextBox1;
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(40, 5));
    QCOMPARE(person::focused(), editor);
    person::press(Qt::Key_End, Qt::ControlModifier);
    person::type(text);
}

// A draft reads back as it was kept, raw bytes and format included, from a folder
// only its user may enter.
void Test_drafts::draftsAreKeptWholeAndPrivate()
{
    Draft draft;
    draft.document = document(u"page.html"_s);
    draft.utf8 = QByteArray("<p>\xe6\x97\xa5\xff</p>\r\n", 13);
    draft.format.encoding = "Shift_JIS";
    draft.format.byteOrderMark = true;
    draft.format.newLine = LineEnding::CrLf;
    draft.format.exact = false;
    draft.format.recoded = u"∵"_s;
    draft.written = QDateTime::currentDateTimeUtc();
    QVERIFY(drafts::keep(&draft));
    QVERIFY(QFileInfo::exists(draft.file));
    const QList<Draft> read = drafts::of(draft.document);
    QCOMPARE(read.size(), 1);
    QVERIFY(read.first() == draft);
    QVERIFY(drafts::of(document(u"other.html"_s)).isEmpty());
    QCOMPARE(drafts::documents(), QSet<QString>{draft.document});
    struct stat folder;
    QCOMPARE(::stat(QFile::encodeName(drafts::folder()).constData(), &folder), 0);
    QCOMPARE(folder.st_mode & 077, 0u);
}

// A draft file cut short, or not a draft at all, is no draft.
void Test_drafts::unreadableDraftsAreLeftOut_data()
{
    QTest::addColumn<int>("kept"); // bytes of a whole draft kept, -1 for other bytes
    QTest::newRow("empty") << 0;
    QTest::newRow("cut in the header") << 6;
    QTest::newRow("cut in the text") << -2;
    QTest::newRow("a byte after the text") << -3;
    QTest::newRow("not a draft") << -1;
}

void Test_drafts::unreadableDraftsAreLeftOut()
{
    QFETCH(int, kept);
    Draft draft;
    draft.document = document(u"page.html"_s);
    draft.utf8 = QByteArray(1000, 'x');
    draft.written = QDateTime::currentDateTimeUtc();
    QVERIFY(drafts::keep(&draft));
    const QByteArray whole = readBytes(draft.file);
    const QByteArray damaged = kept == -1   ? QByteArray("<html>not a draft</html>")
                               : kept == -2 ? whole.left(whole.size() - 10)
                               : kept == -3 ? whole + 'x'
                                            : whole.left(kept);
    QVERIFY(writeBytes(draft.file, damaged));
    QVERIFY(drafts::of(draft.document).isEmpty());
    QVERIFY(drafts::all().isEmpty());
    QVERIFY(drafts::documents().isEmpty());
}

// Typed, another page double-clicked, the first one double-clicked again: its
// draft is offered, 復元 brings the text back as one edit that undo takes back,
// and 保存・更新 writes it and ends the draft.
void Test_drafts::draftKeptOnOpeningAnotherPageIsRestored()
{
    sandbox->write(u"a.html"_s, "<p>A</p>\n");
    sandbox->write(u"b.html"_s, "<p>B</p>\n");
    startWith(u"a.html"_s);
    QCOMPARE(window->RichTextBox1->Text(), u"<p>A</p>\n"_s);
    typeAtEnd(u"追加 text"_s);

    QVERIFY(doubleClickEntry(1));
    QTRY_COMPARE(window->RichTextBox1->Text(), u"<p>B</p>\n"_s);
    QVERIFY2(window->message().contains(u"下書きとして残しました"_s),
             qPrintable(window->message()));
    QVERIFY(!window->draftBar->isVisible());
    QCOMPARE(drafts::of(document(u"a.html"_s)).size(), 1);

    QVERIFY(doubleClickEntry(0));
    QTRY_COMPARE(window->RichTextBox1->Text(), u"<p>A</p>\n"_s);
    QVERIFY(window->draftBar->isVisible());
    QVERIFY2(window->draftBar->note().contains(u"下書き"_s), qPrintable(window->draftBar->note()));
    // The bar lies above the text and covers none of it.
    QVERIFY(window->draftBar->geometry().bottom() < window->RichTextBox1->viewport()->y());
    QVERIFY(press(window->draftBar->restoreButton()));
    QVERIFY(!window->draftBar->isVisible());
    QCOMPARE(window->RichTextBox1->Text(), u"<p>A</p>\n追加 text"_s);
    QVERIFY(window->RichTextBox1->isModified());

    // The keys go on to the editor, where undo takes the restoring back.
    QCOMPARE(person::focused(), window->RichTextBox1);
    person::press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window->RichTextBox1->Text(), u"<p>A</p>\n"_s);
    person::press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(window->RichTextBox1->Text(), u"<p>A</p>\n追加 text"_s);

    QVERIFY(press(window->Command1));
    QCOMPARE(sandbox->read(u"a.html"_s), u"<p>A</p>\n追加 text"_s.toUtf8());
    QTRY_VERIFY(drafts::of(document(u"a.html"_s)).isEmpty());
    QVERIFY(drafts::all().isEmpty());
}

// Typed, then the text left: at 終了 or when the window is closed, the next
// start offers the draft; at 最新の情報に更新, the reloaded page offers it at once.
// 復元 brings it back, and the file is as it was.
void Test_drafts::draftKeptOnLeavingIsOfferedBack_data()
{
    QTest::addColumn<QString>("leaving");
    QTest::newRow("終了") << u"exit"_s;
    QTest::newRow("window closed") << u"close"_s;
    QTest::newRow("最新の情報に更新") << u"refresh"_s;
}

void Test_drafts::draftKeptOnLeavingIsOfferedBack()
{
    QFETCH(QString, leaving);
    sandbox->write(u"a.html"_s, "<p>A</p>\n");
    startWith(u"a.html"_s);
    typeAtEnd(u"xyz"_s);
    if (leaving == u"exit"_s) {
        QVERIFY(clickToolbar(u"exit"_s));
    } else if (leaving == u"close"_s) {
        // What the window manager does when the window's close button is clicked.
        QVERIFY(window->close());
    } else {
        QVERIFY(chooseMenuItem(window->M1_2));
    }
    QCOMPARE(drafts::of(document(u"a.html"_s)).size(), 1);

    if (leaving != u"refresh"_s) {
        makeWindow();
        QVERIFY(showWindow());
    }
    QCOMPARE(window->RichTextBox1->Text(), u"<p>A</p>\n"_s);
    QTRY_VERIFY(window->draftBar->isVisible());
    QVERIFY(press(window->draftBar->restoreButton()));
    QCOMPARE(window->RichTextBox1->Text(), u"<p>A</p>\nxyz"_s);
    QCOMPARE(sandbox->read(u"a.html"_s), QByteArray("<p>A</p>\n"));
}

// Typed and then killed (the window goes without closing): the draft kept while
// typing is offered at the next start; 破棄 throws it away and leaves the file's
// text.
void Test_drafts::draftKeptWhileTypingSurvivesAKillAndIsDiscarded()
{
    sandbox->write(u"a.html"_s, "<p>A</p>\n");
    startWith(u"a.html"_s);
    typeAtEnd(u"typed before the kill"_s);
    QTRY_COMPARE_WITH_TIMEOUT(drafts::of(document(u"a.html"_s)).size(), 1, kDraftTimeoutMs);

    makeWindow();
    QVERIFY(showWindow());
    QTRY_VERIFY(window->draftBar->isVisible());
    QVERIFY(press(window->draftBar->discardButton()));
    QVERIFY(!window->draftBar->isVisible());
    QCOMPARE(window->RichTextBox1->Text(), u"<p>A</p>\n"_s);
    QVERIFY(!window->RichTextBox1->isModified());
    QVERIFY(drafts::all().isEmpty());
}

// A draft keeps the document's encoding, byte order mark and line endings: the
// restored text saved unedited writes what saving the typed text would have.
void Test_drafts::restoredDraftSavesTheSameBytes_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("saved");
    const QString typed = u"テスト"_s;
    const QString sjisPage = u"<meta charset=\"Shift_JIS\">\r\n<p>日本語</p>\r\n"_s;
    QTest::newRow("Shift_JIS, CR LF")
        << encoded(sjisPage, "Shift_JIS") << encoded(sjisPage + typed, "Shift_JIS");
    const QString eucPage = u"<meta charset=\"EUC-JP\">\n<p>日本語の文書です</p>\n"_s;
    QTest::newRow("EUC-JP") << encoded(eucPage, "EUC-JP") << encoded(eucPage + typed, "EUC-JP");
    QTest::newRow("UTF-8 with a mark, CR")
        << QByteArray("\xef\xbb\xbf<p>a</p>\r<p>b</p>\r")
        << QByteArray("\xef\xbb\xbf<p>a</p>\r<p>b</p>\r") + typed.toUtf8();
    const QByteArray invalid = readBytes(fixturePath(u"utf8-declared-invalid.html"_s));
    QTest::newRow("UTF-8 with bytes that are not UTF-8") << invalid << invalid + typed.toUtf8();
    const QString utf16Page = u"<p>UTF-16 の文書</p>\r\n"_s;
    QTest::newRow("UTF-16LE with a mark")
        << QByteArray("\xff\xfe") + encoded(utf16Page, "UTF-16LE")
        << QByteArray("\xff\xfe") + encoded(utf16Page + typed, "UTF-16LE");
}

void Test_drafts::restoredDraftSavesTheSameBytes()
{
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, saved);
    sandbox->write(u"a.html"_s, original);
    startWith(u"a.html"_s);
    const DocumentFormat format = window->RichTextBox1->Format();
    typeAtEnd(u"テスト"_s);
    QVERIFY(clickToolbar(u"exit"_s));

    makeWindow();
    QVERIFY(showWindow());
    QTRY_VERIFY(window->draftBar->isVisible());
    QVERIFY(press(window->draftBar->restoreButton()));
    QVERIFY(window->RichTextBox1->Format() == format);
    QVERIFY(press(window->Command1));
    QCOMPARE(sandbox->read(u"a.html"_s), saved);
}

// A draft the document already holds (the save went through, the draft's removal
// did not) is not offered, and goes.
void Test_drafts::draftTheFileHoldsIsNotOffered()
{
    sandbox->write(u"a.html"_s, "<p>A</p>\n");
    Draft draft;
    draft.document = document(u"a.html"_s);
    draft.utf8 = "<p>A</p>\n";
    draft.written = QDateTime::currentDateTimeUtc();
    QVERIFY(drafts::keep(&draft));
    startWith(u"a.html"_s);
    QVERIFY(!window->draftBar->isVisible());
    QVERIFY(drafts::all().isEmpty());
}

// A kill between a draft's write and the removal of the one before leaves both:
// the newer is offered, and once it is restored neither is left beside the
// draft of the restored text.
void Test_drafts::newestOfTwoDraftsIsOfferedAndRestoringEndsBoth()
{
    sandbox->write(u"a.html"_s, "<p>A</p>\n");
    Draft older;
    older.document = document(u"a.html"_s);
    older.utf8 = "<p>A</p>\nold";
    older.written = QDateTime::currentDateTimeUtc().addSecs(-2);
    QVERIFY(drafts::keep(&older));
    Draft newer = older;
    newer.utf8 = "<p>A</p>\nolder and newer";
    newer.written = older.written.addSecs(1);
    QVERIFY(drafts::keep(&newer));

    startWith(u"a.html"_s);
    QTRY_VERIFY(window->draftBar->isVisible());
    QVERIFY(press(window->draftBar->restoreButton()));
    QCOMPARE(window->RichTextBox1->Text(), u"<p>A</p>\nolder and newer"_s);
    QTRY_COMPARE(drafts::all().size(), 1);
    QCOMPARE(drafts::all().first().utf8, newer.utf8);
    QVERIFY(drafts::all().first().file != newer.file);
}

// A draft holds what was typed, not what the input method is still composing:
// a kill in the middle of a word leaves the text before it.
void Test_drafts::textBeingComposedIsNotKept()
{
    sandbox->write(u"a.html"_s, "<p>A</p>\n");
    startWith(u"a.html"_s);
    typeAtEnd(u"確定"_s);
    QInputMethodEvent composing(u"にほん"_s, {});
    QApplication::sendEvent(person::focused(), &composing);
    QVERIFY(clickToolbar(u"exit"_s));
    const QList<Draft> kept = drafts::of(document(u"a.html"_s));
    QCOMPARE(kept.size(), 1);
    QCOMPARE(QString::fromUtf8(kept.first().utf8), u"<p>A</p>\n確定"_s);
}

// A data folder where no draft can be written is told in the status bar; the
// page is opened all the same.
void Test_drafts::draftFolderThatCannotBeWrittenIsTold()
{
    sandbox->write(u"a.html"_s, "<p>A</p>\n");
    sandbox->write(u"b.html"_s, "<p>B</p>\n");
    sandbox->write(u"blocker"_s, "a file where the data folder would be");
    qputenv("XDG_DATA_HOME", QFile::encodeName(sandbox->path(u"blocker"_s)));
    startWith(u"a.html"_s);
    typeAtEnd(u"xyz"_s);
    QVERIFY(doubleClickEntry(1));
    QTRY_COMPARE(window->RichTextBox1->Text(), u"<p>B</p>\n"_s);
    QTRY_VERIFY2(window->message().contains(u"下書きを保存できません"_s),
                 qPrintable(window->message()));
}

QTEST_MAIN(Test_drafts)
#include "tst_drafts.moc"
