// The checks of the page the editor holds: its declared encoding at once, its
// links and its markup on a worker thread, so that typing never waits for them.
// They run when a document is opened and after each save; what they find goes
// to the check list, with the places moved by any edit made while they ran.
#pragma once

#include "checks/encodingdeclarations.h"
#include "checks/finding.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

class CheckList;
class SourceEditor;

class PageChecks : public QObject {
    Q_OBJECT
public:
    PageChecks(SourceEditor *editor, CheckList *list, QObject *parent = nullptr);
    ~PageChecks() override;

    // Checks the editor's text as the document saved at path.
    void run(const QString &path);
    // True from a run until what it found in the background is shown.
    bool running() const { return m_running; }
    // What the encoding check last found, with its summary for the status bar.
    const checks::EncodingCheck &encoding() const { return m_encoding; }
    // Rewrites the page's declarations to name the encoding it is saved in, as
    // one edit that undo takes back; false when there was nothing to mend.
    bool mendDeclarations();

signals:
    // After each run's encoding check: the summary, empty when all is right.
    void encodingChecked(const QString &summary);
    // The links and the markup are checked.
    void finished();

private:
    void takeBackground();

    SourceEditor *m_editor;
    CheckList *m_list;
    QString m_path;
    checks::EncodingCheck m_encoding;
    QFutureWatcher<QList<checks::Finding>> m_watcher;
    QThreadPool m_pool;
    // The changes made since the running check took its copy of the text.
    QList<checks::TextChange> m_changesSince;
    bool m_running = false;
};
