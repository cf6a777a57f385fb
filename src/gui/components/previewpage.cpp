#include "components/previewpage.h"

#include "components/liveview.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// A page's words on one line of the status bar.
QString oneLine(const QString &text)
{
    return text.simplified();
}

// The page's own commands, as its context menu offers them, in the interface's
// language (the engine brings no Japanese names for them).
struct NamedAction {
    QWebEnginePage::WebAction action;
    const char16_t *name;
};
constexpr NamedAction ActionNames[] = {
    {QWebEnginePage::Back, u"戻る"},
    {QWebEnginePage::Forward, u"進む"},
    {QWebEnginePage::Stop, u"中止"},
    {QWebEnginePage::Reload, u"再読み込み"},
    {QWebEnginePage::ReloadAndBypassCache, u"キャッシュを使わずに再読み込み"},
    {QWebEnginePage::Cut, u"切り取り"},
    {QWebEnginePage::Copy, u"コピー"},
    {QWebEnginePage::Paste, u"貼り付け"},
    {QWebEnginePage::PasteAndMatchStyle, u"書式なしで貼り付け"},
    {QWebEnginePage::Undo, u"元に戻す"},
    {QWebEnginePage::Redo, u"やり直し"},
    {QWebEnginePage::SelectAll, u"すべて選択"},
    {QWebEnginePage::Unselect, u"選択を解除"},
    {QWebEnginePage::OpenLinkInThisWindow, u"リンクを開く"},
    {QWebEnginePage::CopyLinkToClipboard, u"リンクのアドレスをコピー"},
    {QWebEnginePage::CopyImageToClipboard, u"画像をコピー"},
    {QWebEnginePage::CopyImageUrlToClipboard, u"画像のアドレスをコピー"},
    {QWebEnginePage::CopyMediaUrlToClipboard, u"メディアのアドレスをコピー"},
    {QWebEnginePage::ToggleMediaControls, u"コントロールを表示"},
    {QWebEnginePage::ToggleMediaLoop, u"ループ再生"},
    {QWebEnginePage::ToggleMediaPlayPause, u"再生／一時停止"},
    {QWebEnginePage::ToggleMediaMute, u"ミュート"},
    {QWebEnginePage::ExitFullScreen, u"全画面表示を終了"},
};

// Commands the preview has no place for: other windows, downloads, the
// engine's tools. They are left out of the context menu.
constexpr QWebEnginePage::WebAction UnusedActions[] = {
    QWebEnginePage::OpenLinkInNewWindow,
    QWebEnginePage::OpenLinkInNewTab,
    QWebEnginePage::OpenLinkInNewBackgroundTab,
    QWebEnginePage::DownloadLinkToDisk,
    QWebEnginePage::DownloadImageToDisk,
    QWebEnginePage::DownloadMediaToDisk,
    QWebEnginePage::InspectElement,
    QWebEnginePage::SavePage,
    QWebEnginePage::ViewSource,
};

} // namespace

PreviewPage::PreviewPage(QObject *parent) : QWebEnginePage(parent)
{
    // The preview has one page a view: a page's script opens no window, and
    // window.open answers as a browser that blocks the window does.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    for (const NamedAction &named : ActionNames)
        action(named.action)->setText(QString::fromUtf16(named.name));
    for (const QWebEnginePage::WebAction unused : UnusedActions)
        action(unused)->setVisible(false);
    connect(this, &QWebEnginePage::printRequested, this, [this] {
        emit pageSaid(u"ページが印刷を求めました（プレビューからは印刷しません）"_s);
    });
}

// The address of a link or image in a frame is copied as the file's plain
// address, not the one that gave the frame an origin of its own.
void PreviewPage::triggerAction(WebAction action, bool checked)
{
    const QWebEngineView *view = QWebEngineView::forPage(this);
    const QWebEngineContextMenuRequest *request = view ? view->lastContextMenuRequest() : nullptr;
    QUrl copied;
    if (request && action == CopyLinkToClipboard)
        copied = request->linkUrl();
    else if (request && (action == CopyImageUrlToClipboard || action == CopyMediaUrlToClipboard))
        copied = request->mediaUrl();
    const QUrl plain = LocalFileRecorder::plainFileUrl(copied);
    if (plain == copied) {
        QWebEnginePage::triggerAction(action, checked);
        return;
    }
    auto *data = new QMimeData;
    data->setText(plain.toString(QUrl::FullyEncoded));
    data->setUrls({plain});
    QGuiApplication::clipboard()->setMimeData(data);
}

// A framed file comes from an origin of its own; when one of its links takes
// the whole view, the view goes to the file at its plain address.
bool PreviewPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    const QUrl plain = LocalFileRecorder::plainFileUrl(url);
    if (isMainFrame && plain != url) {
        QTimer::singleShot(0, this, [this, plain] { setUrl(plain); });
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void PreviewPage::javaScriptAlert(const QUrl &, const QString &msg)
{
    emit pageSaid(u"ページからのメッセージ: 「%1」"_s.arg(oneLine(msg)));
}

bool PreviewPage::javaScriptConfirm(const QUrl &, const QString &msg)
{
    // The engine asks the same question before a page that wants to be asked
    // is left: the user leaves it.
    if (msg == QCoreApplication::translate("QWebEnginePage",
                                           "Are you sure you want to leave this page? Changes "
                                           "that you made may not be saved."))
        return true;
    emit pageSaid(
        u"ページからの確認「%1」に「キャンセル」と答えました（プレビューはダイアログを開きません）"_s
            .arg(oneLine(msg)));
    return false;
}

bool PreviewPage::javaScriptPrompt(const QUrl &, const QString &msg, const QString &, QString *)
{
    emit pageSaid(
        u"ページからの入力の求め「%1」には答えませんでした（プレビューはダイアログを開きません）"_s
            .arg(oneLine(msg)));
    return false;
}

HangWatch::HangWatch(QWebEnginePage *page) : QObject(page), m_page(page)
{
    m_tick.setInterval(Interval);
    connect(&m_tick, &QTimer::timeout, this, &HangWatch::ask);
    m_tick.start();
    // A load begun or ended, or a process ended, is the page's sign of life;
    // a question asked before it may never be answered.
    const auto forget = [this](bool loading) {
        ++m_question;
        m_waiting.invalidate();
        m_loading = loading;
    };
    connect(page, &QWebEnginePage::loadStarted, this, [forget] { forget(true); });
    connect(page, &QWebEnginePage::loadFinished, this, [forget] { forget(false); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [forget] { forget(false); });
}

void HangWatch::ask()
{
    const qint64 process = m_page->renderProcessPid();
    if (process <= 0)
        return;
    if (!m_waiting.isValid()) {
        m_waiting.start();
        const int question = ++m_question;
        m_page->runJavaScript(u"0"_s, QWebEngineScript::ApplicationWorld,
                              [this, question](const QVariant &) { answered(question); });
        return;
    }
    if (m_waiting.elapsed() < (m_loading || m_ownWork ? LoadingLimit : Limit))
        return;
    m_waiting.invalidate();
    ++m_question;
    emit hung();
#ifdef Q_OS_UNIX
    ::kill(pid_t(process), SIGKILL);
#endif
}

void HangWatch::answered(int question)
{
    if (question == m_question)
        m_waiting.invalidate();
}
