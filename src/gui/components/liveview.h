// The engine's parts of the preview beside plain navigation: the view that
// shows live pages, and the record of the local files a page loads.
#pragma once

#include <QPointF>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <functional>
#include <memory>

class HangWatch;

// A view of its own for live pages, so that the navigated page, its history and
// its events are never touched by one. A new text changes the page shown in
// place where its source changed (the scroll position, the focus, form input,
// media and loaded images stay, and the page's scripts do not run again); a
// text whose scripts or head resources changed is loaded whole, at the scroll
// position of the page before. Texts that come while one is shown are merged:
// the newest is shown next.
class LiveView : public QWebEngineView {
    Q_OBJECT
public:
    explicit LiveView(QWidget *parent = nullptr);
    ~LiveView() override;

    void showText(const QString &html, const QUrl &base);

    // Whether the engine takes the text whole: it makes an address of it, its
    // UTF-8 bytes percent-encoded, and loads no address longer than this. A
    // longer text is written into a small page of the same address.
    static constexpr qsizetype LongestAddress = 2 * 1024 * 1024;
    static bool fitsAnAddress(const QString &html);

signals:
    // The newest text is shown.
    void shown();
    // A link followed in a live page: the preview navigates there.
    void linkFollowed(const QUrl &url);
    // A sentence for the user: what a live page asked, or that it was stopped.
    void notice(const QString &sentence);

private:
    // Idle, or loading a text whole, noting the text loaded, changing the page
    // in place, or waiting for the frame that shows a change before the next.
    enum class Step { Idle, Loading, Noting, Changing, Painting };

    void usePage();
    void showNewest();
    void load();
    void loadNewest();
    void loaded(bool ok);
    void change();
    void finish();
    void pageEnded();
    void painted();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Runs one of the program's own scripts in the page's world for them; the
    // answer comes only while this view and the page asked are there.
    void runOwnScript(const QString &script, QWebEngineScript::ScriptWorldId world,
                      const std::function<void(const QVariant &)> &then);
    void setRestoreScript(QPointF position);

    QWebEnginePage *m_page = nullptr;
    HangWatch *m_watch = nullptr;
    Step m_step = Step::Idle;
    QString m_html;
    QUrl m_base;
    bool m_queued = false;
    // A text is shown and noted, and the next one may change it in place.
    bool m_changeable = false;
    QUrl m_shownBase;
    // The text the page noted last: the next one goes as the stretch that differs.
    QString m_noted;
    // The text being loaded whole, and its address; whether it is written into
    // an empty page, being too long for an address.
    QString m_loading;
    QUrl m_loadingBase;
    bool m_writing = false;
    // Set while a page whose process ended is loaded again in a new one.
    bool m_recovering = false;
    // Set when the page was stopped because its scripts did not return, and
    // when a text came after that, before its process ended.
    bool m_stopped = false;
    bool m_givenWhileStopping = false;
    QPointF m_position;
    // The longest wait for the frame of a change (one outside the view paints none).
    QTimer m_paintWait;
    // Cleared as the view goes, before the page answers its pending scripts.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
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
