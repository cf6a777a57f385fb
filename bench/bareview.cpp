// The floor of a cold start: a program that only shows a QWebEngineView, at the
// size of the program's preview pane, and loads page.html of its working folder. It
// reports when that load has finished; built with TOLVANE_BENCH_SETTLE_AFTER_LOAD,
// kPageSettleMs later, as the program's memory measure does.
#include "readyreport.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setOrganizationName(QStringLiteral("Tolvane"));
    QWebEngineView view;
#if defined(TOLVANE_BENCH_SETTLE_AFTER_LOAD)
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&view] {
        QTimer::singleShot(kPageSettleMs, &view, [] { reportReadyAndExit(); });
    });
#else
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [] { reportReadyAndExit(); });
#endif
    view.resize(537, 529);
    view.show();
    view.load(QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("page.html"))));
    return QApplication::exec();
}
