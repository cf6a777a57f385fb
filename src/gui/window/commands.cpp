// The action panels, ending the program, and the toolbar's routing.
#include "components/browserview.h"
#include "files/filelist.h"
#include "window/form1.h"
#include "window/toolbarbuttons.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QTimer>
#include <cstring>

void form1::TogglePanel(QGroupBox *panel)
{
    // At most one panel is open: the given one opens in place of any other, or
    // closes when it is the one open. The fields keep what was typed.
    const QList<QGroupBox *> panels = actionPanels();
    if (!panel->isHidden()) {
        for (QGroupBox *each : panels)
            each->hide();
        return;
    }
    for (QGroupBox *each : panels) {
        if (each != panel)
            each->hide();
    }
    panel->show();
    if (panel == Frame3)
        Text3->setText(File1->FileName());
}

void form1::ExitProgram()
{
    // Ends at once: no question and no settings written; a running navigation is
    // abandoned, and unsaved text is kept as a draft to offer back at the next start.
    keepDraftOnLeaving();
    endProgram();
}

void form1::RunToolbarCommand(QAction *button)
{
    timTimer->start();
    const QString key = button->data().toString();

    // Keys are compared exactly, so "back" is not "Back".
    for (const ToolbarButton *row = toolbarButtonsBegin(); row != toolbarButtonsEnd(); ++row) {
        if (key == QLatin1String(row->key)) {
            runRow(row->panel, row->run);
            return;
        }
    }
}

void form1::runRow(QGroupBox *form1::*panel, Status (*run)(form1 &window))
{
    if (panel)
        TogglePanel(this->*panel);
    else
        report(run(*this));
}

QAction *form1::toolbarAction(const char *key) const
{
    for (const ToolbarButton *row = toolbarButtonsBegin(); row != toolbarButtonsEnd(); ++row) {
        if (std::strcmp(row->key, key) == 0)
            return m_toolbarActions.at(row - toolbarButtonsBegin());
    }
    qFatal("no toolbar button has the key %s", key);
}
