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
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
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

// The column of the view a case runs in, with a row for each.
void addBothViews()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("navigated") << u"navigated"_s;
    QTest::newRow("live") << u"live"_s;
}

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
    void framedLinkLeadsToThePlainAddress_data();
    void framedLinkLeadsToThePlainAddress();
    void framesetLinkShowsInItsFrame_data();
    void framesetLinkShowsInItsFrame();
    void windowOpenOpensNothing_data();
    void windowOpenOpensNothing();
    void enginePagesAreInJapanese();
    void contextMenuIsInJapanese_data();
    void contextMenuIsInJapanese();

private:
    // Shows the page in the view the case names, and waits until it is shown;
    // the page the view shows.
    QWebEnginePage *show(const QString &view, const QByteArray &html);
    // The widget of the view that takes the pointer's events.
    QWidget *surfaceOf(const QString &view) const;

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

QWidget *Test_hostilepages::surfaceOf(const QString &view) const
{
    return view == u"live"_s ? m_browser->liveView()->focusProxy()
                             : m_browser->view()->focusProxy();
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
// disk from doing: each way of reading one ends with the title "refused". The
// page's own images, styles, scripts and frames load, also through "../".
void Test_hostilepages::scriptsReadNoLocalFile_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("read");
    for (const QString &view : {u"navigated"_s, u"live"_s}) {
        QTest::addRow("%s, XMLHttpRequest", qPrintable(view))
            << view
            << u"var x = new XMLHttpRequest(); x.open('GET', '../secret.txt', false); x.send();"
               u"document.title = x.responseText"_s;
        QTest::addRow("%s, fetch", qPrintable(view))
            << view
            << u"fetch('../secret.txt').then(function(a){return a.text()})"
               u".then(function(t){document.title = t}, function(){document.title = 'refused'})"_s;
        QTest::addRow("%s, a frame's document", qPrintable(view))
            << view
            << u"var f = document.createElement('iframe'); f.src = '../secret.txt';"
               u"f.onload = function() { try { var d = f.contentDocument;"
               u"  document.title = d ? d.body.textContent : 'refused' }"
               u"  catch (e) { document.title = 'refused' } };"
               u"document.body.appendChild(f)"_s;
        QTest::addRow("%s, a framed page's own frame", qPrintable(view))
            << view
            << u"var f = document.createElement('iframe'); f.src = '../reader.html';"
               u"window.addEventListener('message', function(m) {"
               u"  if (m.data !== 'framed') document.title = m.data });"
               u"document.body.appendChild(f)"_s;
        QTest::addRow("%s, a frame of a guessed origin", qPrintable(view))
            << view
            << u"var f = document.createElement('iframe');"
               u"f.src = 'file://tguess.localhost' + location.pathname.replace(/[^/]*$/, '')"
               u"  + '../secret.txt';"
               u"f.onload = function() { try { var d = f.contentDocument;"
               u"  document.title = d ? d.body.textContent : 'refused' }"
               u"  catch (e) { document.title = 'refused' } };"
               u"document.body.appendChild(f)"_s;
        QTest::addRow("%s, a canvas", qPrintable(view))
            << view
            << u"var i = new Image(); i.onerror = function() { document.title = 'not loaded' };"
               u"i.onload = function() { var c = document.createElement('canvas');"
               u"  c.getContext('2d').drawImage(i, 0, 0);"
               u"  try { document.title = 'secret ' + c.toDataURL() }"
               u"  catch (e) { document.title = 'refused' } };"
               u"i.src = '../secret.png'"_s;
        QTest::addRow("%s, a style sheet's rules", qPrintable(view))
            << view
            << u"var l = document.createElement('link'); l.rel = 'stylesheet';"
               u"l.href = '../secret.css'; l.onerror = function() { document.title = 'not loaded' "
               u"};"
               u"l.onload = function() { try { document.title = 'secret ' + "
               u"  l.sheet.cssRules[0].cssText } catch (e) { document.title = 'refused' } };"
               u"document.head.appendChild(l)"_s;
    }
}

void Test_hostilepages::scriptsReadNoLocalFile()
{
    QFETCH(QString, view);
    QFETCH(QString, read);
    QVERIFY(QDir().mkpath(m_dir->filePath(u"site/sub"_s)));
    QVERIFY(writeBytes(m_dir->filePath(u"site/secret.txt"_s), "the user's secret"));
    QVERIFY(writeBytes(m_dir->filePath(u"site/secret.css"_s), "p { color: red }"));
    QImage secret(4, 4, QImage::Format_RGB32);
    secret.fill(Qt::red);
    QVERIFY(secret.save(m_dir->filePath(u"site/secret.png"_s)));
    QVERIFY(writeBytes(m_dir->filePath(u"site/reader.html"_s),
                       "<script>var f = document.createElement('iframe'); f.src = 'secret.txt';"
                       "f.onload = function() { var t; try { t = f.contentDocument ?"
                       " f.contentDocument.body.textContent : 'refused' } catch (e) { t = "
                       "'refused' } parent.postMessage(t, '*') };"
                       "document.documentElement.appendChild(f)</script>"));
    // The page's own files, which it shows.
    QVERIFY(writeBytes(m_dir->filePath(u"site/style.css"_s), "body { color: rgb(1, 2, 3) }"));
    QVERIFY(writeBytes(m_dir->filePath(u"site/script.js"_s),
                       "document.documentElement.setAttribute('data-ran', 'yes');"));
    QVERIFY(secret.save(m_dir->filePath(u"site/picture.png"_s)));
    QVERIFY(writeBytes(m_dir->filePath(u"site/frame.html"_s),
                       "<script>parent.postMessage('framed', '*')</script>"));
    QWebEnginePage *page =
        show(view, "<!DOCTYPE html><html><head><title>reading</title>"
                   "<link rel='stylesheet' href='../style.css'><script src='../script.js'></script>"
                   "</head><body><img id='picture' src='../picture.png'>"
                   "<iframe id='frame' src='../frame.html'></iframe>"
                   "<script>window.addEventListener('message', function(m) {"
                   " if (m.data === 'framed') document.documentElement.setAttribute('data-framed',"
                   " 'said') });"
                   "try { " +
                       read.toUtf8() +
                       " } catch (e) { document.title = 'refused' }</script></body></html>");
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(page->title() != u"reading"_s, kLoadTimeoutMs);
    QCOMPARE(page->title(), u"refused"_s);
    QCOMPARE(runScript(page, u"getComputedStyle(document.body).color"_s).toString(),
             u"rgb(1, 2, 3)"_s);
    QCOMPARE(runScript(page, u"document.documentElement.getAttribute('data-ran')"_s).toString(),
             u"yes"_s);
    QTRY_COMPARE_WITH_TIMEOUT(
        runScript(page, u"document.getElementById('picture').naturalWidth"_s).toInt(), 4,
        kLoadTimeoutMs);
    // The frame is shown and its scripts run; it is a page of its own origin,
    // which speaks to the page only by message.
    QTRY_COMPARE_WITH_TIMEOUT(
        runScript(page, u"document.documentElement.getAttribute('data-framed')"_s).toString(),
        u"said"_s, kLoadTimeoutMs);
}

// A framed page comes from an origin of its own; a link in it that takes the
// whole view leads to the page at its plain file address, in the address and
// caption as in a page opened there.
void Test_hostilepages::framedLinkLeadsToThePlainAddress_data()
{
    addBothViews();
}

void Test_hostilepages::framedLinkLeadsToThePlainAddress()
{
    QFETCH(QString, view);
    QVERIFY(QDir().mkpath(m_dir->filePath(u"site"_s)));
    const QString other = m_dir->filePath(u"site/other.html"_s);
    QVERIFY(writeBytes(other, "<title>other</title>"));
    QVERIFY(writeBytes(m_dir->filePath(u"site/menu.html"_s),
                       "<body style='margin:0'><a href='other.html' target='_top'"
                       " style='display:block;width:300px;height:200px'>other</a>"
                       "<script>onload = function() { parent.postMessage('ready', '*') }"
                       "</script></body>"));
    QWebEnginePage *page =
        show(view, "<!DOCTYPE html><title>framing</title><body style='margin:0'>"
                   "<iframe src='../menu.html' style='border:0;position:absolute;left:0;top:0;"
                   "width:300px;height:200px'></iframe><script>window.onmessage = function(m) {"
                   " document.title = m.data }</script></body>");
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"ready"_s, kLoadTimeoutMs);
    const QString plain = QUrl::fromLocalFile(other).toString();
    QWidget *surface = surfaceOf(view);
    QVERIFY(surface);
    // Pointed at, the link shows its plain address; copied, it gives it.
    QStringList said;
    connect(m_browser.get(), &BrowserView::StatusTextChange, this,
            [&](const QString &text) { said.append(text); });
    QTest::mouseMove(surface, QPoint(60, 60));
    QTest::mouseMove(surface, QPoint(50, 50));
    if (view == u"navigated"_s)
        QTRY_COMPARE_WITH_TIMEOUT(said.value(said.size() - 1), plain, kLoadTimeoutMs);
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(50, 50));
    QMenu *menu = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) !=
                                 nullptr,
                             kLoadTimeoutMs);
    QAction *copy = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->isVisible() && action->text() == u"リンクのアドレスをコピー"_s)
            copy = action;
    }
    QVERIFY(copy);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), plain, kLoadTimeoutMs);

    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 50));
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->LocationName(), u"other"_s, kLoadTimeoutMs);
    QCOMPARE(m_browser->LocationURL(), plain);
    QCOMPARE(m_browser->view()->url(), QUrl::fromLocalFile(other));
}

// A page of frames, each from an origin of its own, still works as a site's
// menu and main frame: a link in one frame shows its page in the other.
void Test_hostilepages::framesetLinkShowsInItsFrame_data()
{
    addBothViews();
}

void Test_hostilepages::framesetLinkShowsInItsFrame()
{
    QFETCH(QString, view);
    QVERIFY(QDir().mkpath(m_dir->filePath(u"site"_s)));
    QVERIFY(writeBytes(m_dir->filePath(u"site/menu.html"_s),
                       "<body style='margin:0'><a href='main.html' target='main'"
                       " style='display:block;width:300px;height:200px'>main</a>"
                       "<script>onload = function() { top.postMessage('ready', '*') }"
                       "</script></body>"));
    QVERIFY(writeBytes(m_dir->filePath(u"site/blank.html"_s), "<p>nothing yet</p>"));
    QVERIFY(writeBytes(m_dir->filePath(u"site/main.html"_s),
                       "<script>top.postMessage('arrived', '*')</script>"));
    QWebEnginePage *page =
        show(view, "<html><head><title>frames</title><script>window.onmessage = function(m) {"
                   " document.title = m.data }</script></head>"
                   "<frameset cols='300,*' frameborder='0' border='0'>"
                   "<frame src='../menu.html' name='menu' marginwidth='0' marginheight='0'>"
                   "<frame src='../blank.html' name='main'></frameset></html>");
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"ready"_s, kLoadTimeoutMs);
    QWidget *surface = surfaceOf(view);
    QVERIFY(surface);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 50));
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"arrived"_s, kLoadTimeoutMs);
}

// A page opens no window of its own, in either view; it is told so as a page
// whose windows a browser blocks is told.
void Test_hostilepages::windowOpenOpensNothing_data()
{
    addBothViews();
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
