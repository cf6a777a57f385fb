// The operations a row of the window's tables of controls names: open or close
// an action panel, or run one of the window's operations.
#pragma once

#include "window/form1.h"

namespace rowoperation {

// Opens the panel, or closes it when it is the one open.
template <QGroupBox *form1::*Panel> void toggle(form1 &window)
{
    window.TogglePanel(window.*Panel);
}

template <void (form1::*Operation)()> void run(form1 &window)
{
    (window.*Operation)();
}

} // namespace rowoperation
