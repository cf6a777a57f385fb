// WebBrowser1: the preview pane, as the program sees it.
//
// The window talks to the browser only through these members and events, so a
// scripted stand-in can take the engine's place in tests about the window's own
// event handling.
#pragma once

#include "common/status.h"
#include "components/sourcemarks.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

// The source of the page shown, for mapping one to the other: its version,
// 0 while the page shown is not made of it, and the source marked, asked only
// when the page is to note it.
struct PageSource {
    std::function<quint64()> version;
    std::function<const sourcemarks::Marked &()> marks;
};

class BrowserView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Starts loading an address given as typed: "file://" followed by an absolute
    // path (also a drive path such as C:\site\a.html) or a bare absolute path opens
    // that file; anything else is read as a browser's address bar reads it.
    virtual Status Navigate(const QString &address) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void GoHome() = 0;
    virtual void GoSearch() = 0;
    virtual void Refresh() = 0;
    virtual void Stop() = 0;

    virtual QString LocationName() const = 0;
    virtual QString LocationURL() const = 0;
    virtual bool Busy() const = 0;
    virtual bool StatusBar() const = 0;

    // A live page: the given text shown as a page whose relative addresses are read
    // against base, the scroll position of the live page before kept. It is not a
    // navigation: no history entry, no NavigateComplete2, and LocationURL, back and
    // forward still concern the page last navigated to, which comes back into view
    // once it loads again. EndLive shows that page at once. A browser without live
    // pages says why.
    virtual Status ShowLive(const QString &html, const QUrl &base)
    {
        Q_UNUSED(html);
        Q_UNUSED(base);
        return Status::failure(QStringLiteral("このプレビューはライブ表示ができません"));
    }
    virtual void EndLive() {}
    // The local files of the page navigated to: the page itself and the local
    // files it loaded, as absolute paths.
    virtual QStringList LocalFiles() const { return {}; }

    // Mapping the page shown to the editor's source. OutlineSource outlines the
    // element whose source holds offset over the page (none for -1), scrolled
    // into view when out of sight if reveal is set; ScrollToSource puts the element whose source
    // begins last at or before offset at the top. Both do nothing while the
    // page shown is not made of the source. A browser without the map ignores them.
    virtual void MapSource(const PageSource &source) { Q_UNUSED(source); }
    virtual void OutlineSource(qsizetype offset, bool reveal = true)
    {
        Q_UNUSED(offset);
        Q_UNUSED(reveal);
    }
    virtual void ScrollToSource(qsizetype offset) { Q_UNUSED(offset); }
    // Whether PageScrolled is raised.
    virtual void FollowPageScroll(bool follow) { Q_UNUSED(follow); }

signals:
    void StatusTextChange(const QString &text);
    void DownloadComplete();
    void NavigateComplete2();
    // A live page has loaded and its scroll position is back.
    void LiveShown();
    // The process that draws the page has ended (a crash, a kill, memory run
    // out), and the pane now says so in place of the page. The reason is a
    // sentence for the user. A request still waiting ends with
    // NavigateComplete2 and DownloadComplete, as a failed load when it was lost
    // with the process; the next request (Refresh included) starts a new
    // process and shows the page again.
    void RendererTerminated(const QString &reason);
    // Something the user should read about the page shown, as a sentence: what
    // its scripts asked of the user (the preview opens no dialog for a page), or
    // that a live page whose scripts did not return was stopped.
    void Notice(const QString &sentence);
    // A Ctrl+click on an element of a page made of the source: where its start
    // tag begins.
    void SourcePointed(qsizetype start);
    // The page made of the source was scrolled: the element at its top.
    void PageScrolled(qsizetype start);
};
