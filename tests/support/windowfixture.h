// The window with a scripted preview, started in a temporary working folder.
// A test class derives from it beside QObject and uses its members directly.
#pragma once

#include "support/sandbox.h"
#include "support/scriptedbrowser.h"
#include "window/controls.h"
#include "window/form1.h"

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

    // A click on an entry of the file chooser, as the user selects a document.
    void clickEntry(int index)
    {
        window->Combo1->setListIndex(index);
        emit window->Combo1->Click();
    }

    // The click and the double click the user's double click gives.
    void doubleClickEntry(int index)
    {
        clickEntry(index);
        emit window->Combo1->DblClick();
    }
};
