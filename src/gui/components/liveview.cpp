#include "components/liveview.h"

#include "components/previewpage.h"
#include "components/scripttext.h"

#include <QEvent>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineHistory>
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

// The script that changes a live page in place, read once.
static const QString &changeScript()
{
    static const QString script = ownScript(u"livechange.js"_s);
    return script;
}

// The script that notes a text loaded and leaves the change function in the page.
static QString noteCall(const QString &text)
{
    return changeScript() + u"("_s + scriptString(text) + u")"_s;
}

// The script that changes the page from the text noted to the new one: only the
// stretch that differs goes, so that a key in a long page costs little.
static QString editCall(QStringView noted, QStringView text)
{
    qsizetype start = 0;
    const qsizetype shorter = std::min(noted.size(), text.size());
    while (start < shorter && noted[start] == text[start])
        ++start;
    qsizetype end = 0;
    while (end < shorter - start && noted[noted.size() - 1 - end] == text[text.size() - 1 - end])
        ++end;
    const qsizetype removed = noted.size() - start - end;
    const QStringView inserted = text.mid(start, text.size() - start - end);
    return u"window.__tolvaneLive && window.__tolvaneLive.edit ? "
           u"window.__tolvaneLive.edit(%1, %2, %3) : 'load'"_s.arg(start)
               .arg(removed)
               .arg(scriptString(inserted));
}

LiveView::LiveView(QWidget *parent) : QWebEngineView(parent)
{
    setObjectName(u"livePreviewView"_s);
    m_paintWait.setSingleShot(true);
    m_paintWait.setInterval(100);
    connect(&m_paintWait, &QTimer::timeout, this, [this] { painted(); });
    usePage();
}

LiveView::~LiveView()
{
    // The page answers its pending scripts as it goes, after this view is no
    // longer whole: every answer is dropped from here on.
    *m_alive = false;
    if (m_page)
        m_page->disconnect(this);
}

bool LiveView::fitsAnAddress(const QString &html)
{
    // "data:text/html;charset=UTF-8," and the text's UTF-8 bytes, each but the
    // unreserved ones written as three characters.
    qsizetype length = 29;
    for (const char byte : html.toUtf8()) {
        const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        length += unreserved ? 1 : 3;
        if (length > LongestAddress)
            return false;
    }
    return true;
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
    connect(live, &QWebEnginePage::loadFinished, this, &LiveView::loaded);
    connect(live, &PreviewPage::pageSaid, this, &LiveView::notice);
    connect(live, &QWebEnginePage::renderProcessTerminated, this, [this, live] {
        // Whatever the ended page still reports is not about the next text.
        live->disconnect(this);
        QTimer::singleShot(0, this, [this] { pageEnded(); });
    });
    // A live page whose scripts do not return is stopped; the next text is
    // shown in a new process.
    auto *watch = new HangWatch(live);
    m_watch = watch;
    connect(watch, &HangWatch::hung, this, [this] {
        m_stopped = true;
        emit notice(
            u"ライブプレビューのページのスクリプトが応答しないため、表示を止めました。次に入力したときにもう一度表示します"_s);
    });
}

void LiveView::showText(const QString &html, const QUrl &base)
{
    m_html = html;
    m_base = base;
    // A page stopped for hanging is still ending: this text goes to the new one.
    if (m_stopped)
        m_givenWhileStopping = true;
    if (m_step != Step::Idle) {
        m_queued = true;
        return;
    }
    showNewest();
}

void LiveView::showNewest()
{
    m_queued = false;
    if (m_changeable && m_base == m_shownBase)
        change();
    else
        load();
}

void LiveView::change()
{
    m_step = Step::Changing;
    const QString text = m_html;
    runOwnScript(editCall(m_noted, text), QWebEngineScript::ApplicationWorld,
                 [this, text](const QVariant &answer) {
                     if (answer.toString() == u"changed"_s) {
                         m_noted = text;
                         finish();
                     } else {
                         load();
                     }
                 });
}

void LiveView::load()
{
    m_step = Step::Loading;
    m_changeable = false;
    if (url().isEmpty()) {
        loadNewest();
        return;
    }
    // The page shown says where it is scrolled to: the text goes back there.
    runOwnScript(u"[window.scrollX, window.scrollY]"_s, QWebEngineScript::ApplicationWorld,
                 [this](const QVariant &answer) {
                     const QVariantList position = answer.toList();
                     if (position.size() == 2)
                         m_position = QPointF(position[0].toDouble(), position[1].toDouble());
                     loadNewest();
                 });
}

void LiveView::loadNewest()
{
    m_loading = m_html;
    m_loadingBase = m_base;
    setRestoreScript(m_position);
    // A text too long for an address goes into an empty page of the same
    // address, which keeps its relative addresses, and is written into it.
    m_writing = !fitsAnAddress(m_loading);
    if (!m_writing)
        page()->setHtml(m_loading, m_loadingBase);
    else
        page()->setHtml(u"<!DOCTYPE html><html><head></head><body></body></html>"_s, m_loadingBase);
}

void LiveView::loaded(bool ok)
{
    if (m_step != Step::Loading)
        return;
    m_step = Step::Noting;
    // The page before is of no use to come back to: its entry goes.
    page()->history()->clear();
    const QString position = u"window.scrollTo(%1,%2)"_s.arg(m_position.x()).arg(m_position.y());
    auto note = [this](const QVariant &) {
        m_watch->setOwnWork(false);
        // The text shown is noted, so that the next one can change it in place.
        runOwnScript(noteCall(m_loading), QWebEngineScript::ApplicationWorld,
                     [this](const QVariant &answer) {
                         m_changeable = answer.toString() == u"changed"_s;
                         m_noted = m_loading;
                         m_shownBase = m_loadingBase;
                         m_loading.clear();
                         finish();
                     });
    };
    if (ok && m_writing) {
        m_watch->setOwnWork(true);
        runOwnScript(
            u"document.open();document.write(%1);document.close();"_s.arg(scriptString(m_loading)) +
                position,
            QWebEngineScript::MainWorld, note);
        return;
    }
    if (!ok) {
        finish();
        return;
    }
    runOwnScript(position, QWebEngineScript::ApplicationWorld, note);
}

void LiveView::finish()
{
    m_recovering = false;
    emit shown();
    // The next text waits for the frame that shows this one, so that each
    // change is seen and the keys typed meanwhile go together.
    QWidget *surface = focusProxy();
    if (m_queued && surface) {
        m_step = Step::Painting;
        surface->installEventFilter(this);
        m_paintWait.start();
        return;
    }
    m_step = Step::Idle;
    if (m_queued)
        showNewest();
}

void LiveView::painted()
{
    if (m_step != Step::Painting)
        return;
    m_paintWait.stop();
    if (QWidget *surface = focusProxy())
        surface->removeEventFilter(this);
    m_step = Step::Idle;
    if (m_queued)
        showNewest();
}

bool LiveView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == focusProxy())
        QTimer::singleShot(0, this, [this] { painted(); });
    return QWebEngineView::eventFilter(watched, event);
}

// The process of the page ended (a crash, a kill, memory run out): the user is
// told, and the text is shown again in a new one; a newer text that waits is
// shown in its place. A page stopped because its scripts did not return, or
// that ends again before it is shown, waits for the next key, unless a text
// came after it was stopped.
void LiveView::pageEnded()
{
    // A text that waits, or one that was on its way into the page in place of the
    // text shown, has not been shown yet.
    const bool newer = m_queued || m_step == Step::Changing || m_givenWhileStopping;
    m_givenWhileStopping = false;
    m_paintWait.stop();
    const bool again = !m_stopped && !m_recovering && (m_step != Step::Idle || m_changeable);
    usePage();
    m_changeable = false;
    m_step = Step::Idle;
    m_queued = false;
    if (newer || again) {
        if (!m_stopped)
            emit notice(
                u"ライブプレビューのページを表示していたプロセスが終了したため、ページを表示し直しました"_s);
        m_recovering = !newer;
        load();
    } else if (!m_stopped) {
        m_recovering = false;
        emit notice(
            u"ライブプレビューのページを表示していたプロセスが終了しました。次に入力したときにもう一度表示します"_s);
    }
    m_stopped = false;
}

void LiveView::runOwnScript(const QString &script, QWebEngineScript::ScriptWorldId world,
                            const std::function<void(const QVariant &)> &then)
{
    QWebEnginePage *asked = page();
    asked->runJavaScript(script, world,
                         [this, alive = m_alive, asked, then](const QVariant &answer) {
                             if (*alive && page() == asked)
                                 then(answer);
                         });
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
