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
    // until it has the keyboard.
    void showWindow()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    QAction *toolbarButton(const QString &key) const
    {
        return window->toolbarAction(key.toLatin1().constData());
    }

    // A click on the toolbar button with the key.
    void clickToolbar(const QString &key)
    {
        QAction *button = toolbarButton(key);
        QVERIFY2(button, qPrintable(key));
        if (!window->isVisible())
            showWindow();
        person::clickToolButton(window->tbToolBar, button);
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
    void openPanel(QGroupBox *panel)
    {
        if (!window->isVisible())
            showWindow();
        if (panel->isVisible())
            return;
        // The toolbar button whose row opens the panel.
        for (const ToolbarButton *row = toolbarButtonsBegin(); row != toolbarButtonsEnd(); ++row) {
            if (row->panel && window.get()->*(row->panel) == panel) {
                clickToolbar(QLatin1String(row->key));
                QVERIFY(panel->isVisible());
                return;
            }
        }
        QFAIL(qPrintable(panel->objectName() + QStringLiteral(" has no toolbar button")));
    }

    // A click on a button of the shown window or of an open panel.
    void press(QAbstractButton *button)
    {
        QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
        person::click(button);
    }

    void chooseMenuItem(QAction *item)
    {
        if (!window->isVisible())
            showWindow();
        person::chooseMenuItem(window->menuBar(), item);
    }

    // A click on an entry of the file chooser, as the user selects a document.
    void clickEntry(int index)
    {
        if (!window->isVisible())
            showWindow();
        QListView *list = window->Combo1->list();
        person::clickRow(list, list->model()->index(index, 0));
    }

    // The user's double click on an entry.
    void doubleClickEntry(int index)
    {
        if (!window->isVisible())
            showWindow();
        QListView *list = window->Combo1->list();
        person::doubleClickRow(list, list->model()->index(index, 0));
    }
};
