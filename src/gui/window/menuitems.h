// The designed menu items of ファイル編集 and of the menu bar itself, one row each
// in the order shown, with everything about an item: the member that keeps it,
// its design name, caption, place, key, and the panel it opens or the
// operation it runs. Building the menus, the bindings and the keys read these
// rows. The favorites' five items are made from their slots.
#pragma once

#include "common/status.h"

#include <QKeyCombination>

class QAction;
class QGroupBox;
class form1;

struct MenuItem {
    QAction *form1::*member;
    const char *name; // the design name, also the action's object name
    const char16_t *caption;
    bool inFileMenu; // in ファイル編集, or a command of the menu bar itself
    bool separatorBefore;
    QKeyCombination shortcut; // none when empty
    // What choosing it does: open or close an action panel, or run an operation.
    QGroupBox *form1::*panel;
    Status (*run)(form1 &window);
    // The operation starts a user action (clears the messages); 終了 does not.
    bool userAction = true;
};

const MenuItem *menuItemsBegin();
const MenuItem *menuItemsEnd();
