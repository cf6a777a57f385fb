// The window with the real browser engine: the restored page, saving and
// updating, typed addresses, the history and the caption, as a user sees them.
#include "components/liveview.h"
#include "components/shadowtext.h"
#include "components/sourceeditor.h"
#include "components/webenginebrowser.h"
#include "support/person.h"
#include "support/sandbox.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

class TestPreview : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox;
    // Owned by the test and reset before the sandbox in cleanup, so the window is destroyed while
    // the files it loaded still exist.
    std::unique_ptr<form1> window;

    // Builds the address the window shows and records for a sandbox file, as a file URL of the
    // sandbox's absolute path. The history and address box hold this form even when a plain path
    // was typed, so comparisons must use it.
    QString fileUrl(const QString &relative) const
    {
        return QUrl::fromLocalFile(sandbox->path(relative)).toString();
    }

    // Reads the entries of the address box from top to bottom. The tests expect the newest address
    // first, so order matters in every comparison.
    QStringList history() const
    {
        QStringList entries;
        for (int i = 0; i < window->Text1->count(); ++i)
            entries << window->Text1->itemText(i);
        return entries;
    }

    // Finds the action through the window by its key and clicks its button through
    // person::clickToolButton. The result is nodiscard because a false return would otherwise let
    // a test go on as if the click had happened.
    [[nodiscard]] bool clickToolbar(const QString &key)
    {
        // toolbarAction takes a char pointer. The temporary Latin-1 array lives until the end of
        // the full expression, which covers the call.
        return person::clickToolButton(window->tbToolBar,
                                       window->toolbarAction(key.toLatin1().constData()));
    }

    // A press on the toolbar button with the key, where the button is.
    void pressToolbar(const QString &key)
    {
        // Matches on the action's data, not its caption, and clicks every match. With no match
        // nothing happens and nothing is reported, so only the later checks in a test show it.
        for (QAction *action : window->tbToolBar->actions())
            if (action->data().toString() == key)
                QTest::mouseClick(window->tbToolBar->widgetForAction(action), Qt::LeftButton);
    }

    // qobject_cast gives null if WebBrowser1 is not a WebEngineBrowser. The helpers below use the
    // result without checking, so they assume the window was built with the engine browser.
    WebEngineBrowser *engineBrowser() const
    {
        return qobject_cast<WebEngineBrowser *>(window->WebBrowser1);
    }

    // Ends the process that draws the preview's page, as the system's memory
    // killer or a user with kill -9 does; its id, or 0.
    qint64 killRenderer() const
    {
        // A pid of zero or less means there is no process to end. A failed kill also returns 0, so
        // callers check for pid > 0 before expecting the crash to be reported.
        const qint64 pid = engineBrowser()->view()->page()->renderProcessPid();
        if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0)
            return 0;
        return pid;
    }

    // runJavaScript answers asynchronously. This waits, processing events, until the callback sets
    // the flag or 20 seconds pass. ApplicationWorld keeps the script apart from the page's own
    // scripts. On timeout the result is an invalid QVariant, so the caller's comparison fails
    // instead of hanging.
    QVariant pageScript(const QString &script) const
    {
        QVariant answer;
        bool answered = false;
        engineBrowser()->view()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                                       [&](const QVariant &value) {
                                                           answer = value;
                                                           answered = true;
                                                       });
        // qWaitFor keeps the event loop running; without it the callback could never be delivered
        // while this function waits.
        if (!QTest::qWaitFor([&] { return answered; }, 20000))
            return {};
        return answer;
    }

    // Works the same way as pageScript, but runs against the live view's page, which replaces the
    // engine page while the live preview is on.
    QVariant liveScript(const QString &script) const
    {
        QVariant answer;
        bool answered = false;
        engineBrowser()->liveView()->page()->runJavaScript(
            script, QWebEngineScript::ApplicationWorld, [&](const QVariant &value) {
                answer = value;
                answered = true;
            });
        if (!QTest::qWaitFor([&] { return answered; }, 20000))
            return {};
        return answer;
    }

    // Joins the three settings files with '|' so that one comparison taken before and after an
    // action shows that none of them changed. A file that reads as empty still adds its separator,
    // so the joined text keeps its shape.
    QByteArray settingsFiles() const
    {
        return sandbox->read(u"property.ini"_s) + '|' + sandbox->read(u"favorite.ini"_s) + '|' +
               sandbox->read(u"DATA.ini"_s);
    }

private slots:
    // Each test starts from new files and a new window. The recorded state names the site folder
    // twice and then a.html, so every test begins with Page A restored.
    void init()
    {
        sandbox = std::make_unique<Sandbox>();
        sandbox->write(u"site/a.html"_s, "<title>Page A</title><p id=p>a</p>\r\n");
        sandbox->write(u"site/b.html"_s, "<title>Page B</title><p>b</p>\r\n");
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s),
                            sandbox->path(u"site/a.html"_s));
        window = std::make_unique<form1>();
        // An empty function stands in for endProgram, so whatever the window does through it
        // cannot end the test run.
        window->endProgram = [] {};
        window->show();
        // The window must be active before any test sends it keys or clicks; otherwise the input
        // may go elsewhere.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        // The window is destroyed first, while the sandbox folder it may still be using still
        // exists.
        window.reset();
        sandbox.reset();
    }

    void startShowsTheRecordedPage()
    {
        // QTRY_ is needed because the engine loads the restored page asynchronously. The caption
        // follows the page's title element.
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        QCOMPARE(history(), QStringList{fileUrl(u"site/a.html"_s)});
        QCOMPARE(window->Text1->Text(), fileUrl(u"site/a.html"_s));
        QCOMPARE(window->CurrentFile(), sandbox->path(u"site/a.html"_s));
        // The first completed navigation loads the stored page into the shadow copy.
        QCOMPARE(window->RichTextBox2->Text(), u"<title>Page A</title><p id=p>a</p>\r\n"_s);
        // Once the first load has completed, the busy timer must have stopped.
        QVERIFY(!window->timTimer->isActive());
    }

    void saveAndUpdateWritesAndShowsThePage()
    {
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        // replaceAll sets the editor's whole text. The click on Command1 then writes it to the
        // current file and updates the preview.
        window->RichTextBox1->replaceAll(u"<title>Page A2</title><p id=p>a2</p>\r\n"_s);
        QTest::mouseClick(window->Command1, Qt::LeftButton);
        // This is checked right after the click, without QTRY, so the file must already be written
        // when the click returns. The bytes equal the editor text exactly, including the CRLF.
        QCOMPARE(sandbox->read(u"site/a.html"_s),
                 QByteArray("<title>Page A2</title><p id=p>a2</p>\r\n"));
        QTRY_COMPARE(window->windowTitle(), u"Page A2"_s);
        // Saving and reloading the same file keeps a single history entry instead of adding a
        // duplicate.
        QCOMPARE(history(), QStringList{fileUrl(u"site/a.html"_s)});
        QVERIFY(window->message().isEmpty());

        auto *browser = qobject_cast<WebEngineBrowser *>(window->WebBrowser1);
        QVERIFY(browser);
        QVariant text;
        // Reads the paragraph in the engine's page, which shows that the content was reloaded and
        // not just the caption. The callback can arrive later, so QTRY_COMPARE polls the captured
        // value.
        browser->view()->page()->runJavaScript(u"document.getElementById('p').textContent"_s,
                                               QWebEngineScript::ApplicationWorld,
                                               [&text](const QVariant &result) { text = result; });
        QTRY_COMPARE(text.toString(), u"a2"_s);
    }

    void typedAddressShowsBusyThenThePage()
    {
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        QStringList captions;
        // Every caption change is recorded, because the busy caption lasts only briefly and is
        // already replaced by the time the load ends.
        connect(window.get(), &QWidget::windowTitleChanged, this,
                [&captions](const QString &caption) { captions << caption; });
        person::click(window->Text1->lineEdit());
        person::press(Qt::Key_A, Qt::ControlModifier);
        // A plain path is typed after Ctrl+A selects the old address. The Return that follows
        // starts the navigation.
        person::type(sandbox->path(u"site/b.html"_s));
        person::press(Qt::Key_Return);
        // This is checked without waiting: the busy timer must already be running when Return has
        // been handled.
        QVERIFY(window->timTimer->isActive());
        QTRY_COMPARE(window->windowTitle(), u"Page B"_s);
        QTRY_VERIFY(!window->timTimer->isActive());
        // The busy caption can only be found among the recorded changes, since the title is now
        // Page B. The failure message lists every caption seen, separated by '|'.
        QVERIFY2(captions.contains(u"作業中..."_s), qPrintable(captions.join(u'|')));
        // The typed path was recorded as a file URL and placed above a.html.
        QCOMPARE(history(), (QStringList{fileUrl(u"site/b.html"_s), fileUrl(u"site/a.html"_s)}));

        // Back returns to the first page, which moves to the top of the history.
        QVERIFY(clickToolbar(u"Back"_s));
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        // Going back reorders the history instead of adding to it: there are still two entries,
        // with a.html now on top.
        QCOMPARE(history(), (QStringList{fileUrl(u"site/a.html"_s), fileUrl(u"site/b.html"_s)}));
    }

    void backWithNowhereToGoIsQuiet()
    {
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        // The caption is changed by hand, so the check after Back shows that the window set it
        // again, not just that it stayed the same.
        window->setWindowTitle(u"x"_s);
        // There is no earlier page, yet the click still counts as made. What is expected is only
        // that the caption returns to the page title, with no message and no running timer.
        QVERIFY(clickToolbar(u"Back"_s));
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        QVERIFY(window->message().isEmpty());
        QTRY_VERIFY(!window->timTimer->isActive());
    }

    // The process that draws the page is killed while the page is shown: the
    // window says so, nothing waits, nothing of the document is touched, and
    // each way a user would try brings the page back.
    void killedPreviewIsToldAndComesBack_data()
    {
        // The value picks which recovery branch the test takes after the kill. The row names are
        // only labels.
        QTest::addColumn<QString>("wayBack");
        QTest::newRow("再表示") << u"refresh"_s;
        QTest::newRow("保存・更新") << u"save"_s;
        QTest::newRow("the address chosen in the history") << u"history"_s;
    }

    void killedPreviewIsToldAndComesBack()
    {
        QFETCH(QString, wayBack);
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        QTRY_VERIFY(!window->timTimer->isActive());
        // An unsaved edit at the end of the first line.
        QWidget *editor = window->RichTextBox1->viewport();
        // The click lands five pixels in from the right edge of the first line, which puts the
        // cursor at that line's end, just before its CRLF.
        QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(editor->width() - 5, 5));
        QVERIFY(QApplication::focusWidget());
        // Keys go to the widget that took focus from the viewport click, and that widget is
        // checked to exist just above.
        QTest::keyClicks(QApplication::focusWidget(), u"<b>x</b>"_s);
        const QString edited = window->RichTextBox1->Text();
        // The typed markup sits before the CRLF, which confirms that the cursor was at the end of
        // line one.
        QCOMPARE(edited, u"<title>Page A</title><p id=p>a</p><b>x</b>\r\n"_s);
        const QString shadow = window->RichTextBox2->Text();
        const QString current = window->CurrentFile();
        const QByteArray settings = settingsFiles();

        // The text, the shadow copy, the current file and the settings are all captured before the
        // kill, so the checks below can prove that none of them moved.
        const qint64 pid = killRenderer();
        QVERIFY(pid > 0);
        QTRY_VERIFY(window->message().contains(u"強制終了"_s));
        // The message must name the refresh button. The failure output shows the whole message.
        QVERIFY2(window->message().contains(u"「再表示」"_s), qPrintable(window->message()));
        // Right after the message, the browser is not busy and the timer is off, so nothing keeps
        // waiting for a load that will never finish.
        QVERIFY(!window->WebBrowser1->Busy());
        QVERIFY(!window->timTimer->isActive());
        QTextBrowser *notice = engineBrowser()->notice();
        QVERIFY(notice->isVisible());
        QVERIFY(notice->toPlainText().contains(u"「再表示」"_s));
        // The caption stays the plain page title. A kill during a load gets a suffixed caption
        // instead.
        QCOMPARE(window->windowTitle(), u"Page A"_s);
        // The document and the settings stay as they were.
        QCOMPARE(window->RichTextBox1->Text(), edited);
        QVERIFY(window->RichTextBox1->isModified());
        QCOMPARE(window->RichTextBox2->Text(), shadow);
        QCOMPARE(window->CurrentFile(), current);
        QCOMPARE(settingsFiles(), settings);
        // The file still holds its old bytes: the kill did not save the unsaved edit.
        QCOMPARE(sandbox->read(u"site/a.html"_s),
                 QByteArray("<title>Page A</title><p id=p>a</p>\r\n"));

        if (wayBack == u"refresh"_s) {
            pressToolbar(u"Refresh"_s);
        } else if (wayBack == u"save"_s) {
            QTest::mouseClick(window->Command1, Qt::LeftButton);
        } else {
            // The list opens from the arrow at the right end of the box; Enter
            // there chooses the entry highlighted, the page shown.
            QComboBox *box = window->Text1;
            // A click six pixels in from the right edge, at half the height, hits the drop-down
            // arrow that opens the list.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
            QTRY_VERIFY(box->view()->isVisible());
            // Return goes to the open list, which has focus. It chooses the highlighted entry, the
            // page already shown.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(!box->view()->isVisible());
        }
        // Checked at once, without QTRY: taking any way back clears the message before the reload
        // ends.
        QVERIFY(window->message().isEmpty());
        // Starting a new render process can take a while, hence the 20 second waits.
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!window->WebBrowser1->Busy(), 20000);
        // The paragraph is 'a' in every row, because the edit was typed after the paragraph.
        QCOMPARE(pageScript(u"document.getElementById('p').textContent"_s).toString(), u"a"_s);
        const qint64 newPid = engineBrowser()->view()->page()->renderProcessPid();
        // A different, positive pid shows that a new render process now draws the page.
        QVERIFY(newPid > 0 && newPid != pid);
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        QTRY_VERIFY(!window->timTimer->isActive());
        QVERIFY(window->message().isEmpty());
        // None of the ways back added a history entry.
        QCOMPARE(history(), QStringList{fileUrl(u"site/a.html"_s)});
        if (wayBack == u"save"_s) {
            // Only saving writes the edit. So only in that row does the page have a b element, and
            // does the file equal the editor text as UTF-8.
            QCOMPARE(pageScript(u"document.querySelector('b').textContent"_s).toString(), u"x"_s);
            QCOMPARE(sandbox->read(u"site/a.html"_s), edited.toUtf8());
        } else {
            // Refresh and the history both reload the stored file and leave the edit unsaved in
            // the editor.
            QCOMPARE(window->RichTextBox1->Text(), edited);
            QVERIFY(window->RichTextBox1->isModified());
        }
    }

    // Killed while a typed address loads: the busy caption and its timer end as
    // for a failed load, and 再表示 goes to the address that was typed.
    void killedWhileLoadingEndsTheWait()
    {
        // 100000 lines make the load last long enough for the kill to land while the browser is
        // still busy.
        QByteArray large = "<title>Large</title>";
        for (int i = 0; i < 100000; ++i)
            large += "<p>長いページの一行 line of a large page</p>\n";
        sandbox->write(u"site/large.html"_s, large);
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        QTRY_VERIFY(!window->timTimer->isActive());

        person::click(window->Text1->lineEdit());
        person::press(Qt::Key_A, Qt::ControlModifier);
        person::type(sandbox->path(u"site/large.html"_s));
        person::press(Qt::Key_Return);
        // Killed once the process reads the new page.
        QTRY_COMPARE_WITH_TIMEOUT(engineBrowser()->view()->title(), u"Large"_s, 20000);
        QVERIFY(window->WebBrowser1->Busy());
        const qint64 pid = killRenderer();
        QVERIFY(pid > 0);

        QTRY_VERIFY(!window->timTimer->isActive());
        QTRY_VERIFY(window->message().contains(u"強制終了"_s));
        QVERIFY(!window->WebBrowser1->Busy());
        // A kill during a load adds the suffix to the page's title in the caption, as a failed
        // load does.
        QCOMPARE(window->windowTitle(), u"Large（表示できません）"_s);
        // The typed address stays in the box and on top of the history, which is why Refresh goes
        // there and not back to a.html.
        QCOMPARE(window->Text1->Text(), fileUrl(u"site/large.html"_s));
        QCOMPARE(history(),
                 (QStringList{fileUrl(u"site/large.html"_s), fileUrl(u"site/a.html"_s)}));
        QVERIFY(engineBrowser()->notice()->isVisible());

        pressToolbar(u"Refresh"_s);
        // Refresh reloads the large page in a new process. The caption loses its suffix once the
        // timer stops.
        QTRY_VERIFY_WITH_TIMEOUT(!window->timTimer->isActive(), 20000);
        QCOMPARE(window->windowTitle(), u"Large"_s);
        QVERIFY(!engineBrowser()->notice()->isVisible());
        QVERIFY(window->message().isEmpty());
        const qint64 newPid = engineBrowser()->view()->page()->renderProcessPid();
        QVERIFY(newPid > 0 && newPid != pid);
        // All 100000 paragraphs exist, so the page was loaded whole and not cut at the kill.
        QCOMPARE(pageScript(u"document.querySelectorAll('p').length"_s).toInt(), 100000);
    }
    // The live preview with the engine: the editor's text shown with its relative
    // image, no navigation reported, the history, the address and the caption
    // left alone; back goes to the page before, past every live page.
    void livePreviewIsNoNavigation()
    {
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        // The single click selects row 1 of the list and the double click opens it; rowPlace gives
        // the point inside that row. The caption Page B confirms which file was opened.
        QTest::mouseClick(
            window->Combo1->list()->viewport(), Qt::LeftButton, {},
            person::rowPlace(window->Combo1->list(), window->Combo1->list()->model()->index(1, 0)));
        QTest::mouseDClick(
            window->Combo1->list()->viewport(), Qt::LeftButton, {},
            person::rowPlace(window->Combo1->list(), window->Combo1->list()->model()->index(1, 0)));
        QTRY_COMPARE(window->windowTitle(), u"Page B"_s);
        // A 2 by 3 pixel image beside the page.
        sandbox->write(
            u"site/dot.gif"_s,
            QByteArray::fromBase64("R0lGODlhAgADAIAAAP///wAAACH5BAAAAAAALAAAAAACAAMAAAIDhH8FADs="));
        const QStringList before = history();
        const QString address = window->Text1->Text();
        const QByteArray files = settingsFiles();
        // NavigateComplete2 counts real navigations, and LiveShown signals that the live page has
        // been drawn.
        QSignalSpy navigations(window->WebBrowser1, &BrowserView::NavigateComplete2);
        QSignalSpy shown(window->WebBrowser1, &BrowserView::LiveShown);

        // Turning the live preview on must emit LiveShown within 20 seconds before any typing
        // starts.
        QVERIFY(person::clickToolButton(window->tbToolBar, window->liveToggle));
        QVERIFY(shown.wait(20000));
        QTest::mouseClick(window->RichTextBox1->viewport(), Qt::LeftButton);
        QTRY_VERIFY(window->RichTextBox1->hasFocus());
        // Ctrl+End moves the cursor to the end of the text, so the image tag is appended after the
        // page's content.
        person::press(Qt::Key_End, Qt::ControlModifier);
        person::type(u"<img id=dot src=dot.gif>"_s);
        // The script gives 0 until the element exists and its image has loaded. A natural height
        // of 3 shows that the relative src was resolved against the page's own folder.
        QTRY_COMPARE_WITH_TIMEOUT(liveScript(u"document.getElementById('dot') ? "
                                             u"document.getElementById('dot').naturalHeight : 0"_s)
                                      .toInt(),
                                  3, 20000);
        // Showing edited text live counts as no navigation. The history, address box, caption,
        // location, settings and file on disk all stay unchanged.
        QCOMPARE(navigations.size(), 0);
        QCOMPARE(history(), before);
        QCOMPARE(window->Text1->Text(), address);
        QCOMPARE(window->windowTitle(), u"Page B"_s);
        QCOMPARE(window->WebBrowser1->LocationURL(), fileUrl(u"site/b.html"_s));
        QCOMPARE(settingsFiles(), files);
        QVERIFY(!sandbox->read(u"site/b.html"_s).contains("dot.gif"));

        // Back goes past every live page to Page A. The stacked layout shows the engine view again
        // in place of the live view.
        QVERIFY(clickToolbar(u"Back"_s));
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        QCOMPARE(window->WebBrowser1->LocationURL(), fileUrl(u"site/a.html"_s));
        QCOMPARE(engineBrowser()->view(),
                 engineBrowser()->findChild<QStackedLayout *>()->currentWidget());
    }

    // The keyboard focus in the preview stays in the preview as the live page
    // takes the engine page's place and gives it back; focus elsewhere stays there.
    void focusInThePreviewGoesWithTheLivePage()
    {
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        WebEngineBrowser *engine = engineBrowser();
        // True when the focused widget is the page itself or one of its descendants. Only the
        // engine's focus proxy child really holds focus.
        const auto focusIn = [](QWidget *page) {
            QWidget *focused = QApplication::focusWidget();
            return focused && (focused == page || page->isAncestorOf(focused));
        };
        // The focus proxy only appears once the engine has set up the view, so it is polled before
        // being clicked.
        QTRY_VERIFY(engine->view()->focusProxy());
        person::click(engine->view()->focusProxy());
        QTRY_VERIFY(focusIn(engine->view()));

        QSignalSpy shown(window->WebBrowser1, &BrowserView::LiveShown);
        QVERIFY(person::clickToolButton(window->tbToolBar, window->liveToggle));
        QVERIFY(shown.wait(20000));
        // With focus in the preview, showing the live page moves focus onto it, and turning the
        // live page off moves focus back.
        QTRY_VERIFY(focusIn(engine->liveView()));
        QVERIFY(person::clickToolButton(window->tbToolBar, window->liveToggle));
        QTRY_VERIFY(focusIn(engine->view()));

        person::click(window->RichTextBox1->viewport());
        QTRY_VERIFY(window->RichTextBox1->hasFocus());
        QVERIFY(person::clickToolButton(window->tbToolBar, window->liveToggle));
        QVERIFY(shown.wait(20000));
        // With focus in the editor, the toggle leaves focus where it is. This is checked at once,
        // without polling, after each toggle.
        QVERIFY(window->RichTextBox1->hasFocus());
        QVERIFY(person::clickToolButton(window->tbToolBar, window->liveToggle));
        QVERIFY(window->RichTextBox1->hasFocus());
    }

    // A page beyond what the engine takes as text is shown all the same.
    void aLargeLivePageIsShown()
    {
        QTRY_COMPARE(window->windowTitle(), u"Page A"_s);
        QString large = u"<title>Large</title>"_s;
        // The loop stops at the first size of at least 2 * 1024 * 1024 characters. The marked last
        // paragraph is then read back, which shows the whole text arrived and not a cut prefix.
        while (large.size() < 2 * 1024 * 1024)
            large += u"<p>line of text in a large page</p>\n"_s;
        large += u"<p id=last>end</p>"_s;
        window->RichTextBox1->setText(large);
        QSignalSpy shown(window->WebBrowser1, &BrowserView::LiveShown);
        QVERIFY(person::clickToolButton(window->tbToolBar, window->liveToggle));
        // A page this large takes longer to show, hence the 60 second waits.
        QVERIFY(shown.wait(60000));
        QTRY_COMPARE_WITH_TIMEOUT(
            liveScript(
                u"document.getElementById('last') ? document.getElementById('last').textContent : ''"_s)
                .toString(),
            u"end"_s, 60000);
    }
};

// Creates the application and runs each private slot as a test, with init before it and cleanup
// after it.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
