// Folder browsing and document selection.
#include "components/browserview.h"
#include "components/sourceeditor.h"
#include "files/filelist.h"
#include "files/pathrules.h"
#include "settings/settingsfiles.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QGroupBox>
#include <QLineEdit>

Status form1::FollowFolder()
{
    if (Status listed = File1->setPath(Dir1->Path()); !listed)
        return listed;
    Combo1->clear();
    Combo1->setEntries(File1->names());
    return Status::success();
}

void form1::TakeFileSelection()
{
    DeriveFileFolder();
    Text1->setText(paths::join(m_fileFolder, File1->FileName()));
    setCurrentFile(Text1->Text());
}

void form1::SelectFileEntry()
{
    // Selecting in File1 raises its click, which runs TakeFileSelection first.
    report(File1->setListIndex(Combo1->ListIndex()));
    DeriveFileFolder();
    Text1->setText(paths::join(m_fileFolder, File1->FileName()));
    if (!Frame3->isHidden())
        Text3->setText(File1->FileName());
    setCurrentFile(Text1->Text());
}

Status form1::OpenSelectedFile()
{
    keepDraftOnLeaving();
    if (Status loaded = RichTextBox1->LoadFile(Text1->Text()); !loaded)
        return loaded;
    editorShows(Text1->Text());
    offerDraft(false);
    reportDecoding(Text1->Text());
    checkPage();
    reportSafetyCopyOf(Text1->Text());
    if (Status started = WebBrowser1->Navigate(paths::fileAddress(Text1->Text())); !started)
        return started;
    return WriteStateFile();
}

void form1::DeriveFileFolder()
{
    m_fileFolder = paths::deriveFileFolder(File1->Path());
}

Status form1::WriteStateFile()
{
    m_settingsPath = settings::pathInCurrentDirectory(settings::StateFileName);
    return settings::writeStateFile(m_settingsPath, {Dir1->Path(), File1->Path(), Text1->Text()});
}

void form1::reportDecoding(const QString &path)
{
    // What the user must know of how the editor read a document: one whose
    // encoding could not be told is shown one character a byte, a UTF-8 one may
    // hold bytes that are not UTF-8 (shown and saved as they are), and one holding
    // characters with two codes is not written back byte for byte.
    const DocumentFormat format = RichTextBox1->Format();
    const qsizetype invalid =
        format.encoding == "UTF-8" ? countInvalidUtf8(RichTextBox1->utf8Text()) : 0;
    if (format.oneCharacterPerByte) {
        report(Status::failure(
            QStringLiteral("この文書の文字コードを判別できませんでした（Latin-1 として表示）: %1")
                .arg(path)));
    } else if (invalid > 0) {
        report(
            Status::failure(QStringLiteral("この文書には UTF-8 ではないバイトが %1 "
                                           "個あります（そのまま表示し、そのまま保存します）: %2")
                                .arg(QString::number(invalid), path)));
    } else if (!format.exact) {
        report(Status::failure(
            QStringLiteral("この文書には保存すると元と違うバイトで書かれる文字があります（%1）: %2")
                .arg(QString::fromLatin1(format.encoding), path)));
    }
}
