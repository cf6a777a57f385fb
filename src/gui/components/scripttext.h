// Texts handed to the program's own scripts in a page.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QStringView>

// A text as a script's string literal.
inline QString scriptString(QStringView text)
{
    const QString array = QString::fromUtf8(
        QJsonDocument(QJsonArray{text.toString()}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}
