#include "window/form1.h"
#include "window/actionpanels.h"
#include "window/menuitems.h"
#include "window/toolbarbuttons.h"

#include "checks/checklist.h"
#include "checks/pagechecks.h"
#include "common/displaytext.h"
#include "components/shadowtext.h"
#include "components/sourceeditor.h"
#include "components/webenginebrowser.h"
#include "editing/draftbar.h"
#include "editing/draftkeeper.h"
#include "editing/livepreview.h"
#include "editing/sourcelink.h"
#include "files/filelist.h"
#include "files/folderwatch.h"
#include "files/pathrules.h"
#include "window/controls.h"
#include "window/twips.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <type_traits>

namespace {

// Names a control and puts it at its place, in twips of its parent.
template <typename Widget>
Widget *designed(Widget *widget, const char *name, double left, double top, double width,
                 double height)
{
    widget->setObjectName(QLatin1String(name));
    twips::setGeometry(widget, QRectF(left, top, width, height));
    return widget;
}

QGroupBox *panel(QWidget *parent, const char *name, const QString &caption, double width)
{
    auto *frame = designed(new QGroupBox(caption, parent), name, 9840, 600, width, 1455);
    frame->hide();
    return frame;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, double left,
                    double top, double width, double height)
{
    return designed(new QPushButton(caption, parent), name, left, top, width, height);
}

// The interface's face: a proportional Japanese one, whose kana are narrower
// than those of a fixed-pitch face, so that every caption fits its control at
// the controls' sizes. The packaged IPA face here, the platforms' own elsewhere.
QFont interfaceFont(double points)
{
    QFont font;
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("Yu Gothic UI"),
                      QStringLiteral("Meiryo UI"), QStringLiteral("Hiragino Sans"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")});
    font.setPointSizeF(points);
    return font;
}

// The strips of the docked bars.
constexpr double ToolbarHeight = 555;
constexpr double StatusBarHeight = 300;
constexpr double ToolButtonWidth = 870;
constexpr double ToolButtonHeight = 525;
constexpr double StatusPanelWidth = 13050;
// The smallest client area: wide enough for the whole row of choosers up to the
// right edge of the panel area, high enough for the address box, a pane of a few
// lines and the status bar.
constexpr double MinimumClientWidth = 9840 + 3495;
constexpr double MinimumClientHeight = 2520 + 1500 + 340;

// The status bar's line holds at most this many characters of a text.
constexpr qsizetype StatusBarLongest = 500;

} // namespace

// The icons are compiled into the window's static library; bring them in before
// the first control asks for one.
static void loadIcons()
{
    Q_INIT_RESOURCE(resources);
}

form1::form1(BrowserView *browser, QWidget *parent)
    : QMainWindow(parent), WebBrowser1(browser), endProgram([] {
          // Nothing is flushed or saved on the way out.
          std::_Exit(0);
      })
{
    loadIcons();
    setObjectName(QStringLiteral("form1"));
    setWindowTitle(QStringLiteral("Tolvane"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app-icon.svg")));
    // A little under the usual 9 points, so that the longest captions of the
    // panels fit beside their marks.
    setFont(interfaceFont(8.5));

    createClientArea();
    createToolbar();
    createChoosers();
    createPanels();
    createPanes();
    createMenus();
    createStatusBar();
    createTimer();
    createFindBar();
    createLivePreview();
    createSourceLink();
    createChecks();
    createFolderWatch();
    createDrafts();
    createKeys();
    nameControlsForAssistiveTools();
    bindEvents();
    placeWindow();
    showSaveTarget();
}

form1::~form1() = default;

double form1::ScaleWidth() const
{
    return twips::fromPixelsX(m_client->width());
}

double form1::ScaleHeight() const
{
    return twips::fromPixelsY(m_client->height());
}

QString form1::message() const
{
    return m_messageArea->fullText();
}

QString form1::saveTarget() const
{
    return m_saveTarget->fullText();
}

void form1::createClientArea()
{
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    m_client->installEventFilter(this);
    m_client->setMinimumSize(twips::toPixelsX(MinimumClientWidth),
                             twips::toPixelsY(MinimumClientHeight));
    setCentralWidget(m_client);
}

void form1::createToolbar()
{
    imlToolbarIcons = new ImageList(this);
    imlToolbarIcons->setObjectName(QStringLiteral("imlToolbarIcons"));

    // The toolbar lies over the top strip of the client area, which keeps its
    // origin, as a docked toolbar does.
    tbToolBar = new QToolBar(m_client);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setMovable(false);
    tbToolBar->setFloatable(false);
    tbToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbToolBar->setIconSize(QSize(16, 16));
    // Captions of five characters fit the buttons' width at 8 points.
    tbToolBar->setFont(interfaceFont(8));

    const QSize buttonSize(twips::toPixelsX(ToolButtonWidth), twips::toPixelsY(ToolButtonHeight));
    for (const ToolbarButton *row = toolbarButtonsBegin(); row != toolbarButtonsEnd(); ++row) {
        if (row->separatorBefore)
            tbToolBar->addSeparator();
        QAction *action = tbToolBar->addAction(imlToolbarIcons->image(row->image),
                                               QString::fromUtf16(row->caption));
        const QString key = QLatin1String(row->key);
        action->setObjectName(QStringLiteral("tbButton_") + key);
        action->setData(key); // the key by which the toolbar's commands are routed
        action->setToolTip(QString::fromUtf16(row->toolTip));
        if (QWidget *widget = tbToolBar->widgetForAction(action))
            widget->setFixedSize(buttonSize);
        m_toolbarActions.append(action);
    }
}

void form1::createChoosers()
{
    Drive1 = designed(new DriveList(m_client), "Drive1", 120, 600, 2895, 300);
    Dir1 = designed(new FolderTree(m_client), "Dir1", 120, 960, 2895, 1140);
    Combo1 = designed(new FileChooser(m_client), "Combo1", 3120, 600, 4575, 1440);
    File1 = new FileList(this);
    File1->setObjectName(QStringLiteral("File1"));
    Command1 = button(m_client, "Command1", QStringLiteral("保存・更新"), 7800, 600, 1935, 1455);
}

void form1::createPanels()
{
    for (const ActionPanel *row = actionPanelsBegin(); row != actionPanelsEnd(); ++row)
        this->*(row->member) =
            panel(m_client, row->name, QString::fromUtf16(row->caption), row->width);
    for (const PanelControl *row = panelControlsBegin(); row != panelControlsEnd(); ++row) {
        QWidget *control = row->make(*this, this->*(row->panel));
        control->setObjectName(QLatin1String(row->name));
        twips::setGeometry(control, row->place);
        const QString caption = QString::fromUtf16(row->caption);
        if (auto *label = qobject_cast<QLabel *>(control)) {
            label->setText(caption);
            label->setWordWrap(row->wraps);
            if (row->wraps)
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            button->setText(caption);
        } else if (auto *field = qobject_cast<QLineEdit *>(control)) {
            field->setText(caption);
        } else if (auto *chooser = qobject_cast<QComboBox *>(control)) {
            // The favorites' slots, none chosen until the state is restored.
            chooser->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                               QStringLiteral("4"), QStringLiteral("5")});
            chooser->setCurrentIndex(-1);
        }
        if (row->toolTip)
            control->setToolTip(QString::fromUtf16(row->toolTip));
        m_panelControls.append(control);
    }
    // A new page is what the create panel makes unless told otherwise.
    Option1[0]->setChecked(true);
}

QWidget *form1::panelControl(const PanelControl *row) const
{
    return m_panelControls.at(row - panelControlsBegin());
}

QList<QGroupBox *> form1::actionPanels() const
{
    QList<QGroupBox *> panels;
    for (const ActionPanel *row = actionPanelsBegin(); row != actionPanelsEnd(); ++row)
        panels.append(this->*(row->member));
    return panels;
}

void form1::createPanes()
{
    Text1 = designed(new AddressBox(m_client), "Text1", 120, 2160, 7635, 300);
    Text1->setText(QStringLiteral("Combo1"));

    RichTextBox1 = designed(new SourceEditor(m_client), "RichTextBox1", 120, 2520, 6855, 7935);
    RichTextBox1->setText(QStringLiteral("RichTextBox1"));
    RichTextBox1->setUnmodified();

    if (!WebBrowser1)
        WebBrowser1 = new WebEngineBrowser;
    WebBrowser1->setParent(m_client);
    designed(WebBrowser1, "WebBrowser1", 7080, 2520, 8055, 7935);

    // The shadow copy has no window; the user never sees or focuses it.
    RichTextBox2 = std::make_unique<ShadowText>(QStringLiteral("RichTextBox2"));
}

void form1::createMenus()
{
    auto item = [this](QWidget *owner, const char *name, const QString &caption) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        owner->addAction(action);
        return action;
    };
    QMenuBar *bar = menuBar();
    M1 = bar->addMenu(QStringLiteral("ファイル編集"));
    M1->setObjectName(QStringLiteral("M1"));
    M1->menuAction()->setObjectName(QStringLiteral("M1_menu"));
    for (const MenuItem *row = menuItemsBegin(); row != menuItemsEnd(); ++row) {
        QWidget *owner = row->inFileMenu ? static_cast<QWidget *>(M1) : bar;
        if (row->separatorBefore)
            M1->addSeparator();
        this->*(row->member) = item(owner, row->name, QString::fromUtf16(row->caption));
    }

    M2 = bar->addMenu(QStringLiteral("お気に入りリスト"));
    M2->setObjectName(QStringLiteral("M2"));
    M2->menuAction()->setObjectName(QStringLiteral("M2_menu"));
    static const char *const favoriteNames[] = {"M2_1", "M2_2", "M2_3", "M2_4", "M2_5"};
    static const char16_t *const favoriteCaptions[] = {u"お気に入りリスト１", u"お気に入りリスト２",
                                                       u"お気に入りリスト３", u"お気に入りリスト４",
                                                       u"お気に入りリスト５"};
    for (int slot = 0; slot < 5; ++slot)
        M2_[slot] = item(M2, favoriteNames[slot], QString::fromUtf16(favoriteCaptions[slot]));
}

void form1::createStatusBar()
{
    StatusBar1 = new QStatusBar(m_client);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    // The first panel: a small icon left of the browser's status text.
    auto *firstPanel = new QWidget(StatusBar1);
    firstPanel->setObjectName(QStringLiteral("StatusBar1_panel1"));
    auto *layout = new QHBoxLayout(firstPanel);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    auto *icon = new QLabel(firstPanel);
    icon->setObjectName(QStringLiteral("StatusBar1_icon"));
    icon->setPixmap(QIcon(QStringLiteral(":/icons/status-icon.svg")).pixmap(16, 16));
    statusPanelText = new QLabel(firstPanel);
    statusPanelText->setObjectName(QStringLiteral("StatusBar1_text"));
    statusPanelText->setMinimumWidth(0);
    statusPanelText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(icon);
    layout->addWidget(statusPanelText, 1);
    firstPanel->setProperty("designWidth", StatusPanelWidth);
    StatusBar1->addWidget(firstPanel, 1);

    // The program's own messages and the save target: separate fields that the
    // browser's status text cannot overwrite.
    // Both are cut in the middle when space is short, with the whole text in the
    // tool tip; the save target gives way while a message is shown.
    m_messageArea = new ElidingLabel(StatusBar1);
    m_messageArea->setObjectName(QStringLiteral("MessageArea"));
    m_messageArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_messageArea->setStyleSheet(QStringLiteral("color: #a00000;"));
    StatusBar1->addWidget(m_messageArea, 2);
    m_saveTarget = new ElidingLabel(StatusBar1);
    m_saveTarget->setObjectName(QStringLiteral("SaveTarget"));
    StatusBar1->addPermanentWidget(m_saveTarget, 1);
}

void form1::createTimer()
{
    timTimer = new QTimer(this);
    timTimer->setObjectName(QStringLiteral("timTimer"));
    timTimer->setInterval(5);
}

void form1::bindEvents()
{
    // Which event runs which operation: every binding of the window is made here,
    // once, and each event has one binding, so their order does not matter. A
    // user action starts with a clear message area.
    auto user = [this](auto operation) {
        return [this, operation] {
            startUserAction();
            if constexpr (std::is_same_v<decltype(operation()), Status>)
                report(operation());
            else
                operation();
        };
    };
    auto told = [this](const QString &reason) { report(Status::failure(reason)); };

    // The toolbar, the menus and the action panels, from their rows.
    connect(tbToolBar, &QToolBar::actionTriggered, this, [this](QAction *button) {
        // The live preview's toggle, after the designed buttons, has no key to route.
        if (button == liveToggle)
            return;
        startUserAction();
        RunToolbarCommand(button);
    });
    for (const MenuItem *row = menuItemsBegin(); row != menuItemsEnd(); ++row) {
        connect(this->*(row->member), &QAction::triggered, this, [this, row] {
            if (row->userAction)
                startUserAction();
            runRow(row->panel, row->run);
        });
    }
    for (int slot = 0; slot < 5; ++slot)
        connect(M2_[slot], &QAction::triggered, this, user([this, slot] { RecallFavorite(slot); }));
    for (const PanelControl *row = panelControlsBegin(); row != panelControlsEnd(); ++row) {
        if (row->run)
            connect(qobject_cast<QAbstractButton *>(panelControl(row)), &QAbstractButton::clicked,
                    this, user([this, row] { return row->run(*this); }));
    }

    // The chooser row and the address box.
    connect(Drive1, &DriveList::DriveChanged, this, [this](const QString &folder) {
        startUserAction();
        report(Dir1->setPath(folder));
    });
    connect(Dir1, &FolderTree::Change, this, [this] {
        Drive1->followFolder(Dir1->Path());
        report(FollowFolder());
    });
    connect(File1, &FileList::Click, this, [this] { TakeFileSelection(); });
    connect(Combo1, &FileChooser::Click, this, user([this] { SelectFileEntry(); }));
    connect(Combo1, &FileChooser::DblClick, this, user([this] { return OpenSelectedFile(); }));
    connect(Command1, &QPushButton::clicked, this, user([this] { SaveAndUpdate(); }));
    connect(Text1, &AddressBox::Click, this, [this] {
        if (!m_suppressNavigate)
            startUserAction();
        report(NavigateToAddress());
    });
    connect(Text1, &AddressBox::KeyPress, this, [this](int keyAscii) {
        if (keyAscii != 13)
            return;
        startUserAction();
        report(NavigateToAddress());
    });

    // The preview. A navigation that completes is shown, and the page and the
    // files it uses are followed on disk.
    connect(timTimer, &QTimer::timeout, this, [this] { PollBusy(); });
    connect(WebBrowser1, &BrowserView::StatusTextChange, this,
            [this](const QString &text) { ShowStatusText(text); });
    connect(WebBrowser1, &BrowserView::DownloadComplete, this, [this] { FinishDownload(); });
    connect(WebBrowser1, &BrowserView::NavigateComplete2, this, [this] {
        FinishNavigation();
        watchShownPage();
        sourceLink->pageChanged();
    });
    // The preview lost the process that draws its page: the user is told why, and
    // how to get the page back.
    connect(WebBrowser1, &BrowserView::RendererTerminated, this, told);
    // What a page asked of the user, which the preview answers itself.
    connect(WebBrowser1, &BrowserView::Notice, this, told);

    // The editor, its find bar, its drafts and the live preview.
    connect(RichTextBox1, &QsciScintilla::modificationChanged, this, [this] { showSaveTarget(); });
    connect(findAction, &QAction::triggered, this, [this] { openFindBar(); });
    connect(draftKeeper, &DraftKeeper::failed, this, told);
    connect(draftBar, &DraftBar::restoreChosen, this, user([this] { restoreDraft(); }));
    connect(draftBar, &DraftBar::discardChosen, this, user([this] { discardDraft(); }));
    connect(liveToggle, &QAction::toggled, this, [this](bool on) {
        livePreview->setOn(on);
        sourceLink->pageChanged();
    });
    connect(livePreview, &LivePreview::failed, this, told);
    connect(WebBrowser1, &BrowserView::LiveShown, sourceLink, &SourceLink::pageChanged);
    connect(scrollTogetherToggle, &QAction::toggled, sourceLink, &SourceLink::setScrollTogether);
    connect(checkAction, &QAction::triggered, this, [this] {
        if (RichTextBox1->isVisible())
            checkList->open();
    });
    connect(checkList, &CheckList::countChanged, this, [this](const QString &count) {
        checkAction->setText(QStringLiteral("ページの検査（%1）").arg(count));
    });
    connect(pageChecks, &PageChecks::encodingChecked, this, [this](const QString &summary) {
        if (summary.isEmpty())
            return;
        report(Status::failure(summary + QStringLiteral(": ") + m_shownDocument));
        mendDeclarationButton->setVisible(!pageChecks->encoding().mend.isEmpty());
    });
    connect(mendDeclarationButton, &QToolButton::clicked, this, [this] { mendDeclaration(); });
    connect(checkList, &CheckList::mendChosen, this, [this] { mendDeclaration(); });

    // The listed folder and the files shown, followed on disk.
    connect(Combo1->list()->model(), &QAbstractItemModel::modelReset, this,
            [this] { folderWatch->watchFolder(File1->Path()); });
    connect(folderWatch, &FolderWatch::folderChanged, this, [this] { followListedFolder(); });
    connect(folderWatch, &FolderWatch::filesChanged, this,
            [this](const QStringList &changed) { followChangedFiles(changed); });
    connect(folderWatch, &FolderWatch::failed, this, told);

    // The keys beside the designed ones.
    connect(stopKey, &QAction::triggered, toolbarAction("Stop"), &QAction::trigger);
    connect(addressKey, &QAction::triggered, this, [this] { focusAddressBox(); });
    connect(menuKey, &QAction::triggered, this, [this] { openMenuBar(); });
}

void form1::dockBars()
{
    const int width = m_client->width();
    const int height = m_client->height();
    tbToolBar->setGeometry(0, 0, width, twips::toPixelsY(ToolbarHeight));
    const int barHeight = twips::toPixelsY(StatusBarHeight);
    StatusBar1->setGeometry(0, height - barHeight, width, barHeight);
}

void form1::setVisible(bool visible)
{
    // The load event: once, before the window is first shown.
    if (visible && !m_loaded) {
        m_loaded = true;
        placeAsShown();
        RestoreState();
        reportKeptSafetyCopies();
    }
    QMainWindow::setVisible(visible);
}

void form1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    dockBars();
    LayoutPanes();
    fitPendingPlacement();
}

void form1::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    fitPendingPlacement();
}

void form1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A change of state that keeps the size (minimizing) is laid out as well.
    if (event->type() == QEvent::WindowStateChange && isVisible())
        LayoutPanes();
}

bool form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize)
        dockBars();
    return QMainWindow::eventFilter(watched, event);
}

void form1::startUserAction()
{
    m_messages.clear();
    showMessage(QString());
}

void form1::report(const Status &status)
{
    if (status)
        return;
    // A message already shown (a live page that asks the same at every pause in
    // typing) is not repeated.
    const QString message = shortenedForDisplay(status.reason(), StatusBarLongest);
    if (m_messages.contains(message))
        return;
    m_messages.append(message);
    showMessage(m_messages.join(QStringLiteral("　／　")));
}

void form1::report(const QString &what, const Status &status)
{
    if (status)
        return;
    report(Status::failure(what + QStringLiteral(": ") + status.reason()));
}

void form1::showMessage(const QString &text)
{
    m_messageArea->setFullText(text);
    m_messageArea->setVisible(!text.isEmpty());
    if (text.isEmpty() && mendDeclarationButton)
        mendDeclarationButton->hide();
    m_saveTarget->setVisible(text.isEmpty());
}

void form1::showSaveTarget()
{
    // The marks come first, so that a long path cut in the middle never hides them.
    const bool elsewhere =
        !CurrentFile().isEmpty() && !paths::sameFile(CurrentFile(), m_shownDocument);
    QString marks;
    if (RichTextBox1->isModified())
        marks += QStringLiteral("● 未保存の変更あり　");
    if (elsewhere)
        marks += QStringLiteral("▲ 編集中の文書とは別のファイル　");
    const QString target = CurrentFile().isEmpty()
                               ? QStringLiteral("（なし）")
                               : shortenedForDisplay(CurrentFile(), StatusBarLongest);
    m_saveTarget->setFullText(marks + QStringLiteral("保存先: ") + target);
    m_saveTarget->setStyleSheet(elsewhere ? QStringLiteral("background: #ffe08a; color: #5a3a00;")
                                          : QString());
}

void form1::setCurrentFile(const QString &file)
{
    m_currentFile = file;
    showSaveTarget();
}

void form1::editorShows(const QString &document)
{
    m_shownDocument = document;
    showSaveTarget();
}
