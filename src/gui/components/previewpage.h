// The page of each view of the preview, and the watch that stops a page whose
// scripts do not return.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWebEnginePage>

// A page of the preview opens no window of its own, neither another page nor a
// dialog: what its scripts ask of the user (an alert, a question, a text, a print) is said in a
// sentence instead, and the page gets the answer a browser gives when a page's dialogs are blocked:
// "cancel" to a question, nothing to a request for text. A page that asks before it is left is
// always left.
class PreviewPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit PreviewPage(QObject *parent = nullptr);

    void triggerAction(WebAction action, bool checked = false) override;

signals:
    // What the page asked, as a sentence for the status bar.
    void pageSaid(const QString &sentence);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                          const QString &defaultValue, QString *result) override;
};

// Asks the page's process for a trivial answer once a second while the page is
// there. A page whose scripts keep that process from answering for Limit (or
// LoadingLimit while the page loads: a large page keeps it busy that long) is
// stopped the way a browser offers to: its process is ended, which the page
// reports as a killed process; hung() comes just before.
class HangWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int Limit = 5000;
    static constexpr int LoadingLimit = 15000;
    static constexpr int Interval = 1000;

    explicit HangWatch(QWebEnginePage *page);

    // The program runs a long script of its own in the page (a large text
    // written into it): the page is given the time of a load meanwhile.
    void setOwnWork(bool working) { m_ownWork = working; }

signals:
    void hung();

private:
    void ask();
    void answered(int question);

    QWebEnginePage *m_page;
    QTimer m_tick;
    QElapsedTimer m_waiting; // since the question now unanswered was asked
    int m_question = 0;
    bool m_loading = false;
    bool m_ownWork = false;
};
