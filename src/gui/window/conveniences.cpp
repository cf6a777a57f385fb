// What the window offers beside its designed commands: find in the source, the
// live preview, and lists and preview that follow the disk. None of these
// writes a file or changes what the designed operations do.
#include "checks/checklist.h"
#include "checks/pagechecks.h"
#include "components/browserview.h"
#include "components/sourceeditor.h"
#include "editing/findbar.h"
#include "editing/livepreview.h"
#include "editing/sourcelink.h"
#include "files/filelist.h"
#include "files/folderwatch.h"
#include "files/pathrules.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QAction>
#include <QDir>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

void form1::createFindBar()
{
    findBar = new FindBar(RichTextBox1);
    toolsMenu = menuBar()->addMenu(u"ツール"_s);
    toolsMenu->setObjectName(u"toolsMenu"_s);
    findAction = toolsMenu->addAction(u"ソース内を検索"_s);
    findAction->setObjectName(u"findAction"_s);
    findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
}

void form1::openFindBar()
{
    if (RichTextBox1->isVisible())
        findBar->open();
}

void form1::createLivePreview()
{
    livePreview = new LivePreview(
        RichTextBox1, WebBrowser1, [this] { return m_shownDocument; }, this);
    liveToggle = new QAction(QIcon(u":/icons/live-preview.svg"_s), u"ライブ"_s, this);
    liveToggle->setObjectName(u"liveToggle"_s);
    liveToggle->setCheckable(true);
    liveToggle->setToolTip(
        u"ライブプレビュー: 入力に合わせてプレビューを更新します（ファイルは保存しません）"_s);
    tbToolBar->addSeparator();
    tbToolBar->addAction(liveToggle);
    if (QWidget *button = tbToolBar->widgetForAction(liveToggle))
        button->setFixedSize(tbToolBar->widgetForAction(toolbarAction("exit"))->size());
    toolsMenu->addSeparator();
    toolsMenu->addAction(liveToggle);
    liveToggle->setText(u"ライブプレビュー"_s);
    liveToggle->setIconText(u"ライブ"_s);
}

void form1::createSourceLink()
{
    sourceLink = new SourceLink(
        RichTextBox1, WebBrowser1, [this] { return previewShowsTheSource(); }, this);
    scrollTogetherToggle = new QAction(u"スクロール連動"_s, this);
    scrollTogetherToggle->setObjectName(u"scrollTogetherToggle"_s);
    scrollTogetherToggle->setCheckable(true);
    scrollTogetherToggle->setToolTip(
        u"エディターとプレビューの一方をスクロールすると、もう一方も同じ要素までスクロールします"_s);
    toolsMenu->addAction(scrollTogetherToggle);
}

void form1::createChecks()
{
    checkList = new CheckList(RichTextBox1);
    pageChecks = new PageChecks(RichTextBox1, checkList, this);
    checkAction = toolsMenu->addAction(u"ページの検査"_s);
    checkAction->setObjectName(u"checkAction"_s);
    checkAction->setShortcut(QKeySequence(Qt::Key_F8));
    checkAction->setToolTip(
        u"文字コードの宣言、リンク切れ、マークアップの問題の一覧を開きます (F8)"_s);
    // Beside the program's messages, while a message tells of a wrong declaration.
    mendDeclarationButton = new QToolButton(StatusBar1);
    mendDeclarationButton->setObjectName(u"mendDeclarationButton"_s);
    mendDeclarationButton->setText(u"宣言を直す"_s);
    mendDeclarationButton->setToolTip(
        u"文字コードの宣言を、この文書を保存する文字コードに書き換えます（元に戻す: Ctrl+Z）"_s);
    mendDeclarationButton->setAccessibleName(mendDeclarationButton->toolTip());
    StatusBar1->addWidget(mendDeclarationButton);
    mendDeclarationButton->hide();
}

void form1::checkPage()
{
    if (!m_shownDocument.isEmpty())
        pageChecks->run(m_shownDocument);
}

void form1::mendDeclaration()
{
    startUserAction();
    if (pageChecks->mendDeclarations())
        showMessage(
            u"文字コードの宣言を書き換えました（まだ保存していません。元に戻すには Ctrl+Z）"_s);
}

bool form1::previewShowsTheSource() const
{
    if (livePreview->isOn())
        return true;
    if (m_shownDocument.isEmpty() || RichTextBox1->isModified() || WebBrowser1->Busy())
        return false;
    const QUrl shown(WebBrowser1->LocationURL());
    return shown.isLocalFile() && paths::sameFile(shown.toLocalFile(), m_shownDocument);
}

void form1::createFolderWatch()
{
    // Watches the folder Combo1 lists, whenever the lists are filled from a
    // folder, and the page shown with the files it uses and the document the
    // editor shows, noted as each navigation completes (and by 保存・更新 itself).
    folderWatch = new FolderWatch(this);
}

void form1::followListedFolder()
{
    // Both lists filled again as the folder is followed, the highlighted name
    // kept highlighted and the list where it was; CurrentFile stays. While the
    // folder is gone both lists are empty, and the status bar says why.
    if (File1->Path() != folderWatch->folder())
        return;
    const int row = Combo1->ListIndex();
    const QString highlighted = row >= 0 ? Combo1->entries().value(row) : QString();
    const int scrolled = Combo1->list()->verticalScrollBar()->value();
    report(File1->Reread());
    Combo1->setEntries(File1->names());
    Combo1->list()->selectRow(highlighted.isEmpty() ? -1
                                                    : int(File1->names().indexOf(highlighted)));
    Combo1->list()->verticalScrollBar()->setValue(scrolled);
}

void form1::followChangedFiles(const QStringList &changed)
{
    const QString document = QDir::fromNativeSeparators(m_shownDocument);
    if (!document.isEmpty() && changed.contains(document))
        report(Status::failure(
            RichTextBox1->isModified()
                ? u"編集中の文書がディスク上で変更されました。エディターの未保存の内容はそのままです"_s
                : u"編集中の文書がディスク上で変更されました。エディターの内容は読み込んだときのままです"_s));
    // The preview shows the page again, at its place, unless it follows the editor.
    const QStringList used = WebBrowser1->LocalFiles();
    const bool pageChanged = std::any_of(changed.cbegin(), changed.cend(),
                                         [&](const QString &file) { return used.contains(file); });
    if (pageChanged && !livePreview->isOn() && !WebBrowser1->Busy())
        WebBrowser1->Refresh();
}

void form1::watchShownPage()
{
    QStringList files = WebBrowser1->LocalFiles();
    if (!m_shownDocument.isEmpty())
        files << QDir::fromNativeSeparators(m_shownDocument);
    folderWatch->watchFiles(files);
}
