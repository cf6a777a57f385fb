// The outcome of an operation that can fail: success, or the reason it failed.
//
// Components and the core return a Status instead of throwing; the window decides
// whether a failure is ignored or shown in the status bar's message area. Reasons
// are written in Japanese, the language of the program's interface, and name the
// path they concern.
#pragma once

#include <QString>
#include <utility>

class Status {
public:
    static Status success() { return Status(); }
    static Status failure(QString reason) { return Status(std::move(reason)); }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString &reason() const { return m_reason; }

private:
    Status() = default;
    explicit Status(QString reason) : m_ok(false), m_reason(std::move(reason)) {}

    bool m_ok = true;
    QString m_reason;
};
