// The preview over Qt WebEngine.
#pragma once

#include "components/browserview.h"

#include <QPointF>
#include <QTimer>
#include <QUrl>

class LiveView;
class LocalFileRecorder;
class PageMap;
class QStackedLayout;
class QTextBrowser;
class QWebEngineView;

class WebEngineBrowser : public BrowserView {
    Q_OBJECT
public:
    explicit WebEngineBrowser(QWidget *parent = nullptr);
    ~WebEngineBrowser() override;

    Status Navigate(const QString &address) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void GoSearch() override;
    void Refresh() override;
    void Stop() override;

    QString LocationName() const override;
    QString LocationURL() const override;
    bool Busy() const override;
    bool StatusBar() const override;

    Status ShowLive(const QString &html, const QUrl &base) override;
    void EndLive() override;
    QStringList LocalFiles() const override;

    void MapSource(const PageSource &source) override;
    void OutlineSource(qsizetype offset, bool reveal = true) override;
    void ScrollToSource(qsizetype offset) override;
    void FollowPageScroll(bool follow) override;
    // The map of the page shown (the navigated one or the live one); null while
    // neither is shown.
    PageMap *pageMap() const;

    QWebEngineView *view() const { return m_view; }
    // The view of live pages; null until the first one.
    LiveView *liveView() const { return m_live; }
    // The plain page shown in place of the engine's view once the process that
    // draws the page has ended; hidden again when the next load starts.
    QTextBrowser *notice() const { return m_notice; }

    // The home page: readme.html of the current directory, or an empty page.
    static QUrl homeUrl();
    // The search page.
    static QUrl searchUrl();

private:
    enum class Reload { ByLoad, ByReload };

    void connectEngine();
    void beginRequest();
    void awaitStart(const QUrl &url);
    void startLoad(const QUrl &url);
    void reloadKeepingScroll(const QUrl &url, Reload how);
    void loadAgain(const QUrl &url, Reload how);
    void finishScrollCapture(int generation, const QUrl &url, Reload how, const QVariant &position);
    void restoreScroll();

    void onLoadStarted();
    void onUrlChanged(const QUrl &url);
    void onLoadFinished(bool ok);
    void onRendererLost(const QString &what, const QString &cause);
    void finishLostRequest(int generation, bool captureLost, const QString &reason);
    void showNotice(const QString &what, const QString &cause);
    void hideNotice();
    void showPage(QWidget *page);
    void mapPage(PageMap *map);

    QWebEngineView *m_view = nullptr;
    QTextBrowser *m_notice = nullptr;
    LiveView *m_live = nullptr;
    PageMap *m_viewMap = nullptr;
    PageMap *m_liveMap = nullptr;
    PageSource m_source;
    bool m_followPageScroll = false;
    LocalFileRecorder *m_files = nullptr;
    QStackedLayout *m_stack = nullptr;

    // Busy is the union of three states: a reload waits for the scroll position
    // of the page it replaces; a load was asked of the engine, which reports its
    // start a moment later; the engine is loading.
    bool m_capturePending = false;
    bool m_awaitingStart = false;
    bool m_engineLoading = false;
    // Counts requests; a scroll capture that answers after a newer request or a
    // stop is dropped.
    int m_generation = 0;
    // Stop ended a load the engine had started; its report is still to come.
    bool m_stoppedLoadPending = false;
    // The process that drew the page has ended and no page has been loaded
    // since: there is no page to ask for its scroll position.
    bool m_rendererLost = false;
    // The page lost then: the one shown, or the one a request was on its way to.
    QUrl m_lostUrl;
    QString m_lostName;
    // Where the request now waiting goes.
    QUrl m_pendingUrl;
    // A load that never reports a start (the engine drops a few requests without
    // a word) must not leave the view busy for ever.
    QTimer m_startWatch;

    // The page's process was ended because its scripts did not return.
    bool m_stoppedHanging = false;

    // The scroll position to put back when this address has loaded again.
    QUrl m_restoreUrl;
    QPointF m_restorePosition;
};
