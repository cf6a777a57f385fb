// File operations and favorites, on real folders.
#include "components/shadowtext.h"
#include "components/sourceeditor.h"
#include "files/filelist.h"
#include "support/windowfixture.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each test runs against a fresh window fixture (see init and cleanup), with its files in a
// sandbox folder.
class TestFileOperations : public QObject, WindowFixture {
    Q_OBJECT

    // The site folder with a.html open, as recorded by a double click.
    [[nodiscard]] bool openSite()
    {
        // Two pages, so that the file list has entries at index 0 (a.html) and index 1 (b.html).
        sandbox->write(u"site/a.html"_s, "<p>a</p>\n");
        sandbox->write(u"site/b.html"_s, "<p>b</p>\n");
        // Records the folder in both lists and a.html as the open document. The window takes this
        // as its state when it is shown.
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s),
                            sandbox->path(u"site/a.html"_s));
        // Returns false when the window does not come up, so each caller must wrap the call in
        // QVERIFY.
        HELPER_CHECK(showWindow());
        return true;
    }

private slots:
    void init() { startWindowTest(); }
    void cleanup() { endWindowTest(); }

    // ---------------------------------------------------------------- create

    void createMakesTheEntryAndRefreshes_data()
    {
        // Picks the create radio button: 0 makes a new file, 1 makes a copy and 2 makes a folder.
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QByteArray>("content"); // empty for a folder
        QTest::newRow("new file") << 0 << u"new"_s << u"site/new.html"_s << QByteArray("");
        QTest::newRow("empty name") << 0 << QString() << u"site/.html"_s << QByteArray("");
        // A copy holds the editor's current text, including the unsaved "edited", not the file on
        // disk.
        QTest::newRow("copy") << 1 << u"index"_s << u"site/index.html"_s
                              << QByteArray("<p>a</p>\nedited");
        QTest::newRow("folder") << 2 << u"img"_s << u"site/img"_s << QByteArray();
    }

    void createMakesTheEntryAndRefreshes()
    {
        QFETCH(int, option);
        QFETCH(QString, name);
        QFETCH(QString, made);
        QFETCH(QByteArray, content);
        QVERIFY(openSite());
        // The edit is left unsaved, to show what the copy takes and what the later refresh throws
        // away.
        window->RichTextBox1->setText(window->RichTextBox1->Text() + u"edited"_s);
        QVERIFY(openPanel(window->Frame1));
        window->Option1[option]->setChecked(true);
        window->Text5->setText(name);
        QVERIFY(press(window->Command6));

        QVERIFY(sandbox->exists(made));
        if (option == 2)
            QVERIFY(QFileInfo(sandbox->path(made)).isDir());
        else
            QCOMPARE(sandbox->read(made), content);
        // The refresh reloads the recorded document, not the new entry.
        QCOMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
        // The list check is skipped for a folder and for the empty name.
        if (option != 2 && !name.isEmpty())
            QVERIFY(window->Combo1->entries().contains(name + u".html"_s));
    }

    // Called directly, without the panel. Creating an existing name leaves that file empty.
    void createOverwritesAnExistingFile()
    {
        QVERIFY(openSite());
        window->Option1[0]->setChecked(true);
        window->Text5->setText(u"b"_s);
        window->CreateEntry();
        QCOMPARE(sandbox->read(u"site/b.html"_s), QByteArray());
    }

    // A copy writes a character read under a duplicate code under its own code:
    // the user is told, as after a save.
    void copyThatChangesCodesIsTold()
    {
        // The two bytes on the second line are ones the copy writes under a different code, as the
        // assertions below expect.
        const QByteArray nec = QByteArray("<meta charset=\"Shift_JIS\">\n\xed\x40\x82\xcd\n");
        sandbox->write(u"site/a.html"_s, nec);
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s),
                            sandbox->path(u"site/a.html"_s));
        QVERIFY(openPanel(window->Frame1));
        QVERIFY(press(window->Option1[1]));
        person::click(window->Text5);
        person::type(u"copy"_s);
        QVERIFY(press(window->Command6));

        QByteArray written = nec;
        written.replace("\xed\x40", "\xfa\x5c");
        QCOMPARE(sandbox->read(u"site/copy.html"_s), written);
        // The message counts the changed characters and names the copy's path.
        QVERIFY2(window->message().contains(u"1 文字"_s), qPrintable(window->message()));
        QVERIFY2(window->message().contains(sandbox->path(u"site/copy.html"_s)),
                 qPrintable(window->message()));
    }

    void createFailureIsToldAndStillRefreshes()
    {
        QVERIFY(openSite());
        // A file inside site/img makes that folder already exist, so creating a folder with that
        // name fails.
        sandbox->write(u"site/img/x"_s, "");
        window->Option1[2]->setChecked(true);
        window->Text5->setText(u"img"_s);
        window->RichTextBox1->setText(u"unsaved"_s);
        window->CreateEntry();
        QVERIFY2(window->message().contains(sandbox->path(u"site/img"_s)),
                 qPrintable(window->message()));
        // The refresh still ran and reloaded a.html over the unsaved text.
        QCOMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
    }

    // With no folder recorded, both lists show the current folder and a new file
    // is made there, never at the root of the file system.
    void createWithNoFolderRecordedUsesTheCurrentFolder_data()
    {
        QTest::addColumn<QByteArray>("state"); // property.ini; empty: none
        QTest::newRow("no property.ini") << QByteArray();
        // Three empty records, the same as a state with no paths at all.
        QTest::newRow("property.ini naming no folder") << QByteArray("\"\"\r\n").repeated(3);
        QTest::newRow("property.ini naming a missing folder")
            << QByteArray("\"/no/such/folder\"\r\n").repeated(3);
    }

    void createWithNoFolderRecordedUsesTheCurrentFolder()
    {
        QFETCH(QByteArray, state);
        if (!state.isEmpty())
            sandbox->write(u"property.ini"_s, state);
        // The process id keeps the name apart from other runs. The guard removes a stray file at
        // the root even when an assertion fails.
        const QString name = u"tolvane-new-%1"_s.arg(QCoreApplication::applicationPid());
        const QString atRoot = QDir::rootPath() + name + u".html"_s;
        auto removeStray = qScopeGuard([&] { QFile::remove(atRoot); });
        makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Both lists must show the sandbox folder, which the test runs in as its current folder.
        QCOMPARE(window->Dir1->Path(), sandbox->path());
        QCOMPARE(window->File1->Path(), sandbox->path());

        // The toolbar's "新規作成" opens the create panel.
        QAction *create = nullptr;
        // The create action is the one whose data is "file"; if several match, the last one wins.
        for (QAction *action : window->tbToolBar->actions()) {
            if (action->data().toString() == u"file"_s)
                create = action;
        }
        QVERIFY(create);
        QTest::mouseClick(window->tbToolBar->widgetForAction(create), Qt::LeftButton);
        // Waits, since the panel may become visible only after events are processed.
        QTRY_VERIFY(window->Frame1->isVisible());
        QTest::mouseClick(window->Option1[0], Qt::LeftButton);
        QTest::mouseClick(window->Text5, Qt::LeftButton);
        QTest::keyClicks(window->Text5, name);
        QTest::mouseClick(window->Command6, Qt::LeftButton);

        QVERIFY(sandbox->exists(name + u".html"_s));
        QVERIFY(!QFileInfo::exists(atRoot));
        QVERIFY(window->Combo1->entries().contains(name + u".html"_s));
    }

    // ---------------------------------------------------------------- delete

    void deleteRemovesTheSelectedFile()
    {
        QVERIFY(openSite());
        // Index 1 is b.html, a file other than the open document.
        QVERIFY(clickEntry(1));
        QVERIFY(openPanel(window->Frame2));
        QVERIFY(press(window->Command3));
        QVERIFY(!sandbox->exists(u"site/b.html"_s));
        QCOMPARE(window->Combo1->entries(), QStringList{u"a.html"_s});
        // A successful delete leaves no message.
        QVERIFY(window->message().isEmpty());
    }

    void deletingTheOpenDocumentLeavesTheEditorsText()
    {
        QVERIFY(openSite());
        QVERIFY(clickEntry(0));
        window->DeleteSelectedFile();
        QVERIFY(!sandbox->exists(u"site/a.html"_s));
        QCOMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
        // The browser is sent to the deleted file's URL even though the file is gone.
        QCOMPARE(browser->navigated.last(), u"file://"_s + sandbox->path(u"site/a.html"_s));
    }

    void deleteFailuresAreToldAndChangeNothing_data()
    {
        QTest::addColumn<bool>("selectFirst");
        QTest::addColumn<bool>("removeBehind");
        QTest::newRow("nothing selected") << false << false;
        QTest::newRow("file gone meanwhile") << true << true;
    }

    void deleteFailuresAreToldAndChangeNothing()
    {
        QFETCH(bool, selectFirst);
        QFETCH(bool, removeBehind);
        QVERIFY(openSite());
        if (selectFirst)
            QVERIFY(clickEntry(1));
        if (removeBehind)
            QFile::remove(sandbox->path(u"site/b.html"_s));
        window->RichTextBox1->setText(u"unsaved"_s);
        QVERIFY(openPanel(window->Frame2));
        QVERIFY(press(window->Command3));
        QVERIFY(!window->message().isEmpty());
        QVERIFY(sandbox->exists(u"site/a.html"_s));
        // No refresh ran: the unsaved text is still there.
        QCOMPARE(window->RichTextBox1->Text(), u"unsaved"_s);
    }

    // ---------------------------------------------------------------- rename

    void renameFollowsTheNewName()
    {
        QVERIFY(openSite());
        QVERIFY(clickEntry(0));
        QVERIFY(chooseMenuItem(window->M1_11));
        // The rename panel starts with the selected file's name.
        QCOMPARE(window->Text3->text(), u"a.html"_s);
        window->Text3->setText(u"z.html"_s);
        window->RichTextBox1->setText(u"unsaved"_s);
        QVERIFY(press(window->Command4));

        QVERIFY(!sandbox->exists(u"site/a.html"_s));
        QCOMPARE(sandbox->read(u"site/z.html"_s), QByteArray("<p>a</p>\n"));
        const QString renamed = sandbox->path(u"site/z.html"_s);
        QCOMPARE(window->CurrentFile(), renamed);
        QCOMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
        QCOMPARE(browser->navigated.last(), u"file://"_s + renamed);
        QCOMPARE(window->Combo1->entries(), (QStringList{u"b.html"_s, u"z.html"_s}));
        // The state file's last record is now the renamed path.
        QVERIFY(sandbox->read(u"property.ini"_s).endsWith(Sandbox::record(renamed)));
    }

    void renameKeepsTheNameExactlyAsTyped()
    {
        QVERIFY(openSite());
        QVERIFY(clickEntry(1));
        // No extension is added. The list then shows only a.html, so the renamed "b" no longer
        // appears in it.
        window->Text3->setText(u"b"_s);
        window->RenameSelectedFile();
        QVERIFY(sandbox->exists(u"site/b"_s));
        QCOMPARE(window->Combo1->entries(), QStringList{u"a.html"_s});
    }

    void renameNeverReplacesAnExistingFile_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::newRow("existing file") << u"b.html"_s;
        QTest::newRow("empty name") << QString();
        // "." names a folder that already exists.
        QTest::newRow("existing folder") << u"."_s;
    }

    void renameNeverReplacesAnExistingFile()
    {
        QFETCH(QString, newName);
        QVERIFY(openSite());
        QVERIFY(clickEntry(0));
        QVERIFY(openPanel(window->Frame3));
        window->Text3->setText(newName);
        // A snapshot of the state, used to show that a failed rename leaves it unchanged.
        const QByteArray state = sandbox->read(u"property.ini"_s);
        QVERIFY(press(window->Command4));
        QCOMPARE(sandbox->read(u"site/a.html"_s), QByteArray("<p>a</p>\n"));
        QCOMPARE(sandbox->read(u"site/b.html"_s), QByteArray("<p>b</p>\n"));
        QCOMPARE(sandbox->read(u"property.ini"_s), state);
        QVERIFY2(window->message().contains(sandbox->path(u"site/a.html"_s)),
                 qPrintable(window->message()));
    }

    void renameWithNothingSelectedIsTold()
    {
        QVERIFY(openSite());
        window->Text3->setText(u"x.html"_s);
        QVERIFY(!window->RenameSelectedFile());
        QVERIFY(sandbox->exists(u"site/a.html"_s));
    }

    // ---------------------------------------------------------------- favorites

    void storedFavoriteShowsItsNameAndSurvivesARestart()
    {
        QVERIFY(openSite());
        QVERIFY(clickEntry(1));
        QVERIFY(openPanel(window->Frame5));
        // Slot 2: both the menu item M2_[2] and the combo entry take the typed name.
        window->Combo2->setCurrentIndex(2);
        window->Text6->setText(u"ページB"_s);
        QVERIFY(press(window->Command7));

        QCOMPARE(window->M2_[2]->text(), u"ページB"_s);
        QCOMPARE(window->Combo2->itemText(2), u"ページB"_s);
        const QString page = sandbox->path(u"site/b.html"_s);
        QCOMPARE(window->Text1->Text(), page);
        QCOMPARE(window->CurrentFile(), page);

        // The file holds 5 slots of 4 records each: the name, the folder twice, then the page.
        // Empty slots hold four empty records.
        QByteArray expected;
        for (int slot = 0; slot < 5; ++slot) {
            if (slot == 2)
                expected += Sandbox::record(u"ページB"_s) +
                            Sandbox::record(sandbox->path(u"site"_s)) +
                            Sandbox::record(sandbox->path(u"site"_s)) + Sandbox::record(page);
            else
                expected += QByteArray("\"\"\r\n").repeated(4);
        }
        QCOMPARE(sandbox->read(u"favorite.ini"_s), expected);

        // A restart shows the name; choosing it opens the page.
        makeWindow();
        QVERIFY(showWindow());
        QCOMPARE(window->M2_[2]->text(), u"ページB"_s);
        QVERIFY(chooseMenuItem(window->M2_[2]));
        QCOMPARE(window->RichTextBox1->Text(), u"<p>b</p>\n"_s);
        QCOMPARE(window->CurrentFile(), page);
        QCOMPARE(browser->navigated.last(), u"file://"_s + page);
    }

    void storingWithNothingSelectedKeepsTheFolderOnly()
    {
        QVERIFY(openSite());
        window->Combo2->setCurrentIndex(0);
        window->AddFavorite();
        // Favorites()[3] holds the page field of each slot. With no file selected, slot 0 keeps
        // the folder path with a trailing separator.
        QCOMPARE(window->Favorites()[3][0], sandbox->path(u"site"_s) + QDir::separator());
    }

    void recallingAnEmptySlotEmptiesTheState()
    {
        QVERIFY(openSite());
        window->RecallFavorite(4);
        QCOMPARE(sandbox->read(u"property.ini"_s), QByteArray("\"\"\r\n").repeated(3));
        QCOMPARE(window->Text1->Text(), QString());
        QCOMPARE(window->CurrentFile(), QString());
        QCOMPARE(browser->navigated.last(), u"file://"_s);
    }

    void failedRecallIsToldAndRestoresNothing()
    {
        QVERIFY(openSite());
        // b.html stored in the first slot, through the favorites panel.
        QVERIFY(clickEntry(1));
        QVERIFY(openPanel(window->Frame5));
        window->Combo2->setCurrentIndex(0);
        QVERIFY(press(window->Command7));
        QCOMPARE(window->Favorites()[3][0], sandbox->path(u"site/b.html"_s));
        QFile::remove(sandbox->path(u"property.ini"_s));
        // A folder in place of property.ini makes writing the state fail.
        QDir().mkdir(sandbox->path(u"property.ini"_s)); // cannot be written
        window->RecallFavorite(0);
        QVERIFY(!window->message().isEmpty());
        // The failed recall leaves a.html in the editor instead of loading b.html.
        QCOMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
    }
};

// Makes the application object that the window and its widgets need.
QTEST_MAIN(TestFileOperations)
#include "tst_fileops.moc"
