// Pages from anywhere in the real engine, in both views of the preview (the page
// navigated to and the live page): they open no dialog, a live page stays on the
// text being edited, a page whose scripts do not return is stopped and the
// preview goes on, local files are not read by scripts, and the engine's own
// pages are in Japanese.
#include "components/liveview.h"
#include "components/webenginebrowser.h"
#include "support/engine.h"
#include "support/testfiles.h"

#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLoadTimeoutMs = 20000;
// A hanging page is stopped within the watch's limit and a tick of it.
constexpr int kStopTimeoutMs = 40000;

} // namespace

class Test_hostilepages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dialogsAreToldNotOpened_data();
    void dialogsAreToldNotOpened();
    void liveViewStaysOnTheEditedText_data();
    void liveViewStaysOnTheEditedText();
    void hangingPageIsStoppedAndThePreviewGoesOn_data();
    void hangingPageIsStoppedAndThePreviewGoesOn();
    void scriptsReadNoLocalFile_data();
    void scriptsReadNoLocalFile();
    void windowOpenOpensNothing_data();
    void windowOpenOpensNothing();
    void enginePagesAreInJapanese();
    void contextMenuIsInJapanese_data();
    void contextMenuIsInJapanese();

private:
    // Shows the page in the view the case names, and waits until it is shown;
    // the page the view shows.
    QWebEnginePage *show(const QString &view, const QByteArray &html);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WebEngineBrowser> m_browser;
};

void Test_hostilepages::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_browser = shownBrowser();
    QVERIFY(m_browser);
}

void Test_hostilepages::cleanup()
{
    m_browser.reset();
    m_dir.reset();
}

QWebEnginePage *Test_hostilepages::show(const QString &view, const QByteArray &html)
{
    const QString path = m_dir->filePath(u"site/sub/page.html"_s);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (view == u"live"_s) {
        QSignalSpy shown(m_browser.get(), &BrowserView::LiveShown);
        if (!m_browser->ShowLive(QString::fromUtf8(html), QUrl::fromLocalFile(path)) ||
            !shown.wait(kLoadTimeoutMs))
            return nullptr;
        return m_browser->liveView()->page();
    }
    if (!writeBytes(path, html))
        return nullptr;
    QSignalSpy done(m_browser.get(), &BrowserView::NavigateComplete2);
    if (!m_browser->Navigate(u"file://"_s + path) || !done.wait(kLoadTimeoutMs))
        return nullptr;
    return m_browser->view()->page();
}

// A page's alert, question, request for text and print open no window: the
// preview says what the page asked, and the page gets the answer of a browser
// whose page may open no dialog.
void Test_hostilepages::dialogsAreToldNotOpened_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("answer"); // the page's title after its script
    QTest::addColumn<QString>("told");

    for (const QString &view : {u"navigated"_s, u"live"_s}) {
        QTest::addRow("%s, alert", qPrintable(view))
            << view << QByteArray("alert('保存しました'); r = 'done'") << u"done"_s
            << u"保存しました"_s;
        QTest::addRow("%s, confirm", qPrintable(view))
            << view << QByteArray("r = confirm('続けますか')") << u"false"_s << u"続けますか"_s;
        QTest::addRow("%s, prompt", qPrintable(view))
            << view << QByteArray("r = prompt('お名前は', '名無し')") << u"null"_s << u"お名前は"_s;
        QTest::addRow("%s, print", qPrintable(view))
            << view << QByteArray("window.print(); r = 'printed'") << u"printed"_s << u"印刷"_s;
    }
}

void Test_hostilepages::dialogsAreToldNotOpened()
{
    QFETCH(QString, view);
    QFETCH(QByteArray, script);
    QFETCH(QString, answer);
    QFETCH(QString, told);
    QSignalSpy notices(m_browser.get(), &BrowserView::Notice);

    QWebEnginePage *page = show(view, "<!DOCTYPE html><html><head><meta charset='utf-8'>"
                                      "<title>before</title></head><body><script>var r; " +
                                          script +
                                          "; document.title = String(r);</script>"
                                          "</body></html>");
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), answer, kLoadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty(), kLoadTimeoutMs);
    const QString sentence = notices.first().first().toString();
    QVERIFY2(sentence.contains(told), qPrintable(sentence));
    QVERIFY2(isJapanese(sentence), qPrintable(sentence));
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(widget == m_browser.get() || !widget->isVisible(),
                 qPrintable(QString::fromLatin1(widget->metaObject()->className()) + u": "_s +
                            widget->windowTitle()));
}

// Nothing a live page does takes the view from the text being edited: not a
// refresh, not a script that sets its address, not a form that sends itself.
void Test_hostilepages::liveViewStaysOnTheEditedText_data()
{
    QTest::addColumn<QByteArray>("leave");
    QTest::newRow("refresh") << QByteArray(
        "<meta http-equiv='refresh' content='0;url=../other.html'>");
    QTest::newRow("script") << QByteArray("<script>location.href = '../other.html'</script>");
    QTest::newRow("reload") << QByteArray("<script>setTimeout(function(){location.reload()}, 0)"
                                          "</script>");
    QTest::newRow("form") << QByteArray("<form id='f' action='../other.html'></form>"
                                        "<script>document.getElementById('f').submit()</script>");
}

void Test_hostilepages::liveViewStaysOnTheEditedText()
{
    QFETCH(QByteArray, leave);
    QVERIFY(QDir().mkpath(m_dir->filePath(u"site"_s)));
    QVERIFY(writeBytes(m_dir->filePath(u"site/other.html"_s), "<title>other</title>"));
    QWebEnginePage *page =
        show(u"live"_s, "<!DOCTYPE html><html><head><title>edited</title>"
                        "<script>var n = 0; setInterval(function(){"
                        "if (++n == 5) document.title = 'still here'}, 100)</script>" +
                            leave + "</head><body></body></html>");
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"still here"_s, kLoadTimeoutMs);
    QVERIFY(m_browser->liveView()->isVisible());
}

// A page whose script never returns is stopped within a few seconds: the user is
// told, the preview is no longer busy, and the next page shows.
void Test_hostilepages::hangingPageIsStoppedAndThePreviewGoesOn_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QByteArray>("hang");
    QTest::newRow("navigated, while loading")
        << u"navigated"_s << QByteArray("<script>while (true) {}</script>");
    QTest::newRow("navigated, after loading")
        << u"navigated"_s
        << QByteArray("<script>setTimeout(function(){while (true) {}}, 50)</script>");
    QTest::newRow("live, while loading")
        << u"live"_s << QByteArray("<script>while (true) {}</script>");
    QTest::newRow("live, after loading")
        << u"live"_s << QByteArray("<script>setTimeout(function(){while (true) {}}, 50)</script>");
}

void Test_hostilepages::hangingPageIsStoppedAndThePreviewGoesOn()
{
    QFETCH(QString, view);
    QFETCH(QByteArray, hang);
    QSignalSpy lost(m_browser.get(), &BrowserView::RendererTerminated);
    QSignalSpy notices(m_browser.get(), &BrowserView::Notice);
    const QString hanging = m_dir->filePath(u"site/sub/page.html"_s);
    const QByteArray html =
        "<!DOCTYPE html><html><head><title>hangs</title></head><body>" + hang + "</body></html>";

    if (view == u"live"_s) {
        QVERIFY(QDir().mkpath(QFileInfo(hanging).absolutePath()));
        QVERIFY(m_browser->ShowLive(QString::fromUtf8(html), QUrl::fromLocalFile(hanging)));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(hanging).absolutePath()));
        QVERIFY(writeBytes(hanging, html));
        QVERIFY(m_browser->Navigate(u"file://"_s + hanging));
    }
    // The user hears of it, whichever of the views shared the stopped process.
    QTRY_VERIFY_WITH_TIMEOUT(!lost.isEmpty() || !notices.isEmpty(), kStopTimeoutMs);
    const QString told =
        !lost.isEmpty() ? lost.first().first().toString() : notices.first().first().toString();
    QVERIFY2(told.contains(u"応答し"_s), qPrintable(told));
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->Busy(), kLoadTimeoutMs);

    // The next page shows, in the same view.
    const QString next = m_dir->filePath(u"site/next.html"_s);
    QVERIFY(writeBytes(next, "<title>next</title><p>next</p>"));
    if (view == u"live"_s) {
        QVERIFY(
            m_browser->ShowLive(u"<title>next</title><p>next</p>"_s, QUrl::fromLocalFile(next)));
        QTRY_COMPARE_WITH_TIMEOUT(m_browser->liveView()->page()->title(), u"next"_s,
                                  kLoadTimeoutMs);
    } else {
        QSignalSpy done(m_browser.get(), &BrowserView::NavigateComplete2);
        QVERIFY(m_browser->Navigate(u"file://"_s + next));
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty() && !m_browser->Busy(), kLoadTimeoutMs);
        QCOMPARE(m_browser->LocationURL(), QUrl::fromLocalFile(next).toString());
        QCOMPARE(m_browser->LocationName(), u"next"_s);
        QCOMPARE(runScript(m_browser->view()->page(), u"document.title"_s).toString(), u"next"_s);
    }
}

// A page's scripts read no local file, as a browser keeps a page opened from
// disk from doing; its own images, styles and scripts load, also through "../".
void Test_hostilepages::scriptsReadNoLocalFile_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("read");
    for (const QString &view : {u"navigated"_s, u"live"_s}) {
        QTest::addRow("%s, XMLHttpRequest", qPrintable(view))
            << view
            << u"var x = new XMLHttpRequest(); x.open('GET', '../secret.txt', false); x.send();"
               u"r = x.responseText"_s;
        QTest::addRow("%s, fetch", qPrintable(view))
            << view
            << u"fetch('../secret.txt').then(function(a){return a.text()})"
               u".then(function(t){document.title = t}, function(){document.title = 'refused'})"_s;
    }
}

void Test_hostilepages::scriptsReadNoLocalFile()
{
    QFETCH(QString, view);
    QFETCH(QString, read);
    QVERIFY(QDir().mkpath(m_dir->filePath(u"site/sub"_s)));
    QVERIFY(writeBytes(m_dir->filePath(u"site/secret.txt"_s), "the user's secret"));
    QVERIFY(writeBytes(m_dir->filePath(u"site/style.css"_s), "body { color: rgb(1, 2, 3) }"));
    QVERIFY(writeBytes(m_dir->filePath(u"site/script.js"_s),
                       "document.documentElement.setAttribute('data-ran', 'yes');"));
    QWebEnginePage *page =
        show(view, "<!DOCTYPE html><html><head><title>reading</title>"
                   "<link rel='stylesheet' href='../style.css'><script src='../script.js'></script>"
                   "</head><body><script>var r; try { " +
                       read.toUtf8() +
                       " } catch (e) { r = 'refused' } if (r !== undefined) document.title = r;"
                       "</script></body></html>");
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->title() != u"reading"_s, kLoadTimeoutMs);
    QVERIFY2(!page->title().contains(u"secret"_s), qPrintable(page->title()));
    QCOMPARE(runScript(page, u"getComputedStyle(document.body).color"_s).toString(),
             u"rgb(1, 2, 3)"_s);
    QCOMPARE(runScript(page, u"document.documentElement.getAttribute('data-ran')"_s).toString(),
             u"yes"_s);
}

// A page opens no window of its own, in either view; it is told so as a page
// whose windows a browser blocks is told.
void Test_hostilepages::windowOpenOpensNothing_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("navigated") << u"navigated"_s;
    QTest::newRow("live") << u"live"_s;
}

void Test_hostilepages::windowOpenOpensNothing()
{
    QFETCH(QString, view);
    QVERIFY(QDir().mkpath(m_dir->filePath(u"site"_s)));
    QVERIFY(writeBytes(m_dir->filePath(u"site/secret.txt"_s), "the user's secret"));
    const int windows = int(QApplication::topLevelWidgets().size());
    QWebEnginePage *page =
        show(view, "<!DOCTYPE html><html><head><title>opening</title></head><body><script>"
                   "var w = window.open('../secret.txt'); document.title = String(w);"
                   "</script></body></html>");
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"null"_s, kLoadTimeoutMs);
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windows);
}

// A missing file shows the engine's page about it in the interface's language.
void Test_hostilepages::enginePagesAreInJapanese()
{
    QSignalSpy done(m_browser.get(), &BrowserView::NavigateComplete2);
    QVERIFY(m_browser->Navigate(u"file://"_s + m_dir->filePath(u"missing.html"_s)));
    QVERIFY(done.wait(kLoadTimeoutMs));
    const QString text =
        runScript(m_browser->view()->page(), u"document.body.innerText"_s).toString();
    QVERIFY2(isJapanese(text), qPrintable(text));
}

// A right click in the preview offers the page's commands in Japanese, and none
// that the preview has no place for (another window, a download, the engine's
// tools).
void Test_hostilepages::contextMenuIsInJapanese_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("offered");
    QTest::newRow("on the page") << QByteArray("<p style='height:2000px'>text</p>") << u"戻る"_s;
    QTest::newRow("on a link")
        << QByteArray("<a href='other.html' style='display:block;height:2000px'>link</a>")
        << u"リンクのアドレスをコピー"_s;
}

void Test_hostilepages::contextMenuIsInJapanese()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, offered);
    QVERIFY(show(u"navigated"_s,
                 "<!DOCTYPE html><html><body style='margin:0'>" + html + "</body></html>"));
    QWidget *surface = m_browser->view()->focusProxy();
    QVERIFY(surface);
    QTest::mouseMove(surface, QPoint(50, 50));
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(50, 50));
    QMenu *menu = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) !=
                                 nullptr,
                             kLoadTimeoutMs);
    QStringList shown;
    for (QAction *action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator())
            shown << action->text();
    }
    menu->close();
    QVERIFY2(shown.contains(offered), qPrintable(shown.join(u", "_s)));
    for (const QString &text : shown)
        QVERIFY2(isJapanese(text), qPrintable(shown.join(u", "_s)));
}

QTEST_MAIN(Test_hostilepages)
#include "tst_hostilepages.moc"
