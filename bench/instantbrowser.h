// A preview that completes every navigation at once, a moment after it was asked,
// showing the address asked for: the window then handles the completion as it does
// after a real load.
#pragma once

#include "nullbrowser.h"

#include <QTimer>

class InstantBrowser : public NullBrowser {
    Q_OBJECT
public:
    using NullBrowser::NullBrowser;

    Status Navigate(const QString &address) override
    {
        m_url = address;
        QTimer::singleShot(0, this, [this] {
            emit NavigateComplete2();
            emit DownloadComplete();
        });
        return Status::success();
    }
    QString LocationName() const override { return m_url; }
    QString LocationURL() const override { return m_url; }

private:
    QString m_url;
};
