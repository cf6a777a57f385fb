#include "window/programstart.h"

#include <QGuiApplication>

namespace programstart {

void beforeApplication()
{
    // The web engine shares its graphics contexts with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tolvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tolvane"));
    // Ties the window to its menu entry, so a desktop shows the entry's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tolvane.tolvane"));
}

} // namespace programstart
