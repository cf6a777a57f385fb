// The source editor, given any bytes as a page's file: loaded through the codec into
// the real editor with its HTML colouring, shown, the caret sent to the end and back
// as Ctrl+End and Ctrl+Home send it (which colours the whole page), text typed at a
// place the input chooses, the whole page coloured again, and the typing undone.
//
// Checked: nothing ends the process (the editor component's own checks included);
// the editor holds the bytes the codec gives for the file; every byte has a style of
// the colouring (only the text style for a page that is not text); typing changes
// the bytes only where it types; undo gives back the bytes loaded.
//
// The editor needs a QApplication: the target makes one for the offscreen platform
// when the process has none (the replay in the test suite has its own).
#include "fuzzcheck.h"

#include "components/documentcodec.h"
#include "components/htmlstyling.h"
#include "components/sourceeditor.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_editor";
    static char *argv[] = {name, nullptr};
    // Lives as long as the process.
    new QApplication(argc, argv);
}

// The window the editor of each input is shown in. One window for the whole run:
// every new top-level window costs the platform a little memory that it keeps.
QWidget *window()
{
    static QWidget *const host = [] {
        auto *widget = new QWidget;
        widget->resize(320, 200);
        widget->show();
        return widget;
    }();
    return host;
}

const QString &pagePath()
{
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("page.html"));
    return path;
}

void press(QWidget *widget, int key, Qt::KeyboardModifiers modifiers, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &up);
}

// What is typed: markup that opens and closes the colouring's constructs, and
// characters of several bytes.
const QString Typed[] = {
    QStringLiteral("<!"),   QStringLiteral("<%"),       QStringLiteral("?>"),
    QStringLiteral("-->"),  QStringLiteral("<script>"), QStringLiteral("\"'"),
    QStringLiteral("&amp"), QStringLiteral("日本"),     QStringLiteral("</style>"),
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(pagePath());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }

    SourceEditor editor(window());
    editor.resize(320, 200);
    editor.show();
    fuzzCheck(editor.LoadFile(pagePath()).ok(), "the page loads");
    const QByteArray loaded = editor.utf8Text().toByteArray();
    fuzzCheck(loaded == decodeDocumentToUtf8(bytes).utf8, "the editor holds what the codec gives");

    // Ctrl+End, painted; Ctrl+Home, painted.
    editor.setFocus();
    press(&editor, Qt::Key_End, Qt::ControlModifier);
    editor.viewport()->repaint();
    press(&editor, Qt::Key_Home, Qt::ControlModifier);
    editor.viewport()->repaint();

    // Typing at a place the last bytes of the input choose.
    const unsigned choice = size >= 2 ? data[size - 1] | data[size - 2] << 8 : 0;
    const long length = editor.SendScintilla(QsciScintilla::SCI_GETLENGTH);
    editor.SendScintilla(QsciScintilla::SCI_GOTOPOS, length > 0 ? long(choice % (length + 1)) : 0L);
    const long at = editor.SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    const QString &typed = Typed[choice % std::size(Typed)];
    for (const QChar c : typed)
        press(&editor, 0, Qt::NoModifier, QString(c));
    editor.viewport()->repaint();
    const QByteArray expected = loaded.first(at) + typed.toUtf8() + loaded.sliced(at);
    fuzzCheck(editor.utf8Text() == expected, "typing inserts the text at the caret, nothing else");

    // The whole page coloured, every byte with a style of the colouring.
    editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
    const long typedLength = editor.SendScintilla(QsciScintilla::SCI_GETLENGTH);
    const bool plain = editor.Format().oneCharacterPerByte || loaded.contains('\0');
    for (long position = 0; position < typedLength; ++position) {
        const long style = editor.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, position);
        fuzzCheck(plain ? style == htmlstyling::Text : style < htmlstyling::StyleNumbers,
                  "every byte has a style of the colouring");
    }

    while (editor.SendScintilla(QsciScintilla::SCI_CANUNDO))
        editor.SendScintilla(QsciScintilla::SCI_UNDO);
    editor.viewport()->repaint();
    fuzzCheck(editor.utf8Text() == loaded, "undo gives back the bytes loaded");
    return 0;
}
