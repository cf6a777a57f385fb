// The toolbar's buttons, one row each in the order they are shown, with
// everything about a button: its routing key (the design's), caption, tool tip,
// image, what it says to assistive tools, its keys and the panel it opens or
// the operation it runs. Building the toolbar, routing a click by key, naming
// for assistive tools, the keys and the tests all read these rows; adding a
// button is adding a row.
#pragma once

#include "common/status.h"

#include <QKeyCombination>

class QGroupBox;
class form1;

struct ToolbarButton {
    const char *key; // routing key; the action's object name is "tbButton_" + key
    const char16_t *caption;
    const char16_t *toolTip;
    int image; // in the toolbar's image list
    const char16_t *description;
    QKeyCombination shortcut; // none when empty
    // What a click does: open or close an action panel, or run an operation.
    QGroupBox *form1::*panel;
    Status (*run)(form1 &window);
    bool separatorBefore = false;
};

// The rows, in the order shown.
const ToolbarButton *toolbarButtonsBegin();
const ToolbarButton *toolbarButtonsEnd();
