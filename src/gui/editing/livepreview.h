// The live preview: while it is on, the preview shows the editor's text a
// moment after the last key, read against the document's address so that its
// relative images, styles and scripts load. It writes nothing and navigates
// nowhere (see BrowserView::ShowLive).
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class BrowserView;
class SourceEditor;

class LivePreview : public QObject {
    Q_OBJECT
public:
    // How long after the last key the preview follows.
    static constexpr int Delay = 300;

    // document names the file the editor shows (empty for none).
    LivePreview(SourceEditor *editor, BrowserView *browser, std::function<QString()> document,
                QObject *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);

signals:
    // A live page could not be shown; the reason is a sentence for the user.
    void failed(const QString &reason);

private:
    void show();

    SourceEditor *m_editor;
    BrowserView *m_browser;
    std::function<QString()> m_document;
    QTimer m_delay;
    bool m_on = false;
};
