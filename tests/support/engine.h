// Helpers for the tests that drive the real browser engine.
#pragma once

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
