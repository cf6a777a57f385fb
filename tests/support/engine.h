// Helpers for the tests that drive the real browser engine.
#pragma once

#include "components/webenginebrowser.h"

#include <QString>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>

#include <memory>
#include <optional>

// Runs a script in the application's world (the page's own scripts can neither
// see nor disturb it) and waits for its answer; an invalid value when none came.
inline QVariant runScript(QWebEnginePage *page, const QString &script, int timeoutMs = 20000)
{
    auto answer = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                        [answer](const QVariant &value) { *answer = value; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, timeoutMs))
        return {};
    return answer->value();
}

// A preview over the real engine, shown at a small size; null when its window was
// never exposed.
inline std::unique_ptr<WebEngineBrowser> shownBrowser()
{
    auto browser = std::make_unique<WebEngineBrowser>();
    browser->resize(400, 300);
    browser->show();
    if (!QTest::qWaitForWindowExposed(browser.get()))
        return nullptr;
    return browser;
}
