#include "window/form1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The web engine shares its graphics contexts with the window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setOrganizationName(QStringLiteral("Tolvane"));
    form1 window;
    window.show();
    return QApplication::exec();
}
