#include "components/webenginebrowser.h"

#include "components/addressrules.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QVariant>
#include <QWebEngineHistory>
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
// reports NavigateComplete2 alone. Stop reports DownloadComplete once when it
// ended a load; when the engine itself reported the end, that report (both
// events) stands instead. The engine says nothing at all when a load is stopped
// before it has started, which is why Busy() is kept here and not asked of the
// engine.

namespace {

// The longest wait for the engine to report the start of a requested load.
constexpr int kStartTimeoutMs = 3000;
// The longest wait for the scroll position of the page a reload replaces.
constexpr int kCaptureTimeoutMs = 1000;

// The scroll position is read and set in the application's own script world:
// the page's scripts can neither see nor disturb these calls.
const QString kReadScroll = u"[window.scrollX, window.scrollY]"_s;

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
    m_view = new QWebEngineView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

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
    connect(page, &QWebEnginePage::linkHovered, this, &BrowserView::StatusTextChange);
}

Status WebEngineBrowser::Navigate(const QString &address)
{
    if (address.isEmpty())
        return Status::failure(u"アドレスが空です"_s);
    const QUrl url = addressToUrl(address);
    if (!url.isValid())
        return Status::failure(u"アドレスを開けません: %1 (アドレスとして読めません)"_s.arg(address));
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
    ++m_generation;
    m_capturePending = false;
    m_awaitingStart = true;
    m_startWatch.start();
    m_view->back();
}

void WebEngineBrowser::GoForward()
{
    if (!m_view->history()->canGoForward())
        return;
    ++m_generation;
    m_capturePending = false;
    m_awaitingStart = true;
    m_startWatch.start();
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
    if (m_view->url().isEmpty())
        return;
    reloadKeepingScroll(m_view->url(), Reload::ByReload);
}

void WebEngineBrowser::Stop()
{
    const bool wasBusy = Busy();
    const int finishedBefore = m_finishedLoads;
    ++m_generation;
    m_capturePending = false;
    m_awaitingStart = false;
    m_startWatch.stop();
    m_restoreUrl.clear();
    m_view->stop();
    m_engineLoading = false;
    if (wasBusy && m_finishedLoads == finishedBefore)
        emit DownloadComplete();
}

QString WebEngineBrowser::LocationName() const
{
    return locationName(m_view->title(), m_view->url());
}

QString WebEngineBrowser::LocationURL() const
{
    return m_view->url().toString();
}

bool WebEngineBrowser::Busy() const
{
    return m_capturePending || m_awaitingStart || m_engineLoading;
}

bool WebEngineBrowser::StatusBar() const
{
    return true;
}

void WebEngineBrowser::startLoad(const QUrl &url)
{
    ++m_generation;
    m_capturePending = false;
    m_restoreUrl.clear();
    m_awaitingStart = true;
    m_startWatch.start();
    m_view->load(url);
}

void WebEngineBrowser::startReload()
{
    ++m_generation;
    m_awaitingStart = true;
    m_startWatch.start();
    m_view->reload();
}

// Reads the scroll position of the page shown, then loads it again; the
// position goes back once the same address has loaded. Should the page not
// answer in time, the load starts anyway and the position is lost.
void WebEngineBrowser::reloadKeepingScroll(const QUrl &url, Reload how)
{
    const int generation = ++m_generation;
    m_capturePending = true;
    m_restoreUrl.clear();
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
    m_capturePending = false;
    QPointF point;
    const bool known = readPosition(position, &point);
    if (how == Reload::ByReload)
        startReload();
    else
        startLoad(url);
    if (known) {
        m_restoreUrl = url;
        m_restorePosition = point;
    }
}

void WebEngineBrowser::restoreScroll()
{
    const QString script = u"window.scrollTo(%1, %2)"_s.arg(m_restorePosition.x(), 0, 'g', 17)
                               .arg(m_restorePosition.y(), 0, 'g', 17);
    m_view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void WebEngineBrowser::onLoadStarted()
{
    m_engineLoading = true;
    m_awaitingStart = false;
    m_startWatch.stop();
}

void WebEngineBrowser::onUrlChanged()
{
    if (m_engineLoading)
        return;
    // A move within the page shown: no load follows.
    m_awaitingStart = false;
    m_startWatch.stop();
    emit NavigateComplete2();
}

void WebEngineBrowser::onLoadFinished()
{
    ++m_finishedLoads;
    m_engineLoading = false;
    m_awaitingStart = false;
    m_startWatch.stop();
    // The engine reports a failed load as finished too; its error page is shown
    // under the failed address, and there is no place worth keeping in it.
    if (!m_restoreUrl.isEmpty() && m_restoreUrl == m_view->url())
        restoreScroll();
    m_restoreUrl.clear();
    emit NavigateComplete2();
    emit DownloadComplete();
}
