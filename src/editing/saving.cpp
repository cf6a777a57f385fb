// Saving the source, replacing text, and keeping the shadow copy in step.
#include "components/browserview.h"
#include "components/shadowtext.h"
#include "components/sourceeditor.h"
#include "editing/replacescan.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QCheckBox>
#include <QLineEdit>

void form1::SaveAndUpdate()
{
    // Each step runs even when the one before failed; a failed save is told.
    RichTextBox2->setUtf8(RichTextBox1->utf8Text());
    RichTextBox2->setFormat(RichTextBox1->Format());

    const Status saved = CurrentFile.isEmpty()
                             ? Status::failure(QStringLiteral("保存先のファイルが選ばれていません"))
                             : RichTextBox2->SaveFile(CurrentFile, 1);
    if (saved) {
        RichTextBox1->setUnmodified();
        // A character read under a code that saving does not write (a duplicate
        // code) is told at the save as it was at the load.
        const QString recoded = describeRecoded(RichTextBox2->utf8Text(), RichTextBox2->Format());
        if (!recoded.isEmpty())
            report(QStringLiteral("保存しました"),
                   Status::failure(recoded + QStringLiteral(": ") + CurrentFile));
    } else {
        report(QStringLiteral("保存できませんでした"), saved);
    }
    showSaveTarget();

    report(WebBrowser1->Navigate(Text1->Text()));
}

Status form1::ReplaceText()
{
    // The scan runs over the editor's own UTF-8. A search holding half of a surrogate
    // pair matches nothing: the editor's text never holds one.
    const bool selectionOnly = Check1->isChecked();
    const QString search = Text2->text();
    const QString replacement = Text4->text();
    if (!QStringView(search).isValidUtf16())
        return Status::success();
    const QByteArrayView target =
        selectionOnly ? RichTextBox1->utf8SelText() : RichTextBox1->utf8Text();
    QByteArray result;
    if (!replaceEveryUtf8(target, search.toUtf8(), replacement.toUtf8(), &result))
        return Status::success();
    if (selectionOnly)
        RichTextBox1->setSelUtf8(result);
    else
        RichTextBox1->replaceAllUtf8(result);
    return Status::success();
}

void form1::ResyncShadow()
{
    // Both hold UTF-8: compared as they are, without a copy of either.
    if (RichTextBox1->utf8Text() != RichTextBox2->utf8Text())
        RichTextBox2->LoadFile(CurrentFile);
}
