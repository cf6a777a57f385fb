// The five action panels and the controls on them, one row each in the order
// they are shown, with everything about a control: the member that keeps it,
// its design name, caption, place, tool tip, what it says to assistive tools,
// the field a label names and a button's operation. Building the panels, the
// names for assistive tools, the bindings, the order of Tab and the tests all
// read these rows; adding a control is adding a row.
#pragma once

#include "common/status.h"

#include <QRectF>

class QGroupBox;
class QWidget;
class form1;

struct ActionPanel {
    QGroupBox *form1::*member;
    const char *name; // the design name, also the panel's object name
    const char16_t *caption;
    double width; // in twips; every panel sits at one place right of 保存・更新
};

struct PanelControl {
    QGroupBox *form1::*panel;
    // Makes the control on its panel and keeps it in its member.
    QWidget *(*make)(form1 &window, QWidget *panel);
    const char *name; // the design name, also the control's object name
    // A label's, button's, option's or check box's caption; a text box's first text.
    const char16_t *caption;
    QRectF place; // in twips of its panel
    const char16_t *toolTip = nullptr;
    // What assistive tools read: the name when it is not the caption, and what
    // the control does when the caption alone does not say it.
    const char16_t *spokenName = nullptr;
    const char16_t *description = nullptr;
    // A label that names the field in the next row.
    bool namesNext = false;
    // A text of several lines, from the top left.
    bool wraps = false;
    // A button's operation, run as a user action on its click.
    Status (*run)(form1 &window) = nullptr;
};

const ActionPanel *actionPanelsBegin();
const ActionPanel *actionPanelsEnd();
const PanelControl *panelControlsBegin();
const PanelControl *panelControlsEnd();
