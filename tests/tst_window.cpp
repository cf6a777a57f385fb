// The window as designed: every control in its place with its text, the menus,
// the toolbar, the status bar and the timer.
#include "components/shadowtext.h"
#include "components/sourceeditor.h"
#include "support/sandbox.h"
#include "support/scriptedbrowser.h"
#include "window/controls.h"
#include "window/form1.h"
#include "window/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Each test gets a new sandbox folder and a new window built around a ScriptedBrowser, and cleanup
// destroys the window before its folder.
class TestWindow : public QObject {
    Q_OBJECT

    // Windows write DATA.ini when laid out: every test runs in a folder of its own.
    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<form1> window;

    // findChild searches every level below the window by object name and returns null when none
    // matches, which the callers check before use.
    QWidget *control(const QString &name) const { return window->findChild<QWidget *>(name); }

    // Why a control's caption does not show whole at its size; empty when it does.
    static QString clipped(const QWidget *widget)
    {
        // The widget's own font sets every size needed below.
        const QFontMetrics metrics = widget->fontMetrics();
        const QString name = widget->objectName();
        // Every fault reads as "name (caption): needs WxH, has WxH", so a failure message names
        // the control and both sizes.
        auto tooSmall = [&](const QString &what, QSize needed) {
            return QStringLiteral("%1 (%2): needs %3x%4, has %5x%6")
                .arg(name, what)
                .arg(needed.width())
                .arg(needed.height())
                .arg(widget->width())
                .arg(widget->height());
        };
        // An empty label has nothing to clip and passes at any size.
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (label->text().isEmpty())
                return {};
            const QRect room = label->contentsRect();
            // A wrapping label such as Label2 may break its lines, so only the height its width
            // needs is checked; any other label must hold its whole text on one line.
            const QSize needed =
                label->wordWrap()
                    ? QSize(room.width(), label->heightForWidth(room.width()))
                    : QSize(metrics.horizontalAdvance(label->text()), metrics.height());
            if (needed.width() > room.width() || needed.height() > room.height())
                return tooSmall(label->text(), needed);
            return {};
        }
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            // A push button's text within its frame; an option button's or a check
            // box's beside its mark (the mark may reach into the margins).
            const QSize needed =
                qobject_cast<const QPushButton *>(widget)
                    ? QSize(metrics.horizontalAdvance(button->text()) + 8, metrics.height() + 4)
                    : QSize(button->sizeHint().width(), metrics.height());
            // Either dimension alone can fail: a push button captioned 60 pixels wide in a
            // 66-pixel frame needs 68 and is reported.
            if (needed.width() > widget->width() || needed.height() > widget->height())
                return tooSmall(button->text(), needed);
            return {};
        }
        // For a group box the style says where the title is drawn; the title fails if that
        // rectangle is narrower than the text or runs past the frame's right edge.
        if (const auto *frame = qobject_cast<const QGroupBox *>(widget)) {
            QStyleOptionGroupBox option;
            option.initFrom(frame);
            option.text = frame->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            option.rect = frame->rect();
            const QRect title = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                               QStyle::SC_GroupBoxLabel, frame);
            const int needed = metrics.horizontalAdvance(frame->title());
            if (title.width() < needed || title.right() > frame->width())
                return tooSmall(frame->title(), QSize(needed, title.height()));
            return {};
        }
        // Line edits, combo boxes and other controls have no caption here and always pass.
        return {};
    }

private slots:
    // The sandbox exists before the window is built, and the window gets a ScriptedBrowser as its
    // WebBrowser1, as the kind in the layout rows shows.
    void init()
    {
        sandbox = std::make_unique<Sandbox>();
        window = std::make_unique<form1>(new ScriptedBrowser);
    }
    // The window goes first, while its folder still exists.
    void cleanup()
    {
        window.reset();
        sandbox.reset();
    }

    // Every caption of every panel, of the toolbar and of the status bar shows whole
    // at the controls' own sizes (this test runs at the usual resolution and again at
    // twice the scale).
    void everyCaptionShowsWhole()
    {
        // Captions are measured only once the window is on screen, when layouts and style metrics
        // have taken effect.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QStringList faults;
        // The five panels start hidden and share one place, so each is shown on its own, measured
        // with everything inside it and hidden again before the next.
        for (QGroupBox *frame : window->actionPanels()) {
            frame->show();
            faults << clipped(frame);
            for (QWidget *inside : frame->findChildren<QWidget *>())
                faults << clipped(inside);
            frame->hide();
        }
        faults << clipped(window->Command1);
        for (QAction *action : window->tbToolBar->actions()) {
            // Separators have no caption to check.
            if (action->isSeparator())
                continue;
            // The caption under its 16-pixel picture, a little room around both.
            auto *button = qobject_cast<QToolButton *>(window->tbToolBar->widgetForAction(action));
            const QFontMetrics metrics = button->fontMetrics();
            // For a caption 40 pixels wide and 13 high, the button needs 44 by 33: the text plus 4
            // across, and the picture plus the text plus 4 down.
            const QSize needed(metrics.horizontalAdvance(button->text()) + 4,
                               16 + metrics.height() + 4);
            if (needed.width() > button->width() || needed.height() > button->height())
                faults << QStringLiteral("%1: needs %2x%3, has %4x%5")
                              .arg(button->text())
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(button->width())
                              .arg(button->height());
        }
        const QFontMetrics status = window->StatusBar1->fontMetrics();
        // The status text panel must be at least one line of the bar's font tall.
        if (status.height() > window->statusPanelText->height())
            faults << QStringLiteral("status bar: text %1 high, panel %2")
                          .arg(status.height())
                          .arg(window->statusPanelText->height());
        // Controls that fit add empty strings, which are removed here so that only real faults
        // remain, all reported in one failure.
        faults.removeAll(QString());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Each place is in twips as left, top, width and height within the named parent; controls
    // inside a panel count from the panel's corner.
    void controlsSitAtTheirDesignPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRectF>("place");
        QTest::addColumn<QString>("kind");

        const QString client = QStringLiteral("clientArea");
        // The row's name is also the control's object name.
        auto row = [](const char *name, const QString &parent, QRectF place, const char *kind) {
            QTest::newRow(name) << QString::fromLatin1(name) << parent << place
                                << QString::fromLatin1(kind);
        };
        // Drive1 and Text1 are 300 twips tall, and the editor and the browser share a top at 2520
        // and a height of 7935.
        row("Drive1", client, {120, 600, 2895, 300}, "DriveList");
        row("Dir1", client, {120, 960, 2895, 1140}, "FolderTree");
        row("Combo1", client, {3120, 600, 4575, 1440}, "FileChooser");
        row("Command1", client, {7800, 600, 1935, 1455}, "QPushButton");
        // The five panels share one place, Frame3 being 120 twips narrower than the others.
        row("Frame1", client, {9840, 600, 3495, 1455}, "QGroupBox");
        row("Frame2", client, {9840, 600, 3495, 1455}, "QGroupBox");
        row("Frame3", client, {9840, 600, 3375, 1455}, "QGroupBox");
        row("Frame4", client, {9840, 600, 3495, 1455}, "QGroupBox");
        row("Frame5", client, {9840, 600, 3495, 1455}, "QGroupBox");
        row("Text1", client, {120, 2160, 7635, 300}, "AddressBox");
        row("RichTextBox1", client, {120, 2520, 6855, 7935}, "SourceEditor");
        // The browser's left edge, 7080, lies 105 twips right of the editor's right edge, 120 plus
        // 6855.
        row("WebBrowser1", client, {7080, 2520, 8055, 7935}, "ScriptedBrowser");
        row("Label5", QStringLiteral("Frame1"), {120, 240, 855, 255}, "QLabel");
        row("Text5", QStringLiteral("Frame1"), {960, 232, 2415, 270}, "QLineEdit");
        row("Option1_0", QStringLiteral("Frame1"), {120, 600, 1815, 255}, "QRadioButton");
        row("Option1_1", QStringLiteral("Frame1"), {120, 840, 1815, 255}, "QRadioButton");
        row("Option1_2", QStringLiteral("Frame1"), {120, 1080, 1815, 255}, "QRadioButton");
        row("Command6", QStringLiteral("Frame1"), {2040, 600, 1335, 735}, "QPushButton");
        row("Label2", QStringLiteral("Frame2"), {120, 360, 3255, 495}, "QLabel");
        row("Command3", QStringLiteral("Frame2"), {720, 840, 1935, 495}, "QPushButton");
        row("Label3", QStringLiteral("Frame3"), {120, 240, 1455, 255}, "QLabel");
        row("Text3", QStringLiteral("Frame3"), {120, 480, 3135, 270}, "QLineEdit");
        row("Command4", QStringLiteral("Frame3"), {720, 840, 1935, 495}, "QPushButton");
        row("Label1", QStringLiteral("Frame4"), {120, 310, 1335, 270}, "QLabel");
        row("Text2", QStringLiteral("Frame4"), {1410, 300, 1935, 270}, "QLineEdit");
        row("Label4", QStringLiteral("Frame4"), {120, 610, 1335, 255}, "QLabel");
        row("Text4", QStringLiteral("Frame4"), {1410, 600, 1935, 270}, "QLineEdit");
        row("Command5", QStringLiteral("Frame4"), {120, 960, 1215, 375}, "QPushButton");
        row("Check1", QStringLiteral("Frame4"), {1440, 1020, 1815, 255}, "QCheckBox");
        row("Label6", QStringLiteral("Frame5"), {120, 240, 495, 255}, "QLabel");
        row("Text6", QStringLiteral("Frame5"), {600, 232, 2775, 270}, "QLineEdit");
        row("Label7", QStringLiteral("Frame5"), {120, 600, 1215, 255}, "QLabel");
        row("Combo2", QStringLiteral("Frame5"), {1320, 600, 2055, 300}, "QComboBox");
        row("Command7", QStringLiteral("Frame5"), {240, 960, 3015, 375}, "QPushButton");
    }

    void controlsSitAtTheirDesignPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, parentName);
        QFETCH(QRectF, place);
        QFETCH(QString, kind);

        // A missing control fails with its name rather than crashing on the null pointer below.
        QWidget *widget = control(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->parentWidget()->objectName(), parentName);
        // The design place is compared exactly in twips, and the class by its most derived
        // meta-object name.
        QCOMPARE(twips::geometry(widget), place);
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
        // The pixels follow the twips at the screen's resolution.
        QCOMPARE(widget->x(), twips::toPixelsX(place.left()));
        QCOMPARE(widget->y(), twips::toPixelsY(place.top()));
    }

    // Each row pairs an object name with the text its control shows at start; an empty string
    // means the control starts blank.
    void textsAtStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        auto row = [](const char *name, const QString &text) {
            QTest::newRow(name) << QString::fromLatin1(name) << text;
        };
        row("Command1", QStringLiteral("保存・更新"));
        row("Frame1", QStringLiteral("ファイル作成モード"));
        row("Frame2", QStringLiteral("ファイル削除モード"));
        row("Frame3", QStringLiteral("ファイル名変更モード"));
        row("Frame4", QStringLiteral("文字列置換モード"));
        row("Frame5", QStringLiteral("お気に入り編集モード"));
        row("Label5", QStringLiteral("ファイル名"));
        row("Text5", QString());
        row("Option1_0", QStringLiteral("ファイルを新規作成"));
        row("Option1_1", QStringLiteral("現行ファイルを複製"));
        row("Option1_2", QStringLiteral("フォルダを作成"));
        row("Command6", QStringLiteral("作成"));
        // Label2's text is two sentences joined by six ideographic spaces (U+3000).
        row("Label2", QStringLiteral("表示中のファイルを削除します。") + QString(6, QChar(0x3000)) +
                          QStringLiteral("ゴミ箱に入らず直接削除されます。"));
        row("Command3", QStringLiteral("削除"));
        row("Label3", QStringLiteral("変更後ファイル名"));
        // Text3 starts with its own object name as its text.
        row("Text3", QStringLiteral("Text3"));
        row("Command4", QStringLiteral("ファイル名変更"));
        row("Label1", QStringLiteral("検索する文字列"));
        row("Text2", QString());
        row("Label4", QStringLiteral("置換する文字列"));
        row("Text4", QString());
        row("Command5", QStringLiteral("置換"));
        row("Check1", QStringLiteral("選択範囲のみ置換"));
        row("Label6", QStringLiteral("名前"));
        row("Text6", QString());
        row("Label7", QStringLiteral("登録する場所"));
        row("Command7", QStringLiteral("現在のページをお気に入りに追加"));
    }

    void textsAtStart()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QWidget *widget = control(name);
        QVERIFY2(widget, qPrintable(name));
        QString shown;
        // Buttons are tried first, then group boxes, labels and line edits; a control of any other
        // kind leaves the text empty and matches only an empty expectation.
        if (auto *b = qobject_cast<QAbstractButton *>(widget))
            shown = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(widget))
            shown = g->title();
        else if (auto *l = qobject_cast<QLabel *>(widget))
            shown = l->text();
        else if (auto *e = qobject_cast<QLineEdit *>(widget))
            shown = e->text();
        QCOMPARE(shown, text);
    }

    void stateAtStart()
    {
        // These hold before the window is ever shown.
        QCOMPARE(window->windowTitle(), QStringLiteral("Tolvane"));
        // The window starts maximized while its normal size stays the design size, as
        // normalClientAreaIsTheDesignSize checks.
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        QVERIFY(!window->windowIcon().isNull());
        // Text1 and the two rich text boxes start with their own names as text, and both lists
        // start empty.
        QCOMPARE(window->Text1->Text(), QStringLiteral("Combo1"));
        QCOMPARE(window->Text1->count(), 0);
        QCOMPARE(window->Combo1->count(), 0);
        QCOMPARE(window->RichTextBox1->Text(), QStringLiteral("RichTextBox1"));
        QCOMPARE(window->RichTextBox2->Text(), QStringLiteral("RichTextBox2"));
        QVERIFY(window->Option1[0]->isChecked());
        QVERIFY(!window->Option1[1]->isChecked() && !window->Option1[2]->isChecked());
        QVERIFY(!window->Check1->isChecked());
        // Combo2 offers the numbers 1 to 5 as text, with nothing chosen and no typing allowed.
        QCOMPARE(window->Combo2->count(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(window->Combo2->itemText(i), QString::number(i + 1));
        QCOMPARE(window->Combo2->currentIndex(), -1);
        QVERIFY(!window->Combo2->isEditable());
        QCOMPARE(window->Text5->toolTip(), QStringLiteral("拡張子は自動でつきます"));
        QCOMPARE(window->Text6->toolTip(), QStringLiteral("拡張子は自動でつきます"));
        QVERIFY(window->Label2->wordWrap());

        // The timer is set to 5 milliseconds but not started.
        QCOMPARE(window->timTimer->interval(), 5);
        QVERIFY(!window->timTimer->isActive());

        // No folder, settings path or current file is known yet; the view starts split and every
        // saved window value is zero.
        QVERIFY(!window->SuppressNavigate());
        QVERIFY(window->FileFolder().isEmpty() && window->SettingsPath().isEmpty());
        QVERIFY(window->CurrentFile().isEmpty());
        QCOMPARE(window->ViewMode(), form1::ViewSplit);
        QCOMPARE(window->SavedState(), 0);
        QCOMPARE(window->SavedHeight(), 0);
        QCOMPARE(window->SavedWidth(), 0);
    }

    void onlyThePanelsAndTheHiddenListsAreHidden()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Showing the window does not show the panels.
        for (const char *name : {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5"})
            QVERIFY2(!control(QLatin1String(name))->isVisible(), name);
        for (const char *name : {"tbToolBar", "Drive1", "Dir1", "Combo1", "Command1", "Text1",
                                 "RichTextBox1", "WebBrowser1", "StatusBar1"})
            QVERIFY2(control(QLatin1String(name))->isVisible(), name);
        // The file list and the shadow copy have no window at all.
        QVERIFY(!window->findChild<QWidget *>(QStringLiteral("File1")));
        // RichTextBox2 holds text, as stateAtStart shows, yet it is no widget child of the window.
        QVERIFY(!window->findChild<QWidget *>(QStringLiteral("RichTextBox2")));
    }

    // Before show, the size is the design client area of 13335 by 9165 twips, with the menu bar's
    // height added.
    void normalClientAreaIsTheDesignSize()
    {
        // The normal state's size, kept while the window starts maximized.
        QCOMPARE(window->size(),
                 QSize(twips::toPixelsX(13335),
                       twips::toPixelsY(9165) + window->menuBar()->sizeHint().height()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The toolbar and the status bar cover the client area's edges.
        QCOMPARE(window->tbToolBar->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(window->tbToolBar->height(), twips::toPixelsY(555));
        // QRect::bottom() is one less than top plus height, so a bar flush with the central
        // widget's lower edge ends at that height minus 1.
        QCOMPARE(window->StatusBar1->geometry().bottom(), window->centralWidget()->height() - 1);
        QCOMPARE(window->StatusBar1->height(), twips::toPixelsY(300));
    }

    void menuTree()
    {
        QMenuBar *bar = window->menuBar();
        // The designed items first; the tools menu follows them.
        QStringList top;
        // Only the top-level texts are compared here; the tools menu's content is not checked.
        for (QAction *action : bar->actions())
            top << action->text();
        QCOMPARE(top,
                 (QStringList{QStringLiteral("ファイル編集"), QStringLiteral("最新の情報に更新"),
                              QStringLiteral("コードのみ表示"), QStringLiteral("HTMLのみ表示"),
                              QStringLiteral("分割して表示"), QStringLiteral("お気に入りリスト"),
                              QStringLiteral("ツール")}));

        QStringList fileMenu;
        // Separators are written as "-" and other items as object name = text, so the order of the
        // names (5, 3, 11, 12, then 1) is checked along with the captions.
        for (QAction *action : window->M1->actions())
            fileMenu << (action->isSeparator() ? QStringLiteral("-")
                                               : action->objectName() + u'=' + action->text());
        QCOMPARE(
            fileMenu,
            (QStringList{QStringLiteral("M1_5=ファイル作成"), QStringLiteral("M1_3=ファイル削除"),
                         QStringLiteral("M1_11=ファイル名変更"), QStringLiteral("M1_12=文字列置換"),
                         QStringLiteral("-"), QStringLiteral("M1_1=終了")}));

        QStringList favorites;
        for (QAction *action : window->M2->actions())
            favorites << action->objectName() + u'=' + action->text();
        QCOMPARE(favorites, (QStringList{QStringLiteral("M2_1=お気に入りリスト１"),
                                         QStringLiteral("M2_2=お気に入りリスト２"),
                                         QStringLiteral("M2_3=お気に入りリスト３"),
                                         QStringLiteral("M2_4=お気に入りリスト４"),
                                         QStringLiteral("M2_5=お気に入りリスト５")}));

        // No designed item is checkable or starts disabled; of them, only 文字列置換
        // has a key (Ctrl+H, which opens the replace panel).
        QList<QAction *> items = window->M1->actions() + window->M2->actions() + bar->actions();
        // The tools menu is not a designed item, so its action is taken out of the list before the
        // checks.
        items.removeOne(window->toolsMenu->menuAction());
        for (QAction *action : std::as_const(items)) {
            // Exactly one item, M1_12, must carry Ctrl+H; every other item must have no key at
            // all.
            QCOMPARE(action->shortcut(), action == window->M1_12
                                             ? QKeySequence(QStringLiteral("Ctrl+H"))
                                             : QKeySequence());
            QVERIFY(!action->isCheckable());
            QVERIFY(action->isEnabled());
        }
        // These four actions must exist somewhere in the window, even though none of them is an
        // item of M1.
        for (const char *name : {"M1_2", "M1_6", "M1_7", "M1_8"})
            QVERIFY(window->findChild<QAction *>(QLatin1String(name)));
    }

    // The key is both the end of the action's object name, after tbButton_, and the text the
    // action carries as data.
    void toolbarButtons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("toolTip");
        auto row = [](const char *key, const QString &caption, const QString &toolTip) {
            QTest::newRow(key) << QString(QLatin1String(key)) << caption << toolTip;
        };
        // The tool tips of the browser's buttons show their keys.
        row("Back", QStringLiteral("戻る"), QStringLiteral("戻る (Alt+Left)"));
        row("Forward", QStringLiteral("進む"), QStringLiteral("進む (Alt+Right)"));
        row("Stop", QStringLiteral("中止"), QStringLiteral("中止 (Esc)"));
        row("Refresh", QStringLiteral("再表示"), QStringLiteral("再表示 (F5)"));
        row("Home", QStringLiteral("ホーム"), QStringLiteral("ホーム"));
        row("Search", QStringLiteral("検索"), QStringLiteral("検索"));
        row("file", QStringLiteral("新規作成"), QStringLiteral("新規作成"));
        row("del", QStringLiteral("削除"), QStringLiteral("削除"));
        row("rename", QStringLiteral("名前変更"), QStringLiteral("名前変更"));
        row("tikan", QStringLiteral("置換"), QStringLiteral("置換"));
        row("okiniiri", QStringLiteral("お気に入り"), QStringLiteral("お気に入り編集"));
        row("ref", QStringLiteral("全体更新"), QStringLiteral("全体更新"));
        row("textonly", QStringLiteral("コード"), QStringLiteral("コードのみ表示"));
        row("htmlonly", QStringLiteral("HTML"), QStringLiteral("HTMLのみ表示"));
        row("separate", QStringLiteral("分割"), QStringLiteral("分割して表示"));
        row("exit", QStringLiteral("終了"), QStringLiteral("終了"));
    }

    // Each button, found by its name, carries its caption, tool tip and key (what
    // each key runs is tested through clicks on the buttons).
    void toolbarButtons()
    {
        QFETCH(QString, key);
        QFETCH(QString, caption);
        QFETCH(QString, toolTip);
        auto *action = window->findChild<QAction *>(QStringLiteral("tbButton_") + key);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->toolTip(), toolTip);
        QCOMPARE(action->data().toString(), key);
        QVERIFY(!action->isCheckable());
        QVERIFY(!action->icon().isNull());
        QWidget *button = window->tbToolBar->widgetForAction(action);
        // Every button has the same design size, 870 by 525 twips, converted to pixels the same
        // way as the controls.
        QCOMPARE(button->size(), QSize(twips::toPixelsX(870), twips::toPixelsY(525)));
    }

    // Sixteen buttons with captions under their pictures, in four groups; two
    // pictures of the image list are on no button.
    void toolbarGroups()
    {
        // The designed twenty; the live preview's toggle follows them, apart.
        QList<QAction *> actions = window->tbToolBar->actions();
        // There are twenty designed entries, then a separator at index 20 and the live toggle at
        // 21; cutting the list to 20 leaves only the designed entries.
        QCOMPARE(actions.size(), 22);
        QVERIFY(actions.at(20)->isSeparator());
        QCOMPARE(actions.at(21), window->liveToggle);
        actions.resize(20);
        QCOMPARE(window->tbToolBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QList<int> separators;
        // Positions are counted from 1: separators at 1, 8, 14 and 19 mean the toolbar starts with
        // a separator, followed by groups of 6, 5, 4 and 1 buttons, 16 in all.
        for (int i = 0; i < actions.size(); ++i)
            if (actions.at(i)->isSeparator())
                separators << i + 1;
        QCOMPARE(separators, (QList<int>{1, 8, 14, 19}));
        // Pictures 10 and 15 of the image list, drawn at 16 by 16, must match no button, and no
        // two buttons may share a picture.
        const QImage unused10 = window->imlToolbarIcons->image(10).pixmap(16, 16).toImage();
        const QImage unused15 = window->imlToolbarIcons->image(15).pixmap(16, 16).toImage();
        QList<QImage> pictures;
        for (QAction *action : actions) {
            if (action->isSeparator())
                continue;
            const QImage picture = action->icon().pixmap(16, 16).toImage();
            QVERIFY(picture != unused10 && picture != unused15);
            // A repeated picture fails with the caption of the second button that uses it.
            QVERIFY2(!pictures.contains(picture), qPrintable(action->text()));
            pictures << picture;
        }
    }

    void imageListHoldsEighteenPictures()
    {
        // Indexes run from 1 to 18: index 0 and index 19 give null pictures, as the checks after
        // the loop show.
        QCOMPARE(window->imlToolbarIcons->count(), 18);
        for (int n = 1; n <= 18; ++n) {
            const QImage image = window->imlToolbarIcons->image(n).pixmap(16, 16).toImage();
            // Each failure names the picture's index.
            QVERIFY2(!image.isNull(), qPrintable(QString::number(n)));
            // Each picture draws something.
            bool drawn = false;
            // The scan stops at the first pixel with any opacity, so only a fully transparent
            // picture fails.
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            QVERIFY2(drawn, qPrintable(QString::number(n)));
        }
        QVERIFY(window->imlToolbarIcons->image(0).isNull());
        QVERIFY(window->imlToolbarIcons->image(19).isNull());
    }

    // A folder lies on the volume whose root it is or lies under by whole names.
    void folderIsOnTheVolumeThatHoldsIt_data()
    {
        // The roots include /home/u/us, which begins /home/u/usb by letters but not by whole
        // names, and /home, which begins /homework the same way; a folder belongs to the deepest
        // root that holds it by whole names, as /home/u/usb/x shows.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("volume");
        QTest::newRow("under a mount point")
            << QStringLiteral("/home/site") << QStringLiteral("/home");
        QTest::newRow("the mount point") << QStringLiteral("/home") << QStringLiteral("/home");
        QTest::newRow("a longer name beside it")
            << QStringLiteral("/homework/site") << QStringLiteral("/");
        QTest::newRow("the root") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("deeper mount")
            << QStringLiteral("/home/u/usb/x") << QStringLiteral("/home/u/usb");
    }

    void folderIsOnTheVolumeThatHoldsIt()
    {
        QFETCH(QString, folder);
        QFETCH(QString, volume);
        const QStringList roots = {QStringLiteral("/"), QStringLiteral("/home"),
                                   QStringLiteral("/home/u/usb"), QStringLiteral("/home/u/us")};
        QCOMPARE(DriveList::volumeOf(folder, roots), volume);
    }

    void statusBarPanel()
    {
        // The status bar's picture is a separate label, found by its name StatusBar1_icon; the
        // text panel and the window's message both start empty.
        auto *icon = window->findChild<QLabel *>(QStringLiteral("StatusBar1_icon"));
        QVERIFY(icon);
        QVERIFY(!icon->pixmap().isNull());
        QVERIFY(window->statusPanelText->text().isEmpty());
        QVERIFY(window->message().isEmpty());
    }
};

// QTEST_MAIN creates the application object that the widgets need.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
