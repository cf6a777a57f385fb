// The window with a scripted preview, started in a temporary working folder.
// A test class derives from it beside QObject and uses its members directly.
#pragma once

#include "support/person.h"
#include "support/sandbox.h"
#include "support/scriptedbrowser.h"
#include "window/controls.h"
#include "window/form1.h"
#include "window/toolbarbuttons.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QListView>
#include <QToolBar>

#include <algorithm>
#include <memory>

struct WindowFixture {
    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<form1> window;
    ScriptedBrowser *browser = nullptr;

    void startWindowTest()
    {
        sandbox = std::make_unique<Sandbox>();
        makeWindow();
    }

    void endWindowTest()
    {
        window.reset();
        sandbox.reset();
    }

    // A new window in the same folder, as the next start of the program sees it.
    void makeWindow()
    {
        window.reset();
        browser = new ScriptedBrowser;
        window = std::make_unique<form1>(browser);
        window->endProgram = [] {};
    }

    // Shows the window (its first showing restores the recorded state) and waits
    // until it has the keyboard. Each helper of a person's action that can fail
    // returns false after recording why: call it inside QVERIFY.
    [[nodiscard]] bool showWindow()
    {
        window->show();
        HELPER_CHECK(QTest::qWaitForWindowActive(window.get()));
        return true;
    }

    [[nodiscard]] bool shownWindow() { return window->isVisible() || showWindow(); }

    QAction *toolbarButton(const QString &key) const
    {
        return window->toolbarAction(key.toLatin1().constData());
    }

    // A click on the toolbar button with the key.
    [[nodiscard]] bool clickToolbar(const QString &key)
    {
        QAction *button = toolbarButton(key);
        return shownWindow() && person::clickToolButton(window->tbToolBar, button);
    }

    // The names of the action panels shown, "none" when none is.
    QString shownPanels() const
    {
        QString shown;
        for (QGroupBox *frame : window->actionPanels())
            if (frame->isVisibleTo(window.get()))
                shown += frame->objectName();
        return shown.isEmpty() ? QStringLiteral("none") : shown;
    }

    // The address history, newest first.
    QStringList history() const
    {
        QStringList entries;
        for (int i = 0; i < window->Text1->count(); ++i)
            entries << window->Text1->itemText(i);
        return entries;
    }

    // Opens an action panel as a person does, with its toolbar button.
    [[nodiscard]] bool openPanel(QGroupBox *panel)
    {
        if (!shownWindow())
            return false;
        if (panel->isVisible())
            return true;
        // The toolbar button whose row opens the panel.
        for (const ToolbarButton *row = toolbarButtonsBegin(); row != toolbarButtonsEnd(); ++row) {
            if (row->panel && window.get()->*(row->panel) == panel) {
                if (!clickToolbar(QLatin1String(row->key)))
                    return false;
                HELPER_CHECK(panel->isVisible());
                return true;
            }
        }
        HELPER_CHECK2(false, "the panel has no toolbar button");
        return false;
    }

    // A click on a button of the shown window or of an open panel.
    [[nodiscard]] bool press(QAbstractButton *button)
    {
        HELPER_CHECK2(button->isVisible(), qPrintable(button->objectName()));
        person::click(button);
        return true;
    }

    [[nodiscard]] bool chooseMenuItem(QAction *item)
    {
        return shownWindow() && person::chooseMenuItem(window->menuBar(), item);
    }

    // A click on an entry of the file chooser, as the user selects a document.
    [[nodiscard]] bool clickEntry(int index)
    {
        if (!shownWindow())
            return false;
        QListView *list = window->Combo1->list();
        HELPER_CHECK(index < list->model()->rowCount());
        person::clickRow(list, list->model()->index(index, 0));
        return true;
    }

    // The user's double click on an entry.
    [[nodiscard]] bool doubleClickEntry(int index)
    {
        if (!shownWindow())
            return false;
        QListView *list = window->Combo1->list();
        HELPER_CHECK(index < list->model()->rowCount());
        person::doubleClickRow(list, list->model()->index(index, 0));
        return true;
    }
};
