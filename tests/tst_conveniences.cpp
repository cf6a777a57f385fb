// The helpers beside the designed commands, used as a person uses them: the
// keys of the commands, Tab through the controls, the find bar, the live
// preview, and the lists and preview that follow the disk. The preview is a
// scripted stand-in that records what it is asked.
#include "components/sourceeditor.h"
#include "editing/findbar.h"
#include "files/filelist.h"
#include "files/folderwatch.h"
#include "support/person.h"
#include "support/windowfixture.h"
#include "window/controls.h"
#include "window/form1.h"

#include <Qsci/qscicommandset.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <cstdio>

using namespace Qt::StringLiterals;

class TestConveniences : public QObject, WindowFixture {
    Q_OBJECT

    // A folder "site" with three pages listed in the chooser; a.html is the
    // recorded document, open in the editor.
    [[nodiscard]] bool openSite()
    {
        sandbox->write(u"site/a.html"_s, "<p>a</p>\n");
        sandbox->write(u"site/b.html"_s, "<p>b</p>\n");
        sandbox->write(u"site/c.html"_s, "<p>c</p>\n");
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s),
                            sandbox->path(u"site/a.html"_s));
        HELPER_CHECK(showWindow());
        HELPER_COMPARE(window->Combo1->entries(),
                       (QStringList{u"a.html"_s, u"b.html"_s, u"c.html"_s}));
        return true;
    }

    QString site(const QString &name) const { return sandbox->path(u"site/"_s + name); }

    // The editor holds this text, and has the focus with the caret at its start.
    [[nodiscard]] bool editorWith(const QString &text)
    {
        if (!window->isVisible())
            HELPER_CHECK(showWindow());
        window->RichTextBox1->setText(text);
        person::click(window->RichTextBox1->viewport());
        HELPER_TRY_CHECK(window->RichTextBox1->hasFocus());
        person::press(Qt::Key_Home, Qt::ControlModifier);
        return true;
    }

    QString selected() const { return window->RichTextBox1->selectedText(); }
    long selectionStart() const
    {
        return window->RichTextBox1->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    }

    // Every key the window binds where the editor may have the focus: its
    // actions' (not those that work only in another control) and the save button's.
    QList<QKeySequence> windowKeys() const
    {
        QList<QKeySequence> keys{window->Command1->shortcut()};
        for (QAction *action : window->findChildren<QAction *>())
            if (action->shortcutContext() == Qt::WindowShortcut)
                keys += action->shortcuts();
        return keys;
    }

private slots:
    void init() { startWindowTest(); }
    void cleanup() { endWindowTest(); }

    // ---------------------------------------------------------------- keys

    // Ctrl+S is a click of 保存・更新: the file written, the preview sent to the
    // address box's text, and a failure told as the button tells it.
    void ctrlSSavesAndUpdates()
    {
        QVERIFY(openSite());
        person::click(window->RichTextBox1->viewport());
        QTRY_VERIFY(window->RichTextBox1->hasFocus());
        person::press(Qt::Key_End, Qt::ControlModifier);
        person::type(u"<p>typed</p>"_s);
        const QString address = window->Text1->Text();
        browser->navigated.clear();
        person::press(Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(browser->navigated, QStringList{address});
        QVERIFY(sandbox->read(u"site/a.html"_s).endsWith("<p>typed</p>"));
        QVERIFY(window->RichTextBox1->hasFocus());

        window->setCurrentFile(QString());
        person::press(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(window->message().contains(u"保存先のファイルが選ばれていません"_s));
    }

    // The browser's keys go through the toolbar's routing: the command, and the
    // busy poll after it, wherever the focus is.
    void browserKeysRunTheirToolbarCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("call");
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << u"Refresh"_s;
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << u"GoBack"_s;
        QTest::newRow("Alt+Right") << int(Qt::Key_Right) << int(Qt::AltModifier) << u"GoForward"_s;
    }

    void browserKeysRunTheirToolbarCommands()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, call);
        QVERIFY(editorWith(u"text"_s));
        QSignalSpy polls(window->timTimer, &QTimer::timeout);
        browser->calls.clear();
        person::press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(browser->calls, QStringList{call});
        QVERIFY(polls.wait());
        QCOMPARE(window->RichTextBox1->Text(), u"text"_s);
    }

    // Esc stops a load in the preview; in the editor it stays the editor's.
    void escapeStopsOnlyInThePreview()
    {
        QVERIFY(editorWith(u"text"_s));
        browser->busy = true;
        person::press(Qt::Key_Escape);
        QVERIFY(!browser->calls.contains(u"Stop"_s));

        browser->setFocusPolicy(Qt::StrongFocus);
        person::click(browser);
        QTRY_VERIFY(browser->hasFocus());
        person::press(Qt::Key_Escape);
        QTRY_VERIFY(browser->calls.contains(u"Stop"_s));
        QVERIFY(!window->timTimer->isActive());
    }

    void addressKeysSelectTheAddress_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Alt+D") << int(Qt::Key_D) << int(Qt::AltModifier);
        QTest::newRow("F6") << int(Qt::Key_F6) << int(Qt::NoModifier);
    }

    void addressKeysSelectTheAddress()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QVERIFY(openSite());
        QVERIFY(editorWith(u"text"_s));
        window->Text1->setText(u"file:///somewhere/page.html"_s);
        person::press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(window->Text1->hasFocus());
        QCOMPARE(window->Text1->lineEdit()->selectedText(), u"file:///somewhere/page.html"_s);
        // What is typed then takes the address's place.
        person::type(u"example.org"_s);
        QCOMPARE(window->Text1->Text(), u"example.org"_s);
        QCOMPARE(window->RichTextBox1->Text(), u"text"_s);
    }

    void ctrlHTogglesTheReplacePanel()
    {
        QVERIFY(editorWith(u"text"_s));
        person::press(Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(window->Frame4->isVisible());
        person::press(Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(!window->Frame4->isVisible());
        QCOMPARE(window->RichTextBox1->Text(), u"text"_s);
    }

    // No key of the window is one the editor binds, and the editor's own keys
    // still work in it.
    void theEditorKeepsItsKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("after");
        // The caret on the first line of "one\ntwo".
        QTest::newRow("Ctrl+D duplicates") << int(Qt::Key_D) << u"one\none\ntwo"_s;
        QTest::newRow("Ctrl+L cuts the line") << int(Qt::Key_L) << u"two"_s;
        QTest::newRow("Ctrl+T transposes") << int(Qt::Key_T) << u"two\none"_s;
    }

    void theEditorKeepsItsKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, after);
        QVERIFY(editorWith(u"one\ntwo"_s));
        if (key == Qt::Key_T)
            person::press(Qt::Key_Down);
        person::press(Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(window->RichTextBox1->Text(), after);

        QsciCommandSet *commands = window->RichTextBox1->standardCommands();
        for (const QKeySequence &sequence : windowKeys()) {
            const int combined = sequence[0].toCombined();
            QVERIFY2(!commands->boundTo(combined), qPrintable(sequence.toString()));
        }
    }

    // Each key is shown in its menu item or tool tip; the captions stay.
    void keysAreShown()
    {
        QCOMPARE(window->M1_12->shortcut(), QKeySequence(u"Ctrl+H"_s));
        QCOMPARE(window->M1_12->text(), u"文字列置換"_s);
        QCOMPARE(window->findAction->shortcut(), QKeySequence(u"Ctrl+F"_s));
        QCOMPARE(window->Command1->text(), u"保存・更新"_s);
        QCOMPARE(window->Command1->toolTip(), u"保存・更新 (Ctrl+S)"_s);
        QCOMPARE(window->Text1->toolTip(), u"アドレス (Alt+D, F6)"_s);
    }

    // Tab goes as a reader does: the chooser row, the address box, the editor
    // (left with Ctrl+Tab, as Tab is a character there), the preview, the open
    // panel; the panel's fields and buttons work from the keyboard.
    void tabGoesInReadingOrder()
    {
        QVERIFY(openSite());
        browser->setFocusPolicy(Qt::StrongFocus);
        window->RichTextBox1->setText(u"abc abc"_s);
        person::press(Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(window->Frame4->isVisible());
        window->Drive1->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window->Drive1->hasFocus());
        QStringList order{person::focused()->objectName()};
        for (int i = 0; i < 11; ++i) {
            if (person::focused() == window->RichTextBox1)
                person::press(Qt::Key_Tab, Qt::ControlModifier);
            else
                person::press(Qt::Key_Tab);
            QWidget *now = person::focused();
            order << (now == window->Text1->lineEdit() ? u"Text1"_s : now->objectName());
        }
        QCOMPARE(order, (QStringList{u"Drive1"_s, u"Dir1"_s, u"Combo1_edit"_s, u"Combo1_list"_s,
                                     u"Command1"_s, u"Text1"_s, u"RichTextBox1"_s, u"WebBrowser1"_s,
                                     u"Text2"_s, u"Text4"_s, u"Command5"_s, u"Check1"_s}));

        // Backwards to the search field, typed into, then the replace button.
        for (int i = 0; i < 3; ++i)
            person::press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(person::focused(), window->Text2);
        person::type(u"abc"_s);
        person::press(Qt::Key_Tab);
        person::type(u"x"_s);
        person::press(Qt::Key_Tab);
        QCOMPARE(person::focused(), window->Command5);
        person::press(Qt::Key_Space);
        QTRY_COMPARE(window->RichTextBox1->Text(), u"x x"_s);
    }

    // ---------------------------------------------------------------- find

    void findAsYouTypeAndStep()
    {
        QVERIFY(editorWith(u"alpha beta Alpha gamma alpha"_s));
        person::press(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(window->findBar->field()->hasFocus());
        person::type(u"alp"_s);
        QCOMPARE(selectionStart(), 0);
        person::type(u"ha"_s);
        QCOMPARE(selected(), u"alpha"_s);
        QTRY_COMPARE(window->findBar->note(), u"1 / 3 件"_s);

        person::press(Qt::Key_Return);
        QCOMPARE(selectionStart(), 11);
        QCOMPARE(window->findBar->note(), u"2 / 3 件"_s);
        person::press(Qt::Key_F3);
        QCOMPARE(selectionStart(), 23);
        person::press(Qt::Key_Return);
        QCOMPARE(selectionStart(), 0);
        QVERIFY(window->findBar->note().contains(u"先頭から続けました"_s));
        person::press(Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(selectionStart(), 23);
        QVERIFY(window->findBar->note().contains(u"末尾から続けました"_s));
        person::press(Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(selectionStart(), 11);

        person::type(u"zz"_s);
        QCOMPARE(window->findBar->note(), u"見つかりません"_s);
        QCOMPARE(selectionStart(), 11);

        person::press(Qt::Key_Escape);
        QTRY_VERIFY(!window->findBar->isVisible());
        QVERIFY(window->RichTextBox1->hasFocus());
        QCOMPARE(window->RichTextBox1->Text(), u"alpha beta Alpha gamma alpha"_s);
    }

    // Ctrl+F takes the selected word (here chosen with a double click) as the search.
    void findStartsWithTheSelection()
    {
        QVERIFY(editorWith(u"one two three two"_s));
        SourceEditor *editor = window->RichTextBox1;
        const QPoint place(
            int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 5L)) + 3,
            int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 5L)) + 5);
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, place);
        QTest::mouseDClick(editor->viewport(), Qt::LeftButton, {}, place);
        QTRY_COMPARE(selected(), u"two"_s);
        person::press(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(window->findBar->field()->hasFocus());
        QCOMPARE(window->findBar->field()->text(), u"two"_s);
        QCOMPARE(window->findBar->field()->selectedText(), u"two"_s);
        QTRY_COMPARE(window->findBar->note(), u"1 / 2 件"_s);
    }

    void matchCaseAndWholeWord_data()
    {
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("note");
        QTest::newRow("neither") << false << false << u"1 / 4 件"_s;
        QTest::newRow("case") << true << false << u"1 / 3 件"_s;
        QTest::newRow("word") << false << true << u"1 / 2 件"_s;
        QTest::newRow("both") << true << true << u"1 / 1 件"_s;
    }

    void matchCaseAndWholeWord()
    {
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QString, note);
        QVERIFY(editorWith(u"cat Cat concat cats"_s));
        person::press(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(window->findBar->isVisible());
        person::type(u"cat"_s);
        auto *caseBox = window->findBar->findChild<QCheckBox *>(u"findMatchCase"_s);
        auto *wordBox = window->findBar->findChild<QCheckBox *>(u"findWholeWord"_s);
        if (matchCase)
            person::click(caseBox);
        if (wholeWord)
            person::click(wordBox);
        QTRY_COMPARE(window->findBar->note(), note);
        QCOMPARE(selected(), u"cat"_s);
    }

    // The bar lies under the text inside the editor's pane: the pane keeps the
    // place the layout gives it, and the text ends above the bar.
    void theBarLiesUnderTheText()
    {
        QVERIFY(editorWith(u"text"_s));
        SourceEditor *editor = window->RichTextBox1;
        const QRect pane = editor->geometry();
        person::press(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(window->findBar->isVisible());
        QCOMPARE(editor->geometry(), pane);
        const QRect bar = window->findBar->geometry();
        QVERIFY(bar.bottom() < editor->height());
        QVERIFY(editor->viewport()->geometry().bottom() < bar.top());
        window->resize(window->width() - 40, window->height() - 40);
        QTRY_VERIFY(editor->viewport()->geometry().bottom() < window->findBar->geometry().top());
        person::press(Qt::Key_Escape);
        QTRY_COMPARE(editor->viewport()->geometry().bottom(),
                     editor->height() - 1 - editor->frameWidth() -
                         (editor->horizontalScrollBar()->isVisible()
                              ? editor->horizontalScrollBar()->height()
                              : 0));
    }

    // Counting stops at its limit and says so.
    void countingStopsAtItsLimit()
    {
        QVERIFY(editorWith(QString(u"a "_s).repeated(FindBar::CountLimit + 50)));
        person::press(Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(window->findBar->isVisible());
        person::type(u"a"_s);
        QTRY_VERIFY(!window->findBar->counting());
        QVERIFY2(window->findBar->note().contains(u"%1 件以上"_s.arg(FindBar::CountLimit)),
                 qPrintable(window->findBar->note()));
    }

    // ---------------------------------------------------------------- live preview

    // While the toggle is on, the editor's text goes to the preview a moment
    // after typing, read against the document's address; nothing is written and
    // no navigation is made.
    void livePreviewFollowsTyping()
    {
        QVERIFY(openSite());
        QVERIFY(doubleClickEntry(0));
        QTRY_COMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
        const QString caption = window->windowTitle();
        const QString address = window->Text1->Text();
        const QString current = window->CurrentFile();
        const QByteArray property = sandbox->read(u"property.ini"_s);
        browser->calls.clear();
        browser->navigated.clear();

        QVERIFY(person::clickToolButton(window->tbToolBar, window->liveToggle));
        QVERIFY(window->liveToggle->isChecked());
        QCOMPARE(browser->calls,
                 QStringList{u"ShowLive:"_s + QUrl::fromLocalFile(site(u"a.html"_s)).toString()});
        QVERIFY(!window->timTimer->isActive());

        person::click(window->RichTextBox1->viewport());
        QTRY_VERIFY(window->RichTextBox1->hasFocus());
        person::press(Qt::Key_End, Qt::ControlModifier);
        person::type(u"<b>live</b>"_s);
        QTRY_VERIFY(browser->liveHtml.endsWith(u"<b>live</b>"_s));
        QCOMPARE(browser->calls.filter(u"ShowLive"_s).size(), 2); // once after the typing

        QCOMPARE(browser->navigated, QStringList());
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(window->Text1->Text(), address);
        QCOMPARE(window->CurrentFile(), current);
        QCOMPARE(sandbox->read(u"site/a.html"_s), QByteArray("<p>a</p>\n"));
        QCOMPARE(sandbox->read(u"property.ini"_s), property);

        // Off again from the menu: the navigated page comes back.
        QVERIFY(person::chooseMenuItem(window->menuBar(), window->liveToggle));
        QVERIFY(!window->liveToggle->isChecked());
        QCOMPARE(browser->calls.last(), u"EndLive"_s);
        person::click(window->RichTextBox1->viewport());
        person::type(u"x"_s);
        QVERIFY(!QSignalSpy(browser, &BrowserView::LiveShown).wait(600));
    }

    // ---------------------------------------------------------------- following the disk

    // A file created, renamed or deleted by another program: both lists follow,
    // the highlighted name stays highlighted, the document to save stays.
    void listsFollowTheFolder()
    {
        QVERIFY(openSite());
        QVERIFY(clickEntry(1));
        QCOMPARE(window->CurrentFile(), site(u"b.html"_s));
        window->setCurrentFile(site(u"c.html"_s)); // a save target other than the highlight

        sandbox->write(u"site/0.html"_s, "<p>0</p>");
        QTRY_COMPARE(window->Combo1->entries(),
                     (QStringList{u"0.html"_s, u"a.html"_s, u"b.html"_s, u"c.html"_s}));
        QCOMPARE(window->File1->names(), window->Combo1->entries());
        QCOMPARE(window->Combo1->ListIndex(), 2);
        QCOMPARE(window->File1->FileName(), u"b.html"_s);
        QCOMPARE(window->CurrentFile(), site(u"c.html"_s));

        QVERIFY(QFile::rename(site(u"a.html"_s), site(u"z.html"_s)));
        QVERIFY(QFile::remove(site(u"0.html"_s)));
        QTRY_COMPARE(window->Combo1->entries(),
                     (QStringList{u"b.html"_s, u"c.html"_s, u"z.html"_s}));
        QCOMPARE(window->Combo1->ListIndex(), 0);
        QCOMPARE(window->File1->FileName(), u"b.html"_s);
        QCOMPARE(window->CurrentFile(), site(u"c.html"_s));
    }

    void aThousandFilesGiveOneRefill()
    {
        QVERIFY(openSite());
        QSignalSpy refills(window->Combo1->list()->model(), &QAbstractItemModel::modelReset);
        for (int i = 0; i < 1000; ++i)
            sandbox->write(u"site/n%1.html"_s.arg(i, 4, 10, QLatin1Char('0')), "<p></p>");
        QTRY_COMPARE(window->Combo1->count(), 1003);
        QVERIFY(!refills.wait(1000));
        QCOMPARE(refills.size(), 1);
    }

    // The listed folder removed and made again, or replaced by a link to another
    // folder as deployment tools do: while it is gone both lists are empty, and
    // once it is there they show what it holds and follow it again.
    void aFolderReplacedIsFollowedAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("removed, made again") << u"made again"_s;
        QTest::newRow("removed, a link to another folder in its place") << u"link"_s;
        QTest::newRow("a link switched to another folder at once") << u"switched"_s;
    }

    void aFolderReplacedIsFollowedAgain()
    {
        QFETCH(QString, how);
        sandbox->write(u"release2/r.html"_s, "<p>r</p>");
        if (how == u"switched"_s) {
            QVERIFY(QDir().mkpath(sandbox->path(u"release1"_s)));
            QVERIFY(QFile::link(sandbox->path(u"release1"_s), sandbox->path(u"site"_s)));
        }
        QVERIFY(openSite());

        if (how != u"switched"_s) {
            QVERIFY(QDir(sandbox->path(u"site"_s)).removeRecursively());
            QTRY_VERIFY(window->Combo1->entries().isEmpty());
            QVERIFY(window->File1->names().isEmpty());
            QVERIFY(window->message().contains(u"フォルダーがありません"_s));
        }
        QStringList expected;
        if (how == u"made again"_s) {
            QVERIFY(QDir().mkpath(sandbox->path(u"site"_s)));
        } else if (how == u"link"_s) {
            QVERIFY(QFile::link(sandbox->path(u"release2"_s), sandbox->path(u"site"_s)));
            expected << u"r.html"_s;
        } else {
            // A new link renamed over the old one, so that the name always leads
            // to a whole folder.
            QVERIFY(QFile::link(sandbox->path(u"release2"_s), sandbox->path(u"next"_s)));
            QCOMPARE(std::rename(QFile::encodeName(sandbox->path(u"next"_s)).constData(),
                                 QFile::encodeName(sandbox->path(u"site"_s)).constData()),
                     0);
            expected << u"r.html"_s;
        }
        QTRY_COMPARE(window->Combo1->entries(), expected);

        sandbox->write(u"site/new.html"_s, "<p>new</p>");
        expected << u"new.html"_s;
        expected.sort();
        QTRY_COMPARE(window->Combo1->entries(), expected);
        QCOMPARE(window->File1->names(), expected);
    }

    // The system allows no more watches: the status bar says that the lists
    // and the preview no longer follow the disk.
    void theLimitOfWatchesIsReported_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("atStart");
        QTest::newRow("not even the listed folder") << 0 << true;
        // The folder and the one above it, which tells when it is replaced.
        QTest::newRow("the listed folder, not the page's files") << 2 << false;
    }

    void theLimitOfWatchesIsReported()
    {
        QFETCH(int, limit);
        QFETCH(bool, atStart);
        const QString unfollowed = u"一覧とプレビューはディスクの変更に追従しません"_s;
        window->folderWatch->setWatchLimit(limit);
        QVERIFY(openSite());
        QCOMPARE(window->message().contains(unfollowed), atStart);

        QVERIFY(doubleClickEntry(0));
        QTRY_COMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
        browser->localFiles = {QDir::fromNativeSeparators(site(u"a.html"_s))};
        browser->complete(QUrl::fromLocalFile(site(u"a.html"_s)).toString(), u"a.html"_s);
        QVERIFY(window->message().contains(unfollowed));
    }

    // Another page shown: the files it uses are followed, those only the page
    // before used are not, and those both use go on being followed, whether a
    // few files or most of them are left behind.
    void theNextPagesFilesAreFollowed_data()
    {
        QTest::addColumn<int>("leftBehind");
        QTest::newRow("a few files left behind") << 3;
        QTest::newRow("most files left behind") << 300;
    }

    void theNextPagesFilesAreFollowed()
    {
        QFETCH(int, leftBehind);
        QVERIFY(openSite());
        sandbox->write(u"site/style.css"_s, "p {}");
        QStringList first{QDir::fromNativeSeparators(site(u"a.html"_s)),
                          QDir::fromNativeSeparators(site(u"style.css"_s))};
        for (int i = 0; i < leftBehind; ++i) {
            const QString image = u"site/img/%1.png"_s.arg(i);
            sandbox->write(image, "png");
            first << QDir::fromNativeSeparators(sandbox->path(image));
        }
        browser->localFiles = first;
        browser->complete(QUrl::fromLocalFile(site(u"a.html"_s)).toString(), u"a.html"_s);
        sandbox->write(u"site/b.css"_s, "p {}");
        browser->localFiles = {QDir::fromNativeSeparators(site(u"b.html"_s)),
                               QDir::fromNativeSeparators(site(u"style.css"_s)),
                               QDir::fromNativeSeparators(site(u"b.css"_s))};
        browser->complete(QUrl::fromLocalFile(site(u"b.html"_s)).toString(), u"b.html"_s);
        QSignalSpy changes(window->folderWatch, &FolderWatch::filesChanged);

        sandbox->write(u"site/img/0.png"_s, "changed");
        QVERIFY(!changes.wait(FolderWatch::Longest + 300));
        for (const QString &name : {u"style.css"_s, u"b.css"_s}) {
            sandbox->write(u"site/"_s + name, "p { color: red }");
            QVERIFY(changes.wait());
            QCOMPARE(changes.takeFirst().at(0).toStringList(),
                     QStringList{QDir::fromNativeSeparators(site(name))});
        }
    }

    // The page shown changed on disk: the preview shows it again; the editor
    // is left alone and the status bar says that its document changed.
    void thePreviewFollowsItsPage()
    {
        QVERIFY(openSite());
        QVERIFY(doubleClickEntry(0));
        QTRY_COMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
        browser->localFiles = {QDir::fromNativeSeparators(site(u"a.html"_s)),
                               QDir::fromNativeSeparators(site(u"style.css"_s))};
        sandbox->write(u"site/style.css"_s, "p {}");
        browser->complete(QUrl::fromLocalFile(site(u"a.html"_s)).toString(), u"a.html"_s);
        browser->calls.clear();

        sandbox->write(u"site/style.css"_s, "p { color: red }");
        QTRY_COMPARE(browser->calls, QStringList{u"Refresh"_s});
        QVERIFY(window->message().isEmpty());

        person::click(window->RichTextBox1->viewport());
        QTRY_VERIFY(window->RichTextBox1->hasFocus());
        person::type(u"unsaved"_s);
        sandbox->write(u"site/a.html"_s, "<p>changed elsewhere</p>\n");
        QTRY_VERIFY(window->message().contains(u"ディスク上で変更されました"_s));
        QVERIFY(window->message().contains(u"未保存"_s));
        QVERIFY(window->RichTextBox1->Text().contains(u"unsaved"_s));
        QCOMPARE(browser->calls, (QStringList{u"Refresh"_s, u"Refresh"_s}));

        // While the preview follows the editor, the disk does not reload it.
        QVERIFY(person::clickToolButton(window->tbToolBar, window->liveToggle));
        browser->calls.clear();
        sandbox->write(u"site/style.css"_s, "p { color: blue }");
        QVERIFY(!QSignalSpy(browser, &BrowserView::LiveShown).wait(700));
        QVERIFY(!browser->calls.contains(u"Refresh"_s));
    }

    // The program's own save of the page shown is no change on disk: no reload
    // on top of the save's, no word of a change.
    void theProgramsOwnSaveIsNoChange()
    {
        QVERIFY(openSite());
        QVERIFY(doubleClickEntry(0));
        QTRY_COMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
        browser->localFiles = {QDir::fromNativeSeparators(site(u"a.html"_s))};
        browser->complete(QUrl::fromLocalFile(site(u"a.html"_s)).toString(), u"a.html"_s);
        browser->calls.clear();
        QSignalSpy changes(window->folderWatch, &FolderWatch::filesChanged);

        person::click(window->RichTextBox1->viewport());
        QTRY_VERIFY(window->RichTextBox1->hasFocus());
        person::press(Qt::Key_Home, Qt::ControlModifier);
        person::type(u"saved "_s);
        person::press(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(sandbox->read(u"site/a.html"_s).startsWith("saved "));
        QVERIFY(!changes.wait(800));
        QVERIFY(window->message().isEmpty());
        QVERIFY(!browser->calls.contains(u"Refresh"_s));
    }

    // Typing into the chooser's edit line scrolls the list to the first name that
    // starts with it, choosing nothing.
    void typingScrollsTheList()
    {
        for (int i = 0; i < 300; ++i)
            sandbox->write(u"site/p%1.html"_s.arg(i, 3, 10, QLatin1Char('0')), "<p></p>");
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s), QString());
        QVERIFY(showWindow());
        const QString current = window->CurrentFile();
        const QString address = window->Text1->Text();
        QListView *list = window->Combo1->list();
        person::click(window->Combo1->editLine());
        QTRY_VERIFY(window->Combo1->editLine()->hasFocus());
        person::type(u"P25"_s);
        QTRY_COMPARE(list->indexAt(QPoint(2, 2)).row(), 250);
        QCOMPARE(window->Combo1->ListIndex(), -1);
        QCOMPARE(window->File1->ListIndex(), -1);
        QCOMPARE(window->CurrentFile(), current);
        QCOMPARE(window->Text1->Text(), address);
    }
};

QTEST_MAIN(TestConveniences)
#include "tst_conveniences.moc"
