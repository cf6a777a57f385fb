// Creating, deleting and renaming entries of the listed folder.
#include "components/sourceeditor.h"
#include "files/filelist.h"
#include "files/pathrules.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// A failure naming the folder whose list has no entry selected; delete and rename return it when
// File1's list index is below zero.
Status noSelection(const QString &folder)
{
    return Status::failure(QStringLiteral("ファイルが選択されていません: %1").arg(folder));
}

} // namespace

void form1::CreateEntry()
{
    // Every failure is told and passed over; the refresh always runs. Without a
    // listed folder nothing is made (a path would start at the root).
    if (File1->Path().isEmpty()) {
        report(Status::failure(QStringLiteral("作成先のフォルダがありません")));
        RefreshAll();
        return;
    }
    const QString name = Text5->text();
    // The new page's path is the listed folder joined with the typed name plus ".html", so the
    // name notes in folder F gives F joined with notes.html.
    const QString file = paths::join(File1->Path(), name + QStringLiteral(".html"));
    // Each checked option runs in turn; the folder option uses the typed name without the
    // extension.
    if (Option1[0]->isChecked()) {
        // The editor is emptied and given a default format first, so the new page is written
        // empty.
        RichTextBox1->setText(QString());
        RichTextBox1->setFormat(DocumentFormat());
        report(QStringLiteral("作成できませんでした"), RichTextBox1->SaveFile(file, 1));
    }
    if (Option1[1]->isChecked()) {
        const Status copied = RichTextBox1->SaveFile(file, 1);
        report(QStringLiteral("複製できませんでした"), copied);
        // A non-empty description from describeRecoded is told only after the copy was saved.
        const QString recoded = describeRecoded(RichTextBox1->utf8Text(), RichTextBox1->Format());
        if (copied && !recoded.isEmpty())
            report(QStringLiteral("複製しました"),
                   Status::failure(recoded + QStringLiteral(": ") + file));
    }
    if (Option1[2]->isChecked()) {
        const QString folder = paths::join(File1->Path(), name);
        if (!QDir().mkdir(folder)) {
            // The reason given tells an entry that already exists from a refused creation.
            report(Status::failure(QStringLiteral("フォルダーを作成できませんでした: %1 (%2)")
                                       .arg(folder, QFileInfo::exists(folder)
                                                        ? QStringLiteral("既にあります")
                                                        : QStringLiteral("作成が拒否されました"))));
        }
    }
    // RefreshAll ends in RestoreState, which reloads the document recorded in the state file into
    // the editor and so replaces whatever the steps above left there.
    RefreshAll();
}

Status form1::DeleteSelectedFile()
{
    if (File1->ListIndex() < 0)
        return noSelection(File1->Path());
    const QString path = paths::join(File1->Path(), File1->FileName());
    QFile file(path);
    // The file is removed outright; on failure QFile's error string is added and nothing is
    // refreshed.
    if (!file.remove())
        return Status::failure(
            QStringLiteral("削除できませんでした: %1 (%2)").arg(path, file.errorString()));
    RefreshAll();
    return Status::success();
}

Status form1::RenameSelectedFile()
{
    if (File1->ListIndex() < 0)
        return noSelection(File1->Path());
    const QString from = paths::join(File1->Path(), File1->FileName());
    const QString to = paths::join(File1->Path(), Text3->text());
    // An existing entry is never replaced.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return Status::failure(
            QStringLiteral("名前を変更できませんでした: %1 (%2 は既にあります)").arg(from, to));
    QFile file(from);
    if (!file.rename(to))
        return Status::failure(
            QStringLiteral("名前を変更できませんでした: %1 (%2)").arg(from, file.errorString()));
    // The list's selection is set back from Combo1's index; if that fails, the state file is not
    // written.
    if (Status selected = File1->setListIndex(Combo1->ListIndex()); !selected)
        return selected;

    // From here on a failing statement is told and passed over.
    DeriveFileFolder();
    Text1->setText(paths::join(m_fileFolder, Text3->text()));
    // Recording the new address before RefreshAll lets its RestoreState open the renamed file
    // rather than the old path.
    report(WriteStateFile());
    RefreshAll();
    return Status::success();
}
