// The action panels, ending the program, and the toolbar's routing.
#include "components/browserview.h"
#include "files/filelist.h"
#include "window/form1.h"

#include <QAction>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QTimer>

void form1::TogglePanel(QGroupBox *panel)
{
    // At most one panel is open: the given one opens in place of any other, or
    // closes when it is the one open. The fields keep what was typed.
    const std::array<QGroupBox *, 5> panels = {Frame1, Frame2, Frame3, Frame4, Frame5};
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

    using Command = std::function<void(form1 *)>;
    static const QHash<QString, Command> commands = {
        {QStringLiteral("Back"), &form1::GoBack},
        {QStringLiteral("Forward"), &form1::GoForward},
        {QStringLiteral("Stop"), &form1::StopLoading},
        {QStringLiteral("Refresh"), &form1::RefreshPage},
        {QStringLiteral("Home"), &form1::GoHome},
        {QStringLiteral("Search"), &form1::GoSearch},
        {QStringLiteral("file"), [](form1 *w) { w->TogglePanel(w->Frame1); }},
        {QStringLiteral("del"), [](form1 *w) { w->TogglePanel(w->Frame2); }},
        {QStringLiteral("rename"), [](form1 *w) { w->TogglePanel(w->Frame3); }},
        {QStringLiteral("tikan"), [](form1 *w) { w->TogglePanel(w->Frame4); }},
        {QStringLiteral("okiniiri"), [](form1 *w) { w->TogglePanel(w->Frame5); }},
        {QStringLiteral("ref"), &form1::RefreshAll},
        {QStringLiteral("textonly"), &form1::ShowCodeOnly},
        {QStringLiteral("htmlonly"), &form1::ShowHtmlOnly},
        {QStringLiteral("separate"), &form1::ShowSplit},
        {QStringLiteral("exit"), &form1::ExitProgram},
    };
    // QHash compares keys exactly, so "back" is not "Back".
    const auto command = commands.constFind(key);
    if (command != commands.constEnd())
        (*command)(this);
}
