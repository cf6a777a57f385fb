// A scripted stand-in for the preview, for tests about the window's own event
// handling and ordering. It records what it is asked to do and raises the
// browser's events when the test says so.
#pragma once

#include "components/browserview.h"

#include <QStringList>

class ScriptedBrowser : public BrowserView {
    Q_OBJECT
public:
    using BrowserView::BrowserView;

    Status Navigate(const QString &address) override
    {
        calls.append(QStringLiteral("Navigate:") + address);
        navigated.append(address);
        if (failNavigate)
            return Status::failure(QStringLiteral("移動できません: ") + address);
        busy = true;
        return Status::success();
    }
    void GoBack() override { calls.append(QStringLiteral("GoBack")); }
    void GoForward() override { calls.append(QStringLiteral("GoForward")); }
    void GoHome() override { calls.append(QStringLiteral("GoHome")); }
    void GoSearch() override { calls.append(QStringLiteral("GoSearch")); }
    void Refresh() override { calls.append(QStringLiteral("Refresh")); }
    void Stop() override
    {
        calls.append(QStringLiteral("Stop"));
        busy = false;
    }

    // Live pages are recorded, and shown at once.
    Status ShowLive(const QString &html, const QUrl &base) override
    {
        calls.append(QStringLiteral("ShowLive:") + base.toString());
        liveHtml = html;
        liveBase = base;
        emit LiveShown();
        return Status::success();
    }
    void EndLive() override { calls.append(QStringLiteral("EndLive")); }
    QStringList LocalFiles() const override { return localFiles; }

    QString LocationName() const override { return name; }
    QString LocationURL() const override { return url; }
    bool Busy() const override { return busy; }
    bool StatusBar() const override { return statusBar; }

    // Completes the current navigation at the given place.
    void complete(const QString &newUrl, const QString &newName)
    {
        url = newUrl;
        name = newName;
        busy = false;
        emit NavigateComplete2();
        emit DownloadComplete();
    }

    QStringList calls;
    QStringList navigated;
    QString name;
    QString url;
    bool busy = false;
    bool statusBar = true;
    bool failNavigate = false;
    QString liveHtml;
    QUrl liveBase;
    QStringList localFiles;
};
