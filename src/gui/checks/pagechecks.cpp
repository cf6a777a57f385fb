#include "checks/pagechecks.h"

#include "checks/checklist.h"
#include "checks/markupcheck.h"
#include "checks/pagelinks.h"
#include "components/sourceeditor.h"

#include <QPromise>
#include <QThreadPool>

#include <memory>

using checks::Check;
using checks::Finding;

PageChecks::PageChecks(SourceEditor *editor, CheckList *list, QObject *parent)
    : QObject(parent), m_editor(editor), m_list(list)
{
    // One thread, which takes the processor only when nothing else wants it: the
    // window and the preview's engine go first.
    m_pool.setMaxThreadCount(1);
    m_pool.setThreadPriority(QThread::IdlePriority);
    connect(&m_watcher, &QFutureWatcher<QList<Finding>>::finished, this,
            &PageChecks::takeBackground);
    connect(m_editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length) {
                if (const auto change = textChangeOf(type, position, length); change && running())
                    m_changesSince.append(*change);
            });
}

PageChecks::~PageChecks()
{
    // Runs not yet begun are dropped; the pool waits for the one under way,
    // which works on its own copy of the text.
    m_watcher.disconnect(this);
    m_pool.clear();
}

void PageChecks::run(const QString &path)
{
    m_path = path;
    m_running = true;
    const QByteArray text = m_editor->utf8Text().toByteArray();
    const bool styleSheet = checks::isStyleSheet(path);
    m_encoding = checks::checkEncoding(text, m_editor->Format(), styleSheet);
    m_changesSince.clear();

    auto promise = std::make_shared<QPromise<QList<Finding>>>();
    m_watcher.setFuture(promise->future());
    promise->start();
    m_pool.start([promise, text, path, styleSheet] {
        QList<Finding> found = checks::checkLinks(text, path);
        if (!styleSheet)
            found += checks::checkMarkup(text);
        promise->addResult(std::move(found));
        promise->finish();
    });
    // The list is filled once, when the rest is found too.
    m_list->setRunning();
    m_list->offerMend(!m_encoding.mend.isEmpty());
    emit encodingChecked(m_encoding.summary);
}

void PageChecks::takeBackground()
{
    if (m_watcher.future().resultCount() == 0)
        return;
    m_running = false;
    QList<Finding> found = m_encoding.findings + m_watcher.result();
    checks::followChanges(&found, m_changesSince);
    m_changesSince.clear();
    m_list->setFindings(found, false);
    emit finished();
}

bool PageChecks::mendDeclarations()
{
    const QByteArrayView text = m_editor->utf8Text();
    const checks::EncodingCheck now =
        checks::checkEncoding(text, m_editor->Format(), checks::isStyleSheet(m_path));
    if (now.mend.isEmpty())
        return false;
    QList<SourceEditor::Range> ranges;
    QList<QByteArray> texts;
    for (const checks::Edit &edit : now.mend) {
        ranges.append({long(edit.offset), long(edit.offset + edit.length)});
        texts.append(edit.text);
    }
    m_editor->replaceRangesUtf8(ranges, texts);
    // While the rest is still checked, the page is checked again whole.
    if (running()) {
        run(m_path);
        return true;
    }
    m_encoding = checks::checkEncoding(m_editor->utf8Text(), m_editor->Format(),
                                       checks::isStyleSheet(m_path));
    QList<Finding> shown;
    for (const Finding &finding : m_list->findings()) {
        if (finding.check != Check::Encoding)
            shown.append(finding);
    }
    shown += m_encoding.findings;
    m_list->setFindings(shown, false);
    m_list->offerMend(!m_encoding.mend.isEmpty());
    return true;
}
