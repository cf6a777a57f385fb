#include "window/form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The web engine shares its graphics contexts with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setOrganizationName(QStringLiteral("Tolvane"));
    // Ties the window to its menu entry, so a desktop shows the entry's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tolvane.tolvane"));
    form1 window;
    window.show();
    return QApplication::exec();
}
