/*
 * Prepares startup, creates and names the application, shows the main window and runs its event
 * loop.
 */
#include "window/form1.h"
#include "window/programstart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    programstart::beforeApplication();
    QApplication app(argc, argv);
    programstart::nameApplication();
    form1 window;
    window.show();
    return QApplication::exec();
}
