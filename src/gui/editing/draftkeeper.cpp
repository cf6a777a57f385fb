#include "editing/draftkeeper.h"

#include "components/sourceeditor.h"

#include <QDateTime>
#include <QFile>
#include <QMetaObject>

using namespace Qt::StringLiterals;

DraftKeeper::DraftKeeper(SourceEditor *editor, std::function<QString()> shownDocument,
                         QObject *parent)
    : QObject(parent), m_editor(editor), m_shownDocument(std::move(shownDocument))
{
    // One writer: drafts reach the disk in the order they were taken.
    m_writer.setMaxThreadCount(1);
    m_writer.setExpiryTimeout(-1);
    m_pause.setSingleShot(true);
    m_pause.setInterval(Pause);
    connect(&m_pause, &QTimer::timeout, this, [this] { take(); });
    connect(m_editor, &QsciScintilla::textChanged, this, &DraftKeeper::textChanged);
}

DraftKeeper::~DraftKeeper()
{
    waitForWrites();
}

void DraftKeeper::textChanged()
{
    // Kept a moment after the first key, not reset by each key after it: typing
    // that never pauses is kept too.
    // The length, not the text: asking for the text moves the editor's gap.
    if (m_pause.isActive() || m_editor->utf8Length() > LargeText)
        return;
    m_pause.start();
}

bool DraftKeeper::keepOnLeaving()
{
    m_pause.stop();
    const QString document = m_shownDocument();
    const bool taken = take();
    // From now on the draft is one to offer back, not this run's to replace.
    m_writer.start([this, document] { m_ownDrafts.remove(document); });
    waitForWrites();
    return taken;
}

bool DraftKeeper::take()
{
    // Undone back to the document: the draft kept of the change goes.
    if (!m_editor->isModified()) {
        forget(m_shownDocument());
        return false;
    }
    Draft draft;
    draft.document = m_shownDocument();
    draft.utf8 = m_editor->utf8Text().toByteArray();
    // What is still being composed is not typed yet.
    if (const SourceEditor::Range composing = m_editor->composingRange(); composing.start >= 0)
        draft.utf8.remove(composing.start, composing.end - composing.start);
    draft.format = m_editor->Format();
    draft.written = QDateTime::currentDateTimeUtc();
    m_writer.start([this, draft = std::move(draft)]() mutable { write(std::move(draft)); });
    return true;
}

// On the writer's thread.
void DraftKeeper::write(Draft draft)
{
    const Status kept = drafts::keep(&draft);
    if (!kept) {
        QMetaObject::invokeMethod(this, [this, reason = kept.reason()] {
            if (m_toldFailure)
                return;
            m_toldFailure = true;
            emit failed(u"下書きを保存できません: "_s + reason);
        });
        return;
    }
    const QString before = m_ownDrafts.value(draft.document);
    if (!before.isEmpty() && before != draft.file)
        QFile::remove(before);
    m_ownDrafts.insert(draft.document, draft.file);
}

void DraftKeeper::forget(const QString &document)
{
    m_writer.start([this, document] {
        const QString own = m_ownDrafts.take(document);
        if (!own.isEmpty())
            QFile::remove(own);
    });
}

void DraftKeeper::restored(const Draft &offered)
{
    m_pause.stop();
    take();
    // The offered draft is the newest of its document; an older one a kill left
    // beside it goes too.
    m_writer.start([this, document = offered.document] {
        drafts::discard(document, m_ownDrafts.value(document));
    });
}

void DraftKeeper::documentSaved(const QString &document)
{
    m_pause.stop();
    m_writer.start([this, document] {
        m_ownDrafts.remove(document);
        drafts::discard(document);
    });
}

void DraftKeeper::waitForWrites()
{
    m_writer.waitForDone();
}

QString DraftKeeper::ownDraftOf(const QString &document)
{
    waitForWrites();
    return m_ownDrafts.value(document);
}
