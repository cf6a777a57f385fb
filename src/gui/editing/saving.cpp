// Saving the source, replacing text, and keeping the shadow copy in step.
#include "components/browserview.h"
#include "components/shadowtext.h"
#include "components/sourceeditor.h"
#include "editing/draftbar.h"
#include "editing/draftkeeper.h"
#include "editing/replacescan.h"
#include "window/controls.h"
#include "window/form1.h"

#include "common/fileio.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>

namespace {

QString whenKept(const QDateTime &kept)
{
    return kept.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

void form1::SaveAndUpdate()
{
    // Each step runs even when the one before failed; a failed save is told.
    RichTextBox2->setUtf8(RichTextBox1->utf8Text());
    RichTextBox2->setFormat(RichTextBox1->Format());

    const Status saved = CurrentFile().isEmpty()
                             ? Status::failure(QStringLiteral("保存先のファイルが選ばれていません"))
                             : RichTextBox2->SaveFile(CurrentFile(), 1);
    if (saved) {
        RichTextBox1->setUnmodified();
        // The text is in the file now: its drafts go, and the one kept of the
        // document it came from, when that was another.
        draftKeeper->forget(draftDocument());
        editorShows(CurrentFile());
        draftKeeper->documentSaved(draftDocument());
        if (draftBar->offered().document == draftDocument())
            draftBar->withdraw();
        // A character read under a code that saving does not write (a duplicate
        // code) is told at the save as it was at the load.
        const QString recoded = describeRecoded(RichTextBox2->utf8Text(), RichTextBox2->Format());
        if (!recoded.isEmpty())
            report(QStringLiteral("保存しました"),
                   Status::failure(recoded + QStringLiteral(": ") + CurrentFile()));
        checkPage();
    } else {
        report(QStringLiteral("保存できませんでした"), saved);
    }

    report(WebBrowser1->Navigate(Text1->Text()));
    // The document was written by the program itself: noted again at once, so
    // that its own write is no change on disk.
    watchShownPage();
}

void form1::ReplaceText()
{
    // The scan runs over the editor's own UTF-8. A search holding half of a surrogate
    // pair matches nothing: the editor's text never holds one.
    const bool selectionOnly = Check1->isChecked();
    const QString search = Text2->text();
    const QString replacement = Text4->text();
    if (!QStringView(search).isValidUtf16())
        return;
    const QByteArray searchUtf8 = search.toUtf8();
    const QByteArray replacementUtf8 = replacement.toUtf8();
    if (!selectionOnly) {
        QByteArray result;
        if (replaceEveryUtf8(RichTextBox1->utf8Text(), searchUtf8, replacementUtf8, &result))
            RichTextBox1->replaceAllUtf8(result);
        return;
    }
    // Each selected stretch on its own (a rectangular selection is one a line), and
    // nothing between them; all of it one step for undo.
    QList<SourceEditor::Range> changed;
    QList<QByteArray> results;
    for (const SourceEditor::Range &range : RichTextBox1->selectedRanges()) {
        QByteArray result;
        if (replaceEveryUtf8(RichTextBox1->utf8Range(range), searchUtf8, replacementUtf8,
                             &result)) {
            changed.append(range);
            results.append(result);
        }
    }
    RichTextBox1->replaceRangesUtf8(changed, results);
}

void form1::ResyncShadow()
{
    // Both hold UTF-8: compared as they are, without a copy of either.
    if (RichTextBox1->utf8Text() != RichTextBox2->utf8Text())
        RichTextBox2->LoadFile(CurrentFile());
}

void form1::reportKeptSafetyCopies()
{
    // The user hears of each copy once a run; from then on the next save of its
    // document may remove it.
    const QList<KeptSafetyCopy> kept = keptSafetyCopies();
    if (kept.isEmpty())
        return;
    for (const KeptSafetyCopy &copy : kept)
        safetyCopyTold(copy.path);
    const KeptSafetyCopy &latest = kept.last();
    if (kept.size() == 1) {
        report(Status::failure(
            QStringLiteral("保存が途中で終わった「%1」の元の内容を残してあります（%2）: %3")
                .arg(latest.document, whenKept(latest.kept), latest.path)));
        return;
    }
    report(Status::failure(
        QStringLiteral(
            "保存が途中で終わった文書の元の内容を %1 件残してあります（最新は「%2」%3）: %4")
            .arg(QString::number(kept.size()), latest.document, whenKept(latest.kept),
                 QFileInfo(latest.path).absolutePath())));
}

void form1::reportSafetyCopyOf(const QString &document)
{
    const QList<KeptSafetyCopy> kept = keptSafetyCopies(document);
    if (kept.isEmpty())
        return;
    safetyCopyTold(kept.last().path);
    report(Status::failure(
        QStringLiteral(
            "この文書の前回の保存は途中で終わりました。元の内容を残してあります（%1）: %2")
            .arg(whenKept(kept.last().kept), kept.last().path)));
}
