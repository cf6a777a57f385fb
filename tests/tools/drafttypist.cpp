// A typist for the kill test of drafts: opens the page given in the program's
// editor with its draft keeper, types a letter every few milliseconds until it is
// killed, and says "typed N T" after each (N letters so far, T milliseconds since
// the first). The letters are a, b, c, ... z, a, b, ... in turn.
#include "components/sourceeditor.h"
#include "editing/draftkeeper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString document = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    SourceEditor editor;
    if (!editor.LoadFile(document))
        return 3;
    DraftKeeper keeper(&editor, [document] { return document; });
    editor.SendScintilla(QsciScintilla::SCI_DOCUMENTEND);

    int typed = 0;
    QElapsedTimer clock;
    QTimer typist;
    typist.setInterval(5);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        const char letter = char('a' + typed % 26);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + typed % 26, Qt::NoModifier,
                        QString(QLatin1Char(letter)));
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + typed % 26, Qt::NoModifier,
                          QString(QLatin1Char(letter)));
        QApplication::sendEvent(&editor, &release);
        ++typed;
        std::printf("typed %d %lld\n", typed, static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
    });
    clock.start();
    typist.start();
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
