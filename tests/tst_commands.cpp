// Commands: the action panels, ending the program, preview navigation and the
// address history, view modes and the layout of the panes, the toolbar's routing.
// The preview is a scripted stand-in: these tests are about the window's own
// handling and ordering of events.
#include "components/shadowtext.h"
#include "components/sourceeditor.h"
#include "files/filelist.h"
#include "support/person.h"
#include "support/windowfixture.h"
#include "window/controls.h"
#include "window/form1.h"
#include "window/twips.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestCommands : public QObject, WindowFixture {
    Q_OBJECT

    int exits = 0;

private slots:
    void init()
    {
        startWindowTest();
        // QtTest reuses one object for every test and data row, so the counter is reset here or it
        // would carry over from the row before.
        exits = 0;
        // Ending the program only bumps the counter, so the exit tests can check the request was
        // made exactly once while the test process goes on.
        window->endProgram = [this] { ++exits; };
        // Shown as the user has it; what its start asked of the preview is done.
        QVERIFY(showWindow());
        // Cleared after showing, so each test's checks see only the preview calls and navigations
        // it caused itself.
        browser->calls.clear();
        browser->navigated.clear();
    }
    void cleanup() { endWindowTest(); }

    // ---------------------------------------------------------------- panels

    void panelsOpenOneAtATime_data()
    {
        // A route is a menu item name or "tb:" and a toolbar key.
        QTest::addColumn<QStringList>("routes");
        // open names the one panel expected to be visible after all routes have run, or "none".
        QTest::addColumn<QString>("open");
        QTest::newRow("create opens") << QStringList{u"M1_5"_s} << u"Frame1"_s;
        // Choosing create a second time closes the panel instead of opening it again, so nothing
        // is shown.
        QTest::newRow("create again closes") << QStringList{u"M1_5"_s, u"M1_5"_s} << u"none"_s;
        QTest::newRow("menu closes, toolbar opens")
            << QStringList{u"M1_5"_s, u"M1_5"_s, u"tb:file"_s} << u"Frame1"_s;
        // M1_11 opens Frame3, as the rename toolbar row shows, and M1_3 opens Frame2 in its place,
        // so only Frame2 remains.
        QTest::newRow("delete replaces rename")
            << QStringList{u"M1_11"_s, u"M1_3"_s} << u"Frame2"_s;
        // After rename, the first delete click swaps Frame2 in and the second closes it, leaving
        // none rather than bringing rename back.
        QTest::newRow("delete twice after rename")
            << QStringList{u"M1_11"_s, u"tb:del"_s, u"tb:del"_s} << u"none"_s;
        QTest::newRow("replace") << QStringList{u"M1_12"_s} << u"Frame4"_s;
        QTest::newRow("favorites from the toolbar") << QStringList{u"tb:okiniiri"_s} << u"Frame5"_s;
        QTest::newRow("rename from the toolbar") << QStringList{u"tb:rename"_s} << u"Frame3"_s;
        // tikan opens Frame4, the same panel as the replace menu item, and create then puts Frame1
        // in its place.
        QTest::newRow("replace from the toolbar, then create")
            << QStringList{u"tb:tikan"_s, u"M1_5"_s} << u"Frame1"_s;
    }

    void panelsOpenOneAtATime()
    {
        QFETCH(QStringList, routes);
        QFETCH(QString, open);
        // Routes run in order: a "tb:" route loses its three-character prefix to give the toolbar
        // key, and any other route is looked up as an action by object name.
        for (const QString &route : routes) {
            if (route.startsWith(u"tb:"_s))
                QVERIFY(clickToolbar(route.mid(3)));
            else
                QVERIFY(chooseMenuItem(window->findChild<QAction *>(route)));
        }
        QCOMPARE(shownPanels(), open);
    }

    void renamePanelTakesTheSelectedName()
    {
        sandbox->write(u"a.html"_s, "a");
        // The stored state points the lists at the sandbox folder, which holds only a.html.
        sandbox->writeState(sandbox->path(), sandbox->path(), u"1"_s);
        QVERIFY(chooseMenuItem(window->M1_2)); // the lists show the folder
        QVERIFY(chooseMenuItem(window->M1_11));
        QCOMPARE(window->Text3->text(), QString()); // nothing selected
        QVERIFY(chooseMenuItem(window->M1_11));
        // The name is taken when the panel opens: it was closed by the previous choice, and after
        // the entry is selected, opening it again fills Text3.
        QVERIFY(clickEntry(0));
        QVERIFY(chooseMenuItem(window->M1_11));
        QCOMPARE(window->Text3->text(), u"a.html"_s);
        person::click(window->Text3);
        // Ctrl+A selects the whole field, so the typed text replaces the name instead of being
        // added to it.
        person::press(Qt::Key_A, Qt::ControlModifier);
        person::type(u"typed"_s);
        QVERIFY(chooseMenuItem(window->M1_11)); // closing leaves the field alone
        QCOMPARE(window->Text3->text(), u"typed"_s);
    }

    void panelFieldsSurviveClosing()
    {
        QVERIFY(chooseMenuItem(window->M1_12));
        person::click(window->Text2);
        person::type(u"search"_s);
        // Closed and opened again; Text2 must keep what was typed through both toggles.
        QVERIFY(chooseMenuItem(window->M1_12));
        QVERIFY(chooseMenuItem(window->M1_12));
        QCOMPARE(window->Text2->text(), u"search"_s);
    }

    void exitEndsAtOnceAndWritesNothing_data()
    {
        QTest::addColumn<bool>("fromToolbar");
        QTest::newRow("menu") << false;
        QTest::newRow("toolbar") << true;
    }

    void exitEndsAtOnceAndWritesNothing()
    {
        QFETCH(bool, fromToolbar);
        sandbox->write(u"a.html"_s, "stored");
        window->setCurrentFile(sandbox->path(u"a.html"_s));
        window->RichTextBox1->setText(u"unsaved"_s);
        // A listing taken before the exit, so any file written on the way out, even a new one,
        // shows as a difference.
        const QStringList before = QDir(sandbox->path()).entryList(QDir::Files);
        if (fromToolbar)
            QVERIFY(clickToolbar(u"exit"_s));
        else
            QVERIFY(chooseMenuItem(window->M1_1));
        QCOMPARE(exits, 1);
        QCOMPARE(QDir(sandbox->path()).entryList(QDir::Files), before);
        // The unsaved editor text must not have reached a.html.
        QCOMPARE(sandbox->read(u"a.html"_s), QByteArray("stored"));
    }

    // ---------------------------------------------------------------- navigation

    void historyKeepsEachAddressOnceNewestFirst()
    {
        // complete stands for a finished navigation with an address and a page name; the caption
        // takes the name.
        browser->complete(u"file:///a.html"_s, u"A"_s);
        QCOMPARE(window->windowTitle(), u"A"_s);
        browser->complete(u"file:///b.html"_s, u"B"_s);
        browser->complete(u"file:///a.html"_s, u"A"_s);
        // Visiting a.html again moves it to the front instead of adding a second entry, so the
        // list stays newest first with no repeats.
        QCOMPARE(history(), (QStringList{u"file:///a.html"_s, u"file:///b.html"_s}));
        browser->complete(u"file:///A.html"_s, u"A2"_s); // case matters
        QCOMPARE(history().size(), 3);
        // The newest address is also the text of the address box.
        QCOMPARE(window->Text1->Text(), u"file:///A.html"_s);
    }

    void selectingTheNewEntryStartsNoNavigation()
    {
        browser->complete(u"file:///a.html"_s, u"A"_s);
        browser->complete(u"file:///b.html"_s, u"B"_s);
        // Putting the completed address into the address box must not start a navigation of its
        // own: nothing is navigated, no suppression is left set and no busy poll runs.
        QVERIFY(browser->navigated.isEmpty());
        QVERIFY(!window->SuppressNavigate());
        QVERIFY(!window->timTimer->isActive());
    }

    void completedNavigationReloadsTheShadowCopy()
    {
        sandbox->write(u"a.html"_s, "stored");
        window->setCurrentFile(sandbox->path(u"a.html"_s));
        window->RichTextBox1->setText(u"editing"_s);
        // The editor differs from the stored file, so the completed navigation reloads
        // RichTextBox2 from disk while the editor keeps its text.
        browser->complete(u"file:///elsewhere"_s, u"E"_s);
        QCOMPARE(window->RichTextBox2->Text(), u"stored"_s);
        QCOMPARE(window->RichTextBox1->Text(), u"editing"_s);
        // Once the two agree, a completed navigation leaves the copy alone.
        sandbox->write(u"a.html"_s, "changed on disk");
        window->RichTextBox1->setText(u"stored"_s);
        // Editor and copy now agree, so the new disk content must not be read into the copy.
        browser->complete(u"file:///elsewhere"_s, u"E"_s);
        QCOMPARE(window->RichTextBox2->Text(), u"stored"_s);
    }

    void captionShowsBusyWhileAToolbarNavigationLoads()
    {
        browser->name = u"Page"_s;
        browser->busy = true;
        QVERIFY(clickToolbar(u"Refresh"_s));
        QCOMPARE(browser->calls.last(), u"Refresh"_s);
        // A toolbar navigation starts timTimer to poll the busy flag; QTRY waits for its ticks to
        // show the busy caption and, once busy clears, the page name, after which the timer stops.
        QVERIFY(window->timTimer->isActive());
        QTRY_COMPARE(window->windowTitle(), u"作業中..."_s);
        browser->busy = false;
        QTRY_COMPARE(window->windowTitle(), u"Page"_s);
        QVERIFY(!window->timTimer->isActive());
    }

    void stopClearsTheTimerAndNamesThePageAtOnce()
    {
        browser->name = u"Half"_s;
        browser->busy = true;
        QVERIFY(clickToolbar(u"Stop"_s));
        QVERIFY(!window->timTimer->isActive());
        QVERIFY(!browser->busy);
        // No waiting is needed: Stop stops the poll, leaves the preview no longer busy and sets
        // the page name straight away.
        QCOMPARE(window->windowTitle(), u"Half"_s);
    }

    void statusTextFollowsTheBrowsersFlag()
    {
        emit browser->StatusTextChange(u"file:///link.html"_s);
        QCOMPARE(window->statusPanelText->text(), u"file:///link.html"_s);
        browser->statusBar = false;
        emit browser->StatusTextChange(u"file:///other.html"_s);
        // With the flag off the panel is emptied, not left holding the previous text.
        QCOMPARE(window->statusPanelText->text(), QString());
    }

    void statusTextNeverHidesTheProgramsMessages()
    {
        window->setCurrentFile(QString());
        // Saving with no current file leaves a program message, which later hover text from the
        // preview must not replace.
        window->SaveAndUpdate();
        const QString message = window->message();
        QVERIFY(!message.isEmpty());
        emit browser->StatusTextChange(u"hover"_s);
        QCOMPARE(window->message(), message);
    }

    // ---------------------------------------------------------------- toolbar

    void toolbarRoutesEachKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("timerOn");
        // Each row gives the key, the one preview call it should make and whether timTimer runs
        // afterwards; file and separate make no preview call but still leave the timer on.
        QTest::newRow("Back") << u"Back"_s << u"GoBack"_s << true;
        QTest::newRow("Forward") << u"Forward"_s << u"GoForward"_s << true;
        QTest::newRow("Refresh") << u"Refresh"_s << u"Refresh"_s << true;
        QTest::newRow("Home") << u"Home"_s << u"GoHome"_s << true;
        QTest::newRow("Search") << u"Search"_s << u"GoSearch"_s << true;
        QTest::newRow("Stop") << u"Stop"_s << u"Stop"_s << false;
        QTest::newRow("file") << u"file"_s << QString() << true;
        QTest::newRow("separate") << u"separate"_s << QString() << true;
    }

    void toolbarRoutesEachKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, call);
        QFETCH(bool, timerOn);
        QVERIFY(clickToolbar(key));
        // value(0) is an empty string when no call was made, so this also matches keys that call
        // nothing; the size check then rules out extra calls.
        QCOMPARE(browser->calls.value(0), call);
        QCOMPARE(browser->calls.size(), call.isEmpty() ? 0 : 1);
        QCOMPARE(window->timTimer->isActive(), timerOn);
    }

    void unknownKeysRunNothingAndLeaveTheTimerOn_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("wrong case") << u"back"_s;
        QTest::newRow("unknown") << u"nothing"_s;
        QTest::newRow("empty") << QString();
    }

    void unknownKeysRunNothingAndLeaveTheTimerOn()
    {
        QFETCH(QString, key);
        QAction stray;
        stray.setData(key);
        // An action whose data holds the key goes straight to RunToolbarCommand, so keys with no
        // toolbar button can be tried.
        window->RunToolbarCommand(&stray);
        QVERIFY(browser->calls.isEmpty());
        QCOMPARE(shownPanels(), u"none"_s);
        QCOMPARE(exits, 0);
        // An unmatched key opens no panel and ends nothing, yet timTimer is still left running.
        QVERIFY(window->timTimer->isActive());
    }

    void onlyTheToolbarSetsTheCaptionAgainAfterAViewChange()
    {
        QVERIFY(showWindow());
        browser->complete(u"file:///page.html"_s, u"Page"_s);
        // A caption set by hand shows whether a view change rewrites it: M1_7 leaves it and starts
        // no poll, while the htmlonly toolbar key polls and puts the page name back.
        window->setWindowTitle(u"Tolvane"_s);
        QVERIFY(chooseMenuItem(window->M1_7));
        QVERIFY(!window->timTimer->isActive());
        QCOMPARE(window->windowTitle(), u"Tolvane"_s);
        QVERIFY(clickToolbar(u"htmlonly"_s));
        QTRY_COMPARE(window->windowTitle(), u"Page"_s);
        QVERIFY(!window->timTimer->isActive());
    }

    // ---------------------------------------------------------------- layout

    void layoutFormulasAtTheWorkedWidth()
    {
        // The formulas themselves, at exactly W = 12000 twips, H = 9000.
        window->setWindowState(Qt::WindowNoState);
        window->show();
        // Fixing the central widget at 12000 x 9000 twips makes ScaleWidth exact, so whole
        // rectangles can be compared.
        window->centralWidget()->setFixedSize(twips::toPixelsX(12000), twips::toPixelsY(9000));
        window->adjustSize();
        QTRY_COMPARE(window->ScaleWidth(), 12000.0);
        window->ShowSplit();
        QVERIFY(window->RichTextBox1->isVisible() && window->WebBrowser1->isVisible());
        QCOMPARE(twips::geometry(window->Text1), QRectF(120, 2160, 11900, 300));
        // 5900 is W/2 - 100 at W = 12000; the preview starts at 6050 with the same width, both
        // 6140 tall from 2520.
        QCOMPARE(twips::geometry(window->RichTextBox1), QRectF(120, 2520, 5900, 6140));
        QCOMPARE(twips::geometry(window->WebBrowser1), QRectF(6050, 2520, 5900, 6140));
        QCOMPARE(twips::geometry(window->Dir1).height(), 1140.0);
        // HTML only: the preview takes the address box's left; the hidden editor
        // keeps the geometry of the last pass.
        window->ShowHtmlOnly();
        QVERIFY(!window->RichTextBox1->isVisible() && window->WebBrowser1->isVisible());
        QCOMPARE(twips::geometry(window->WebBrowser1), QRectF(120, 2520, 11900, 6140));
        QCOMPARE(twips::geometry(window->RichTextBox1), QRectF(120, 2520, 5900, 6140));
        window->ShowCodeOnly();
        QVERIFY(window->RichTextBox1->isVisible() && !window->WebBrowser1->isVisible());
        // In code-only view the editor is 11600 wide, while the hidden preview keeps the 11900 of
        // the HTML-only pass.
        QCOMPARE(twips::geometry(window->RichTextBox1), QRectF(120, 2520, 11600, 6140));
        QCOMPARE(twips::geometry(window->WebBrowser1), QRectF(120, 2520, 11900, 6140));
    }

    void everyLayoutRewritesThePlacement()
    {
        window->setWindowState(Qt::WindowNoState);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Removing the file first means the comparison reads only what this layout wrote.
        QFile::remove(sandbox->path(u"DATA.ini"_s));
        QVERIFY(chooseMenuItem(window->M1_6));
        const QRect outer = window->frameGeometry();
        // Expected content: a state line that is 0 here and 1 once minimized, then the outer
        // height and width in rounded twips, each ending in CRLF.
        QCOMPARE(sandbox->read(u"DATA.ini"_s),
                 QByteArray("0\r\n") +
                     QByteArray::number(qRound(twips::fromPixelsY(outer.height()))) + "\r\n" +
                     QByteArray::number(qRound(twips::fromPixelsX(outer.width()))) + "\r\n");

        window->showMinimized();
        // QTRY, because the minimize reaches the window and its rewrite of the file later.
        QTRY_VERIFY(sandbox->read(u"DATA.ini"_s).startsWith("1\r\n"));
    }

    void restoreKeepsTheHiddenPaneHidden()
    {
        window->show();
        window->ShowCodeOnly();
        // Code only hides the preview; RefreshAll sets the mode back to split, yet must not show
        // the preview again.
        window->RefreshAll();
        QCOMPARE(window->ViewMode(), form1::ViewSplit);
        QVERIFY(!window->WebBrowser1->isVisible());
        window->LayoutPanes();
        const double W = window->ScaleWidth();
        // LayoutPanes sizes the editor as in split, W/2 - 100 wide, e.g. 5900 at W = 12000.
        QCOMPARE(twips::geometry(window->RichTextBox1).width(), W / 2 - 100);
        window->ShowSplit();
        QVERIFY(window->WebBrowser1->isVisible());
    }

    void unwritablePlacementIsSkippedSilently()
    {
        // A folder named DATA.ini makes writing the placement fail, and that failure must leave no
        // message.
        QDir().mkdir(sandbox->path(u"DATA.ini"_s)); // a folder where the file should be
        window->show();
        window->ShowSplit();
        QVERIFY(window->message().isEmpty());
    }
};

// Generates main, which runs every private slot of the class, with init and cleanup around each
// test.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
