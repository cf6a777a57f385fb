// The program's own scripts for its pages, and the texts handed to them.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringView>

// One of the program's own scripts (src/gui/components/NAME, compiled into it);
// the program ends when it is missing. Read it once and keep it.
QString ownScript(const QString &name);

// A text as a script's string literal.
inline QString scriptString(QStringView text)
{
    const QString array = QString::fromUtf8(
        QJsonDocument(QJsonArray{text.toString()}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}
