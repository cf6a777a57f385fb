#include "components/previewpage.h"

#include <QCoreApplication>
#include <QWebEngineScript>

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

} // namespace

PreviewPage::PreviewPage(QObject *parent) : QWebEnginePage(parent)
{
    connect(this, &QWebEnginePage::printRequested, this, [this] {
        emit pageSaid(u"ページが印刷を求めました（プレビューからは印刷しません）"_s);
    });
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
    if (m_waiting.elapsed() < (m_loading ? LoadingLimit : Limit))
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
