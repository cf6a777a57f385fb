// The live preview: while it is on, the preview shows the editor's text as it is
// typed, read against the document's address so that its relative images,
// styles and scripts load. Each change goes to the preview at once, without a
// pause; what is typed while the preview shows one change goes with the next.
// Text an input method is still composing is not shown: what it commits is. It
// writes nothing and navigates nowhere (see BrowserView::ShowLive).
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
    // document names the file the editor shows (empty for none).
    LivePreview(SourceEditor *editor, BrowserView *browser, std::function<QString()> document,
                QObject *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);

signals:
    // A live page could not be shown; the reason is a sentence for the user.
    void failed(const QString &reason);

private:
    void textChanged();
    void show();

    SourceEditor *m_editor;
    BrowserView *m_browser;
    std::function<QString()> m_document;
    // The changes of one turn of the event loop (a replacement makes several)
    // go together.
    QTimer m_next;
    bool m_on = false;
};
