// form1: the one window of the program, and the one owner of its state.
//
// Every control and every form-level member lives here for the whole run. The
// operations are grouped by subsystem in several source files (window/,
// settings/, files/, editing/); each reads like the steps it performs.
#pragma once

#include "common/status.h"
#include "settings/settingsfiles.h"

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class AddressBox;
struct PanelControl;
class BrowserView;
class CheckList;
class FindBar;
class FolderWatch;
class LivePreview;
class PageChecks;
class SourceLink;
class DraftBar;
class DraftKeeper;
class DriveList;
class ElidingLabel;
class FileChooser;
class FileList;
class FolderTree;
class ImageList;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class ShadowText;
class SourceEditor;

class form1 : public QMainWindow {
    Q_OBJECT
public:
    // The browser may be given (a scripted stand-in in tests); by default the
    // window makes its own over the web engine.
    explicit form1(BrowserView *browser = nullptr, QWidget *parent = nullptr);
    ~form1() override;

    // View modes.
    enum : qint16 { ViewSplit = 0, ViewHtmlOnly = 1, ViewCodeOnly = 2 };

    // The inner (client) area in twips, below the menu bar.
    double ScaleWidth() const;
    double ScaleHeight() const;

    // What the status bar shows of the program's own state.
    QString message() const;
    QString saveTarget() const;

    // ---- Form-level state, read under its design names. Only the window's own
    // operations change it: each through the one place that also shows it.
    // Set while the history is rewritten: Text1's click is ignored.
    bool SuppressNavigate() const { return m_suppressNavigate; }
    // The listed folder, a root without its separator (DeriveFileFolder).
    const QString &FileFolder() const { return m_fileFolder; }
    // The settings file last written.
    const QString &SettingsPath() const { return m_settingsPath; }
    // The document that 保存・更新 writes to; set only through setCurrentFile,
    // which shows it in the status bar.
    const QString &CurrentFile() const { return m_currentFile; }
    void setCurrentFile(const QString &file);
    // Which layout formulas LayoutPanes uses (ShowSplit, ShowHtmlOnly, ShowCodeOnly).
    qint16 ViewMode() const { return m_viewMode; }
    // The window placement last read from DATA.ini.
    qint16 SavedState() const { return m_savedState; }
    qint32 SavedHeight() const { return m_savedHeight; }
    qint32 SavedWidth() const { return m_savedWidth; }
    // [field][slot]: name, tree path, list folder, document; shown by the
    // favorites' menu items and slot chooser (showFavoriteNames).
    const settings::Favorites &Favorites() const { return m_favorites; }

    // ---- Controls, by where they sit, under their numbered names (each also the
    // widget's objectName); the comment says what each is for.

    // Top edge and bottom edge.
    QToolBar *tbToolBar = nullptr;        // the 16 command buttons
    ImageList *imlToolbarIcons = nullptr; // their pictures
    QStatusBar *StatusBar1 = nullptr;     // browser status text, messages, save target
    QLabel *statusPanelText = nullptr;    // its first panel: the browser's status text
    QTimer *timTimer = nullptr;           // the busy poll while the preview loads

    // Menu bar.
    QMenu *M1 = nullptr;            // ファイル編集
    QAction *M1_5 = nullptr;        // ファイル作成: the create panel
    QAction *M1_3 = nullptr;        // ファイル削除: the delete panel
    QAction *M1_11 = nullptr;       // ファイル名変更: the rename panel
    QAction *M1_12 = nullptr;       // 文字列置換: the replace panel
    QAction *M1_1 = nullptr;        // 終了
    QAction *M1_2 = nullptr;        // 最新の情報に更新: RefreshAll
    QAction *M1_6 = nullptr;        // コードのみ表示
    QAction *M1_7 = nullptr;        // HTMLのみ表示
    QAction *M1_8 = nullptr;        // 分割して表示
    QMenu *M2 = nullptr;            // お気に入りリスト
    std::array<QAction *, 5> M2_{}; // M2_1 to M2_5: recall favorite slot 0 to 4

    // The chooser row, below the toolbar.
    DriveList *Drive1 = nullptr;     // the volumes
    FolderTree *Dir1 = nullptr;      // the folder tree; its Path is the open folder
    FileChooser *Combo1 = nullptr;   // the visible list of the folder's pages
    FileList *File1 = nullptr;       // the windowless list Combo1 mirrors: path, names, selection
    QPushButton *Command1 = nullptr; // 保存・更新

    // The action panels, at one place right of Command1; at most one is shown.
    // Frame1, the create panel: a new page, a copy of the editor's text, or a folder.
    QGroupBox *Frame1 = nullptr;
    QLabel *Label5 = nullptr;                // "ファイル名"
    QLineEdit *Text5 = nullptr;              // the new entry's name, without ".html"
    std::array<QRadioButton *, 3> Option1{}; // new page, copy, folder
    QPushButton *Command6 = nullptr;         // 作成: CreateEntry
    // Frame2, the delete panel.
    QGroupBox *Frame2 = nullptr;
    QLabel *Label2 = nullptr;        // the warning that nothing goes to the recycle bin
    QPushButton *Command3 = nullptr; // 削除: DeleteSelectedFile
    // Frame3, the rename panel.
    QGroupBox *Frame3 = nullptr;
    QLabel *Label3 = nullptr;        // "変更後ファイル名"
    QLineEdit *Text3 = nullptr;      // the new name, filled with the selected one
    QPushButton *Command4 = nullptr; // ファイル名変更: RenameSelectedFile
    // Frame4, the replace panel.
    QGroupBox *Frame4 = nullptr;
    QLabel *Label1 = nullptr;        // "検索する文字列"
    QLineEdit *Text2 = nullptr;      // the search text
    QLabel *Label4 = nullptr;        // "置換する文字列"
    QLineEdit *Text4 = nullptr;      // the replacement
    QPushButton *Command5 = nullptr; // 置換: ReplaceText
    QCheckBox *Check1 = nullptr;     // in the selection only
    // Frame5, the favorites panel.
    QGroupBox *Frame5 = nullptr;
    QLabel *Label6 = nullptr;        // "名前"
    QLineEdit *Text6 = nullptr;      // the favorite's name
    QLabel *Label7 = nullptr;        // "登録する場所"
    QComboBox *Combo2 = nullptr;     // which of the five slots
    QPushButton *Command7 = nullptr; // 現在のページをお気に入りに追加: AddFavorite

    // The address row and the panes.
    AddressBox *Text1 = nullptr;              // the address box and the history of addresses
    SourceEditor *RichTextBox1 = nullptr;     // the source editor, left
    BrowserView *WebBrowser1 = nullptr;       // the preview, right
    std::unique_ptr<ShadowText> RichTextBox2; // windowless copy of the document as saved

    // ---- Helpers beside the design: keys, find, live preview, following the disk.
    QMenu *toolsMenu = nullptr;    // ツール: find in the source, live preview
    QAction *findAction = nullptr; // ソース内を検索 (Ctrl+F)
    QAction *addressKey = nullptr; // Alt+D, F6: the caret into the address box
    QAction *stopKey = nullptr;    // Esc in the preview: 中止
    QAction *menuKey = nullptr;    // F10: the menu bar
    QAction *liveToggle = nullptr; // ライブプレビュー: toolbar toggle and menu item
    QAction *scrollTogetherToggle = nullptr; // スクロール連動: editor and preview scroll together
    FindBar *findBar = nullptr;              // under the editor's text
    LivePreview *livePreview = nullptr;      // the preview following the editor's text
    FolderWatch *folderWatch = nullptr;      // the listed folder and the shown page on disk
    DraftKeeper *draftKeeper = nullptr;      // the editor's unsaved text, kept as a draft
    DraftBar *draftBar = nullptr;            // above the editor's text: a draft offered back
    SourceLink *sourceLink = nullptr;        // the caret's element outlined, Ctrl+click to its tag
    CheckList *checkList = nullptr;          // under the editor's text: what the checks found
    PageChecks *pageChecks = nullptr;        // the page's encoding, links and markup checked
    QAction *checkAction = nullptr;          // ページの検査 (F8): opens the check list
    QToolButton *mendDeclarationButton = nullptr; // in the status bar: 宣言を直す

    // How the program ends; tests put a recorder in its place.
    std::function<void()> endProgram;

    // ---- Settings and state (settings/)
    void RestoreState();
    void RefreshAll();
    void AddFavorite();
    void RecallFavorite(int slot);

    // ---- Folder browsing and file operations (files/)
    Status FollowFolder();
    void TakeFileSelection();
    void SelectFileEntry();
    Status OpenSelectedFile();
    void DeriveFileFolder();
    Status WriteStateFile();
    void CreateEntry();
    Status DeleteSelectedFile();
    Status RenameSelectedFile();

    // ---- Editing and preview (editing/)
    void SaveAndUpdate();
    void ReplaceText();
    void ResyncShadow();
    Status NavigateToAddress();
    void FinishNavigation();
    void FinishDownload();
    void PollBusy();
    void ShowStatusText(const QString &text);
    void GoBack();
    void GoForward();
    void RefreshPage();
    void GoHome();
    void GoSearch();
    void StopLoading();
    void ShowSplit();
    void ShowHtmlOnly();
    void ShowCodeOnly();
    void LayoutPanes();

    // ---- Commands (window/)
    // The toolbar button with the routing key (window/toolbarbuttons.h); a key no
    // row has ends the program, as a mistake in the program's own code.
    QAction *toolbarAction(const char *key) const;
    // The five action panels, Frame1 to Frame5, and the control a row of the
    // panels' table made (window/actionpanels.h).
    QList<QGroupBox *> actionPanels() const;
    QWidget *panelControl(const PanelControl *row) const;
    void TogglePanel(QGroupBox *panel);
    void ExitProgram();
    void RunToolbarCommand(QAction *button);

private:
    // Construction, in the order it runs.
    void createClientArea();
    void createToolbar();
    void createChoosers();
    void createPanels();
    void createPanes();
    void createMenus();
    void createStatusBar();
    void createTimer();
    void nameControlsForAssistiveTools();
    void bindEvents();
    void createFindBar();
    void createLivePreview();
    void createSourceLink();
    void createChecks();
    void createFolderWatch();
    void createDrafts();
    void createKeys();
    void placeWindow();

    // What a row of the toolbar's or the menus' table does: opens or closes its
    // action panel, or runs its operation and tells a failure.
    void runRow(QGroupBox *form1::*panel, Status (*run)(form1 &window));

    // Docks the toolbar and the status bar to the client area's edges.
    void dockBars();
    // The page shown, the files it uses and the editor's document, followed on disk.
    void watchShownPage();
    void followListedFolder();
    void followChangedFiles(const QStringList &changed);
    // Whether the preview shows a page made of the editor's text: the live
    // preview, or the editor's document as saved.
    bool previewShowsTheSource() const;
    // The keys beside the designed ones.
    void openFindBar();
    // The checks of the page the editor shows, after it is opened or saved.
    void checkPage();
    void mendDeclaration();
    void focusAddressBox();
    void openMenuBar();

    void setVisible(bool visible) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The program's own messages. Each user action starts with a clear message
    // area; a failure the user must know of is added to it.
    void startUserAction();
    void report(const Status &status);
    void report(const QString &what, const Status &status);
    void showMessage(const QString &text);
    void showSaveTarget();
    void editorShows(const QString &document);
    void showFavoriteNames();
    void reportDecoding(const QString &path);
    // Where the old content of a document is kept after a write that was cut
    // short: of every such document at start, of the document opened after.
    void reportKeptSafetyCopies();
    void reportSafetyCopyOf(const QString &document);
    // Drafts: the editor's unsaved text kept before it is left, and a draft of
    // the document shown offered back after it is loaded.
    void keepDraftOnLeaving();
    void offerDraft(bool tellOthers);
    void restoreDraft();
    void discardDraft();
    QString draftDocument() const;
    // LayoutPanes' placing of the address box and the panes, without the record.
    void placePanes();
    // Window placement (window/placement.cpp): the first placement, the one
    // DATA.ini records read and applied, and written back.
    void placeAsShown();
    bool readPlacement();
    void applyPlacement();
    QSize shownOuterSize(qint32 widthTwips, qint32 heightTwips) const;
    void fitPendingPlacement();
    void writePlacement();
    Qt::WindowStates windowStateFromRecord(qint16 state) const;
    qint16 windowStateRecord() const;

    // The form-level state (read above).
    bool m_suppressNavigate = false;
    QString m_fileFolder;
    QString m_settingsPath;
    QString m_currentFile;
    qint16 m_viewMode = ViewSplit;
    qint16 m_savedState = 0;
    qint32 m_savedHeight = 0;
    qint32 m_savedWidth = 0;
    settings::Favorites m_favorites;

    QWidget *m_client = nullptr;
    // The toolbar's buttons, one for each row of the table, in its order.
    QList<QAction *> m_toolbarActions;
    // The panels' controls, one for each row of their table, in its order.
    QList<QWidget *> m_panelControls;
    ElidingLabel *m_messageArea = nullptr;
    ElidingLabel *m_saveTarget = nullptr;
    // The document the editor shows: the one last loaded into it, or saved from it;
    // set only through editorShows, which shows it beside the save target.
    QString m_shownDocument;
    QStringList m_messages;
    // An outer size applied before the window had its frame: the frame is taken
    // off once the window system has put one around it.
    QSize m_pendingOuter;
    bool m_loaded = false;
};
