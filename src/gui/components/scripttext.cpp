/*
 * Reads one of the program's own scripts, compiled in under :/liveview/, as UTF-8 text; ends the
 * program when it is missing.
 */
#include "components/scripttext.h"

#include <QFile>

using namespace Qt::StringLiterals;

QString ownScript(const QString &name)
{
    // Registers the liveview resources before the read, so that the path resolves.
    Q_INIT_RESOURCE(liveview);
    QFile file(u":/liveview/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the program's own script %s is missing from it", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}
