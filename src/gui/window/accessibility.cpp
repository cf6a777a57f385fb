// Names and descriptions for assistive tools (screen readers, voice control).
//
// Every control a person can use gets a name that says what it is, and, where
// its caption alone does not say what it does, a description; both in Japanese
// like the interface. Labels become the buddies of their fields, so a screen
// reader also tells which label names which field. Captions, tool tips and
// behaviour stay as they are: only what assistive tools read is added here.
#include "components/browserview.h"
#include "components/sourceeditor.h"
#include "window/actionpanels.h"
#include "window/controls.h"
#include "window/form1.h"
#include "window/toolbarbuttons.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

namespace {

void describe(QWidget *widget, const QString &name, const QString &description)
{
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
}

// What is read out for a favorites slot whose name is empty.
QString unnamedFavorite(int slot)
{
    return QStringLiteral("お気に入り %1（名前なし）").arg(slot + 1);
}

// The entries of the favorites' slot chooser show the favorites' names, empty
// for a slot never named; such an entry is read out by its number. Follows every
// change of the entries' texts.
void readEmptyEntriesAsSlots(QComboBox *chooser)
{
    auto nameEntries = [chooser] {
        for (int slot = 0; slot < chooser->count(); ++slot) {
            const QVariant spoken =
                chooser->itemText(slot).isEmpty() ? QVariant(unnamedFavorite(slot)) : QVariant();
            if (chooser->itemData(slot, Qt::AccessibleTextRole) != spoken)
                chooser->setItemData(slot, spoken, Qt::AccessibleTextRole);
        }
    };
    QObject::connect(chooser->model(), &QAbstractItemModel::dataChanged, chooser, nameEntries);
    QObject::connect(chooser->model(), &QAbstractItemModel::rowsInserted, chooser, nameEntries);
    nameEntries();
}

// A menu item whose caption may be empty: the favorites' items carry the names
// the user gave, and a slot never named has an empty caption. Assistive tools
// read the caption, or in its place the name kept in the action's property
// "spokenNameWhenEmpty". Qt's own menu item reads only the caption, and is
// private, so this item stands in for it.
class MenuItemWithSpokenName : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemWithSpokenName(QMenu *menu, QAction *action) : m_menu(menu), m_action(action) {}

    static constexpr const char *Property = "spokenNameWhenEmpty";

    static QAccessibleInterface *factory(const QString &className, QObject *object)
    {
        auto *action = qobject_cast<QAction *>(object);
        if (className != QLatin1String("QAction") || !action ||
            !action->property(Property).isValid())
            return nullptr;
        for (QObject *shownIn : action->associatedObjects()) {
            if (auto *menu = qobject_cast<QMenu *>(shownIn))
                return new MenuItemWithSpokenName(menu, action);
        }
        return nullptr;
    }

    bool isValid() const override { return m_menu && m_action; }
    QObject *object() const override { return m_action; }
    QWindow *window() const override { return m_menu ? m_menu->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_menu);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return QString();
        QString caption = m_action->text();
        caption.remove(QLatin1Char('&'));
        return caption.isEmpty() ? m_action->property(Property).toString() : caption;
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect place = m_menu->actionGeometry(m_action);
        return QRect(m_menu->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.disabled = !m_action->isEnabled();
        state.invisible = !m_action->isVisible() || !m_menu->isVisible();
        state.focused = m_menu->activeAction() == m_action;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if (isValid() && m_action->isEnabled() && actionName == pressAction())
            m_action->trigger();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
};

} // namespace

void form1::nameControlsForAssistiveTools()
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&MenuItemWithSpokenName::factory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    // The choosers. A combo box's own name is its current text on Linux (its label
    // comes through the relations); the name given here is read on the other
    // systems, and on Linux when the text is empty.
    describe(Drive1, QStringLiteral("ドライブ"),
             QStringLiteral("フォルダ一覧に表示するドライブを選びます"));
    describe(Drive1->view(), QStringLiteral("ドライブの一覧"),
             QStringLiteral("選ぶとフォルダ一覧がそのドライブに移ります"));
    describe(Dir1, QStringLiteral("フォルダ"),
             QStringLiteral("ダブルクリックか Enter でフォルダを開くと、その HTML "
                            "ファイルがファイル一覧に並びます"));
    describe(Combo1, QStringLiteral("ファイル選択"),
             QStringLiteral("開いたフォルダの HTML ファイルの名前と一覧"));
    describe(Combo1->editLine(), QStringLiteral("選択中のファイル名"),
             QStringLiteral("ファイル一覧で選んだファイルの名前"));
    describe(Combo1->list(), QStringLiteral("ファイル一覧"),
             QStringLiteral("クリックで選んだファイルが保存先になり、ダブルクリックでエディタと"
                            "プレビューに開きます"));
    describe(
        Command1, Command1->text(),
        QStringLiteral("エディタの内容を保存先のファイルに書き込み、プレビューを読み込み直します"));

    // The address box and the two panes.
    describe(Text1, QStringLiteral("アドレス"),
             QStringLiteral("プレビューに表示するアドレス。入力して Enter で表示します。"
                            "一覧から表示したアドレスの履歴を選べます"));
    describe(Text1->lineEdit(), QStringLiteral("アドレス"),
             QStringLiteral("プレビューに表示するアドレス。入力して Enter で表示します"));
    describe(Text1->view(), QStringLiteral("アドレスの履歴"),
             QStringLiteral("プレビューに表示したアドレス。選ぶともう一度表示します"));
    describe(RichTextBox1, QStringLiteral("ソース"),
             QStringLiteral("開いたページの HTML ソース。「保存・更新」で保存先に書き込みます"));
    describe(WebBrowser1, QStringLiteral("プレビュー"),
             QStringLiteral("ページをブラウザで表示したところ"));

    // The action panels, from their rows: each label is the buddy of the field
    // it names.
    for (const PanelControl *row = panelControlsBegin(); row != panelControlsEnd(); ++row) {
        QWidget *control = panelControl(row);
        if (row->namesNext)
            static_cast<QLabel *>(control)->setBuddy(panelControl(row + 1));
        if (row->description)
            describe(control, QString::fromUtf16(row->spokenName ? row->spokenName : row->caption),
                     QString::fromUtf16(row->description));
    }
    describe(Combo2->view(), QStringLiteral("登録する場所の一覧"),
             QStringLiteral("お気に入りの番号 1 から 5 と、登録されている名前"));
    readEmptyEntriesAsSlots(Combo2);

    // The toolbar: each button is named by its caption and says what it does.
    tbToolBar->setAccessibleName(QStringLiteral("ツールバー"));
    // The button that shows the buttons a narrow window has no room for.
    if (auto *more = tbToolBar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button")))
        describe(more, QStringLiteral("その他のボタン"),
                 QStringLiteral("ツールバーに入りきらないボタンを表示します"));
    for (const ToolbarButton *row = toolbarButtonsBegin(); row != toolbarButtonsEnd(); ++row) {
        QAction *action = toolbarAction(row->key);
        if (QWidget *widget = tbToolBar->widgetForAction(action))
            describe(widget, action->text(), QString::fromUtf16(row->description));
    }

    // The menus. A favorites item whose slot has no name yet is still read out.
    menuBar()->setAccessibleName(QStringLiteral("メニューバー"));
    for (int slot = 0; slot < int(M2_.size()); ++slot)
        M2_[slot]->setProperty(MenuItemWithSpokenName::Property, unnamedFavorite(slot));

    StatusBar1->setAccessibleName(QStringLiteral("ステータスバー"));
}
