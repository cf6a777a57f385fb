// Keeps the editor's unsaved text as a draft of the document it came from: a
// moment after typing starts (at most every Pause while the typing goes on), and
// at once when the editor leaves the text (another page opened, the program
// ending, the window closing). Drafts are written on a thread of their own, in the order they were
// taken, so that a large document never holds up the window; a very large one is
// kept only when asked. Text that no longer differs from its document (saved, or
// undone back to it) loses the draft this run wrote for it.
#pragma once

#include "editing/drafts.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>

class SourceEditor;

class DraftKeeper : public QObject {
    Q_OBJECT
public:
    // How long after the first key of a change its draft is kept.
    static constexpr int Pause = 2000;
    // A larger text is kept only when asked, not while it is typed.
    static constexpr qsizetype LargeText = 50 * 1024 * 1024;

    // shownDocument names the document the editor's text came from.
    DraftKeeper(SourceEditor *editor, std::function<QString()> shownDocument,
                QObject *parent = nullptr);
    ~DraftKeeper() override;

    // The editor is about to leave its text (another page, the end of the program):
    // keeps the text now when it differs from its document, and waits until every
    // draft taken is written. The draft is then one to offer back, which this
    // run no longer replaces. True when a draft was kept.
    bool keepOnLeaving();
    // The editor's text was replaced by the offered draft: the text is kept as
    // this run's draft at once, and the document's other drafts then go.
    void restored(const Draft &offered);
    // The document now holds the editor's text: its drafts go.
    void documentSaved(const QString &document);
    // The draft this run kept of the document goes (its text went elsewhere).
    void forget(const QString &document);
    // Waits until every draft taken is written.
    void waitForWrites();
    // The file of the draft this run last kept of the document, if any.
    QString ownDraftOf(const QString &document);

signals:
    // A draft could not be written; said once a run.
    void failed(const QString &reason);

private:
    void textChanged();
    // Takes the text as a draft and queues its write; false when there is nothing
    // to keep.
    bool take();
    void write(Draft draft);

    SourceEditor *m_editor;
    std::function<QString()> m_shownDocument;
    QTimer m_pause;
    QThreadPool m_writer;
    // Guarded by being touched only on the writer's thread, or after waitForWrites.
    QHash<QString, QString> m_ownDrafts; // document -> file of this run's last draft
    bool m_toldFailure = false;
};
