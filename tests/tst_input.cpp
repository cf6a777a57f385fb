// What a person does, done as a person does it: clicks at the place where a
// control shows its item, keys to the widget that has the focus after a click,
// menus opened and items chosen with the mouse. One table per control. The
// preview is a scripted stand-in: these tests are about the window's handling
// of input, not the engine's.
#include "components/shadowtext.h"
#include "components/sourceeditor.h"
#include "files/filelist.h"
#include "support/person.h"
#include "support/windowfixture.h"
#include "window/controls.h"
#include "window/form1.h"
#include "window/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

using namespace Qt::StringLiterals;

// Runs the window through the person:: helpers, so each step goes through real mouse and key
// events. Its bases are private because none are named public. The exits counter stands in for
// ending the program.
class TestInput : public QObject, WindowFixture {
    Q_OBJECT

    int exits = 0;

    // A folder "site" with three pages, listed in the chooser, nothing selected;
    // the first is the recorded document.
    [[nodiscard]] bool openSite()
    {
        // The pages are written before the state and before showWindow, so the chooser already
        // finds them when the window first reads the folder.
        sandbox->write(u"site/a.html"_s, "<p>a</p>\n");
        sandbox->write(u"site/b.html"_s, "<p>b</p>\n");
        sandbox->write(u"site/c.html"_s, "<p>c</p>\n");
        // The two folder records and the recorded document use the same three-record layout that
        // doubleClickOpensAndRecordsTheEntry later expects in property.ini.
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s),
                            sandbox->path(u"site/a.html"_s));
        // HELPER_CHECK and HELPER_COMPARE stand in for QVERIFY and QCOMPARE. Those two return void
        // when they fail, which a bool helper cannot do. Each caller wraps the helper in QVERIFY
        // so that a failure still stops the test.
        HELPER_CHECK(showWindow());
        // The exact list checks two things: the three pages appear in name order, and no other
        // file in the sandbox, such as the state file, shows in the chooser.
        HELPER_COMPARE(window->Combo1->entries(),
                       (QStringList{u"a.html"_s, u"b.html"_s, u"c.html"_s}));
        return true;
    }

    // Gives an absolute path under the sandbox's "site" folder. For example, site("b.html") is
    // sandbox->path("site/b.html"), the form that Text1 and CurrentFile() are compared with.
    QString site(const QString &name) const { return sandbox->path(u"site/"_s + name); }

    QListView *chooserList() const { return window->Combo1->list(); }
    // The chooser model is read as one column, so each entry's index is (row, 0).
    QModelIndex chooserRow(int row) const { return chooserList()->model()->index(row, 0); }

    // Clicks into a text field and types over what it holds.
    [[nodiscard]] bool typeInto(QWidget *field, const QString &text)
    {
        // The click gives the field focus the way a person would. The next line waits, because
        // focus can arrive after the click returns.
        person::click(field);
        HELPER_TRY_CHECK(person::focused());
        // Ctrl+A selects the whole contents so the typed text replaces them and does not append to
        // them.
        person::press(Qt::Key_A, Qt::ControlModifier);
        // For empty text, Delete clears the selection; typing nothing would leave the old text in
        // place, only selected.
        if (text.isEmpty())
            person::press(Qt::Key_Delete);
        else
            person::type(text);
        return true;
    }

private slots:
    void init()
    {
        // Each test starts from a new window.
        startWindowTest();
        exits = 0;
        // endProgram is replaced by a counter, so a test can see that the window asked to end the
        // program: the exit tests expect exactly 1, and the toolbar table expects 0.
        window->endProgram = [this] { ++exits; };
    }
    void cleanup() { endWindowTest(); }

    // ---------------------------------------------------------------- Text1

    void enterNavigatesToTheTextAsTyped_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The main Enter key and the keypad Enter reach the widget as different keys. The keypad
        // one also carries KeypadModifier, so both must navigate.
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }

    void enterNavigatesToTheTextAsTyped()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QVERIFY(showWindow());
        // A longer address in the history must not complete what is typed.
        browser->complete(u"file:///srv/site/abc.html"_s, u"ABC"_s);
        browser->navigated.clear();
        QVERIFY(typeInto(window->Text1, u"file:///srv/site/a"_s));
        person::press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Exactly one navigation, to the text as typed and not to the history entry it is a prefix
        // of.
        QCOMPARE(browser->navigated, QStringList{u"file:///srv/site/a"_s});
        QCOMPARE(window->Text1->Text(), u"file:///srv/site/a"_s);
        // The timer runs after the navigation.
        QVERIFY(window->timTimer->isActive());
        QCOMPARE(history(), QStringList{u"file:///srv/site/abc.html"_s});
    }

    void enterOnAnAddressOfTheHistoryNavigatesOnce()
    {
        QVERIFY(showWindow());
        // Two history entries make the combo's own "activated" path a possible second navigation
        // next to the Enter handling.
        browser->complete(u"file:///a.html"_s, u"A"_s);
        browser->complete(u"file:///b.html"_s, u"B"_s);
        browser->navigated.clear();
        QVERIFY(typeInto(window->Text1, u"file:///a.html"_s));
        person::press(Qt::Key_Return);
        // A single entry shows that typing an address already in the history and pressing Enter
        // does not navigate twice.
        QCOMPARE(browser->navigated, QStringList{u"file:///a.html"_s});
    }

    void leavingTheAddressBoxDoesNotNavigate()
    {
        QVERIFY(showWindow());
        browser->complete(u"file:///a.html"_s, u"A"_s);
        browser->complete(u"file:///b.html"_s, u"B"_s);
        browser->navigated.clear();
        QVERIFY(typeInto(window->Text1, u"file:///a.html"_s));
        person::click(window->RichTextBox1->viewport());
        // Focus moves after the click is processed, so the check is retried rather than made at
        // once.
        QTRY_VERIFY(!window->Text1->hasFocus());
        // Losing focus must not be taken as a confirmation of the typed address.
        QVERIFY(browser->navigated.isEmpty());
        QCOMPARE(window->Text1->Text(), u"file:///a.html"_s);
    }

    void choosingAnEntryOfTheHistoryNavigatesOnce_data()
    {
        QTest::addColumn<bool>("withKeys");
        QTest::newRow("from the list") << false;
        QTest::newRow("arrow key") << true;
    }

    void choosingAnEntryOfTheHistoryNavigatesOnce()
    {
        QFETCH(bool, withKeys);
        QVERIFY(showWindow());
        browser->complete(u"file:///a.html"_s, u"A"_s);
        browser->complete(u"file:///b.html"_s, u"B"_s);
        browser->navigated.clear();
        if (withKeys) {
            person::click(window->Text1->lineEdit());
            person::press(Qt::Key_Down);
        } else {
            QVERIFY(person::chooseFromList(window->Text1, 1));
        }
        QCOMPARE(browser->navigated, QStringList{u"file:///a.html"_s});
    }

    // ---------------------------------------------------------------- Combo1

    // Whatever moves the highlight chooses the entry: the highlighted file is the
    // one the address box names and saving writes to.
    void theHighlightedFileIsTheSaveTarget_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("highlighted");
        QTest::newRow("click") << u"click"_s << 1;
        QTest::newRow("right click") << u"right"_s << 1;
        QTest::newRow("press dragged to another row") << u"drag"_s << 2;
        // Expected rows: drag ends where the press is released (row 2); two Ctrl+Down from row 0
        // reach row 2, where Ctrl+Space chooses it; a Ctrl+click on the chosen row or a click off
        // the entries keeps row 0 rather than leaving nothing chosen.
        QTest::newRow("arrow key") << u"down"_s << 1;
        QTest::newRow("Ctrl+Space") << u"ctrlspace"_s << 2;
        QTest::newRow("Ctrl+click on the highlight") << u"ctrlclick"_s << 0;
        QTest::newRow("click beside the entries") << u"beside"_s << 0;
    }

    void theHighlightedFileIsTheSaveTarget()
    {
        QFETCH(QString, gesture);
        QFETCH(int, highlighted);
        QVERIFY(openSite());
        QListView *list = chooserList();
        if (gesture == u"click") {
            person::clickRow(list, chooserRow(1));
        } else if (gesture == u"right") {
            person::clickRow(list, chooserRow(0));
            // Row 0 is clicked first, so the right click has to move the highlight away from an
            // existing choice.
            person::clickRow(list, chooserRow(1), Qt::RightButton);
        } else if (gesture == u"drag") {
            QTest::mousePress(list->viewport(), Qt::LeftButton, {},
                              person::rowPlace(list, chooserRow(0)));
            QTest::mouseMove(list->viewport(), person::rowPlace(list, chooserRow(2)));
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {},
                                person::rowPlace(list, chooserRow(2)));
        } else if (gesture == u"down") {
            person::clickRow(list, chooserRow(0));
            person::press(Qt::Key_Down);
        } else if (gesture == u"ctrlspace") {
            person::clickRow(list, chooserRow(0));
            person::press(Qt::Key_Down, Qt::ControlModifier);
            person::press(Qt::Key_Down, Qt::ControlModifier);
            person::press(Qt::Key_Space, Qt::ControlModifier);
        } else if (gesture == u"ctrlclick") {
            person::clickRow(list, chooserRow(0));
            person::clickRow(list, chooserRow(0), Qt::LeftButton, Qt::ControlModifier);
        } else if (gesture == u"beside") {
            person::clickRow(list, chooserRow(0));
            // The point is 5 pixels from the viewport's left edge and 3 above its bottom.
            person::click(list->viewport(), Qt::LeftButton, {},
                          QPoint(5, list->viewport()->height() - 3));
        }
        const QString name = window->Combo1->entries().at(highlighted);
        // The four checks tie together the list index, File1's name, the address in Text1 and the
        // save target. A gesture that moves only one of them fails here.
        QCOMPARE(window->Combo1->ListIndex(), highlighted);
        QCOMPARE(window->File1->FileName(), name);
        QCOMPARE(window->Text1->Text(), site(name));
        QCOMPARE(window->CurrentFile(), site(name));
    }

    void deleteRemovesTheHighlightedFile()
    {
        QVERIFY(openSite());
        // a.html is opened while b.html is then only highlighted, so the test can tell which of
        // the two delete acts on.
        QVERIFY(doubleClickEntry(0)); // a.html is open
        person::clickRow(chooserList(), chooserRow(1), Qt::RightButton);
        QVERIFY(clickToolbar(u"del"_s));
        // Command3 confirms in the panel that the "del" button opened. Nothing is deleted before
        // this click.
        person::click(window->Command3);
        QVERIFY(sandbox->exists(u"site/a.html"_s));
        QVERIFY(!sandbox->exists(u"site/b.html"_s));
    }

    void doubleClickOpensAndRecordsTheEntry()
    {
        QVERIFY(openSite());
        person::doubleClickRow(chooserList(), chooserRow(1));
        QCOMPARE(window->RichTextBox1->Text(), u"<p>b</p>\n"_s);
        QCOMPARE(browser->navigated.last(), u"file://"_s + site(u"b.html"_s));
        // Three records: the two folder records and then the opened page. The last record becomes
        // b.html after the double click.
        QCOMPARE(sandbox->read(u"property.ini"_s), Sandbox::record(sandbox->path(u"site"_s)) +
                                                       Sandbox::record(sandbox->path(u"site"_s)) +
                                                       Sandbox::record(site(u"b.html"_s)));
    }

    // ---------------------------------------------------------------- Dir1, Drive1

    void openingAFolderInTheTreeListsItsPages_data()
    {
        QTest::addColumn<bool>("withEnter");
        QTest::newRow("double click") << false;
        QTest::newRow("Enter") << true;
    }

    void openingAFolderInTheTreeListsItsPages()
    {
        QFETCH(bool, withEnter);
        sandbox->write(u"site/a.html"_s, "a");
        sandbox->write(u"other/x.html"_s, "x");
        // The state opens the tree at the sandbox root, where "site" and "other" are both
        // subfolders.
        sandbox->writeState(sandbox->path(), sandbox->path(), u"1"_s);
        QVERIFY(showWindow());
        auto *tree = qobject_cast<QTreeView *>(window->Dir1);
        auto *model = tree->model();
        QModelIndex folder;
        // Waits until the tree has at least one row painted at its top left, that is until it has
        // shown the root folder.
        QTRY_VERIFY((folder = tree->indexAt(tree->viewport()->rect().topLeft())).isValid());
        // The row of "site" under the open folder, once the tree has read it.
        QTRY_VERIFY([&] {
            folder = QModelIndex();
            const QModelIndex shown = tree->currentIndex();
            for (int row = 0; row < model->rowCount(shown); ++row)
                if (model->index(row, 0, shown).data().toString() == u"site"_s)
                    folder = model->index(row, 0, shown);
            // A non-empty visual rect means the row is laid out on screen, so the click or double
            // click that follows lands on it.
            return folder.isValid() && !tree->visualRect(folder).isEmpty();
        }());
        if (withEnter) {
            person::clickRow(tree, folder);
            person::press(Qt::Key_Return);
        } else {
            person::doubleClickRow(tree, folder);
        }
        QCOMPARE(window->Dir1->Path(), sandbox->path(u"site"_s));
        QCOMPARE(window->File1->Path(), sandbox->path(u"site"_s));
        // Only a.html is listed; the chooser shows the pages of the folder opened, not those of
        // the other folder.
        QCOMPARE(window->Combo1->entries(), QStringList{u"a.html"_s});
    }

    void choosingAVolumeShowsTheFolderLastShownOnIt()
    {
        sandbox->writeState(sandbox->path(), sandbox->path(), u"1"_s);
        QVERIFY(showWindow());
        const QString home = window->Drive1->Drive();
        int other = -1;
        // other ends as the last volume whose data differs from the one in use, or -1 when there
        // is none.
        for (int i = 0; i < window->Drive1->count(); ++i)
            if (window->Drive1->itemData(i).toString() != home)
                other = i;
        if (other < 0)
            QSKIP("this machine shows a single volume");
        const QString otherRoot = window->Drive1->itemData(other).toString();
        QVERIFY(person::chooseFromList(window->Drive1, other));
        // No folder has been shown on the other volume yet, so its root is expected.
        QTRY_COMPARE(window->Dir1->Path(), otherRoot);
        QVERIFY(person::chooseFromList(window->Drive1, window->Drive1->findData(home)));
        // Going back to the first volume shows the sandbox folder again, the last one shown there,
        // not that volume's root.
        QTRY_COMPARE(window->Dir1->Path(), sandbox->path());
    }

    // ---------------------------------------------------------------- menus

    void menuItemsRunTheirOperations_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("panel");
        // viewMode, as the rows show: 0 is split, 1 shows only the preview and 2 only the code.
        QTest::addColumn<int>("viewMode");
        QTest::newRow("ファイル作成") << u"M1_5"_s << u"Frame1"_s << 0;
        QTest::newRow("ファイル削除") << u"M1_3"_s << u"Frame2"_s << 0;
        QTest::newRow("ファイル名変更") << u"M1_11"_s << u"Frame3"_s << 0;
        QTest::newRow("文字列置換") << u"M1_12"_s << u"Frame4"_s << 0;
        // The three view items open no panel, so "none" also skips the second choice below.
        QTest::newRow("コードのみ表示") << u"M1_6"_s << u"none"_s << 2;
        QTest::newRow("HTMLのみ表示") << u"M1_7"_s << u"none"_s << 1;
        QTest::newRow("分割して表示") << u"M1_8"_s << u"none"_s << 0;
    }

    void menuItemsRunTheirOperations()
    {
        QFETCH(QString, item);
        QFETCH(QString, panel);
        QFETCH(int, viewMode);
        QVERIFY(showWindow());
        QVERIFY(chooseMenuItem(window->findChild<QAction *>(item)));
        QCOMPARE(shownPanels(), panel);
        QCOMPARE(window->ViewMode(), viewMode);
        // Mode 1 hides the editor and mode 2 hides the preview. For example, with mode 2 the
        // editor shows (2 != 1) and the preview does not (2 == 2).
        QCOMPARE(window->RichTextBox1->isVisible(), viewMode != 1);
        QCOMPARE(window->WebBrowser1->isVisible(), viewMode != 2);
        // The same item again closes its panel.
        if (panel != u"none"_s) {
            QVERIFY(chooseMenuItem(window->findChild<QAction *>(item)));
            QCOMPARE(shownPanels(), u"none"_s);
        }
        // No menu item in the table leaves the timer running.
        QVERIFY(!window->timTimer->isActive());
    }

    void refreshMenuReloadsTheRecordedDocument()
    {
        QVERIFY(openSite());
        person::click(window->RichTextBox1->viewport());
        // The edit is never saved, so a reload from disk must drop it.
        person::type(u"unsaved"_s);
        QVERIFY(window->RichTextBox1->Text().contains(u"unsaved"_s));
        QVERIFY(chooseMenuItem(window->M1_2));
        // M1_2 reads the document recorded in the state file: a.html, even though openSite opened
        // nothing.
        QCOMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
    }

    void exitMenuEndsTheProgram()
    {
        QVERIFY(showWindow());
        QVERIFY(chooseMenuItem(window->M1_1));
        QCOMPARE(exits, 1);
    }

    void favoriteMenuRecallsItsSlot_data()
    {
        QTest::addColumn<int>("slot");
        // Five favorite slots, numbered 0 to 4, each tested on its own.
        for (int slot = 0; slot < 5; ++slot)
            QTest::addRow("slot %d", slot) << slot;
    }

    void favoriteMenuRecallsItsSlot()
    {
        QFETCH(int, slot);
        sandbox->write(u"site/p.html"_s, "<p>p</p>\n");
        QByteArray favorites;
        // favorite.ini holds four records per slot, in this order: name, folder, folder and page.
        // Only the tested slot is filled, which gives 20 records with 16 of them empty.
        for (int each = 0; each < 5; ++each) {
            const bool stored = each == slot;
            favorites += Sandbox::record(stored ? u"name"_s : QString());
            favorites += Sandbox::record(stored ? sandbox->path(u"site"_s) : QString());
            favorites += Sandbox::record(stored ? sandbox->path(u"site"_s) : QString());
            favorites += Sandbox::record(stored ? sandbox->path(u"site/p.html"_s) : QString());
        }
        sandbox->write(u"favorite.ini"_s, favorites);
        QVERIFY(showWindow());
        QVERIFY(chooseMenuItem(window->M2_[slot]));
        // Choosing the slot's item both makes its page the save target and loads that page into
        // the editor.
        QCOMPARE(window->CurrentFile(), sandbox->path(u"site/p.html"_s));
        QCOMPARE(window->RichTextBox1->Text(), u"<p>p</p>\n"_s);
    }

    // Names are shown as typed: an "&" is no mnemonic, a tab or a line break is
    // shown, not acted on.
    void favoriteNamesShowAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ampersand") << u"Q&A"_s << u"Q&A"_s;
        QTest::newRow("two ampersands") << u"a&&b"_s << u"a&&b"_s;
        // U+2409 is the visible symbol for a horizontal tab. A tab in a name is shown with it
        // instead of moving the text.
        QTest::newRow("tab") << u"a\tb"_s << u"a\u2409b"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void favoriteNamesShowAsTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QByteArray favorites = Sandbox::record(name);
        // A name record followed by 19 empty ones, 20 in all, fills only the first slot's name.
        for (int record = 1; record < 20; ++record)
            favorites += Sandbox::record(QString());
        sandbox->write(u"favorite.ini"_s, favorites);
        QVERIFY(showWindow());
        QAction *item = window->M2_[0];
        // What the menu draws: the caption with each "&&" as one "&", no mnemonic.
        QCOMPARE(QString(item->text()).replace(u"&&"_s, u"&"_s), shown);
        // An empty mnemonic means no Alt shortcut was taken from an "&" in the name.
        QVERIFY(QKeySequence::mnemonic(item->text()).isEmpty());
        QCOMPARE(window->Combo2->itemText(0), shown);
        // Favorites() keeps the name as typed, without the escaping that the menu caption needs.
        QCOMPARE(window->Favorites()[0][0], name);
    }

    // ---------------------------------------------------------------- toolbar

    void toolbarButtonsRunTheirOperations_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("viewMode");
        QTest::addColumn<bool>("timerOn");
        QTest::newRow("戻る") << u"Back"_s << u"GoBack"_s << u"none"_s << 0 << true;
        QTest::newRow("進む") << u"Forward"_s << u"GoForward"_s << u"none"_s << 0 << true;
        // Stop is the only button that expects the timer to be off afterwards.
        QTest::newRow("中止") << u"Stop"_s << u"Stop"_s << u"none"_s << 0 << false;
        QTest::newRow("再表示") << u"Refresh"_s << u"Refresh"_s << u"none"_s << 0 << true;
        QTest::newRow("ホーム") << u"Home"_s << u"GoHome"_s << u"none"_s << 0 << true;
        QTest::newRow("検索") << u"Search"_s << u"GoSearch"_s << u"none"_s << 0 << true;
        QTest::newRow("新規作成") << u"file"_s << QString() << u"Frame1"_s << 0 << true;
        QTest::newRow("削除") << u"del"_s << QString() << u"Frame2"_s << 0 << true;
        QTest::newRow("名前変更") << u"rename"_s << QString() << u"Frame3"_s << 0 << true;
        QTest::newRow("置換") << u"tikan"_s << QString() << u"Frame4"_s << 0 << true;
        QTest::newRow("お気に入り") << u"okiniiri"_s << QString() << u"Frame5"_s << 0 << true;
        QTest::newRow("全体更新") << u"ref"_s << u"Navigate:file://"_s << u"none"_s << 0 << true;
        QTest::newRow("コード") << u"textonly"_s << QString() << u"none"_s << 2 << true;
        QTest::newRow("HTML") << u"htmlonly"_s << QString() << u"none"_s << 1 << true;
        QTest::newRow("分割") << u"separate"_s << QString() << u"none"_s << 0 << true;
    }

    void toolbarButtonsRunTheirOperations()
    {
        QFETCH(QString, key);
        QFETCH(QString, call);
        QFETCH(QString, panel);
        QFETCH(int, viewMode);
        QFETCH(bool, timerOn);
        QVERIFY(showWindow());
        browser->calls.clear();
        browser->busy = true; // the timer keeps running while the preview loads
        QVERIFY(clickToolbar(key));
        // QList::value returns an empty string when nothing was recorded, so the rows with
        // QString() assert that the button made no call.
        QCOMPARE(browser->calls.value(0), call);
        QCOMPARE(shownPanels(), panel);
        QCOMPARE(window->ViewMode(), viewMode);
        QCOMPARE(window->timTimer->isActive(), timerOn);
        // No button, not even one near Exit on the bar, may end the program.
        QCOMPARE(exits, 0);
    }

    void toolbarExitEndsTheProgram()
    {
        QVERIFY(showWindow());
        QVERIFY(clickToolbar(u"exit"_s));
        QCOMPARE(exits, 1);
    }

    // ---------------------------------------------------------------- buttons

    void saveButtonWritesTheEditedText()
    {
        QVERIFY(openSite());
        QVERIFY(doubleClickEntry(0));
        person::click(window->RichTextBox1->viewport());
        // Ctrl+End puts the caret after the file's final newline, so the typed text goes after the
        // existing line.
        person::press(Qt::Key_End, Qt::ControlModifier);
        person::type(u"<p>new</p>"_s);
        person::click(window->Command1);
        // The file holds the old line and then the new text, with no newline added after it.
        QCOMPARE(sandbox->read(u"site/a.html"_s), QByteArray("<p>a</p>\n<p>new</p>"));
        QCOMPARE(browser->navigated.last(), site(u"a.html"_s));
    }

    void replaceButtonReplacesTheTypedText()
    {
        QVERIFY(openSite());
        QVERIFY(doubleClickEntry(0));
        QVERIFY(clickToolbar(u"tikan"_s));
        QVERIFY(typeInto(window->Text2, u"a"_s));
        QVERIFY(typeInto(window->Text4, u"x"_s));
        person::click(window->Command5);
        // "<p>a</p>\n" contains a single "a", so one replacement gives "<p>x</p>\n". The file on
        // disk keeps its old text, because replacing changes only the editor.
        QCOMPARE(window->RichTextBox1->Text(), u"<p>x</p>\n"_s);
        QCOMPARE(sandbox->read(u"site/a.html"_s), QByteArray("<p>a</p>\n"));
    }

    void createButtonMakesTheChosenEntry_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QByteArray>("content");
        // Option 0 makes an empty file, 1 copies the opened a.html and 2 makes a folder named
        // after the typed text.
        QTest::newRow("new file") << 0 << u"site/new.html"_s << QByteArray();
        QTest::newRow("copy") << 1 << u"site/new.html"_s << QByteArray("<p>a</p>\n");
        QTest::newRow("folder") << 2 << u"site/new"_s << QByteArray();
    }

    void createButtonMakesTheChosenEntry()
    {
        QFETCH(int, option);
        QFETCH(QString, made);
        QFETCH(QByteArray, content);
        QVERIFY(openSite());
        QVERIFY(doubleClickEntry(0));
        QVERIFY(chooseMenuItem(window->M1_5));
        QVERIFY(typeInto(window->Text5, u"new"_s));
        // The click is at (6, 8), near the button's top left, and not at its centre.
        person::click(window->Option1[option], Qt::LeftButton, {}, QPoint(6, 8));
        QVERIFY(window->Option1[option]->isChecked());
        person::click(window->Command6);
        QVERIFY(sandbox->exists(made));
        QCOMPARE(sandbox->read(made), content);
    }

    void renameButtonGivesTheTypedName()
    {
        QVERIFY(openSite());
        person::clickRow(chooserList(), chooserRow(1));
        QVERIFY(chooseMenuItem(window->M1_11));
        // The rename field starts with the highlighted entry's name.
        QCOMPARE(window->Text3->text(), u"b.html"_s);
        QVERIFY(typeInto(window->Text3, u"renamed.html"_s));
        person::click(window->Command4);
        QVERIFY(!sandbox->exists(u"site/b.html"_s));
        QCOMPARE(sandbox->read(u"site/renamed.html"_s), QByteArray("<p>b</p>\n"));
    }

    void addFavoriteButtonStoresTheSelectedPage()
    {
        QVERIFY(openSite());
        person::clickRow(chooserList(), chooserRow(2));
        QVERIFY(clickToolbar(u"okiniiri"_s));
        QVERIFY(typeInto(window->Text6, u"お気に入り"_s));
        // Slot 3 is chosen, so the test can tell slot from field in the results below.
        QVERIFY(person::chooseFromList(window->Combo2, 3));
        person::click(window->Command7);
        // Favorites() is indexed field first, then slot: [0][3] is slot 3's name and [3][3] its
        // page. favorite.ini instead lists each slot's four records together.
        QCOMPARE(window->Favorites()[0][3], u"お気に入り"_s);
        QCOMPARE(window->Favorites()[3][3], site(u"c.html"_s));
        QCOMPARE(window->M2_[3]->text(), u"お気に入り"_s);
        QVERIFY(sandbox->read(u"favorite.ini"_s).contains(site(u"c.html"_s).toUtf8()));
    }

    // ---------------------------------------------------------------- the editor

    // A rectangular selection is replaced line by line, never between the lines'
    // pieces, and one undo takes all of it back.
    void replaceInABlockSelectionStaysInsideIt()
    {
        QVERIFY(showWindow());
        // Three lines, each with two "b", so a replace that left the rectangle would change a
        // column outside it.
        window->RichTextBox1->setText(u"abab\nabab\nabab\n"_s);
        person::click(window->RichTextBox1->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
        person::press(Qt::Key_Home, Qt::ControlModifier);
        // From the top left, Alt+Shift+Right twice and Alt+Shift+Down twice make a block of
        // columns 0 to 1 on all three lines, that is "ab" on each.
        for (int i = 0; i < 2; ++i)
            person::press(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
        for (int i = 0; i < 2; ++i)
            person::press(Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(chooseMenuItem(window->M1_12));
        QVERIFY(typeInto(window->Text2, u"b"_s));
        QVERIFY(typeInto(window->Text4, u"X"_s));
        // Check1 is clicked near its indicator, at (6, 8), and not at its centre.
        person::click(window->Check1, Qt::LeftButton, {}, QPoint(6, 8));
        QVERIFY(window->Check1->isChecked());
        person::click(window->Command5);
        // Only the "b" in column 1 of each line becomes "X"; the "b" in column 3 stays.
        QCOMPARE(window->RichTextBox1->Text(), u"aXab\naXab\naXab\n"_s);
        person::click(window->RichTextBox1->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
        // A single Ctrl+Z must restore all three lines.
        person::press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window->RichTextBox1->Text(), u"abab\nabab\nabab\n"_s);
    }

    // After undo and redo of a replace the user sees the change.
    void undoAndRedoOfAReplaceShowTheChange()
    {
        QVERIFY(showWindow());
        QString text;
        for (int line = 0; line < 600; ++line)
            text += line == 450 ? u"<p>target</p>\n"_s : u"<p>line %1</p>\n"_s.arg(line);
        window->RichTextBox1->setText(text);
        QVERIFY(chooseMenuItem(window->M1_12));
        QVERIFY(typeInto(window->Text2, u"target"_s));
        QVERIFY(typeInto(window->Text4, u"changed"_s));
        person::click(window->Command5);
        QVERIFY(window->RichTextBox1->Text().contains(u"changed"_s));

        auto changeIsShown = [this] {
            SourceEditor *editor = window->RichTextBox1;
            const long first = editor->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
            const long shown = editor->SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
            int line = 0;
            int column = 0;
            editor->getCursorPosition(&line, &column);
            return line == 450 && first <= 450 && 450 < first + shown;
        };
        person::click(window->RichTextBox1->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
        person::press(Qt::Key_Home, Qt::ControlModifier);
        person::press(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(window->RichTextBox1->Text().contains(u"target"_s));
        QVERIFY(changeIsShown());
        person::press(Qt::Key_Home, Qt::ControlModifier);
        person::press(Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(window->RichTextBox1->Text().contains(u"changed"_s));
        QVERIFY(changeIsShown());
    }

    // ---------------------------------------------------------------- the status bar

    // A file selected but not opened is the save target: the field says so at a
    // glance, until the two agree again.
    void saveTargetElsewhereIsMarked()
    {
        QVERIFY(openSite());
        QVERIFY(doubleClickEntry(0));
        auto *field = window->findChild<ElidingLabel *>(u"SaveTarget"_s);
        QVERIFY(!field->fullText().contains(u"別のファイル"_s));
        person::clickRow(chooserList(), chooserRow(1));
        QVERIFY(field->fullText().contains(u"別のファイル"_s));
        // The mark is also shown by a style sheet set on the field, in addition to the text.
        QVERIFY(!field->styleSheet().isEmpty());
        person::doubleClickRow(chooserList(), chooserRow(1));
        // Opening the selected file makes the open file and the save target the same again, and
        // the style sheet is cleared.
        QVERIFY(!field->fullText().contains(u"別のファイル"_s));
        QVERIFY(field->styleSheet().isEmpty());
        // Saving the editor into the selected file makes them agree as well.
        person::clickRow(chooserList(), chooserRow(2));
        QVERIFY(field->fullText().contains(u"別のファイル"_s));
        person::click(window->Command1);
        // Saving the editor into the selected file also makes the two agree.
        QVERIFY(!field->fullText().contains(u"別のファイル"_s));
    }

    void longPathsAndMessagesCanBeRead()
    {
        // The relative path alone is 122 characters (5 + 30 + 1 + 30 + 1 + 40 + 15), so it
        // overflows the field at the window's minimum size.
        const QString deep = u"site/"_s + QString(30, u'd') + u"/"_s + QString(30, u'e') + u"/"_s +
                             QString(40, u'f') + u"/page-name.html"_s;
        sandbox->write(deep, "x");
        QVERIFY(showWindow());
        window->showNormal();
        window->resize(window->minimumSize());
        // A zero wait lets the pending resize and layout events run before the labels are
        // measured.
        QTest::qWait(0);
        auto *target = window->findChild<ElidingLabel *>(u"SaveTarget"_s);
        auto *message = window->findChild<ElidingLabel *>(u"MessageArea"_s);
        sandbox->writeState(sandbox->path(), sandbox->path(), sandbox->path(deep));
        // M1_2 reloads the document named in the state file, which here is the deep page just
        // written.
        QVERIFY(chooseMenuItem(window->M1_2));
        // The path is cut in the middle: the file name shows, the whole path is in
        // the tool tip.
        QTRY_VERIFY(target->text().endsWith(u"page-name.html"_s));
        QVERIFY(target->text().contains(u"…"_s));
        QVERIFY(target->toolTip().contains(sandbox->path(deep)));
        // A message takes the save target's place; it can be read whole.
        sandbox->writeState(sandbox->path(), sandbox->path(), sandbox->path(u"missing.html"_s));
        QVERIFY(chooseMenuItem(window->M1_2));
        // A missing recorded file makes the reload report a message instead of opening a page.
        QVERIFY(!window->message().isEmpty());
        QVERIFY(message->isVisible());
        QVERIFY(!target->isVisible());
        QCOMPARE(message->toolTip(), window->message());
        // The message label is at least as wide as its text, so it is not cut off.
        QVERIFY(message->width() >= message->fontMetrics().horizontalAdvance(message->text()));
        // The next action without a message gives the field back.
        QVERIFY(chooseMenuItem(window->M1_8));
        QVERIFY(target->isVisible());
    }

    // ---------------------------------------------------------------- the window

    void theWindowKeepsItsMinimumSize()
    {
        QVERIFY(showWindow());
        window->showNormal();
        window->resize(1, 1);
        // The resize to 1 by 1 is applied by the window system later, so the check waits until the
        // enforced minimum width is in place.
        QTRY_VERIFY(window->width() > 1);
        // 13335 twips, at 1440 twips per inch, is about 9.26 inches, which is 889 pixels at 96
        // pixels per inch.
        QVERIFY(window->width() >= twips::toPixelsX(13335));
        QVERIFY(window->centralWidget()->width() >= twips::toPixelsX(13335));
        // Every control of the chooser row shows whole.
        for (QWidget *control :
             {static_cast<QWidget *>(window->Drive1), static_cast<QWidget *>(window->Dir1),
              static_cast<QWidget *>(window->Combo1), static_cast<QWidget *>(window->Command1)})
            QVERIFY(control->geometry().right() < window->centralWidget()->width());
    }
};

// Creates the application and runs each private slot as a test, with init before and cleanup after
// every row.
QTEST_MAIN(TestInput)
#include "tst_input.moc"
