// The preview over the real engine, offscreen, on local pages only.
#include "components/addressrules.h"
#include "components/webenginebrowser.h"
#include "support/engine.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <csignal>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLoadTimeoutMs = 20000;

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Tall and wide, so that both scroll offsets can be set.
QByteArray tallPage(const QByteArray &title, const QByteArray &head = {})
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + title + "</title>" + head +
           "</head><body style='margin:0'><div style='width:3000px;height:6000px'>" + title +
           "</div><a id='bottom'>end</a></body></html>";
}

// A page whose only content is a large link in its top-left corner.
QByteArray linkPage(const QByteArray &href)
{
    return "<!DOCTYPE html><html><head><title>Links</title></head><body style='margin:0'>"
           "<a href='" +
           href +
           "' style='display:block;width:200px;height:100px'>link</a>"
           "<div style='height:400px'></div></body></html>";
}

QPointF scrollOf(QWebEnginePage *page)
{
    const QVariantList pair = runScript(page, u"[window.scrollX, window.scrollY]"_s).toList();
    if (pair.size() != 2)
        return {-1, -1};
    return {pair.at(0).toDouble(), pair.at(1).toDouble()};
}

// Records what the preview reports, and what it says at each report.
struct EventLog {
    explicit EventLog(WebEngineBrowser *browser)
    {
        QObject::connect(browser, &BrowserView::NavigateComplete2, browser, [this, browser] {
            events.append(u"NavigateComplete2"_s);
            names.append(browser->LocationName());
            urls.append(browser->LocationURL());
            busy.append(browser->Busy());
        });
        QObject::connect(browser, &BrowserView::DownloadComplete, browser,
                         [this] { events.append(u"DownloadComplete"_s); });
    }
    int count(const QString &event) const { return int(events.count(event)); }
    QStringList events;
    QStringList names;
    QStringList urls;
    QList<bool> busy;
};

// Records the addresses the engine asks for and lets none of them through, so
// that a test can see where a load goes without touching the network.
class BlockingInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        QMutexLocker lock(&m_mutex);
        m_requested.append(info.requestUrl());
        info.block(true);
    }
    QList<QUrl> requested()
    {
        QMutexLocker lock(&m_mutex);
        return m_requested;
    }

private:
    QMutex m_mutex;
    QList<QUrl> m_requested;
};

} // namespace

class Test_browser : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Navigating
    void opensLocalFile_data();
    void opensLocalFile();
    void addressShownLeadsBackToSamePage_data();
    void addressShownLeadsBackToSamePage();
    void completionNamesNewLocation();
    void missingFileCompletesWithErrorPage_data();
    void missingFileCompletesWithErrorPage();
    void titleFallsBackToFileName_data();
    void titleFallsBackToFileName();
    void unusableAddressLoadsNothing_data();
    void unusableAddressLoadsNothing();
    void emptyDocumentPathShowsEmptyPage();
    void moveWithinPageCompletes();
    void backAndForward();

    // Busy and Stop
    void busyFromRequestUntilLoaded();
    void stopRightAfterNavigate();
    void stopDuringLoad();

    // Keeping the place on a reload
    void keepsScrollWhenPageLoadsAgain_data();
    void keepsScrollWhenPageLoadsAgain();
    void otherPageStartsAtTop();
    void stopWhileReadingScrollLoadsNothing();
    void destroyedWhileReadingScroll();

    // The process that draws the page ends
    void lostRendererIsToldAndComesBack_data();
    void lostRendererIsToldAndComesBack();
    void lostRendererEndsWaitingRequest_data();
    void lostRendererEndsWaitingRequest();

    // Home, search, status text
    void homeIsReadmeOfCurrentDirectory();
    void homeWithoutReadmeIsEmptyPage();
    void searchGoesToSearchPage();
    void statusTextFollowsHoveredLink();

private:
    // Ends the process that draws the page with the signal; its id, or 0.
    qint64 endRenderer(int signal);

    // Starts a navigation and waits until it completes.
    bool navigateAndWait(const QString &address);
    bool waitForCompletion(const std::function<void()> &start);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WebEngineBrowser> m_browser;
    QString m_startDir;
};

void Test_browser::init()
{
    m_startDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_browser = shownBrowser();
    QVERIFY(m_browser);
}

void Test_browser::cleanup()
{
    m_browser.reset();
    QDir::setCurrent(m_startDir);
    m_dir.reset();
}

bool Test_browser::waitForCompletion(const std::function<void()> &start)
{
    QSignalSpy done(m_browser.get(), &BrowserView::NavigateComplete2);
    start();
    return done.wait(kLoadTimeoutMs) && !m_browser->Busy();
}

qint64 Test_browser::endRenderer(int signal)
{
    const qint64 pid = m_browser->view()->page()->renderProcessPid();
    if (pid <= 0 || ::kill(pid_t(pid), signal) != 0)
        return 0;
    return pid;
}

bool Test_browser::navigateAndWait(const QString &address)
{
    bool started = false;
    const bool done = waitForCompletion([&] { started = m_browser->Navigate(address).ok(); });
    return started && done;
}

void Test_browser::opensLocalFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withPrefix");

    const QStringList names = {u"index.html"_s, u"a b.html"_s, u"100%.html"_s, u"a#b.html"_s,
                               u"日本語.html"_s};
    for (const QString &name : names) {
        QTest::addRow("file:// + path, %s", qPrintable(name)) << name << true;
        QTest::addRow("bare path, %s", qPrintable(name)) << name << false;
    }
}

void Test_browser::opensLocalFile()
{
    QFETCH(QString, name);
    QFETCH(bool, withPrefix);
    const QString path = m_dir->filePath(name);
    QVERIFY(writeFile(path, tallPage("Opened")));

    QVERIFY(navigateAndWait(withPrefix ? u"file://"_s + path : path));
    QCOMPARE(m_browser->view()->url(), QUrl::fromLocalFile(path));
    QCOMPARE(m_browser->LocationURL(), QUrl::fromLocalFile(path).toString());
    QCOMPARE(m_browser->LocationName(), u"Opened"_s);
}

// After a completion the address box shows LocationURL; Enter there must reach
// the same file again.
void Test_browser::addressShownLeadsBackToSamePage_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << u"index.html"_s;
    QTest::newRow("percent") << u"100%.html"_s;
    QTest::newRow("hash") << u"a#b.html"_s;
    QTest::newRow("space") << u"a b.html"_s;
}

void Test_browser::addressShownLeadsBackToSamePage()
{
    QFETCH(QString, name);
    const QString path = m_dir->filePath(name);
    QVERIFY(writeFile(path, tallPage("Again")));
    QVERIFY(writeFile(m_dir->filePath(u"other.html"_s), tallPage("Other")));

    QVERIFY(navigateAndWait(u"file://"_s + path));
    const QString shown = m_browser->LocationURL();
    QVERIFY(navigateAndWait(u"file://"_s + m_dir->filePath(u"other.html"_s)));
    QVERIFY(navigateAndWait(shown));
    QCOMPARE(m_browser->LocationURL(), shown);
    QCOMPARE(m_browser->LocationName(), u"Again"_s);
}

void Test_browser::completionNamesNewLocation()
{
    const QString first = m_dir->filePath(u"first.html"_s);
    const QString second = m_dir->filePath(u"second.html"_s);
    QVERIFY(writeFile(first, tallPage("First")));
    QVERIFY(writeFile(second, tallPage("Second")));
    QVERIFY(navigateAndWait(u"file://"_s + first));

    EventLog log(m_browser.get());
    QVERIFY(navigateAndWait(u"file://"_s + second));
    QCOMPARE(log.events, QStringList({u"NavigateComplete2"_s, u"DownloadComplete"_s}));
    QCOMPARE(log.names, QStringList{u"Second"_s});
    QCOMPARE(log.urls, QStringList{QUrl::fromLocalFile(second).toString()});
    QCOMPARE(log.busy, QList<bool>{false});
}

// A file that is not there still completes, with the engine's error page under
// the address asked for; the engine names such a page by its whole address.
void Test_browser::missingFileCompletesWithErrorPage_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");

    const QString missing = QDir::tempPath() + u"/tolvane-no-such-folder/missing.html"_s;
    QTest::newRow("posix path") << u"file://"_s + missing << QUrl::fromLocalFile(missing).toString()
                                << u"missing.html"_s;
    QTest::newRow("drive path") << u"file://C:\\site\\index.html"_s
                                << u"file:///C:/site/index.html"_s << u"index.html"_s;
}

void Test_browser::missingFileCompletesWithErrorPage()
{
    QFETCH(QString, address);
    QFETCH(QString, url);
    QFETCH(QString, name);
    EventLog log(m_browser.get());
    QVERIFY(navigateAndWait(address));
    QCOMPARE(log.events, QStringList({u"NavigateComplete2"_s, u"DownloadComplete"_s}));
    QCOMPARE(log.urls, QStringList{url});
    QCOMPARE(log.names, QStringList{name});
}

void Test_browser::titleFallsBackToFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("no title") << u"notitle.html"_s << QByteArray("<p>no title</p>");
    QTest::newRow("empty title") << u"empty.html"_s << QByteArray("<title></title><p>x</p>");
    QTest::newRow("percent in name") << u"100%.html"_s << QByteArray("<p>no title</p>");
    QTest::newRow("hash in name") << u"a#b.html"_s << QByteArray("<p>no title</p>");
    QTest::newRow("japanese name") << u"日本語.html"_s << QByteArray("<p>no title</p>");
}

void Test_browser::titleFallsBackToFileName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = m_dir->filePath(name);
    QVERIFY(writeFile(path, content));
    QVERIFY(navigateAndWait(u"file://"_s + path));
    QCOMPARE(m_browser->LocationName(), name);
}

void Test_browser::unusableAddressLoadsNothing_data()
{
    QTest::addColumn<QString>("address");

    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << u" "_s;
    QTest::newRow("home-relative path") << u"~/a.html"_s;
    QTest::newRow("scheme without host") << u"http://"_s;
    QTest::newRow("unclosed ipv6 host") << u"http://[::1"_s;
    QTest::newRow("script") << u"javascript:document.title='x'"_s;
    QTest::newRow("drive without root") << u"C:foo.html"_s;
    QTest::newRow("nul character") << QString(QChar(u'\0'));
    QTest::newRow("lone surrogate") << QString(QChar(0xD800));
}

void Test_browser::unusableAddressLoadsNothing()
{
    QFETCH(QString, address);
    const QString path = m_dir->filePath(u"shown.html"_s);
    QVERIFY(writeFile(path, tallPage("Shown")));
    QVERIFY(navigateAndWait(path));

    QSignalSpy started(m_browser->view()->page(), &QWebEnginePage::loadStarted);
    const Status status = m_browser->Navigate(address);
    QVERIFY(!status.ok());
    QVERIFY(!status.reason().isEmpty());
    QVERIFY(!m_browser->Busy());
    if (!address.isEmpty())
        QVERIFY2(status.reason().contains(address), qPrintable(status.reason()));

    // The page shown stays; the next navigation is the next load the engine starts.
    const QString next = m_dir->filePath(u"next.html"_s);
    QVERIFY(writeFile(next, tallPage("Next")));
    QVERIFY(navigateAndWait(next));
    QCOMPARE(started.count(), 1);
    QCOMPARE(m_browser->LocationName(), u"Next"_s);
}

// "file://" and an empty document path: an empty page, no listing, no crash.
void Test_browser::emptyDocumentPathShowsEmptyPage()
{
    QVERIFY(navigateAndWait(u"file://"_s));
    QCOMPARE(m_browser->LocationURL(), u"about:blank"_s);
    QCOMPARE(m_browser->LocationName(), u"about:blank"_s);
}

// Another #fragment of the page shown starts no load; the engine reports only
// the new address, which must still complete the navigation.
void Test_browser::moveWithinPageCompletes()
{
    const QString path = m_dir->filePath(u"tall.html"_s);
    QVERIFY(writeFile(path, tallPage("Tall")));
    QVERIFY(navigateAndWait(path));

    const QString withFragment = QUrl::fromLocalFile(path).toString() + u"#bottom"_s;
    EventLog log(m_browser.get());
    QVERIFY(navigateAndWait(withFragment));
    QCOMPARE(log.urls, QStringList{withFragment});
    QCOMPARE(m_browser->LocationName(), u"Tall"_s);
    QVERIFY(scrollOf(m_browser->view()->page()).y() > 0);

    // Back within the page is such a move too.
    QVERIFY(waitForCompletion([&] { m_browser->GoBack(); }));
    QCOMPARE(m_browser->LocationURL(), QUrl::fromLocalFile(path).toString());
    QVERIFY(waitForCompletion([&] { m_browser->GoForward(); }));
    QCOMPARE(m_browser->LocationURL(), withFragment);

    // The same address again is a reload, which completes as usual.
    QVERIFY(navigateAndWait(withFragment));
    QCOMPARE(m_browser->LocationURL(), withFragment);
}

void Test_browser::backAndForward()
{
    // Nowhere to go: nothing starts, nothing stays busy.
    m_browser->GoBack();
    m_browser->GoForward();
    QVERIFY(!m_browser->Busy());

    const QString first = m_dir->filePath(u"first.html"_s);
    const QString second = m_dir->filePath(u"second.html"_s);
    QVERIFY(writeFile(first, tallPage("First")));
    QVERIFY(writeFile(second, tallPage("Second")));
    QVERIFY(navigateAndWait(first));
    QVERIFY(navigateAndWait(second));

    QVERIFY(waitForCompletion([&] { m_browser->GoBack(); }));
    QCOMPARE(m_browser->LocationName(), u"First"_s);
    QVERIFY(waitForCompletion([&] { m_browser->GoForward(); }));
    QCOMPARE(m_browser->LocationName(), u"Second"_s);
    m_browser->GoForward();
    QVERIFY(!m_browser->Busy());
}

void Test_browser::busyFromRequestUntilLoaded()
{
    QVERIFY(!m_browser->Busy());
    const QString path = m_dir->filePath(u"page.html"_s);
    QVERIFY(writeFile(path, tallPage("Page")));

    QList<bool> busyAtEngineStart;
    connect(m_browser->view()->page(), &QWebEnginePage::loadStarted, this,
            [&] { busyAtEngineStart.append(m_browser->Busy()); });
    QSignalSpy done(m_browser.get(), &BrowserView::NavigateComplete2);
    QVERIFY(m_browser->Navigate(path).ok());
    QVERIFY(m_browser->Busy()); // before the engine has said anything
    QVERIFY(done.wait(kLoadTimeoutMs));
    QCOMPARE(busyAtEngineStart, QList<bool>{true});
    QVERIFY(!m_browser->Busy());

    // Reloading is busy too, through the reading of the scroll position.
    QSignalSpy again(m_browser.get(), &BrowserView::NavigateComplete2);
    m_browser->Refresh();
    QVERIFY(m_browser->Busy());
    QVERIFY(again.wait(kLoadTimeoutMs));
    QVERIFY(!m_browser->Busy());
}

// The engine says nothing when a load is stopped before it started.
void Test_browser::stopRightAfterNavigate()
{
    const QString shown = m_dir->filePath(u"shown.html"_s);
    const QString dropped = m_dir->filePath(u"dropped.html"_s);
    const QString next = m_dir->filePath(u"next.html"_s);
    QVERIFY(writeFile(shown, tallPage("Shown")));
    QVERIFY(writeFile(dropped, tallPage("Dropped")));
    QVERIFY(writeFile(next, tallPage("Next")));
    QVERIFY(navigateAndWait(shown));

    EventLog log(m_browser.get());
    QVERIFY(m_browser->Navigate(dropped).ok());
    m_browser->Stop();
    QVERIFY(!m_browser->Busy());
    QCOMPARE(log.events, QStringList{u"DownloadComplete"_s});
    QCOMPARE(m_browser->LocationName(), u"Shown"_s);

    // Stopping an idle view reports nothing.
    m_browser->Stop();
    QCOMPARE(log.events.size(), 1);

    QVERIFY(navigateAndWait(next));
    QVERIFY(!log.urls.contains(QUrl::fromLocalFile(dropped).toString()));
    QCOMPARE(log.urls.last(), QUrl::fromLocalFile(next).toString());
}

// The engine reports the end of a load it had started a moment after stop().
void Test_browser::stopDuringLoad()
{
    const QString shown = m_dir->filePath(u"shown.html"_s);
    const QString stopped = m_dir->filePath(u"stopped.html"_s);
    const QString next = m_dir->filePath(u"next.html"_s);
    QVERIFY(writeFile(shown, tallPage("Shown")));
    QVERIFY(writeFile(stopped, tallPage("Stopped")));
    QVERIFY(writeFile(next, tallPage("Next")));
    QVERIFY(navigateAndWait(shown));

    QSignalSpy engineStarted(m_browser->view()->page(), &QWebEnginePage::loadStarted);
    EventLog log(m_browser.get());
    QVERIFY(m_browser->Navigate(stopped).ok());
    QVERIFY(engineStarted.wait(kLoadTimeoutMs));
    QVERIFY(m_browser->Busy());
    m_browser->Stop();
    QVERIFY(!m_browser->Busy());
    QTRY_COMPARE_WITH_TIMEOUT(
        log.events, QStringList({u"NavigateComplete2"_s, u"DownloadComplete"_s}), kLoadTimeoutMs);
    QVERIFY(!m_browser->Busy());

    // Stopped, then sent on at once: the stopped load's late end is not taken
    // for the end of the new one.
    QVERIFY(m_browser->Navigate(stopped).ok());
    QVERIFY(engineStarted.wait(kLoadTimeoutMs));
    m_browser->Stop();
    log.events.clear();
    log.urls.clear();
    log.busy.clear();
    QVERIFY(navigateAndWait(next));
    QCOMPARE(m_browser->LocationName(), u"Next"_s);
    QCOMPARE(log.events, QStringList({u"NavigateComplete2"_s, u"DownloadComplete"_s}));
    QCOMPARE(log.urls, QStringList{QUrl::fromLocalFile(next).toString()});
    QCOMPARE(log.busy, QList<bool>{false});
}

void Test_browser::keepsScrollWhenPageLoadsAgain_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("how");

    // The engine keeps the place by itself on a plain page; a page that asks
    // for manual scroll restoration shows whether the preview keeps it.
    const QByteArray manual = "<script>history.scrollRestoration='manual'</script>";
    const QStringList ways = {u"same address"_s, u"address shown"_s, u"refresh"_s};
    for (const QString &how : ways) {
        QTest::addRow("plain page, %s", qPrintable(how)) << QByteArray() << how;
        QTest::addRow("manual restoration, %s", qPrintable(how)) << manual << how;
    }
}

void Test_browser::keepsScrollWhenPageLoadsAgain()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, how);
    const QString path = m_dir->filePath(u"tall.html"_s);
    QVERIFY(writeFile(path, tallPage("Tall", head)));
    const QString address = u"file://"_s + path;
    QVERIFY(navigateAndWait(address));

    QWebEnginePage *page = m_browser->view()->page();
    runScript(page, u"window.scrollTo(200, 1500)"_s);
    QCOMPARE(scrollOf(page), QPointF(200, 1500));

    // A save and update changes the page before it is loaded again.
    QVERIFY(writeFile(path, tallPage("Tall, saved", head)));
    if (how == u"same address"_s)
        QVERIFY(navigateAndWait(address));
    else if (how == u"address shown"_s)
        QVERIFY(navigateAndWait(m_browser->LocationURL()));
    else
        QVERIFY(waitForCompletion([&] { m_browser->Refresh(); }));
    QCOMPARE(m_browser->LocationName(), u"Tall, saved"_s);
    QTRY_COMPARE(scrollOf(page), QPointF(200, 1500));
}

void Test_browser::otherPageStartsAtTop()
{
    const QString first = m_dir->filePath(u"first.html"_s);
    const QString second = m_dir->filePath(u"second.html"_s);
    QVERIFY(writeFile(first, tallPage("First")));
    QVERIFY(writeFile(second, tallPage("Second")));
    QVERIFY(navigateAndWait(first));
    QWebEnginePage *page = m_browser->view()->page();
    runScript(page, u"window.scrollTo(0, 1500)"_s);
    QCOMPARE(scrollOf(page).y(), 1500.0);

    QVERIFY(navigateAndWait(second));
    // Scripts run in order: anything the preview put back would show here.
    QCOMPARE(scrollOf(page), QPointF(0, 0));
}

void Test_browser::stopWhileReadingScrollLoadsNothing()
{
    const QString path = m_dir->filePath(u"tall.html"_s);
    QVERIFY(writeFile(path, tallPage("Tall")));
    QVERIFY(navigateAndWait(path));

    QSignalSpy engineStarted(m_browser->view()->page(), &QWebEnginePage::loadStarted);
    QVERIFY(m_browser->Navigate(path).ok());
    QVERIFY(m_browser->Busy());
    m_browser->Stop();
    QVERIFY(!m_browser->Busy());
    // The scroll position arrives; the stopped reload must not start.
    scrollOf(m_browser->view()->page());
    QCOMPARE(engineStarted.count(), 0);
    QVERIFY(!m_browser->Busy());
}

void Test_browser::destroyedWhileReadingScroll()
{
    const QString path = m_dir->filePath(u"tall.html"_s);
    QVERIFY(writeFile(path, tallPage("Tall")));
    QVERIFY(navigateAndWait(path));
    QVERIFY(m_browser->Navigate(path).ok());
    m_browser.reset();
    // The engine's answer, if any, finds nothing to call.
    QTest::qWait(0);
}

void Test_browser::lostRendererIsToldAndComesBack_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("wayBack");

    QTest::newRow("killed, refresh") << int(SIGKILL) << u"強制終了"_s << u"refresh"_s;
    QTest::newRow("crashed, same address") << int(SIGSEGV) << u"クラッシュ"_s << u"same address"_s;
    QTest::newRow("killed, other page") << int(SIGKILL) << u"強制終了"_s << u"other page"_s;
}

void Test_browser::lostRendererIsToldAndComesBack()
{
    QFETCH(int, signal);
    QFETCH(QString, told);
    QFETCH(QString, wayBack);
    const QString path = m_dir->filePath(u"shown.html"_s);
    const QString other = m_dir->filePath(u"other.html"_s);
    QVERIFY(writeFile(path, tallPage("Shown")));
    QVERIFY(writeFile(other, tallPage("Other")));
    QVERIFY(navigateAndWait(path));
    const QString shownUrl = m_browser->LocationURL();

    EventLog log(m_browser.get());
    QSignalSpy lost(m_browser.get(), &BrowserView::RendererTerminated);
    const qint64 pid = endRenderer(signal);
    QVERIFY(pid > 0);
    QVERIFY(lost.wait(kLoadTimeoutMs));
    const QString reason = lost.first().first().toString();
    QVERIFY2(reason.contains(told) && reason.contains(u"再表示"_s), qPrintable(reason));
    QVERIFY(!m_browser->Busy());
    // Nothing was waiting, so nothing completes.
    QVERIFY(log.events.isEmpty());
    QCOMPARE(m_browser->LocationURL(), shownUrl);
    QCOMPARE(m_browser->LocationName(), u"Shown（表示できません）"_s);

    // The pane says what happened and how to get the page back.
    QTextBrowser *notice = m_browser->notice();
    QVERIFY(notice->isVisible());
    QVERIFY(!m_browser->view()->isVisible());
    const QString noticeText = notice->toPlainText();
    QVERIFY2(noticeText.contains(told) && noticeText.contains(u"「再表示」"_s) &&
                 noticeText.contains(shownUrl),
             qPrintable(noticeText));

    if (wayBack == u"refresh"_s)
        QVERIFY(waitForCompletion([&] { m_browser->Refresh(); }));
    else if (wayBack == u"same address"_s)
        QVERIFY(navigateAndWait(path));
    else
        QVERIFY(navigateAndWait(other));
    const QByteArray title = wayBack == u"other page"_s ? "Other" : "Shown";
    QCOMPARE(m_browser->LocationName(), QString::fromUtf8(title));
    QVERIFY(m_browser->view()->isVisible());
    QVERIFY(!notice->isVisible());
    // A new process draws the page, and it answers.
    const qint64 newPid = m_browser->view()->page()->renderProcessPid();
    QVERIFY(newPid > 0 && newPid != pid);
    QCOMPARE(runScript(m_browser->view()->page(), u"document.title"_s).toString(),
             QString::fromUtf8(title));
    QCOMPARE(lost.count(), 1);
}

// A request still waiting when the process ends completes as a failed load
// does, once, and leaves nothing busy; the next one loads as usual.
void Test_browser::lostRendererEndsWaitingRequest_data()
{
    QTest::addColumn<QString>("waiting");
    QTest::newRow("engine loading") << u"loading"_s;
    QTest::newRow("reading the scroll position") << u"reading scroll"_s;
}

void Test_browser::lostRendererEndsWaitingRequest()
{
    QFETCH(QString, waiting);
    const QString shown = m_dir->filePath(u"shown.html"_s);
    const QString large = m_dir->filePath(u"large.html"_s);
    QVERIFY(writeFile(shown, tallPage("Shown")));
    // Large enough that its load is still running when the process is ended.
    QByteArray body = "<!DOCTYPE html><title>Large</title>";
    for (int i = 0; i < 100000; ++i)
        body += "<p>長いページの一行 line of a large page</p>\n";
    QVERIFY(writeFile(large, body));
    QVERIFY(navigateAndWait(shown));

    QWebEnginePage *page = m_browser->view()->page();
    QSignalSpy engineStarted(page, &QWebEnginePage::loadStarted);
    QSignalSpy lost(m_browser.get(), &BrowserView::RendererTerminated);
    EventLog log(m_browser.get());
    QString expectedUrl;
    QString expectedName;
    if (waiting == u"loading"_s) {
        // Ended once the process reads the new page, named by now.
        QVERIFY(m_browser->Navigate(large).ok());
        QTRY_COMPARE_WITH_TIMEOUT(page->title(), u"Large"_s, kLoadTimeoutMs);
        expectedUrl = QUrl::fromLocalFile(large).toString();
        expectedName = u"Large"_s;
    } else {
        // The scroll position is asked of the process that is about to end.
        m_browser->Refresh();
        expectedUrl = QUrl::fromLocalFile(shown).toString();
        expectedName = u"Shown"_s;
    }
    QVERIFY(m_browser->Busy());
    QVERIFY(m_browser->view()->page()->isLoading() == (waiting == u"loading"_s));
    QVERIFY(endRenderer(SIGKILL) > 0);
    QVERIFY(lost.wait(kLoadTimeoutMs));
    QVERIFY(!m_browser->Busy());
    QTRY_COMPARE(log.events, QStringList({u"NavigateComplete2"_s, u"DownloadComplete"_s}));
    QCOMPARE(log.busy, QList<bool>{false});
    QCOMPARE(log.urls, QStringList{expectedUrl});
    QCOMPARE(log.names, QStringList{expectedName + u"（表示できません）"_s});
    // The engine's own end of that load, and the reload a scroll capture would
    // start after its time-out, both stay away.
    engineStarted.clear();
    QVERIFY(!engineStarted.wait(1500));
    QCOMPARE(log.events.size(), 2);
    QVERIFY(!m_browser->Busy());

    // Refresh goes to the page the lost request was for.
    log.events.clear();
    QVERIFY(waitForCompletion([&] { m_browser->Refresh(); }));
    QCOMPARE(m_browser->LocationURL(), expectedUrl);
    QCOMPARE(m_browser->LocationName(), expectedName);
    QCOMPARE(log.events, QStringList({u"NavigateComplete2"_s, u"DownloadComplete"_s}));
}

void Test_browser::homeIsReadmeOfCurrentDirectory()
{
    const QString readme = m_dir->filePath(u"readme.html"_s);
    QVERIFY(writeFile(readme, tallPage("Readme")));
    QVERIFY(QDir::setCurrent(m_dir->path()));

    QVERIFY(waitForCompletion([&] { m_browser->GoHome(); }));
    QCOMPARE(m_browser->LocationURL(), QUrl::fromLocalFile(readme).toString());
    QCOMPARE(m_browser->LocationName(), u"Readme"_s);
}

void Test_browser::homeWithoutReadmeIsEmptyPage()
{
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // A folder of that name is no page.
    QVERIFY(QDir(m_dir->path()).mkdir(u"readme.html"_s));

    QVERIFY(waitForCompletion([&] { m_browser->GoHome(); }));
    QCOMPARE(m_browser->LocationURL(), u"about:blank"_s);
}

void Test_browser::searchGoesToSearchPage()
{
    QWebEngineProfile *profile = m_browser->view()->page()->profile();
    BlockingInterceptor interceptor;
    profile->setUrlRequestInterceptor(&interceptor);
    auto restore = qScopeGuard([&] { profile->setUrlRequestInterceptor(nullptr); });

    QList<QUrl> started;
    connect(m_browser->view()->page(), &QWebEnginePage::loadingChanged, this,
            [&](const QWebEngineLoadingInfo &info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                    started.append(info.url());
            });
    // The web search page, over a secure connection; the request is stopped here
    // before it leaves the machine.
    const QUrl search(u"https://duckduckgo.com/"_s);
    m_browser->GoSearch();
    QVERIFY(m_browser->Busy());
    QTRY_COMPARE_WITH_TIMEOUT(started, QList<QUrl>{search}, kLoadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(interceptor.requested().contains(search), kLoadTimeoutMs);
    m_browser->Stop();
    QVERIFY(!m_browser->Busy());
}

void Test_browser::statusTextFollowsHoveredLink()
{
    QVERIFY(m_browser->StatusBar());
    const QString path = m_dir->filePath(u"links.html"_s);
    QVERIFY(writeFile(path, linkPage("https://example.com/target")));
    QVERIFY(navigateAndWait(path));

    QStringList texts;
    connect(m_browser.get(), &BrowserView::StatusTextChange, this,
            [&](const QString &text) { texts.append(text); });
    QWidget *surface = m_browser->view()->focusProxy();
    QVERIFY(surface);
    QTest::mouseMove(surface, QPoint(300, 250));
    QTest::mouseMove(surface, QPoint(50, 50));
    QTRY_COMPARE_WITH_TIMEOUT(texts.value(texts.size() - 1), u"https://example.com/target"_s,
                              kLoadTimeoutMs);
    QTest::mouseMove(surface, QPoint(300, 250));
    QTRY_COMPARE_WITH_TIMEOUT(texts.value(texts.size() - 1, u"?"_s), QString(), kLoadTimeoutMs);
}

QTEST_MAIN(Test_browser)
#include "tst_browser.moc"
