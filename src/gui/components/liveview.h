// The engine's parts of the preview beside plain navigation: the view that
// shows live pages, and the record of the local files a page loads.
#pragma once

#include <QPointF>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

// A view of its own for live pages, so that the navigated page, its history and
// its events are never touched by one. Each new text keeps the scroll position
// of the page before; texts that come while one loads are shown in turn, the
// newest only.
class LiveView : public QWebEngineView {
    Q_OBJECT
public:
    explicit LiveView(QWidget *parent = nullptr);

    void showText(const QString &html, const QUrl &base);

    // The largest text put into the engine whole; a larger one is written into a
    // small page of the same address.
    static constexpr qsizetype DirectLimit = 1400 * 1024;

signals:
    void shown();
    // A link followed in a live page: the preview navigates there.
    void linkFollowed(const QUrl &url);
    // A sentence for the user: what a live page asked, or that it was stopped.
    void notice(const QString &sentence);

private:
    void usePage();
    void start();
    void finish(bool ok);
    void setRestoreScript(QPointF position);

    QWebEnginePage *m_page = nullptr;
    QString m_html;
    QUrl m_base;
    bool m_loading = false;
    bool m_queued = false;
    bool m_written = false;
    QPointF m_position;
};

// Notes the local files that the page of a view loads: the page itself, its
// frames, styles, scripts and images. A page's scripts read no local file by
// XMLHttpRequest or fetch, as a browser keeps a page opened from disk from doing;
// and each frame, image, media file and style sheet read from disk comes from an
// origin of its own, so that no script reads a framed file's document, draws a
// local image into a canvas it can read back, or reads a style sheet's rules.
// The engine reads a file address with a host ending in ".localhost" as the
// local file of its path; each such host is random and used once.
class LocalFileRecorder : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
    QStringList files() const;

    // The address of the same local file without an origin of its own.
    static QUrl plainFileUrl(const QUrl &url);
    // The same for an address as the engine writes it; any other is kept as it is.
    static QString plainFileAddress(const QString &address);

private:
    QStringList m_files;
    QSet<QString> m_seen;
    // Hosts given to a load and not yet seen coming back.
    QSet<QString> m_issued;
};
