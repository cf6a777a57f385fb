// The keyboard: the keys of the commands, and the order in which Tab goes
// through the controls.
//
// The keys are chosen so that none takes one of the editor's own: Scintilla's
// default key map binds none of Ctrl+S, Ctrl+F, Ctrl+H, F3, F5, F6, F10, Alt+D,
// Alt+Left and Alt+Right (its Ctrl+L, Ctrl+D, Ctrl+T and the rest keep working,
// and the editor answers first for any key it binds). Esc stays the editor's
// too: it stops a load only while the preview has the focus.
#include "checks/checklist.h"
#include "components/browserview.h"
#include "components/sourceeditor.h"
#include "editing/draftbar.h"
#include "editing/findbar.h"
#include "window/actionpanels.h"
#include "window/controls.h"
#include "window/form1.h"
#include "window/menuitems.h"
#include "window/toolbarbuttons.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

namespace {

// "caption (keys)", as a tool tip shows the keys of its command.
QString withKeys(const QString &text, const QList<QKeySequence> &keys)
{
    QStringList names;
    for (const QKeySequence &key : keys)
        names << key.toString(QKeySequence::NativeText);
    return QStringLiteral("%1 (%2)").arg(text, names.join(QStringLiteral(", ")));
}

void giveKeys(QAction *action, const QList<QKeySequence> &keys, const QString &toolTip)
{
    action->setShortcuts(keys);
    action->setToolTip(withKeys(toolTip, keys));
}

// Tab inserts a tab in the editor: Ctrl+Tab and Ctrl+Shift+Tab leave it, as they
// leave a text area elsewhere.
class LeaveWithCtrlTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & Qt::ControlModifier))
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        QWidget *next = nullptr;
        if (key->key() == Qt::Key_Tab)
            next = widget->nextInFocusChain();
        else if (key->key() == Qt::Key_Backtab)
            next = widget->previousInFocusChain();
        if (!next)
            return false;
        // The chain holds hidden and unfocusable widgets too: the next one that
        // takes the focus by Tab.
        const bool forward = key->key() == Qt::Key_Tab;
        while (next != widget &&
               !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
            next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
};

} // namespace

void form1::createKeys()
{
    // 保存・更新: the button's own key, so Ctrl+S is a click of it.
    const QKeySequence save(Qt::CTRL | Qt::Key_S);
    Command1->setShortcut(save);
    Command1->setToolTip(withKeys(Command1->text(), {save}));

    // The browser's keys on its toolbar buttons, from their rows: the toolbar's
    // routing runs them.
    for (const ToolbarButton *row = toolbarButtonsBegin(); row != toolbarButtonsEnd(); ++row) {
        if (row->shortcut.key() == Qt::Key_unknown)
            continue;
        QAction *action = toolbarAction(row->key);
        giveKeys(action, {QKeySequence(row->shortcut)}, action->toolTip());
    }
    QAction *stop = toolbarAction("Stop");
    // Esc stops a load only in the preview; elsewhere it stays the focused control's.
    stopKey = new QAction(this);
    stopKey->setObjectName(QStringLiteral("stopKey"));
    stopKey->setShortcut(QKeySequence(Qt::Key_Escape));
    stopKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    WebBrowser1->addAction(stopKey);
    stop->setToolTip(withKeys(stop->toolTip(), {stopKey->shortcut()}));

    // The menu items' keys, from their rows (the replace panel's Ctrl+H).
    for (const MenuItem *row = menuItemsBegin(); row != menuItemsEnd(); ++row) {
        if (row->shortcut.key() != Qt::Key_unknown)
            (this->*(row->member))->setShortcut(QKeySequence(row->shortcut));
    }

    // The caret into the address box with its text selected, as browsers do.
    addressKey = new QAction(this);
    addressKey->setObjectName(QStringLiteral("addressKey"));
    addressKey->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_D), QKeySequence(Qt::Key_F6)});
    addAction(addressKey);
    Text1->setToolTip(withKeys(QStringLiteral("アドレス"), addressKey->shortcuts()));

    // F10 opens the menu bar, whose menus the arrow keys then go through.
    menuKey = new QAction(this);
    menuKey->setObjectName(QStringLiteral("menuKey"));
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(menuKey);

    // Tab in reading order: the chooser row, the address box, the draft bar above
    // the editor, the editor, its check list and its find bar, the preview, then the panel that is
    // open. The preview takes the
    // focus by Tab as by a click (its page gets it).
    WebBrowser1->setFocusPolicy(Qt::StrongFocus);
    QList<QWidget *> order = {
        Drive1,      Dir1,  Combo1->editLine(),        Combo1->list(),
        Command1,    Text1, draftBar->restoreButton(), draftBar->discardButton(),
        RichTextBox1};
    order += checkList->fields();
    order += findBar->fields();
    order << WebBrowser1;
    for (const PanelControl *row = panelControlsBegin(); row != panelControlsEnd(); ++row) {
        QWidget *control = panelControl(row);
        if (control->focusPolicy() & Qt::TabFocus)
            order << control;
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    RichTextBox1->installEventFilter(new LeaveWithCtrlTab(this));
}

void form1::focusAddressBox()
{
    // The caret into the address box with its text selected, as browsers do.
    Text1->setFocus(Qt::ShortcutFocusReason);
    Text1->lineEdit()->selectAll();
}

void form1::openMenuBar()
{
    // The menu bar's first menu, whose neighbours the arrow keys then go through.
    menuBar()->setFocus(Qt::ShortcutFocusReason);
    menuBar()->setActiveAction(M1->menuAction());
}
