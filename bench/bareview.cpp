// The floor of a cold start: a program that only shows a QWebEngineView, at the
// size of the program's preview pane, and loads page.html of its working folder. It
// reports when that load has finished.
#include "readyreport.h"

#include <QApplication>
#include <QDir>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setOrganizationName(QStringLiteral("Tolvane"));
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [] { reportReadyAndExit(); });
    view.resize(537, 529);
    view.show();
    view.load(QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("page.html"))));
    return QApplication::exec();
}
