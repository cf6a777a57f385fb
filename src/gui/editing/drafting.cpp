// Nothing typed is lost: the editor's unsaved text is kept as a draft before the
// editor leaves it, and a draft of the document shown is offered back on a bar
// above the text, without a question.
#include "components/sourceeditor.h"
#include "editing/draftbar.h"
#include "editing/draftkeeper.h"
#include "window/form1.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

void form1::createDrafts()
{
    draftKeeper = new DraftKeeper(
        RichTextBox1, [this] { return draftDocument(); }, this);
    draftBar = new DraftBar(RichTextBox1);
}

// The document the editor's text came from, as drafts name it.
QString form1::draftDocument() const
{
    return m_shownDocument.isEmpty() ? QString() : QFileInfo(m_shownDocument).absoluteFilePath();
}

void form1::keepDraftOnLeaving()
{
    if (!draftKeeper->keepOnLeaving())
        return;
    const QString document = draftDocument();
    report(Status::failure(document.isEmpty() ? u"ファイルのない文章を下書きとして残しました"_s
                                              : u"保存していない変更を下書きとして残しました: "_s +
                                                    QDir::toNativeSeparators(document)));
}

void form1::offerDraft(bool tellOthers)
{
    draftBar->withdraw();
    const QString document = draftDocument();
    QList<Draft> kept = drafts::of(document);
    // A draft the document already holds word for word has nothing to give back.
    while (!kept.isEmpty() && kept.last().utf8 == RichTextBox1->utf8Text() &&
           kept.last().format.encoding == RichTextBox1->Format().encoding &&
           kept.last().format.byteOrderMark == RichTextBox1->Format().byteOrderMark &&
           !RichTextBox1->isModified()) {
        drafts::remove(kept.takeLast());
    }
    int others = 0;
    if (tellOthers) {
        QSet<QString> documents = drafts::documents();
        documents.remove(document);
        others = int(documents.size());
    }
    if (!kept.isEmpty())
        draftBar->offer(kept.last(), others);
    else if (others > 0)
        report(Status::failure(
            u"ほかに %1 件の文書に保存されていない下書きがあります（その文書を開くと復元できます）"_s
                .arg(others)));
}

void form1::restoreDraft()
{
    const Draft offered = draftBar->offered();
    draftBar->withdraw();
    if (offered.file.isEmpty())
        return;
    // One edit that undo takes back; the text stays unsaved.
    RichTextBox1->replaceAllUtf8(offered.utf8);
    RichTextBox1->setFormat(offered.format);
    draftKeeper->restored(offered);
    RichTextBox1->setFocus();
}

void form1::discardDraft()
{
    const Draft offered = draftBar->offered();
    draftBar->withdraw();
    if (offered.file.isEmpty())
        return;
    drafts::discard(offered.document, draftKeeper->ownDraftOf(offered.document));
    RichTextBox1->setFocus();
}

void form1::closeEvent(QCloseEvent *event)
{
    keepDraftOnLeaving();
    QMainWindow::closeEvent(event);
}
