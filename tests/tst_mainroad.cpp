// The main road: restoring the recorded state, browsing and opening documents,
// saving and updating, replacing, with real folders and files and a scripted
// preview.
#include "components/shadowtext.h"
#include "components/sourceeditor.h"
#include "files/filelist.h"
#include "support/windowfixture.h"
#include "window/controls.h"
#include "window/form1.h"
#include "window/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestMainRoad : public QObject, WindowFixture {
    Q_OBJECT

    // A folder "site" with two pages, a page in another case and a text file.
    void makeSite()
    {
        // b.html is written before a.html, yet openingAFolderListsItsPages expects a.html, b.html,
        // C.HTM. That order comes from the list's own sorting, not from creation order, and C.HTM
        // comes after b.html, which a byte order with capitals first would not give.
        sandbox->write(u"site/b.html"_s, "<p>b</p>\n");
        sandbox->write(u"site/a.html"_s, "<p>a</p>\n");
        sandbox->write(u"site/C.HTM"_s, "<p>c</p>\n");
        // notes.txt is not a page, so it never reaches the chooser: the site lists three entries.
        sandbox->write(u"site/notes.txt"_s, "not a page\n");
        // The subfolder holds one page and gives aFolderWithoutPagesEmptiesTheChooser a folder
        // with exactly one entry; its page is not among site's three.
        sandbox->write(u"site/sub/inner.html"_s, "<p>inner</p>\n");
    }

    // The shown window's folder tree opens the folder (its first showing restores
    // the recorded state, which would take the lists elsewhere).
    [[nodiscard]] bool openFolder(const QString &folder)
    {
        // Showing only when hidden lets one test call openFolder several times and still get a
        // single first showing.
        if (!window->isVisible())
            HELPER_CHECK(showWindow());
        // setPath answers false for a folder that does not exist, which fails the helper rather
        // than leaving the lists elsewhere.
        HELPER_CHECK(window->Dir1->setPath(folder));
        return true;
    }

private slots:
    // Every test, and every data row, gets its own fixture, so no state file or window carries
    // over.
    void init() { startWindowTest(); }
    void cleanup() { endWindowTest(); }

    // ---------------------------------------------------------------- restore

    void freshStartOpensTheGuide_data()
    {
        // The first line of property.ini decides a fresh start: only a zero, quoted or bare,
        // counts. "00", a full-width zero and a path all restore the recorded folder and page.
        QTest::addColumn<QByteArray>("firstLine");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("quoted 0") << QByteArray("\"0\"") << true;
        QTest::newRow("bare 0") << QByteArray("0") << true;
        QTest::newRow("00") << QByteArray("\"00\"") << false;
        QTest::newRow("full-width 0") << QByteArray("\"０\"") << false;
        QTest::newRow("folder path") << QByteArray("\"/x\"") << false;
    }

    void freshStartOpensTheGuide()
    {
        QFETCH(QByteArray, firstLine);
        QFETCH(bool, fresh);
        makeSite();
        sandbox->write(u"readme.html"_s, "<title>guide</title>ガイド\r\n");
        // property.ini here holds the first line, then the folder record, then the document
        // record, each line ended by CR LF.
        sandbox->write(u"property.ini"_s, firstLine + "\r\n" +
                                              Sandbox::record(sandbox->path(u"site"_s)) +
                                              Sandbox::record(sandbox->path(u"site/a.html"_s)));
        // RestoreState is called directly, without showing the window, so no other showing logic
        // runs first.
        window->RestoreState();

        // Fresh: the sandbox folder and its readme.html. Otherwise: site and site/a.html.
        const QString folder = fresh ? sandbox->path() : sandbox->path(u"site"_s);
        const QString document =
            fresh ? sandbox->path(u"readme.html"_s) : sandbox->path(u"site/a.html"_s);
        QCOMPARE(window->Dir1->Path(), folder);
        QCOMPARE(window->File1->Path(), folder);
        QCOMPARE(window->Text1->Text(), document);
        QCOMPARE(window->CurrentFile(), document);
        QCOMPARE(window->RichTextBox1->Text(),
                 fresh ? u"<title>guide</title>ガイド\r\n"_s : u"<p>a</p>\n"_s);
        QCOMPARE(browser->navigated.last(), u"file://"_s + document);
        // The editable chooser lists exactly the names of the file list, in the same order.
        QCOMPARE(window->Combo1->entries(), window->File1->names());
    }

    void folderOnlyRuleShowsTheCurrentDirectory()
    {
        makeSite();
        // The first field is "x", not a folder, and the document field is "1". The window falls
        // back to the sandbox folder, and that folder also becomes the current file.
        sandbox->writeState(u"x"_s, sandbox->path(u"site"_s), u"1"_s);
        window->RestoreState();
        QCOMPARE(window->Dir1->Path(), sandbox->path());
        QCOMPARE(window->File1->Path(), sandbox->path());
        // "RichTextBox1" is the editor's design text: no document was loaded into it.
        QCOMPARE(window->RichTextBox1->Text(), u"RichTextBox1"_s);
        QCOMPARE(browser->navigated.last(), u"file://"_s + sandbox->path());
        QCOMPARE(window->CurrentFile(), sandbox->path());
        // A folder is no document: nothing to tell the user.
        QVERIFY(window->message().isEmpty());
    }

    // No property.ini written at all: the window stays on its defaults.
    void missingStateFileLeavesAnEmptyAddress()
    {
        window->RestoreState();
        QCOMPARE(window->Text1->Text(), QString());
        QCOMPARE(window->RichTextBox1->Text(), u"RichTextBox1"_s);
        QCOMPARE(browser->navigated.last(), u"file://"_s);
        QCOMPARE(window->CurrentFile(), QString());
        // The split view is what the window keeps when no state file is read.
        QCOMPARE(window->ViewMode(), form1::ViewSplit);
    }

    void missingDocumentIsToldAndTheEditorKeepsItsText()
    {
        makeSite();
        // The recorded folder exists but the page does not.
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s),
                            sandbox->path(u"site/gone.html"_s));
        window->RestoreState();
        QCOMPARE(window->RichTextBox1->Text(), u"RichTextBox1"_s);
        // The recorded path still becomes the current file even though loading it failed, so a
        // save would create it.
        QCOMPARE(window->CurrentFile(), sandbox->path(u"site/gone.html"_s));
        QVERIFY2(window->message().contains(sandbox->path(u"site/gone.html"_s)),
                 qPrintable(window->message()));
    }

    void favoritesGoToTheMenuAndTheSlotChooser()
    {
        // favorite.ini holds five slots of four records each: a name, then /d, /f and /f/p.html.
        // Slot 2 has an empty name, to show that a blank name gives a blank menu item.
        QByteArray records;
        for (int slot = 0; slot < 5; ++slot) {
            records += Sandbox::record(slot == 2 ? QString() : u"名前%1"_s.arg(slot));
            records += Sandbox::record(u"/d"_s) + Sandbox::record(u"/f"_s) +
                       Sandbox::record(u"/f/p.html"_s);
        }
        sandbox->write(u"favorite.ini"_s, records);
        window->RestoreState();
        QCOMPARE(window->M2_[0]->text(), u"名前0"_s);
        QCOMPARE(window->M2_[2]->text(), QString());
        QCOMPARE(window->Combo2->itemText(4), u"名前4"_s);
        QCOMPARE(window->Combo2->currentIndex(), 0);
        // The test expects the page record at index 1 of slot 3's entry.
        QCOMPARE(window->Favorites()[3][1], u"/f/p.html"_s);
    }

    // A stored size is applied as read when the window can have it, brought up to
    // the window's smallest size or down to the desktop's when it cannot.
    void placementIsAppliedWithinLimits_data()
    {
        // Sentinels for the expected size, resolved against the real window and screen by the
        // lambda in the test below.
        constexpr int Smallest = -1;
        constexpr int Desktop = -2;
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("no file keeps the maximized window") << QByteArray() << true << 0 << 0;
        // DATA.ini lines are the window state, the height and the width, in twips. With state 2
        // the window stays maximized and the sizes are not used.
        QTest::newRow("state 2") << QByteArray("2\r\n6000\r\n9000\r\n") << true << 0 << 0;
        QTest::newRow("normal") << QByteArray("0\r\n9000\r\n15000\r\n") << false << 15000 << 9000;
        // 38400 does not fit a signed 16-bit value (largest 32767), and it is also wider than the
        // desktop, so the width comes down to the desktop's.
        QTest::newRow("wider than 16 bits, wider than the desktop")
            << QByteArray("0\r\n9000\r\n38400\r\n") << false << Desktop << 9000;
        QTest::newRow("giant") << QByteArray("0\r\n2000000000\r\n2000000000\r\n") << false
                               << Desktop << Desktop;
        // One twip is below the smallest size in both directions, so the window is brought up to
        // its minimum.
        QTest::newRow("one twip") << QByteArray("0\r\n1\r\n1\r\n") << false << Smallest << Smallest;
        QTest::newRow("zero width")
            << QByteArray("0\r\n285\r\n0\r\n") << false << Smallest << Smallest;
        QTest::newRow("negative") << QByteArray("0\r\n-32768\r\n-32768\r\n") << false << Smallest
                                  << Smallest;
        // Text that is not a whole number is treated like a size too small to use.
        QTest::newRow("not whole numbers")
            << QByteArray("0\r\n1e308\r\nnan\r\n") << false << Smallest << Smallest;
    }

    void placementIsAppliedWithinLimits()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, maximized);
        QFETCH(int, width);
        QFETCH(int, height);
        // An empty row leaves no DATA.ini at all, which keeps the window maximized.
        if (!data.isEmpty())
            sandbox->write(u"DATA.ini"_s, data);
        QVERIFY(showWindow());
        QCOMPARE(bool(window->windowState() & Qt::WindowMaximized), maximized);
        // A maximized window has no stored size to compare.
        if (maximized)
            return;
        // minimumSize covers only the client area, while frameGeometry includes the decorations.
        // Adding their difference makes the smallest size comparable with the frame width.
        const QSize frame = window->frameGeometry().size() - window->size();
        const QSize smallest = window->minimumSize() + frame;
        const QSize desktop = window->screen()->availableVirtualSize();
        auto expected = [](int value, int smallestPixels, int desktopPixels, int pixels) {
            return value == -1 ? smallestPixels : value == -2 ? desktopPixels : pixels;
        };
        // A plain number is converted from twips to pixels; for example, the normal row's 15000
        // twips wide becomes toPixelsX(15000).
        QTRY_COMPARE(window->frameGeometry().width(),
                     expected(width, smallest.width(), desktop.width(), twips::toPixelsX(width)));
        QTRY_COMPARE(
            window->frameGeometry().height(),
            expected(height, smallest.height(), desktop.height(), twips::toPixelsY(height)));
        // What the layout writes back is the size the window has.
        const QByteArray written = sandbox->read(u"DATA.ini"_s);
        // Line index 2 is the width. Converting the frame width back to twips and rounding must
        // give what the layout wrote.
        QCOMPARE(written.split('\n').value(2).trimmed().toInt(),
                 qRound(twips::fromPixelsX(window->frameGeometry().width())));
    }

    void refreshAllReloadsTheRecordedDocument()
    {
        makeSite();
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s),
                            sandbox->path(u"site/a.html"_s));
        QVERIFY(showWindow());
        // The unsaved text is discarded by the reload.
        window->RichTextBox1->setText(u"unsaved"_s);
        // new.html is created after showing; the reload must pick it up in the chooser.
        sandbox->write(u"site/new.html"_s, "");
        // The menu item reloads the recorded a.html rather than whatever the editor holds.
        QVERIFY(person::chooseMenuItem(window->menuBar(), window->M1_2));
        QCOMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
        QVERIFY(window->Combo1->entries().contains(u"new.html"_s));
    }

    // ---------------------------------------------------------------- browsing

    void openingAFolderListsItsPages()
    {
        makeSite();
        QVERIFY(openFolder(sandbox->path(u"site"_s)));
        QCOMPARE(window->File1->Path(), sandbox->path(u"site"_s));
        QCOMPARE(window->Combo1->entries(), (QStringList{u"a.html"_s, u"b.html"_s, u"C.HTM"_s}));
    }

    void aFolderWithoutPagesEmptiesTheChooser()
    {
        makeSite();
        QVERIFY(openFolder(sandbox->path(u"site"_s)));
        QVERIFY(openFolder(sandbox->path(u"site/sub"_s)));
        QCOMPARE(window->Combo1->entries(), QStringList{u"inner.html"_s});
        sandbox->write(u"empty/readme.txt"_s, "");
        QVERIFY(openFolder(sandbox->path(u"empty"_s)));
        // The folder's only file is not a page, so the chooser ends up empty rather than keeping
        // sub's entry.
        QCOMPARE(window->Combo1->count(), 0);
    }

    void missingFolderLeavesTheListsWhereTheyWere()
    {
        makeSite();
        QVERIFY(openFolder(sandbox->path(u"site"_s)));
        // The missing folder is refused, and the lists and the three entries from site stay.
        QVERIFY(!window->Dir1->setPath(sandbox->path(u"gone"_s)));
        QCOMPARE(window->Dir1->Path(), sandbox->path(u"site"_s));
        QCOMPARE(window->Combo1->count(), 3);
    }

    void clickingAnEntrySelectsItAsTheSaveTarget()
    {
        makeSite();
        QVERIFY(openFolder(sandbox->path(u"site"_s)));
        // Index 1 is b.html after sorting. A single click sets the address, the current file and
        // the save target, but loads nothing.
        QVERIFY(clickEntry(1));
        QCOMPARE(window->Text1->Text(), sandbox->path(u"site/b.html"_s));
        QCOMPARE(window->CurrentFile(), sandbox->path(u"site/b.html"_s));
        QVERIFY(window->saveTarget().contains(sandbox->path(u"site/b.html"_s)));
        QCOMPARE(window->Text3->text(), u"Text3"_s); // the rename panel is closed
        // With the rename panel open, a click also copies the bare file name into Text3.
        window->TogglePanel(window->Frame3);
        QVERIFY(clickEntry(0));
        QCOMPARE(window->Text3->text(), u"a.html"_s);
    }

    void aRootFolderJoinsWithOneSeparator()
    {
        // At the root the derived folder must be empty: only then does folder plus separator plus
        // "a.html" equal "/a.html" instead of "//a.html".
        QVERIFY(window->File1->setPath(QDir::rootPath()));
        window->DeriveFileFolder();
        QCOMPARE(window->FileFolder() + QDir::separator() + u"a.html"_s,
                 QDir::separator() + u"a.html"_s);
    }

    void doubleClickOpensAndRecordsTheDocument()
    {
        makeSite();
        QVERIFY(openFolder(sandbox->path(u"site"_s)));
        QVERIFY(doubleClickEntry(0));
        const QString page = sandbox->path(u"site/a.html"_s);
        QCOMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
        QCOMPARE(browser->navigated.last(), u"file://"_s + page);
        const QString folder = sandbox->path(u"site"_s);
        // Opening writes property.ini as folder, folder, page, the same layout RestoreState reads.
        QCOMPARE(sandbox->read(u"property.ini"_s),
                 Sandbox::record(folder) + Sandbox::record(folder) + Sandbox::record(page));

        // The next start comes back to the same page.
        makeWindow();
        // A new window restoring that file lands on the same page and folder.
        window->RestoreState();
        QCOMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
        QCOMPARE(window->CurrentFile(), page);
        QCOMPARE(window->Dir1->Path(), folder);
    }

    void openingAMissingDocumentIsTold()
    {
        makeSite();
        QVERIFY(openFolder(sandbox->path(u"site"_s)));
        // The single click makes a.html the selected entry before the file is removed from under
        // it.
        QVERIFY(clickEntry(0));
        QFile::remove(sandbox->path(u"site/a.html"_s));
        const int navigations = browser->navigated.size();
        QVERIFY(doubleClickEntry(0));
        QCOMPARE(browser->navigated.size(), navigations); // ended at the load
        // A failed open records nothing, so the next start does not come back to a missing page.
        QVERIFY(!sandbox->exists(u"property.ini"_s));
        QVERIFY2(window->message().contains(sandbox->path(u"site/a.html"_s)),
                 qPrintable(window->message()));
    }

    // ---------------------------------------------------------------- saving

    void saveWritesTheEditedTextInTheDocumentsEncoding()
    {
        // Shift_JIS with CR LF: an edit keeps every other byte as it was.
        QByteArray original = "<meta charset=\"Shift_JIS\">\r\n";
        original += QByteArray::fromHex("82a082a282a4"); // あいう
        original += "\r\nend\r\n";
        sandbox->write(u"site/sjis.html"_s, original);
        // sjis.html is the only file in site, so it is entry 0.
        QVERIFY(openFolder(sandbox->path(u"site"_s)));
        QVERIFY(doubleClickEntry(0));
        QCOMPARE(window->RichTextBox1->Text(),
                 u"<meta charset=\"Shift_JIS\">\r\nあいう\r\nend\r\n"_s);

        window->RichTextBox1->replaceAll(window->RichTextBox1->Text().replace(u"end"_s, u"終"_s));
        // The save target shows 未保存 while the editor differs from the file.
        QVERIFY(window->saveTarget().contains(u"未保存"_s));
        // Command1 saves and then updates the preview.
        QTest::mouseClick(window->Command1, Qt::LeftButton);

        QByteArray expected = original;
        // Only the edited word changes to its Shift_JIS bytes; the charset line, the three
        // characters and every CR LF stay byte for byte.
        expected.replace("end", QByteArray::fromHex("8f49")); // 終
        QCOMPARE(sandbox->read(u"site/sjis.html"_s), expected);
        QCOMPARE(browser->navigated.last(), window->Text1->Text());
        QVERIFY(!window->saveTarget().contains(u"未保存"_s));
        QVERIFY(window->message().isEmpty());
    }

    void saveAfterASingleClickWritesTheSelectedFile()
    {
        makeSite();
        QVERIFY(openFolder(sandbox->path(u"site"_s)));
        QVERIFY(doubleClickEntry(0));
        window->RichTextBox1->setText(u"edited"_s);
        QVERIFY(clickEntry(1));
        // The save goes to the single-clicked b.html, not to the a.html the text was opened from.
        window->SaveAndUpdate();
        QCOMPARE(sandbox->read(u"site/b.html"_s), QByteArray("edited"));
        QCOMPARE(sandbox->read(u"site/a.html"_s), QByteArray("<p>a</p>\n"));
        QCOMPARE(browser->navigated.last(), sandbox->path(u"site/b.html"_s));
    }

    void saveNavigatesToTheAddressAsTyped()
    {
        makeSite();
        QVERIFY(openFolder(sandbox->path(u"site"_s)));
        QVERIFY(doubleClickEntry(0));
        // The spaces around the address are kept: nothing trims the text before navigating.
        window->Text1->setText(u" example.com "_s);
        window->SaveAndUpdate();
        QCOMPARE(browser->navigated.last(), u" example.com "_s);
    }

    void failedSaveIsToldAndStillNavigates_data()
    {
        QTest::addColumn<QString>("target");
        // Three targets that cannot be written: no current file, a folder that does not exist, and
        // a path that is a folder.
        QTest::newRow("no file selected") << QString();
        QTest::newRow("missing folder") << u"nowhere/x.html"_s;
        QTest::newRow("a folder") << u"site"_s;
    }

    void failedSaveIsToldAndStillNavigates()
    {
        QFETCH(QString, target);
        makeSite();
        QVERIFY(showWindow());
        window->setCurrentFile(target.isEmpty() ? QString() : sandbox->path(target));
        window->Text1->setText(u"somewhere"_s);
        window->RichTextBox1->replaceAll(u"text"_s);
        // The save fails, but the preview is still sent the typed address, and the text stays
        // marked unsaved.
        person::click(window->Command1);
        QVERIFY2(window->message().startsWith(u"保存できませんでした"_s),
                 qPrintable(window->message()));
        QCOMPARE(browser->navigated.last(), u"somewhere"_s);
        QVERIFY(window->saveTarget().contains(u"未保存"_s));
    }

    void replace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectionStart"); // -1: whole text
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<bool>("selectionOnly");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        // The scan itself is tested where it lives; here what the window adds: the
        // whole text or the selection, as the check box says.
        QTest::newRow("whole text")
            << u"abcABCabc"_s << -1 << 0 << false << u"abc"_s << u"x"_s << u"xABCx"_s;
        // Start 4, length 3 selects the second "abc", so only that one becomes "X".
        QTest::newRow("selection only")
            << u"abc abc abc"_s << 4 << 3 << true << u"abc"_s << u"X"_s << u"abc X abc"_s;
        // An empty selection with the check box set replaces nothing.
        QTest::newRow("nothing selected")
            << u"abc"_s << 0 << 0 << true << u"abc"_s << u"X"_s << u"abc"_s;
        // With the check box clear the selection is ignored and every "abc" is replaced.
        QTest::newRow("selection ignored when clear")
            << u"abc abc"_s << 0 << 3 << false << u"abc"_s << u"X"_s << u"X X"_s;
    }

    void replace()
    {
        QFETCH(QString, text);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(bool, selectionOnly);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        makeSite();
        QVERIFY(showWindow());
        window->RichTextBox1->setText(text);
        if (selectionStart >= 0)
            window->RichTextBox1->setSelection(0, selectionStart, 0,
                                               selectionStart + selectionLength);
        window->Check1->setChecked(selectionOnly);
        window->Text2->setText(search);
        window->Text4->setText(replacement);
        // The menu item is chosen as a person would before Command5 runs the replace.
        QVERIFY(person::chooseMenuItem(window->menuBar(), window->M1_12));
        person::click(window->Command5);
        QCOMPARE(window->RichTextBox1->Text(), expected);
    }

    void replaceLeavesTheFileAlone()
    {
        makeSite();
        QVERIFY(openFolder(sandbox->path(u"site"_s)));
        QVERIFY(doubleClickEntry(0));
        window->Text2->setText(u"a"_s);
        window->Text4->setText(u"z"_s);
        // Replacing changes only the editor's text, here the single "a", and the file on disk
        // stays as it was.
        window->ReplaceText();
        QCOMPARE(window->RichTextBox1->Text(), u"<p>z</p>\n"_s);
        QCOMPARE(sandbox->read(u"site/a.html"_s), QByteArray("<p>a</p>\n"));
    }

    void shadowCopyFollowsTheStoredDocumentOnlyWhenItDiffers()
    {
        makeSite();
        QVERIFY(openFolder(sandbox->path(u"site"_s)));
        QVERIFY(doubleClickEntry(0));
        // At start the shadow copy holds its design text, so it is reloaded.
        QCOMPARE(window->RichTextBox2->Text(), u"RichTextBox2"_s);
        // The shadow copy still holds its design text, which differs from the file, so it is
        // loaded.
        window->ResyncShadow();
        QCOMPARE(window->RichTextBox2->Text(), u"<p>a</p>\n"_s);

        // Equal texts: the shadow copy is left alone even when the file changed.
        sandbox->write(u"site/a.html"_s, "changed on disk");
        window->ResyncShadow();
        QCOMPARE(window->RichTextBox2->Text(), u"<p>a</p>\n"_s);

        // Unsaved edits: the shadow copy reloads the file, the editor keeps its text.
        window->RichTextBox1->setText(u"unsaved"_s);
        window->ResyncShadow();
        QCOMPARE(window->RichTextBox2->Text(), u"changed on disk"_s);
        QCOMPARE(window->RichTextBox1->Text(), u"unsaved"_s);

        // A document that cannot be loaded leaves the shadow copy as it was.
        window->setCurrentFile(sandbox->path(u"site/gone.html"_s));
        window->ResyncShadow();
        QCOMPARE(window->RichTextBox2->Text(), u"changed on disk"_s);
    }
};

QTEST_MAIN(TestMainRoad)
#include "tst_mainroad.moc"
