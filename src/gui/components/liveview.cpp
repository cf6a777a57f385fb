#include "components/liveview.h"

#include "components/previewpage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

using namespace Qt::StringLiterals;

namespace {

const QString kRestoreScript = u"tolvane-live-scroll"_s;

// Only the view's own texts are shown in it. Link clicks leave the live page for
// the navigated view; nothing else a page does (a refresh, a script setting its
// location, a form sent) moves the view from the text being edited. The view's
// own texts come as data addresses, where no page may take the view.
class LivePage : public PreviewPage {
public:
    LivePage(LiveView *view) : PreviewPage(view), m_view(view) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return PreviewPage::acceptNavigationRequest(url, type, isMainFrame);
        if (type == NavigationTypeLinkClicked) {
            emit m_view->linkFollowed(LocalFileRecorder::plainFileUrl(url));
            return false;
        }
        return url.scheme() == u"data"_s && type != NavigationTypeReload;
    }

private:
    LiveView *m_view;
};

} // namespace

LiveView::LiveView(QWidget *parent) : QWebEngineView(parent)
{
    setObjectName(u"livePreviewView"_s);
    usePage();
}

// A new page for the view. A page whose process has ended is replaced by one:
// the load it was in may never report its end, and a report that comes late
// must not end the load of the next text.
void LiveView::usePage()
{
    auto *live = new LivePage(this);
    live->setUrlRequestInterceptor(new LocalFileRecorder(live));
    setPage(live);
    if (m_page)
        m_page->deleteLater();
    m_page = live;
    connect(live, &QWebEnginePage::loadFinished, this, &LiveView::finish);
    connect(live, &PreviewPage::pageSaid, this, &LiveView::notice);
    connect(live, &QWebEnginePage::renderProcessTerminated, this, [this, live] {
        // Whatever the ended page still reports is not about the next text.
        live->disconnect(this);
        QTimer::singleShot(0, this, [this] {
            // The text being shown, or waiting, is shown again in the new page.
            const bool again = m_loading || m_queued;
            usePage();
            m_loading = false;
            m_written = false;
            if (again)
                start();
        });
    });
    // A live page whose scripts do not return is stopped; the next text is
    // shown in a new process.
    auto *watch = new HangWatch(live);
    connect(watch, &HangWatch::hung, this, [this] {
        emit notice(
            u"ライブプレビューのページのスクリプトが応答しないため、表示を止めました。次に入力したときにもう一度表示します"_s);
    });
}

void LiveView::showText(const QString &html, const QUrl &base)
{
    m_html = html;
    m_base = base;
    if (m_loading) {
        m_queued = true;
        return;
    }
    start();
}

void LiveView::start()
{
    m_loading = true;
    m_queued = false;
    if (!url().isEmpty())
        m_position = page()->scrollPosition();
    setRestoreScript(m_position);
    // The engine takes a page of text whole only up to a size; a larger one goes
    // into an empty page of the same address, which keeps its relative addresses.
    m_written = m_html.size() > DirectLimit;
    if (m_written)
        page()->setHtml(u"<!DOCTYPE html><html><head></head><body></body></html>"_s, m_base);
    else
        page()->setHtml(m_html, m_base);
}

void LiveView::finish(bool ok)
{
    if (m_written && ok) {
        m_written = false;
        const QString text =
            QString::fromUtf8(QJsonDocument(QJsonArray{m_html}).toJson(QJsonDocument::Compact));
        const QString script =
            u"(function(t){document.open();document.write(t[0]);document.close();"
            u"window.scrollTo(%1,%2);})(%3)"_s.arg(m_position.x())
                .arg(m_position.y())
                .arg(text);
        page()->runJavaScript(script, QWebEngineScript::MainWorld,
                              [this](const QVariant &) { finish(true); });
        return;
    }
    page()->runJavaScript(u"window.scrollTo(%1,%2)"_s.arg(m_position.x()).arg(m_position.y()),
                          QWebEngineScript::ApplicationWorld);
    m_loading = false;
    emit shown();
    if (m_queued)
        start();
}

// The position goes back as soon as the document is there, before its first
// paint as a rule, so the page does not jump to the top and back.
void LiveView::setRestoreScript(QPointF position)
{
    QWebEngineScriptCollection &scripts = page()->scripts();
    for (const QWebEngineScript &old : scripts.find(kRestoreScript))
        scripts.remove(old);
    QWebEngineScript restore;
    restore.setName(kRestoreScript);
    restore.setInjectionPoint(QWebEngineScript::DocumentReady);
    restore.setWorldId(QWebEngineScript::ApplicationWorld);
    restore.setRunsOnSubFrames(false);
    restore.setSourceCode(u"window.scrollTo(%1,%2)"_s.arg(position.x()).arg(position.y()));
    scripts.insert(restore);
}

namespace {

constexpr QLatin1StringView kOwnOriginSuffix(".localhost");

// Loads whose content a page's scripts could read back when it came from the
// page's own origin. Scripts and fonts keep the page's origin: a script's text
// is never readable, and fonts and module scripts load only from it.
bool getsAnOriginOfItsOwn(QWebEngineUrlRequestInfo::ResourceType type)
{
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeObject:
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        return true;
    default:
        return false;
    }
}

QString randomHost()
{
    quint64 bits[2];
    QRandomGenerator::system()->fillRange(bits);
    return u"t%1%2"_s.arg(bits[0], 16, 16, QChar(u'0')).arg(bits[1], 16, 16, QChar(u'0')) +
           kOwnOriginSuffix;
}

} // namespace

QUrl LocalFileRecorder::plainFileUrl(const QUrl &url)
{
    if (!url.isLocalFile() || !url.host().endsWith(kOwnOriginSuffix))
        return url;
    QUrl plain = url;
    plain.setHost(QString());
    return plain;
}

QString LocalFileRecorder::plainFileAddress(const QString &address)
{
    if (!address.startsWith(u"file://"_s))
        return address;
    const QUrl url(address);
    const QUrl plain = plainFileUrl(url);
    return plain == url ? address : plain.toString();
}

void LocalFileRecorder::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
        m_files.clear();
        m_seen.clear();
    }
    const QUrl url = info.requestUrl();
    if (!url.isLocalFile())
        return;
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeXhr) {
        info.block(true);
        return;
    }
    // The engine loads a file address with another host as no file at all.
    const QString host = url.host();
    if (!host.isEmpty() && !host.endsWith(kOwnOriginSuffix))
        return;
    if (!m_issued.remove(host) && getsAnOriginOfItsOwn(info.resourceType())) {
        QUrl own = url;
        own.setHost(randomHost());
        // Loads cut short never come back for their host.
        if (m_issued.size() > 4096)
            m_issued.clear();
        m_issued.insert(own.host());
        info.redirect(own);
        return;
    }
    const QString path = plainFileUrl(url).toLocalFile();
    if (m_seen.contains(path))
        return;
    m_seen.insert(path);
    m_files.append(path);
}

QStringList LocalFileRecorder::files() const
{
    return m_files;
}
