// form1: the one window of the program, and the one owner of its state.
//
// Every control and every form-level member lives here for the whole run. The
// operations are grouped by subsystem in several source files (window/,
// settings/, files/, editing/); each reads like the steps it performs.
#pragma once

#include "common/status.h"

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class AddressBox;
class BrowserView;
class DriveList;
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

    // Form-level members, in declaration order.
    bool SuppressNavigate = false;
    QString FileFolder;
    QString SettingsPath;
    QString CurrentFile;
    qint16 ViewMode = ViewSplit;
    qint16 SavedState = 0;
    // Read as 32-bit values: a window more than 32767 twips wide or high must
    // come back too.
    qint32 SavedHeight = 0;
    qint32 SavedWidth = 0;
    // Favorites[field][slot]; fields 0 to 3 of slots 0 to 4 are used.
    std::array<std::array<QString, 6>, 6> Favorites;

    // Controls, named as in the design.
    QToolBar *tbToolBar = nullptr;
    DriveList *Drive1 = nullptr;
    FolderTree *Dir1 = nullptr;
    FileChooser *Combo1 = nullptr;
    FileList *File1 = nullptr;
    QPushButton *Command1 = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr,
              *Frame5 = nullptr;
    AddressBox *Text1 = nullptr;
    SourceEditor *RichTextBox1 = nullptr;
    BrowserView *WebBrowser1 = nullptr;
    std::unique_ptr<ShadowText> RichTextBox2;
    QStatusBar *StatusBar1 = nullptr;
    QTimer *timTimer = nullptr;
    ImageList *imlToolbarIcons = nullptr;

    // Panel controls.
    QLabel *Label5 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label1 = nullptr,
           *Label4 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
    QLineEdit *Text5 = nullptr, *Text3 = nullptr, *Text2 = nullptr, *Text4 = nullptr,
              *Text6 = nullptr;
    std::array<QRadioButton *, 3> Option1{};
    QPushButton *Command6 = nullptr, *Command3 = nullptr, *Command4 = nullptr, *Command5 = nullptr,
                *Command7 = nullptr;
    QCheckBox *Check1 = nullptr;
    QComboBox *Combo2 = nullptr;

    // Menu items.
    QMenu *M1 = nullptr, *M2 = nullptr;
    QAction *M1_5 = nullptr, *M1_3 = nullptr, *M1_11 = nullptr, *M1_12 = nullptr, *M1_1 = nullptr,
            *M1_2 = nullptr, *M1_6 = nullptr, *M1_7 = nullptr, *M1_8 = nullptr;
    std::array<QAction *, 5> M2_{};

    // The first panel of the status bar (the browser's status text).
    QLabel *statusPanelText = nullptr;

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
    Status ReplaceText();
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
    void placeWindow();

    // Docks the toolbar and the status bar to the client area's edges.
    void dockBars();

    void setVisible(bool visible) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The program's own messages. Each user action starts with a clear message
    // area; a failure the user must know of is added to it.
    void startUserAction();
    void report(const Status &status);
    void report(const QString &what, const Status &status);
    void showMessage(const QString &text);
    void showSaveTarget();
    void showFavoriteNames();
    void reportDecoding(const QString &path);
    bool readPlacement();
    void applyPlacement();
    void fitPendingPlacement();
    void writePlacement();
    Qt::WindowStates windowStateFromRecord(qint16 state) const;
    qint16 windowStateRecord() const;

    QWidget *m_client = nullptr;
    QLabel *m_messageArea = nullptr;
    QLabel *m_saveTarget = nullptr;
    QStringList m_messages;
    // An outer size applied before the window had its frame: the frame is taken
    // off once the window system has put one around it.
    QSize m_pendingOuter;
    bool m_loaded = false;
};
