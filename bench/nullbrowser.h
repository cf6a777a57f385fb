// A preview that never loads anything, for the measures of the editor and the
// file chooser: the browser engine would otherwise load the page being measured in
// the background and compete for the same two cores.
#pragma once

#include "components/browserview.h"

class NullBrowser : public BrowserView {
    Q_OBJECT
public:
    using BrowserView::BrowserView;

    Status Navigate(const QString &) override { return Status::success(); }
    void GoBack() override {}
    void GoForward() override {}
    void GoHome() override {}
    void GoSearch() override {}
    void Refresh() override {}
    void Stop() override {}
    QString LocationName() const override { return QString(); }
    QString LocationURL() const override { return QString(); }
    bool Busy() const override { return false; }
    bool StatusBar() const override { return true; }
};
