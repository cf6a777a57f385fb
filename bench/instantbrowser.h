// A preview that completes every navigation at once, a moment after it was asked,
// showing the address asked for: the window then handles the completion as it does
// after a real load.
#pragma once

#include "components/browserview.h"

#include <QTimer>

class InstantBrowser : public BrowserView {
    Q_OBJECT
public:
    using BrowserView::BrowserView;

    Status Navigate(const QString &address) override
    {
        m_url = address;
        QTimer::singleShot(0, this, [this] {
            emit NavigateComplete2();
            emit DownloadComplete();
        });
        return Status::success();
    }
    void GoBack() override {}
    void GoForward() override {}
    void GoHome() override {}
    void GoSearch() override {}
    void Refresh() override {}
    void Stop() override {}
    QString LocationName() const override { return m_url; }
    QString LocationURL() const override { return m_url; }
    bool Busy() const override { return false; }
    bool StatusBar() const override { return true; }

private:
    QString m_url;
};
