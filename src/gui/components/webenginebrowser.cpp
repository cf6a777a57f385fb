#include "components/webenginebrowser.h"

#include "components/addressrules.h"
#include "components/liveview.h"
#include "components/pagemap.h"
#include "components/previewpage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QOpenGLWidget>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QVariant>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <cmath>

using namespace Qt::StringLiterals;

// How the engine's signals become the events of the preview.
//
// Every load runs: loadStarted (url() still names the page before), urlChanged
// (the new address), titleChanged (first the engine's stand-in, then the page's
// <title> if it has one), loadFinished(ok). Only then does the preview report,
// in this order:
//   1. Busy() becomes false;
//   2. NavigateComplete2, when LocationName() and LocationURL() already name the
//      new location, also after a failed load (the engine then shows its error
//      page under the failed address);
//   3. DownloadComplete.
// A move within the page shown (to another #fragment, by a link or by
// Navigate) starts no load: the engine only reports urlChanged, and the preview
// reports NavigateComplete2 alone.
// Stop makes Busy() false at once. A load the engine had started then ends with
// the engine's own report a moment later: NavigateComplete2 (for the page that
// stays shown) and DownloadComplete; that report is dropped when a new request
// was made in the meantime. A request the engine had not started yet (it says
// nothing at all when load() is followed at once by stop()) ends with
// DownloadComplete from Stop itself. This is why Busy() is kept here and not
// asked of the engine.
//
// When the process that draws the page ends other than normally (a crash, a
// kill, memory run out), the pane shows a plain page of ours that says so, and
// LocationURL() and LocationName() go on naming the page that was lost, or the
// one a load was on its way to. A load the process was running ends as the
// engine reports it, at once and failed as a rule; a reload still waiting for
// the scroll position ends as a failed load, a moment later, with
// NavigateComplete2 and DownloadComplete. RendererTerminated comes a moment
// later too: the engine must not be asked to load from within its own report
// of the loss. The next load starts a new process and shows the engine's view
// again; Refresh loads the address that was lost.

namespace {

// The longest wait for the engine to report the start of a requested load.
constexpr int kStartTimeoutMs = 3000;
// The longest wait for the scroll position of the page a reload replaces.
constexpr int kCaptureTimeoutMs = 1000;

// The scroll position is read and set in the application's own script world:
// the page's scripts can neither see nor disturb these calls.
const QString kReadScroll = u"[window.scrollX, window.scrollY]"_s;

struct Termination {
    QString what;
    QString cause;
};

// How the process that drew the page ended, as the user reads it. On POSIX
// systems the code of a crash or a kill is the number of the signal.
Termination describeTermination(QWebEnginePage::RenderProcessTerminationStatus status, int code)
{
#if defined(Q_OS_UNIX)
    const QString signal = u"シグナル %1"_s.arg(code);
#else
    const QString signal = u"コード %1"_s.arg(code);
#endif
    switch (status) {
    case QWebEnginePage::CrashedTerminationStatus:
        return {
            u"プレビューの表示プロセスがクラッシュしました（%1）"_s.arg(signal),
            u"ページが大きすぎてメモリが足りなくなったときや、表示エンジンの不具合で起こります。"_s};
    case QWebEnginePage::KilledTerminationStatus:
        return {
            u"プレビューの表示プロセスが強制終了されました（%1）"_s.arg(signal),
            u"メモリが足りなくなってシステムに止められたときや、ほかのプログラムに止められたときに起こります。"_s};
    default:
        return {u"プレビューの表示プロセスが異常終了しました（終了コード %1）"_s.arg(code),
                u"表示エンジンの不具合などで起こります。"_s};
    }
}

// A page stopped because its scripts did not return, as the user reads it.
Termination stoppedHanging()
{
    return {u"ページのスクリプトが応答しなくなったため、表示を止めました"_s,
            u"終わらない処理を続けるスクリプトがあるときに起こります。"_s};
}

// The engine takes the language of its own pages and texts (an address that
// cannot be reached, a file that is missing) from the default locale when it
// starts: the interface's, Japanese.
void speakTheInterfacesLanguage()
{
    static const bool once = [] {
        if (QLocale().language() != QLocale::Japanese)
            QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        return true;
    }();
    Q_UNUSED(once);
}

bool readPosition(const QVariant &value, QPointF *position)
{
    const QVariantList pair = value.toList();
    if (pair.size() != 2)
        return false;
    bool okX = false;
    bool okY = false;
    const double x = pair.at(0).toDouble(&okX);
    const double y = pair.at(1).toDouble(&okY);
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y))
        return false;
    *position = QPointF(x, y);
    return true;
}

} // namespace

WebEngineBrowser::WebEngineBrowser(QWidget *parent) : BrowserView(parent)
{
    // The engine adds its drawing surface only when the first page starts to
    // load. A window that gains such a surface after it was shown is created
    // again by the window system layer, and loses its maximized state on the
    // way. A hidden OpenGL widget makes the window composited from the start.
    // Windowless platforms (offscreen, minimal) have neither a window manager
    // nor the OpenGL windows such a widget needs.
    const QString platform = QGuiApplication::platformName();
    if (platform != u"offscreen" && platform != u"minimal") {
        auto *surface = new QOpenGLWidget(this);
        surface->setObjectName(QStringLiteral("compositionAnchor"));
        surface->setGeometry(0, 0, 1, 1);
        surface->hide();
    }

    speakTheInterfacesLanguage();
    m_view = new QWebEngineView(this);
    auto *page = new PreviewPage(m_view);
    m_view->setPage(page);
    connect(page, &PreviewPage::pageSaid, this, &BrowserView::Notice);
    auto *watch = new HangWatch(page);
    connect(watch, &HangWatch::hung, this, [this] { m_stoppedHanging = true; });
    m_notice = new QTextBrowser(this);
    m_notice->setObjectName(QStringLiteral("rendererNotice"));
    m_notice->setOpenLinks(false);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_notice);
    m_stack->setCurrentWidget(m_view);
    setFocusProxy(m_view);
    m_files = new LocalFileRecorder(this);
    m_view->page()->setUrlRequestInterceptor(m_files);
    m_viewMap = new PageMap(m_view);
    mapPage(m_viewMap);

    m_startWatch.setSingleShot(true);
    m_startWatch.setInterval(kStartTimeoutMs);
    connect(&m_startWatch, &QTimer::timeout, this, [this] { m_awaitingStart = false; });

    connectEngine();
}

WebEngineBrowser::~WebEngineBrowser()
{
    // The page answers pending script calls while it is destroyed; let that
    // happen while this object is still whole, with every answer dropped.
    m_view->page()->disconnect(this);
    if (m_live)
        m_live->page()->disconnect(this);
    ++m_generation;
    delete m_view;
    m_view = nullptr;
}

void WebEngineBrowser::connectEngine()
{
    QWebEnginePage *page = m_view->page();
    connect(page, &QWebEnginePage::loadStarted, this, &WebEngineBrowser::onLoadStarted);
    connect(page, &QWebEnginePage::urlChanged, this, &WebEngineBrowser::onUrlChanged);
    connect(page, &QWebEnginePage::loadFinished, this, &WebEngineBrowser::onLoadFinished);
    // The pointer over a link shows its address; leaving it gives "".
    connect(page, &QWebEnginePage::linkHovered, this, [this](const QString &address) {
        emit StatusTextChange(LocalFileRecorder::plainFileAddress(address));
    });
    // Where a load goes, also one the page starts by itself.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            m_pendingUrl = info.url();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                const bool hanging = m_stoppedHanging;
                m_stoppedHanging = false;
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                const Termination termination =
                    hanging ? stoppedHanging() : describeTermination(status, code);
                onRendererLost(termination.what, termination.cause);
            });
}

Status WebEngineBrowser::Navigate(const QString &address)
{
    if (address.isEmpty())
        return Status::failure(u"アドレスが空です"_s);
    const QUrl url = addressToUrl(address);
    if (!url.isValid())
        return Status::failure(
            u"アドレスを開けません: %1 (アドレスとして読めません)"_s.arg(address));
    // Loading the page shown again (a save and update) keeps its place.
    if (url == m_view->url())
        reloadKeepingScroll(url, Reload::ByLoad);
    else
        startLoad(url);
    return Status::success();
}

void WebEngineBrowser::GoBack()
{
    if (!m_view->history()->canGoBack())
        return;
    const QUrl target = m_view->history()->backItem().url();
    beginRequest();
    awaitStart(target);
    m_view->back();
}

void WebEngineBrowser::GoForward()
{
    if (!m_view->history()->canGoForward())
        return;
    const QUrl target = m_view->history()->forwardItem().url();
    beginRequest();
    awaitStart(target);
    m_view->forward();
}

QUrl WebEngineBrowser::homeUrl()
{
    const QFileInfo readme(QDir::current(), u"readme.html"_s);
    if (readme.isFile())
        return QUrl::fromLocalFile(readme.absoluteFilePath());
    return QUrl(u"about:blank"_s);
}

QUrl WebEngineBrowser::searchUrl()
{
    return QUrl(u"https://duckduckgo.com/"_s);
}

void WebEngineBrowser::GoHome()
{
    startLoad(homeUrl());
}

void WebEngineBrowser::GoSearch()
{
    startLoad(searchUrl());
}

void WebEngineBrowser::Refresh()
{
    // The engine may already show the address a lost load was going to, with
    // nothing behind it to reload: the lost page is loaded anew.
    if (m_rendererLost) {
        if (!m_lostUrl.isEmpty())
            loadAgain(m_lostUrl, Reload::ByLoad);
        return;
    }
    if (m_view->url().isEmpty())
        return;
    reloadKeepingScroll(m_view->url(), Reload::ByReload);
}

void WebEngineBrowser::Stop()
{
    const bool wasBusy = Busy();
    // A load the engine has started ends with its own report, a moment later.
    const bool engineReports = m_engineLoading;
    beginRequest();
    m_awaitingStart = false;
    m_startWatch.stop();
    m_stoppedLoadPending = engineReports;
    m_view->stop();
    m_engineLoading = false;
    if (wasBusy && !engineReports)
        emit DownloadComplete();
}

QString WebEngineBrowser::LocationName() const
{
    if (m_rendererLost)
        return m_lostName;
    return locationName(m_view->title(), m_view->url());
}

QString WebEngineBrowser::LocationURL() const
{
    return (m_rendererLost ? m_lostUrl : m_view->url()).toString();
}

bool WebEngineBrowser::Busy() const
{
    return m_capturePending || m_awaitingStart || m_engineLoading;
}

bool WebEngineBrowser::StatusBar() const
{
    return true;
}

// A new request replaces whatever the previous one still waited for.
void WebEngineBrowser::beginRequest()
{
    ++m_generation;
    m_capturePending = false;
    m_restoreUrl.clear();
}

void WebEngineBrowser::awaitStart(const QUrl &url)
{
    m_awaitingStart = true;
    m_pendingUrl = url;
    m_startWatch.start();
}

void WebEngineBrowser::startLoad(const QUrl &url)
{
    beginRequest();
    awaitStart(url);
    m_view->load(url);
}

// Reads the scroll position of the page shown, then loads it again; the
// position goes back once the same address has loaded. Should the page not
// answer in time, the load starts anyway and the position is lost.
void WebEngineBrowser::reloadKeepingScroll(const QUrl &url, Reload how)
{
    // With the process that drew the page gone there is nothing to ask, and its
    // scroll position is lost with it.
    if (m_rendererLost) {
        loadAgain(url, how);
        return;
    }
    beginRequest();
    const int generation = m_generation;
    m_capturePending = true;
    m_view->page()->runJavaScript(kReadScroll, QWebEngineScript::ApplicationWorld,
                                  [this, generation, url, how](const QVariant &position) {
                                      finishScrollCapture(generation, url, how, position);
                                  });
    QTimer::singleShot(kCaptureTimeoutMs, this, [this, generation, url, how] {
        finishScrollCapture(generation, url, how, QVariant());
    });
}

void WebEngineBrowser::finishScrollCapture(int generation, const QUrl &url, Reload how,
                                           const QVariant &position)
{
    if (generation != m_generation || !m_capturePending)
        return;
    QPointF point;
    const bool known = readPosition(position, &point);
    loadAgain(url, how);
    if (known) {
        m_restoreUrl = url;
        m_restorePosition = point;
    }
}

void WebEngineBrowser::loadAgain(const QUrl &url, Reload how)
{
    beginRequest();
    awaitStart(url);
    if (how == Reload::ByReload)
        m_view->reload();
    else
        m_view->load(url);
}

void WebEngineBrowser::restoreScroll()
{
    const QString script = u"window.scrollTo(%1, %2)"_s.arg(m_restorePosition.x(), 0, 'g', 17)
                               .arg(m_restorePosition.y(), 0, 'g', 17);
    m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

Status WebEngineBrowser::ShowLive(const QString &html, const QUrl &base)
{
    if (!m_live) {
        m_live = new LiveView(this);
        m_stack->addWidget(m_live);
        m_liveMap = new PageMap(m_live);
        mapPage(m_liveMap);
        connect(m_live, &LiveView::shown, m_liveMap, &PageMap::pageChanged);
        connect(m_live, &LiveView::shown, this, &BrowserView::LiveShown);
        connect(m_live, &LiveView::notice, this, &BrowserView::Notice);
        connect(m_live, &LiveView::linkFollowed, this, [this](const QUrl &url) {
            EndLive();
            startLoad(url);
        });
    }
    if (!m_rendererLost)
        showPage(m_live);
    m_live->showText(html, base);
    return Status::success();
}

void WebEngineBrowser::EndLive()
{
    if (!m_live || m_stack->currentWidget() != m_live)
        return;
    showPage(m_view);
}

// Shows the engine's page or the live one in place of the other; the keyboard
// focus goes along when the page shown before had it.
void WebEngineBrowser::showPage(QWidget *page)
{
    QWidget *before = m_stack->currentWidget();
    if (before == page)
        return;
    QWidget *had = QApplication::focusWidget();
    const bool focused = had && (had == before || before->isAncestorOf(had));
    m_stack->setCurrentWidget(page);
    setFocusProxy(page);
    for (PageMap *map : {m_viewMap, m_liveMap}) {
        if (map && map != pageMap())
            map->hideOutline();
    }
    if (focused)
        page->setFocus();
}

// A map of a page, told the source and followed while its page is shown.
void WebEngineBrowser::mapPage(PageMap *map)
{
    map->setSource(m_source);
    map->setFollowScroll(m_followPageScroll);
    connect(map, &PageMap::pointed, this, [this, map](qsizetype start) {
        if (map == pageMap())
            emit SourcePointed(start);
    });
    connect(map, &PageMap::scrolled, this, [this, map](qsizetype start) {
        if (map == pageMap())
            emit PageScrolled(start);
    });
}

PageMap *WebEngineBrowser::pageMap() const
{
    if (m_stack->currentWidget() == m_view)
        return m_viewMap;
    if (m_live && m_stack->currentWidget() == m_live)
        return m_liveMap;
    return nullptr;
}

void WebEngineBrowser::MapSource(const PageSource &source)
{
    m_source = source;
    for (PageMap *map : {m_viewMap, m_liveMap}) {
        if (map)
            map->setSource(source);
    }
}

void WebEngineBrowser::OutlineSource(qsizetype offset, bool reveal)
{
    if (PageMap *map = pageMap())
        map->outline(offset, reveal);
}

void WebEngineBrowser::ScrollToSource(qsizetype offset)
{
    if (PageMap *map = pageMap())
        map->scrollTo(offset);
}

void WebEngineBrowser::FollowPageScroll(bool follow)
{
    m_followPageScroll = follow;
    for (PageMap *map : {m_viewMap, m_liveMap}) {
        if (map)
            map->setFollowScroll(follow);
    }
}

QStringList WebEngineBrowser::LocalFiles() const
{
    return m_files->files();
}

void WebEngineBrowser::onLoadStarted()
{
    m_viewMap->pageChanged();
    m_viewMap->hideOutline();
    // The page navigated to comes back into view in place of a live page.
    EndLive();
    // A new process draws the page from here on.
    if (m_rendererLost) {
        m_rendererLost = false;
        hideNotice();
    }
    m_engineLoading = true;
    m_awaitingStart = false;
    m_startWatch.stop();
}

void WebEngineBrowser::onUrlChanged(const QUrl &url)
{
    // A load ends with its own report. Once the process is lost, the engine
    // may still show the address the lost load was going to: no move at all.
    if (m_engineLoading || m_rendererLost)
        return;
    // Without a load running, the address changes either for a move within the
    // page shown, which the history has already taken in and which no load
    // follows, or, right after a stop, for a load about to start (the engine
    // shows its address early); that load reports for itself.
    if (m_view->history()->currentItem().url() != url)
        return;
    m_awaitingStart = false;
    m_startWatch.stop();
    emit NavigateComplete2();
}

void WebEngineBrowser::onLoadFinished(bool ok)
{
    m_engineLoading = false;
    m_viewMap->pageChanged();
    if (m_stoppedLoadPending) {
        // The late end of a stopped load: not worth a report when a newer
        // request is on its way, which will report for itself.
        m_stoppedLoadPending = false;
        if (m_awaitingStart || m_capturePending)
            return;
    }
    m_awaitingStart = false;
    m_startWatch.stop();
    // A navigation that was on its way when the process was lost may go on in a
    // new one; once it has loaded, the engine's view shows the page again.
    if (ok && m_rendererLost) {
        m_rendererLost = false;
        hideNotice();
    }
    // A failed load shows the engine's error page; there is no place to keep.
    if (ok && !m_restoreUrl.isEmpty() && m_restoreUrl == m_view->url())
        restoreScroll();
    m_restoreUrl.clear();
    emit NavigateComplete2();
    emit DownloadComplete();
}

void WebEngineBrowser::onRendererLost(const QString &what, const QString &cause)
{
    // A load the engine runs ends with the engine's own report: at once, failed,
    // when the load was lost with the process, or once it has loaded when the
    // engine moves a navigation not yet shown on to a new process. A load asked
    // for and not yet started is the engine's too. Only the reading of the
    // scroll position is ours to end: its answer will never come.
    const bool capturing = m_capturePending;
    const bool onItsWay = (m_awaitingStart || m_engineLoading) && !m_pendingUrl.isEmpty();
    m_lostUrl = onItsWay ? m_pendingUrl : m_view->url();
    // A request lost on its way to another page names it as a failed load does,
    // and the name says that the page is not shown: the caption is read from it.
    // What the engine shows of the lost page from now on is not the page.
    const QString name = m_lostUrl == m_view->url() ? locationName(m_view->title(), m_lostUrl)
                                                    : locationName(QString(), m_lostUrl);
    m_lostName = name + u"（表示できません）"_s;
    if (capturing)
        beginRequest();
    m_rendererLost = true;
    showNotice(what, cause);
    const QString reason = what + u"。「再表示」で表示し直せます"_s;
    QTimer::singleShot(0, this, [this, generation = m_generation, capturing, reason] {
        finishLostRequest(generation, capturing, reason);
    });
}

void WebEngineBrowser::finishLostRequest(int generation, bool captureLost, const QString &reason)
{
    emit RendererTerminated(reason);
    // A request made in the meantime reports for itself.
    if (!captureLost || generation != m_generation)
        return;
    emit NavigateComplete2();
    emit DownloadComplete();
}

void WebEngineBrowser::showNotice(const QString &what, const QString &cause)
{
    const QString address = m_lostUrl.toString();
    const QString page =
        u"<h3>このページを表示できません</h3>"
        u"<p>%1。%2</p>"
        u"<p>ページ: %3</p>"
        u"<p>ページをもう一度表示するには、ツールバーの「再表示」を押してください。"
        u"「保存・更新」を押すか、アドレスを入力して Enter を押しても、表示し直せます。</p>"
        u"<p>編集中のテキストはそのまま残っています。</p>"_s.arg(
            what.toHtmlEscaped(), cause.toHtmlEscaped(),
            address.isEmpty() ? u"（なし）"_s : address.toHtmlEscaped());
    m_notice->setHtml(page);
    m_stack->setCurrentWidget(m_notice);
}

void WebEngineBrowser::hideNotice()
{
    m_stack->setCurrentWidget(m_view);
    m_notice->clear();
}
