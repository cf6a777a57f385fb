// The live preview with the real engine: edits change the page in place, a
// page is loaded again only when its scripts or head resources change, and the
// live page survives large texts, an ended process and a window closed while
// a text is written.
#include "components/liveview.h"
#include "components/sourceeditor.h"
#include "components/webenginebrowser.h"
#include "support/person.h"
#include "support/sandbox.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QAction>
#include <QToolBar>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// A page long enough to scroll, with a form field, a closed <details>, an image
// and a script that counts how often it ran.
const QByteArray TallPage = "<!DOCTYPE html><html><head><title>Live</title>"
                            "<script>window.runs = (window.runs || 0) + 1;</script></head><body>\n"
                            "<p id=top>top</p>\n"
                            "<div style=\"height:3000px\">tall</div>\n"
                            "<p id=edit>one two</p>\n"
                            "<input id=field value=source>\n"
                            "<details id=more><summary>more</summary>inside</details>\n"
                            "<img id=dot src=dot.gif>\n"
                            "<div style=\"height:3000px\">tall</div>\n"
                            "</body></html>\n";

// A 2 by 3 pixel image.
const QByteArray Dot =
    QByteArray::fromBase64("R0lGODlhAgADAIAAAP///wAAACH5BAAAAAAALAAAAAACAAMAAAIDhH8FADs=");

} // namespace

class TestLivePreview : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<form1> window;

    WebEngineBrowser *engine() const
    {
        return qobject_cast<WebEngineBrowser *>(window->WebBrowser1);
    }

    QVariant liveScript(const QString &script,
                        QWebEngineScript::ScriptWorldId world = QWebEngineScript::MainWorld) const
    {
        QVariant answer;
        bool answered = false;
        engine()->liveView()->page()->runJavaScript(script, world, [&](const QVariant &value) {
            answer = value;
            answered = true;
        });
        if (!QTest::qWaitFor([&] { return answered; }, 20000))
            return {};
        return answer;
    }

    // The window on a page of the site, its live preview turned on as a person
    // does and shown.
    [[nodiscard]] bool openLive(const QByteArray &page)
    {
        sandbox->write(u"site/live.html"_s, page);
        sandbox->write(u"site/dot.gif"_s, Dot);
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s),
                            sandbox->path(u"site/live.html"_s));
        window = std::make_unique<form1>();
        window->endProgram = [] {};
        window->show();
        HELPER_CHECK(QTest::qWaitForWindowActive(window.get()));
        HELPER_TRY_CHECK(!window->timTimer->isActive());
        QSignalSpy shown(window->WebBrowser1, &BrowserView::LiveShown);
        HELPER_CHECK(person::clickToolButton(window->tbToolBar, window->liveToggle));
        HELPER_CHECK(shown.wait(60000));
        return true;
    }

    // Keys typed into the editor after the first place that holds `after`.
    [[nodiscard]] bool typeAfter(const QString &after, const QString &text)
    {
        SourceEditor *editor = window->RichTextBox1;
        person::click(editor->viewport());
        HELPER_TRY_CHECK(editor->hasFocus());
        const SourceEditor::Range found =
            editor->findUtf8(after.toUtf8(), 0, editor->utf8Length(), true, false);
        HELPER_CHECK(found.start >= 0);
        editor->select({found.end, found.end});
        person::type(text);
        return true;
    }

    // What a person gives the tall page in the preview: a field typed into and
    // holding the focus, the <details> opened, and the image loaded.
    [[nodiscard]] bool giveThePageAState()
    {
        HELPER_TRY_CHECK(liveScript(u"document.getElementById('dot').naturalHeight"_s).toInt() ==
                         3);
        liveScript(u"window.image = document.getElementById('dot');"
                   u"const field = document.getElementById('field');"
                   u"field.value = 'typed in the page'; field.focus();"
                   u"document.getElementById('more').open = true;"_s);
        return true;
    }

    [[nodiscard]] bool thePageKeptItsState()
    {
        HELPER_COMPARE(liveScript(u"document.getElementById('field').value"_s).toString(),
                       u"typed in the page"_s);
        HELPER_COMPARE(liveScript(u"document.activeElement.id"_s).toString(), u"field"_s);
        HELPER_CHECK(liveScript(u"document.getElementById('more').open"_s).toBool());
        HELPER_CHECK(liveScript(u"window.image === document.getElementById('dot')"_s).toBool());
        return true;
    }

private slots:
    void init() { sandbox = std::make_unique<Sandbox>(); }

    void cleanup()
    {
        window.reset();
        sandbox.reset();
    }

    // Typing changes the page where the text changed: the page is not loaded
    // again, its scripts do not run again, and the scroll position, a field's
    // input, an open <details>, the focus and a loaded image stay.
    void editsChangeThePageInPlace()
    {
        QVERIFY(openLive(TallPage));
        QVERIFY(giveThePageAState());
        liveScript(u"window.kept = 'kept'; window.scrollTo(0, 2000);"_s);
        QTRY_COMPARE(liveScript(u"window.scrollY"_s).toInt(), 2000);

        QVERIFY(typeAfter(u"one"_s, u" and a half"_s));
        QTRY_COMPARE(liveScript(u"document.getElementById('edit').textContent"_s).toString(),
                     u"one and a half two"_s);
        QVERIFY(typeAfter(u"half"_s, u" <b id=bold>bold</b>"_s));
        QTRY_COMPARE(liveScript(u"document.getElementById('bold') ? "
                                u"document.getElementById('bold').textContent : ''"_s)
                         .toString(),
                     u"bold"_s);

        QCOMPARE(liveScript(u"window.kept"_s).toString(), u"kept"_s);
        QCOMPARE(liveScript(u"window.runs"_s).toInt(), 1);
        QCOMPARE(liveScript(u"window.scrollY"_s).toInt(), 2000);
        QVERIFY(thePageKeptItsState());
        QVERIFY(window->RichTextBox1->hasFocus());
    }

    // A tag typed key by key passes through texts the browser parses in other
    // ways (an element left open wraps what follows): a field's input, an open
    // <details>, the image and the focus come through every one of them.
    void stateSurvivesATagTypedKeyByKey()
    {
        QVERIFY(openLive(TallPage));
        QVERIFY(giveThePageAState());
        QVERIFY(typeAfter(u"one"_s, QString()));
        for (const QChar key : u" <i>in italics</i>"_s) {
            QSignalSpy shown(window->WebBrowser1, &BrowserView::LiveShown);
            QTest::keyClicks(person::focused(), QString(key));
            QVERIFY(shown.wait(20000));
        }
        QTRY_COMPARE(liveScript(u"document.querySelector('#edit i') ? "
                                u"document.querySelector('#edit i').textContent : ''"_s)
                         .toString(),
                     u"in italics"_s);
        QVERIFY(thePageKeptItsState());
        QCOMPARE(liveScript(u"document.querySelectorAll('body > i').length"_s).toInt(), 0);
    }

    // An attribute the source changes is changed; one the page set itself and
    // the source never named is left alone.
    void attributesFollowTheSource()
    {
        QVERIFY(openLive("<body><p id=p class=one>text</p></body>"));
        liveScript(u"document.getElementById('p').setAttribute('data-page', 'set');"_s);
        QVERIFY(typeAfter(u"class=one"_s, u" title=new"_s));
        QTRY_COMPARE(liveScript(u"document.getElementById('p').title"_s).toString(), u"new"_s);
        QCOMPARE(liveScript(u"document.getElementById('p').dataset.page"_s).toString(), u"set"_s);
        QVERIFY(typeAfter(u"class=one"_s, u"x"_s));
        QTRY_COMPARE(liveScript(u"document.getElementById('p').className"_s).toString(), u"onex"_s);
    }

    // An edit inside a script or of the head's styles loads the page again, at
    // its scroll position.
    void scriptAndStyleEditsLoadThePageAgain_data()
    {
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("check");
        QTest::newRow("script") << u"(window.runs || 0) + 1"_s << u"0"_s << u"window.runs === 10"_s;
        QTest::newRow("style") << u"<title>Live</title>"_s
                               << u"<style>p{color:rgb(1,2,3)}</style>"_s
                               << u"getComputedStyle(document.getElementById('top')).color === "
                                  u"'rgb(1, 2, 3)'"_s;
    }

    void scriptAndStyleEditsLoadThePageAgain()
    {
        QFETCH(QString, after);
        QFETCH(QString, typed);
        QFETCH(QString, check);
        QVERIFY(openLive(TallPage));
        liveScript(u"window.kept = 'kept'; window.scrollTo(0, 2000);"_s);
        QTRY_COMPARE(liveScript(u"window.scrollY"_s).toInt(), 2000);
        QVERIFY(typeAfter(after, typed));
        QTRY_VERIFY_WITH_TIMEOUT(liveScript(check).toBool(), 20000);
        QVERIFY(liveScript(u"window.kept"_s).isNull());
        QTRY_COMPARE(liveScript(u"window.scrollY"_s).toInt(), 2000);
    }

    // Each text loaded whole leaves no entry behind in the live page's history.
    void loadsLeaveNoHistory()
    {
        QVERIFY(openLive(TallPage));
        for (int i = 0; i < 5; ++i) {
            QVERIFY(typeAfter(u"(window.runs || 0) + 1"_s, u"0"_s));
            QTRY_COMPARE_WITH_TIMEOUT(liveScript(u"String(window.runs).length"_s).toInt(), i + 2,
                                      20000);
        }
        QTRY_VERIFY(engine()->liveView()->page()->history()->count() <= 1);
    }

    // Every page the engine can show as a file is shown live, however many bytes
    // its address would take.
    void largePagesAreShown_data()
    {
        QTest::addColumn<QString>("filler");
        QTest::addColumn<int>("characters");
        // 413,012 characters of Japanese are 1.2 MB of UTF-8, 3.7 MB as an address.
        QTest::newRow("Japanese, 1 MB")
            << u"<p>日本語の文章です。これは大きなページの一行です。</p>\n"_s << 413012;
        QTest::newRow("ASCII, 1.36 M characters") << u"<p>a line of text</p>\n"_s << 1360000;
    }

    void largePagesAreShown()
    {
        QFETCH(QString, filler);
        QFETCH(int, characters);
        QString page = u"<title>Large</title><p id=first>始め</p>\n"_s;
        while (page.size() < characters)
            page += filler;
        page += u"<p id=last>終わり</p>\n"_s;
        QVERIFY(openLive(page.toUtf8()));
        QTRY_COMPARE_WITH_TIMEOUT(liveScript(u"document.getElementById('last') ? "
                                             u"document.getElementById('last').textContent : ''"_s)
                                      .toString(),
                                  u"終わり"_s, 60000);
        QVERIFY(typeAfter(u"始め"_s, u"に"_s));
        QTRY_COMPARE_WITH_TIMEOUT(
            liveScript(u"document.getElementById('first').textContent"_s).toString(), u"始めに"_s,
            60000);
    }

    // The process that draws the live page ends: the user is told, the page is
    // shown again, and typing goes on changing it.
    void anEndedProcessIsToldAndTheLivePageShownAgain()
    {
        QVERIFY(openLive(TallPage));
        const qint64 pid = engine()->liveView()->page()->renderProcessPid();
        QVERIFY(pid > 0);
        QSignalSpy shown(window->WebBrowser1, &BrowserView::LiveShown);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QVERIFY(shown.wait(60000));
        QVERIFY2(window->message().contains(u"プロセスが終了"_s), qPrintable(window->message()));
        QTRY_COMPARE(liveScript(u"document.getElementById('edit').textContent"_s).toString(),
                     u"one two"_s);
        QVERIFY(engine()->liveView()->page()->renderProcessPid() != pid);
        QVERIFY(typeAfter(u"one"_s, u"!"_s));
        QTRY_COMPARE(liveScript(u"document.getElementById('edit').textContent"_s).toString(),
                     u"one! two"_s);
    }

    // The window closed while a large text is being written into the live page:
    // the answer that comes after is dropped, and the next window works.
    void closingWhileALargePageIsWritten()
    {
        QString large = u"<title>Large</title>"_s;
        while (large.size() < 2 * 1024 * 1024)
            large += u"<p>line of text in a large page</p>\n"_s;
        sandbox->write(u"site/live.html"_s, large.toUtf8());
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s),
                            sandbox->path(u"site/live.html"_s));
        window = std::make_unique<form1>();
        window->endProgram = [] {};
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!window->timTimer->isActive(), 60000);
        QVERIFY(person::clickToolButton(window->tbToolBar, window->liveToggle));
        // The small page the text is written into has loaded: the writing is on.
        QTRY_VERIFY(engine()->liveView());
        QSignalSpy emptyPage(engine()->liveView()->page(), &QWebEnginePage::loadFinished);
        QVERIFY(emptyPage.wait(60000));
        window.reset();

        QVERIFY(openLive("<p id=p>after</p>"));
        QTRY_COMPARE(liveScript(u"document.getElementById('p').textContent"_s).toString(),
                     u"after"_s);
    }
};

QTEST_MAIN(TestLivePreview)
#include "tst_livepreview.moc"
