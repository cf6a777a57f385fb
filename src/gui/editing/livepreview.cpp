#include "editing/livepreview.h"

#include "components/browserview.h"
#include "components/sourceeditor.h"

#include <QDir>
#include <QUrl>

LivePreview::LivePreview(SourceEditor *editor, BrowserView *browser,
                         std::function<QString()> document, QObject *parent)
    : QObject(parent), m_editor(editor), m_browser(browser), m_document(std::move(document))
{
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &LivePreview::show);
    connect(m_editor, &QsciScintilla::textChanged, this, &LivePreview::textChanged);
}

void LivePreview::textChanged()
{
    if (m_on)
        m_next.start();
}

void LivePreview::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    if (on) {
        show();
    } else {
        m_next.stop();
        m_browser->EndLive();
    }
}

void LivePreview::show()
{
    // While an input method composes, the editor holds the text composed in
    // place; the preview waits for what is committed, which changes the text again.
    if (!m_on || m_editor->composingRange().start >= 0)
        return;
    // Relative addresses are read against the document itself; without one,
    // against the current folder.
    const QString document = m_document();
    const QUrl base = document.isEmpty()
                          ? QUrl::fromLocalFile(QDir::currentPath() + QLatin1Char('/'))
                          : QUrl::fromLocalFile(QDir::fromNativeSeparators(document));
    if (const Status shown = m_browser->ShowLive(m_editor->Text(), base); !shown)
        emit failed(shown.reason());
}
