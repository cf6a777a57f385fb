// The measures of the editor: ReplaceText, LoadFile and SaveFile, the page whose
// markup is one long line, and typing while drafts are kept.
#include "benchutil.h"
#include "components/documentcodec.h"
#include "components/sourceeditor.h"
#include "editing/draftkeeper.h"
#include "editing/replacescan.h"
#include "measures.h"
#include "nullbrowser.h"
#include "window/controls.h"
#include "window/form1.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// The sizes run in order of growth, so back() is the largest; quick runs drop the 100 MB size,
// which makes 10 MB the largest there.
std::vector<qsizetype> documentSizes()
{
    if (settings().quick)
        return {1 * MB, 10 * MB};
    return {1 * MB, 10 * MB, 100 * MB};
}

// One key typed into an editor, then the paint that shows it; the time in ms.
double typeOneKey(QWidget *editor)
{
    // The clock starts before the events. sendEvent delivers them synchronously, and repaint()
    // paints at once instead of scheduling an update, so the key's handling and its paint both
    // fall inside the time.
    const auto start = Clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, u"x"_s);
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
    editor->repaint();
    return msSince(start);
}

// The target is set for the largest size of the run.
double targetFor(qsizetype size, double target)
{
    // Only the largest size of the run carries the target; every other size gets 0. With the full
    // sizes {1, 10, 100 MB}, only 100 MB gets the target; in a quick run it goes to 10 MB.
    return size == documentSizes().back() ? target : 0;
}

// The program's window with a preview that loads nothing, shown, in an empty
// working folder (no settings files: the restore finds nothing to open).
struct Window {
    // Members are built in declaration order and destroyed in reverse, so the temporary folder
    // exists before the window and is removed last, after the destructor has moved the working
    // folder back.
    QTemporaryDir work;
    QString previous = QDir::currentPath();
    std::unique_ptr<form1> window;

    Window()
    {
        // The working folder must change before form1 is built, so that its restore looks in the
        // empty temporary folder.
        QDir::setCurrent(work.path());
        window = std::make_unique<form1>(new NullBrowser);
        window->show();
        // The settle comes before any timing, so the first measure does not pay for the window's
        // first show.
        settle(200);
    }
    ~Window()
    {
        // The window is destroyed while its working folder is still the temporary one; the folder
        // changes back only afterwards.
        window.reset();
        QDir::setCurrent(previous);
    }
};

// The time covers the open and a single read into a buffer of the file's size. It returns 0 when
// the open fails or the read comes up short.
double timeReadRaw(const QString &path)
{
    const auto start = Clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray bytes(file.size(), Qt::Uninitialized);
    if (file.read(bytes.data(), bytes.size()) != bytes.size())
        return 0;
    return msSince(start);
}

} // namespace

// Compares the window's ReplaceText with its parts and floors at each document size. The window's
// search and replacement fields get the same strings the scan and QString::replace use below.
void replaceText()
{
    Window shown;
    form1 &window = *shown.window;
    window.Text2->setText(replaceSearch());
    window.Text4->setText(replaceReplacement());
    window.Check1->setChecked(false);
    const QString search = replaceSearch();
    const QString replacement = replaceReplacement();
    // This bare component is sized like RichTextBox1, so its repaint covers the same area as the
    // editor's.
    QsciScintilla bare;
    bare.setUtf8(true);
    bare.setLexer(new QsciLexerHTML(&bare));
    bare.resize(window.RichTextBox1->size());
    bare.show();

    for (const qsizetype size : documentSizes()) {
        const QString text = denseReplaceText(size);
        // Setting the text and running the events it queues stay outside the timed span; only
        // ReplaceText and the repaint are timed.
        const auto whole = [&] {
            window.RichTextBox1->setText(text);
            QCoreApplication::processEvents();
            const auto start = Clock::now();
            window.ReplaceText();
            window.RichTextBox1->repaint();
            return msSince(start);
        };
        const QByteArray utf8 = text.toUtf8();
        const QByteArray search8 = search.toUtf8();
        const QByteArray replacement8 = replacement.toUtf8();
        const auto scan = [&] {
            const auto start = Clock::now();
            QByteArray result;
            replaceEveryUtf8(utf8, search8, replacement8, &result);
            return msSince(start);
        };
        // The component's own floor: Scintilla replacing a stretch of its text with
        // the result's, undo on, its reports to QsciScintilla masked as the editor
        // masks them.
        QByteArray result;
        // The result is built once, untimed, and replaceIn takes its replacement bytes from it.
        replaceEveryUtf8(utf8, search8, replacement8, &result);
        // replaceIn copies head and tail by value into the closure it returns; everything else is
        // taken by reference. The text is loaded with undo collection off, then undo is turned on
        // and emptied. That way the timed replace is recorded into a fresh undo buffer, as an edit
        // in the editor would be.
        const auto replaceIn = [&](qsizetype head, qsizetype tail) {
            return [&, head, tail] {
                bare.SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 0);
                bare.SendScintilla(QsciScintilla::SCI_CLEARALL);
                bare.SendScintilla(QsciScintilla::SCI_APPENDTEXT, uintptr_t(utf8.size()),
                                   utf8.constData());
                bare.SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 1);
                bare.SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
                QCoreApplication::processEvents();
                const auto start = Clock::now();
                bare.SendScintilla(QsciScintilla::SCI_SETMODEVENTMASK, 0);
                // The target is bytes [head, size - tail) of the original, and the replacement is
                // the result's bytes between the same head and tail. For "abcXdef" becoming
                // "abcYYdef": head 3, tail 3, target [3, 4), replacement the 2 bytes "YY".
                bare.SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, long(head),
                                   long(utf8.size() - tail));
                bare.SendScintilla(QsciScintilla::SCI_REPLACETARGET,
                                   uintptr_t(result.size() - tail - head),
                                   result.constData() + head);
                bare.SendScintilla(QsciScintilla::SCI_SETMODEVENTMASK,
                                   QsciScintilla::SC_MODEVENTMASKALL);
                bare.repaint();
                return msSince(start);
            };
        };
        // Its whole text; and the stretch the editor replaces, from the first byte that
        // changes to the last. Scintilla drops a whole text's lines at once but removes
        // the lines of a part of it one by one.
        const auto component = replaceIn(0, 0);
        // head is the index of the first byte that differs. If one text is a prefix of the other,
        // mismatch stops at the shorter end.
        const qsizetype head =
            std::mismatch(utf8.begin(), utf8.end(), result.begin(), result.end()).first -
            utf8.begin();
        // tail counts equal bytes from the end, bounded so that it never reaches back into head.
        // For "aXa" against "aa": head is 1, the bound is min(3, 2) - 1 = 1, and tail is 1. The
        // target is then [1, 2) and the replacement is 0 bytes.
        qsizetype tail = 0;
        while (tail < std::min(utf8.size(), result.size()) - head &&
               utf8[utf8.size() - 1 - tail] == result[result.size() - 1 - tail])
            ++tail;
        const auto stretch = replaceIn(head, tail);
        // A QString built from a pointer and a length copies the characters, so this times one
        // deep copy of the text.
        const auto copy = [&] {
            const auto start = Clock::now();
            const QString copied(text.constData(), text.size());
            return msSince(start);
        };
        // The copy is made before the clock starts, so only the replace itself is timed.
        const auto qtReplace = [&] {
            QString copied(text.constData(), text.size());
            const auto start = Clock::now();
            copied.replace(search, replacement);
            return msSince(start);
        };
        // The values come back in the order the measures are listed: m[0] whole, m[1] scan, m[2]
        // copy, m[3] qtReplace, m[4] component, m[5] stretch.
        const std::vector<double> m = rotate(settings().repetitions(size),
                                             {whole, scan, copy, qtReplace, component, stretch});
        // Both editors are emptied and the bare one's undo buffer is cleared, so the next, larger
        // size does not start on top of this one's text and undo history.
        window.RichTextBox1->setText(QString());
        bare.SendScintilla(QsciScintilla::SCI_CLEARALL);
        bare.SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);

        const QString label = sizeLabel(size) + u", a match every ~40 characters"_s;
        const QString plainCopy = u"plain copy of the text (QString deep copy)"_s;
        printRow(timed(u"ReplaceText (editor text → scan → editor, repainted)"_s, label, m[0],
                       plainCopy, m[2]));
        printRow(timed(u"ReplaceText"_s, label, m[0], u"QString::replace on a copy"_s, m[3]));
        printRow(timed(u"  the scan alone (replaceEveryUtf8)"_s, label, m[1], plainCopy, m[2]));
        printRow(timed(u"  the component alone: QsciScintilla replacing its whole text, undo on"_s,
                       label, m[4], plainCopy, m[2]));
        printRow(timed(u"  the component alone: QsciScintilla replacing the stretch that changes, "
                       u"undo on"_s,
                       label, m[5], plainCopy, m[2]));
        printRow(timed(u"ReplaceText"_s, label, m[0],
                       u"the scan alone + the component replacing its whole text"_s, m[1] + m[4],
                       targetFor(size, 1.2)));
        printRow(timed(u"ReplaceText"_s, label, m[0],
                       u"the scan alone + the component replacing the stretch that changes"_s,
                       m[1] + m[5], targetFor(size, 1.2)));
    }
}

// LoadFile and SaveFile are compared with raw I/O, decoding, encoding and the bare component, for
// each encoding and size.
void loadAndSave()
{
    QTemporaryDir dir;
    SourceEditor editor;
    editor.resize(900, 700);
    editor.show();
    // The component's floor: a bare QsciScintilla with the same lexer, at the same
    // size, given the document's text as UTF-8, its reports masked as the editor masks
    // them.
    QsciScintilla bare;
    bare.setUtf8(true);
    bare.setLexer(new QsciLexerHTML(&bare));
    bare.resize(editor.size());
    bare.show();
    settle(200);

    for (const QByteArray &encoding :
         {QByteArrayLiteral("UTF-8"), QByteArrayLiteral("Shift_JIS")}) {
        // Shift_JIS holds the Japanese text in fewer bytes: its page is made longer,
        // so that the file has the size named.
        const QString name = QString::fromLatin1(encoding);
        // scale is the UTF-8 size of a sample page divided by its size in the encoding; for UTF-8
        // it is 1. If Shift_JIS held the sample in two thirds of the bytes, scale would be 1.5,
        // and a 10 MB size would ask for a 15 MB page.
        const QString sample = htmlPage(MB, name);
        QStringEncoder sampleEncoder(encoding.constData());
        const double scale = double(sample.toUtf8().size()) /
                             double(QByteArray(sampleEncoder.encode(sample)).size());
        for (const qsizetype size : documentSizes()) {
            const QString page = htmlPage(qsizetype(double(size) * scale), name);
            QStringEncoder encoder(encoding.constData());
            const QByteArray bytes = encoder.encode(page);
            // An encoding failure ends the whole measure, not just this size.
            if (encoder.hasError()) {
                std::fprintf(stderr, "the page does not encode in %s\n", encoding.constData());
                return;
            }
            // The file names depend only on the encoding, so each size overwrites the files
            // written for the previous one.
            const QString path = dir.filePath(u"page-"_s + name + u".html"_s);
            const QString saved = dir.filePath(u"saved.html"_s);
            const QString raw = dir.filePath(u"raw.html"_s);
            writeFile(path, bytes);

            // Clearing the editor first means each run loads into an empty editor. The repaint
            // makes the first screen's styling and paint part of the time.
            const auto load = [&] {
                editor.setText(QString());
                const auto start = Clock::now();
                editor.LoadFile(path);
                editor.repaint();
                return msSince(start);
            };
            const auto readRaw = [&] { return timeReadRaw(path); };
            const auto decodeOnly = [&] {
                const auto start = Clock::now();
                QStringDecoder decoder(encoding.constData());
                const QString text = decoder.decode(bytes);
                return msSince(start);
            };
            const QByteArray utf8 = page.toUtf8();
            // Clearing the editor and running its events stay untimed. Modification reports are
            // masked only around the append, and the mask is set back to all before the paint.
            const auto componentOnly = [&] {
                bare.SendScintilla(QsciScintilla::SCI_CLEARALL);
                QCoreApplication::processEvents();
                const auto start = Clock::now();
                bare.SendScintilla(QsciScintilla::SCI_SETMODEVENTMASK, 0);
                bare.SendScintilla(QsciScintilla::SCI_APPENDTEXT, uintptr_t(utf8.size()),
                                   utf8.constData());
                bare.SendScintilla(QsciScintilla::SCI_SETMODEVENTMASK,
                                   QsciScintilla::SC_MODEVENTMASKALL);
                bare.repaint();
                return msSince(start);
            };
            const std::vector<double> l =
                rotate(settings().repetitions(size), {load, readRaw, decodeOnly, componentOnly});
            // Clearing the bare component frees the page's text before the save measures.
            bare.SendScintilla(QsciScintilla::SCI_CLEARALL);

            const auto save = [&] {
                const auto start = Clock::now();
                editor.SaveFile(saved);
                return msSince(start);
            };
            // A failed open, a short write or a failed commit gives 0.0 instead of a time;
            // QSaveFile writes a temporary file and renames it over raw.html on commit.
            const auto writeSafely = [&] {
                const auto start = Clock::now();
                QSaveFile file(raw);
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                    !file.commit())
                    return 0.0;
                return msSince(start);
            };
            const auto writePlain = [&] {
                const auto start = Clock::now();
                QFile file(raw);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                    file.write(bytes) != bytes.size())
                    return 0.0;
                file.close();
                return msSince(start);
            };
            // The encoder is built outside the timed span, so only the encode is measured.
            const auto encodeOnly = [&] {
                QStringEncoder again(encoding.constData());
                const auto start = Clock::now();
                const QByteArray out = again.encode(page);
                return msSince(start);
            };
            // SaveFile writes whatever text the editor holds, so the page is loaded first. The
            // check after the saves then expects exactly the encoded bytes that were written to
            // disk.
            editor.LoadFile(path);
            const std::vector<double> s =
                rotate(settings().repetitions(size), {save, writeSafely, writePlain, encodeOnly});
            // The comparison only warns on stderr; the rows are still printed.
            if (readFile(saved) != bytes)
                std::fprintf(stderr, "SaveFile did not write the bytes loaded (%s)\n",
                             encoding.constData());

            // The label gives the size of the encoded bytes actually written, not the size that
            // was asked for.
            const QString label = name + u", "_s + sizeLabel(bytes.size());
            printRow(
                timed(u"LoadFile (read, decode, editor storage, first screen styled and painted)"_s,
                      label, l[0], u"read of the same bytes, no decoding"_s, l[1]));
            printRow(timed(u"LoadFile"_s, label, l[0],
                           u"decoding alone + the component alone (the sum of their medians)"_s,
                           l[2] + l[3], targetFor(size, 1.2)));
            printRow(timed(u"  decoding alone (QStringDecoder)"_s, label, l[2],
                           u"read of the same bytes"_s, l[1]));
            printRow(timed(u"  the component alone: QsciScintilla given the text as UTF-8, "
                           u"painted"_s,
                           label, l[3], u"read of the same bytes"_s, l[1]));
            printRow(timed(u"SaveFile (editor text, encode, atomic write)"_s, label, s[0],
                           u"the same bytes through QSaveFile (temporary file, fsync, rename)"_s,
                           s[1]));
            printRow(timed(u"SaveFile"_s, label, s[0],
                           u"encoding alone + an atomic write of the same bytes (QSaveFile)"_s,
                           s[3] + s[1], targetFor(size, 1.3)));
            printRow(timed(u"SaveFile"_s, label, s[0],
                           u"the same bytes by a plain write, no fsync"_s, s[2]));
            printRow(timed(u"  encoding alone (QStringEncoder)"_s, label, s[3],
                           u"the same bytes by a plain write, no fsync"_s, s[2]));
        }
    }
}

// A 5 MB page on one line: opening it through the window, and typing at either end of the line,
// against bare components.
void oneLinePage()
{
    Window shown;
    form1 &window = *shown.window;
    const qsizetype size = 5 * MB;
    const QByteArray bytes = minifiedPage(size).toUtf8();
    const QString path = shown.work.filePath(u"minified.html"_s);
    writeFile(path, bytes);
    SourceEditor *editor = window.RichTextBox1;

    // The component's floor: a bare QsciScintilla with the same lexer and font size,
    // at the editor's size, given the same UTF-8 bytes.
    QsciScintilla bare;
    bare.setUtf8(true);
    auto *lexer = new QsciLexerHTML(&bare);
    // The bare component's lexer takes the editor's font, so that text widths, and with them
    // layout and painting, match the editor's.
    lexer->setFont(editor->font());
    bare.setLexer(lexer);
    bare.resize(editor->size());
    bare.show();
    settle(200);

    // OpenSelectedFile opens the path held in Text1. Emptying the editor and running events keep
    // the previous text's removal out of the time.
    const auto open = [&] {
        editor->setText(QString());
        QCoreApplication::processEvents();
        window.Text1->setText(path);
        const auto start = Clock::now();
        window.OpenSelectedFile();
        editor->repaint();
        return msSince(start);
    };
    const auto bareOpen = [&] {
        bare.SendScintilla(QsciScintilla::SCI_CLEARALL);
        QCoreApplication::processEvents();
        const auto start = Clock::now();
        bare.SendScintilla(QsciScintilla::SCI_APPENDTEXT, uintptr_t(bytes.size()),
                           bytes.constData());
        bare.repaint();
        return msSince(start);
    };
    const std::vector<double> o = rotate(settings().repetitions(size), {open, bareOpen});
    const QString label = u"5 MB, one line"_s;
    Row opened = timed(u"open a minified page (OpenSelectedFile, painted)"_s, label, o[0],
                       u"bare QsciScintilla + HTML lexer given the same bytes, painted"_s, o[1]);
    opened.limit = 1000;
    printRow(opened);

    // The component's own floor for a key: a bare QsciScintilla without a lexer,
    // with the editor's font and the layout and position caches the editor sets,
    // the same bytes.
    QsciScintilla plain;
    // This component has no lexer and takes its font from the editor lexer's style 0. Wrapping is
    // off, the layout cache is per page, and the position cache has the same size as the editor's,
    // so lexing is the difference from the editor.
    plain.setUtf8(true);
    plain.setFont(editor->lexer()->defaultFont(0));
    plain.setWrapMode(QsciScintilla::WrapNone);
    plain.SendScintilla(QsciScintilla::SCI_SETLAYOUTCACHE, QsciScintilla::SC_CACHE_PAGE);
    plain.SendScintilla(QsciScintilla::SCI_SETPOSITIONCACHE,
                        editor->SendScintilla(QsciScintilla::SCI_GETPOSITIONCACHE));
    plain.resize(editor->size());
    plain.show();
    plain.SendScintilla(QsciScintilla::SCI_APPENDTEXT, uintptr_t(bytes.size()), bytes.constData());
    plain.repaint();
    settle(200);

    // Typing in the line: one key press and release, then the paint that shows it.
    const auto typeInto = [](QWidget *widget) { return [widget] { return typeOneKey(widget); }; };
    const int keys = settings().quick ? 8 : 20;
    editor->setFocus();
    // A negative position moves the caret to the end of the text, whose length is read from the
    // widget at call time.
    const auto caretAt = [](QsciScintilla *widget, long position) {
        widget->SendScintilla(QsciScintilla::SCI_GOTOPOS,
                              position < 0 ? widget->SendScintilla(QsciScintilla::SCI_GETLENGTH)
                                           : position);
    };
    // Each typed 'x' goes in at the caret and moves the caret past it, so every key of the run
    // lands at the end of the line.
    caretAt(editor, -1);
    caretAt(&bare, -1);
    caretAt(&plain, -1);
    // e[0] is the editor, e[1] the bare component with the HTML lexer and e[2] the one without a
    // lexer, following the order of the list.
    const std::vector<double> e =
        rotate(keys, {typeInto(editor), typeInto(&bare), typeInto(&plain)});
    Row atEnd = timed(u"type a character at the end of that line (key, then repaint)"_s, label,
                      e[0], u"the same in a bare QsciScintilla without a lexer"_s, e[2]);
    atEnd.limit = 620;
    printRow(atEnd);
    printRow(timed(u"  the same in a bare QsciScintilla + HTML lexer"_s, label, e[1],
                   u"the same in a bare QsciScintilla without a lexer"_s, e[2]));

    // Here each key inserts at the caret, near byte 200, so every key moves the rest of the 5 MB
    // line along.
    caretAt(editor, 200);
    caretAt(&bare, 200);
    caretAt(&plain, 200);
    const std::vector<double> t =
        rotate(keys, {typeInto(editor), typeInto(&bare), typeInto(&plain)});
    printRow(timed(u"type a character at byte 200 of that line (key, then repaint)"_s, label, t[0],
                   u"the same in a bare QsciScintilla without a lexer"_s, t[2]));
    printRow(timed(u"  the same in a bare QsciScintilla + HTML lexer"_s, label, t[1],
                   u"the same in a bare QsciScintilla without a lexer"_s, t[2]));
}

} // namespace bench

namespace bench {

namespace {

// A page of the given size, several lines of Japanese text in paragraphs.
QByteArray japanesePage(qsizetype size)
{
    // Paragraphs are added until the size is reached, so the page can exceed it by up to one
    // paragraph plus the closing tags.
    QByteArray page = "<!DOCTYPE html>\n<html><body>\n";
    while (page.size() < size)
        page += u"<p>下書きを残しながら入力します。文字を打つたびに測ります。</p>\n"_s.toUtf8();
    return page + "</body></html>\n";
}

// The longest time the event loop went without running a 1 ms heartbeat while
// the given time passed.
double longestStall(int milliseconds)
{
    // Each timeout records the gap since the one before, so the result is the largest gap between
    // heartbeats. It stays 0 if no timeout fires at all.
    QTimer heartbeat;
    heartbeat.setInterval(1);
    auto last = Clock::now();
    double longest = 0;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longest = std::max(longest, msSince(last));
        last = Clock::now();
    });
    heartbeat.start();
    // last is reset once the timer is running, so the first gap is measured from the heartbeat's
    // start and not from the connect.
    last = Clock::now();
    settle(milliseconds);
    return longest;
}

} // namespace

void draftKeeping()
{
    QTemporaryDir data;
    // Pointing XDG_DATA_HOME at a temporary folder keeps anything written under the user's data
    // location out of the real one.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QTemporaryDir work;
    const QString path = work.filePath(u"page.html"_s);

    // Typing with drafts kept against the same editor without them, keys
    // interleaved and the event loop run between them, so that the drafts are
    // taken and written while the typing goes on.
    writeFile(path, japanesePage(50 * 1024));
    SourceEditor kept;
    SourceEditor plain;
    // Only kept has a DraftKeeper; plain is the same editor with the same page and caret, and
    // none.
    DraftKeeper keeper(&kept, [path] { return path; });
    for (SourceEditor *editor : {&kept, &plain}) {
        editor->LoadFile(path);
        editor->resize(800, 600);
        editor->show();
        // Both carets start at byte 20000 of the same text, so the keys edit the same place in
        // each editor.
        editor->SendScintilla(QsciScintilla::SCI_GOTOPOS, 20000);
    }
    settle(200);
    const int keys = settings().quick ? 200 : 600;
    std::vector<double> withDrafts;
    std::vector<double> without;
    for (int key = 0; key < keys; ++key) {
        // Each goes first in turn: the first key after a pause pays for waking up.
        if (key % 2 == 0) {
            withDrafts.push_back(typeOneKey(&kept));
            without.push_back(typeOneKey(&plain));
        } else {
            without.push_back(typeOneKey(&plain));
            withDrafts.push_back(typeOneKey(&kept));
        }
        // Running the event loop between keys gives the keeper's timers and writes room to run
        // while the typing goes on.
        settle(10);
    }
    const QString typingLabel = u"50 kB, %1 keys"_s.arg(keys);
    Row typing =
        timed(u"type a key with drafts kept (key, then repaint)"_s, typingLabel, median(withDrafts),
              u"the same editor without drafts"_s, median(without), 1.05);
    printRow(typing);
    Row slowest =
        timed(u"  the slowest of those keys"_s, typingLabel,
              *std::max_element(withDrafts.begin(), withDrafts.end()),
              u"the slowest without drafts"_s, *std::max_element(without.begin(), without.end()));
    printRow(slowest);

    // What a draft of a large page takes from the window: the longest stall of
    // the event loop over a pause in which a draft is taken and written, against
    // the same pause with nothing kept.
    writeFile(path, japanesePage(10 * MB));
    kept.LoadFile(path);
    plain.LoadFile(path);
    settle(200);
    const int rounds = settings().quick ? 3 : 7;
    std::vector<double> stalls;
    std::vector<double> quiet;
    for (int round = 0; round < rounds; ++round) {
        // The key starts a draft in kept. The watch lasts the keeper's pause plus 500 ms, so
        // taking and writing the draft falls inside it. waitForWrites keeps any write that is
        // still running out of the quiet round that follows.
        typeOneKey(&kept);
        stalls.push_back(longestStall(DraftKeeper::Pause + 500));
        keeper.waitForWrites();
        typeOneKey(&plain);
        quiet.push_back(longestStall(DraftKeeper::Pause + 500));
    }
    Row held = timed(u"longest hold of the window while a draft is taken and written"_s, u"10 MB"_s,
                     median(stalls), u"the same pause, typed without drafts"_s, median(quiet));
    held.limit = 16.7;
    printRow(held);
}

} // namespace bench
