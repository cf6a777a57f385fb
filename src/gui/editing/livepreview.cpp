#include "editing/livepreview.h"

#include "components/browserview.h"
#include "components/sourceeditor.h"

#include <QDir>
#include <QUrl>

LivePreview::LivePreview(SourceEditor *editor, BrowserView *browser,
                         std::function<QString()> document, QObject *parent)
    : QObject(parent), m_editor(editor), m_browser(browser), m_document(std::move(document))
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(Delay);
    connect(&m_delay, &QTimer::timeout, this, &LivePreview::show);
    connect(m_editor, &QsciScintilla::textChanged, this, [this] {
        if (m_on)
            m_delay.start();
    });
}

void LivePreview::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    if (on) {
        show();
    } else {
        m_delay.stop();
        m_browser->EndLive();
    }
}

void LivePreview::show()
{
    if (!m_on)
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
