// The floor of the first key: a program that only shows the editor component
// (QsciScintilla with its HTML lexer, UTF-8 storage) holding page.html of its
// working folder, at the size of the program's editor pane, and reports when a key
// queued the moment it is shown is in its text and painted.
#include "firstkey.h"
#include "readyreport.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFile>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QsciScintilla editor;
    editor.setUtf8(true);
    editor.setLexer(new QsciLexerHTML(&editor));
    QFile page(QStringLiteral("page.html"));
    if (!page.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray text = page.readAll();
    editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, text.constData());
    QObject::connect(&editor, &QsciScintilla::textChanged, &editor, [&editor] {
        const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        QByteArray now(length + 1, Qt::Uninitialized);
        editor.SendScintilla(QsciScintillaBase::SCI_GETTEXT, now.size(), now.data());
        if (beginsWithFirstKey(now)) {
            editor.viewport()->repaint();
            reportReadyAndExit();
        }
    });
    editor.resize(537, 529);
    editor.show();
    postFirstKey(&editor);
    return QApplication::exec();
}
