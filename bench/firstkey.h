// The first key of the first-key measures: "Z", typed at the start of the text
// the moment the window is shown, queued as the window system queues keys. A
// program is ready when its editor's text begins with it (no page does).
#pragma once

#include <QByteArrayView>
#include <QCoreApplication>
#include <QKeyEvent>

inline void postFirstKey(QObject *editor)
{
    QCoreApplication::postEvent(
        editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("Z")));
    QCoreApplication::postEvent(
        editor, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, QStringLiteral("Z")));
}

inline bool beginsWithFirstKey(QByteArrayView text)
{
    return text.startsWith("Z<");
}
