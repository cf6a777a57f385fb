// The plain-text contract of the source editor and of the shadow copy: what is set
// reads back unchanged, documents load and save byte for byte, failures change
// nothing, and the editor's selection, line endings, undo and modified state.
#include "components/shadowtext.h"
#include "components/sourceeditor.h"
#include "support/testfiles.h"

#include "components/htmllexer.h"
#include "components/htmlstyling.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both holders of the contract: "editor" is RichTextBox1, "shadow" RichTextBox2.
const QList<QByteArray> Kinds{"editor", "shadow"};

std::unique_ptr<PlainTextDocument> makeDocument(const QByteArray &kind)
{
    if (kind == "editor")
        return std::make_unique<SourceEditor>();
    return std::make_unique<ShadowText>();
}

// Texts that trip up a plain-text box: NULs, lone CRs, mixed endings, characters
// outside the BMP, a leading byte order mark character.
QList<std::pair<const char *, QString>> awkwardTexts()
{
    return {
        {"NUL inside and at the end", u"a\0b\0"_s},
        {"CR alone", u"one\rtwo\r"_s},
        {"mixed endings", u"a\r\nb\nc\rd\r\n\r\r\n"_s},
        {"Japanese", u"日本語のテキスト①㈱ⅰ纊 ｱｲｳ ¥\\ 😀"_s},
        {"empty", QString()},
        {"mark character first", u"\uFEFFhead"_s},
        {"mark character after a NUL", u"\0\uFEFF"_s},
        {"long line", QString(200000, u'x') + u"日本"_s},
    };
}

DocumentFormat unusualFormat()
{
    DocumentFormat format;
    format.encoding = "Shift_JIS";
    format.byteOrderMark = false;
    format.newLine = LineEnding::Cr;
    return format;
}

// Byte offsets of the UTF-8 text Scintilla holds.
long bytePosition(const QString &text, qsizetype index)
{
    return long(text.left(index).toUtf8().size());
}

void select(SourceEditor *editor, qsizetype from, qsizetype to)
{
    const QString text = editor->Text();
    editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, bytePosition(text, from),
                          bytePosition(text, to));
}

} // namespace

class Test_editor : public QObject {
    Q_OBJECT
private slots:
    // The contract, on both holders.
    void textReadsBackUnchanged_data();
    void textReadsBackUnchanged();
    void textCopiedBetweenHoldersReadsBackEqual_data();
    void textCopiedBetweenHoldersReadsBackEqual();
    void loadThenSaveKeepsBytes_data();
    void loadThenSaveKeepsBytes();
    void failedLoadKeepsTextAndFormat_data();
    void failedLoadKeepsTextAndFormat();
    void failedSaveKeepsFileAndText_data();
    void failedSaveKeepsFileAndText();
    void emptyTextGivesEmptyFile_data();
    void emptyTextGivesEmptyFile();
    void shadowKeepsDesignText();

    // The editor alone.
    void selTextReplacesOnlySelection_data();
    void selTextReplacesOnlySelection();
    void selTextWithoutSelectionInsertsNothing();
    void loadedDocumentSetsNewLinesAndStartsClean_data();
    void loadedDocumentSetsNewLinesAndStartsClean();
    void modifiedFollowsSavePoint();
    void setTextStartsAfreshButReplaceAllIsAnEdit();
    void replaceAllKeepsThePlace();
    void editorShowsHtmlWithLineNumbersInJapaneseMonospace();
    void charactersScrolledOutStayOffTheLineNumbers();
    void coloursMarkup_data();
    void coloursMarkup();
    void colouringFollowsAnEditIntoLaterLines();
    void colouringAfterTypingInALongLine_data();
    void colouringAfterTypingInALongLine();
    void colouringAfterReplacingInALongLine();
    void longRunsAreWrittenInPartsShownAlike();
    void pagesThatEndedTheLexerAreShown_data();
    void pagesThatEndedTheLexerAreShown();
};

void Test_editor::textReadsBackUnchanged_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("text");
    for (const QByteArray &kind : Kinds) {
        for (const auto &[name, text] : awkwardTexts())
            QTest::addRow("%s: %s", kind.constData(), name) << kind << text;
    }
}

void Test_editor::textReadsBackUnchanged()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, text);
    const auto document = makeDocument(kind);

    document->setText(u"earlier content\r\nthat is longer than some of the texts\0!"_s);
    document->setText(text);
    QCOMPARE(document->Text(), text);
}

void Test_editor::textCopiedBetweenHoldersReadsBackEqual_data()
{
    QTest::addColumn<QString>("text");
    for (const auto &[name, text] : awkwardTexts())
        QTest::newRow(name) << text;
}

void Test_editor::textCopiedBetweenHoldersReadsBackEqual()
{
    QFETCH(QString, text);
    SourceEditor editor;
    ShadowText shadow;

    editor.setText(text);
    shadow.setText(editor.Text());
    QCOMPARE(shadow.Text(), editor.Text());

    editor.setText(u"something else"_s);
    editor.setText(shadow.Text());
    QCOMPARE(editor.Text(), shadow.Text());
    QCOMPARE(editor.Text(), text);
}

void Test_editor::loadThenSaveKeepsBytes_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("file");
    const QStringList files{u"shiftjis-declared.html"_s,
                            u"eucjp-declared.html"_s,
                            u"utf8-bom-crlf.html"_s,
                            u"utf16le-bom-crlf.txt"_s,
                            u"utf8-declared-invalid.html"_s,
                            u"utf8-mostly.txt"_s,
                            u"utf8-bom-invalid.txt"_s,
                            u"all-bytes.bin"_s,
                            u"endings-mixed.txt"_s,
                            u"nul.txt"_s,
                            u"empty.txt"_s};
    for (const QByteArray &kind : Kinds) {
        for (const QString &file : files)
            QTest::addRow("%s: %s", kind.constData(), qPrintable(file)) << kind << file;
    }
}

void Test_editor::loadThenSaveKeepsBytes()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, file);
    const QByteArray bytes = readBytes(fixturePath(file));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    QVERIFY(writeBytes(path, bytes));
    const auto document = makeDocument(kind);

    const Status loaded = document->LoadFile(path);
    QVERIFY2(loaded.ok(), qPrintable(loaded.reason()));
    QCOMPARE(document->Text(), decodeDocument(bytes).text);
    QVERIFY(document->Format() == decodeDocument(bytes).format);

    const QString copy = dir.filePath(u"copy of "_s + file);
    const Status savedCopy = document->SaveFile(copy, 1);
    QVERIFY2(savedCopy.ok(), qPrintable(savedCopy.reason()));
    QCOMPARE(readBytes(copy).toHex(' '), bytes.toHex(' '));
    const Status savedOver = document->SaveFile(path, 1);
    QVERIFY2(savedOver.ok(), qPrintable(savedOver.reason()));
    QCOMPARE(readBytes(path).toHex(' '), bytes.toHex(' '));
}

void Test_editor::failedLoadKeepsTextAndFormat_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("name");
    for (const QByteArray &kind : Kinds) {
        QTest::addRow("%s: missing file", kind.constData()) << kind << u"missing.html"_s;
        QTest::addRow("%s: a folder", kind.constData()) << kind << u"folder"_s;
    }
}

void Test_editor::failedLoadKeepsTextAndFormat()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
    const auto document = makeDocument(kind);
    const QString text = u"残す\0テキスト\r"_s;
    document->setText(text);
    document->setFormat(unusualFormat());

    const Status status = document->LoadFile(dir.filePath(name));
    QVERIFY(!status.ok());
    QVERIFY2(status.reason().contains(QDir::toNativeSeparators(dir.filePath(name))),
             qPrintable(status.reason()));
    QCOMPARE(document->Text(), text);
    QVERIFY(document->Format() == unusualFormat());
}

void Test_editor::failedSaveKeepsFileAndText_data()
{
    QTest::addColumn<QByteArray>("kind");
    for (const QByteArray &kind : Kinds)
        QTest::newRow(kind.constData()) << kind;
}

// A character the document's encoding cannot hold is refused, by name.
void Test_editor::failedSaveKeepsFileAndText()
{
    QFETCH(QByteArray, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"page.html"_s);
    const QByteArray old = QByteArrayLiteral("old page\n");
    QVERIFY(writeBytes(path, old));
    const auto document = makeDocument(kind);
    document->setFormat(unusualFormat());
    const QString text = u"絵文字😀\r"_s;
    document->setText(text);

    const Status status = document->SaveFile(path, 1);
    QVERIFY(!status.ok());
    QVERIFY2(status.reason().contains(u"U+1F600"_s), qPrintable(status.reason()));
    QCOMPARE(readBytes(path), old);
    QCOMPARE(document->Text(), text);
}

void Test_editor::emptyTextGivesEmptyFile_data()
{
    failedSaveKeepsFileAndText_data();
}

// A new file is made by setting "" and saving, also after a document with a byte
// order mark was loaded.
void Test_editor::emptyTextGivesEmptyFile()
{
    QFETCH(QByteArray, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto document = makeDocument(kind);
    QVERIFY(document->LoadFile(fixturePath(u"utf8-bom-crlf.html"_s)).ok());
    QVERIFY(document->Format().byteOrderMark);

    document->setText(QString());
    const QString path = dir.filePath(u"new.html"_s);
    QVERIFY(document->SaveFile(path, 1).ok());
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QFileInfo(path).size(), 0);
}

void Test_editor::shadowKeepsDesignText()
{
    const ShadowText shadow(u"RichTextBox2"_s);
    QCOMPARE(shadow.Text(), u"RichTextBox2"_s);
    QVERIFY(shadow.Format() == DocumentFormat());
}

// ---- The editor alone ----

void Test_editor::selTextReplacesOnlySelection_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::newRow("Japanese") << u"置き換え①"_s;
    QTest::newRow("empty: the selection is deleted") << QString();
    QTest::newRow("NUL and line ends") << u"x\0y\r\nz\r"_s;
}

void Test_editor::selTextReplacesOnlySelection()
{
    QFETCH(QString, replacement);
    SourceEditor editor;
    const QString before = u"前置き😀\0"_s;
    const QString selected = u"<b>選択\0部分</b>"_s;
    const QString after = u"後ろ\r\n<b>選択\0部分</b>"_s; // the same text again, unselected
    editor.setText(before + selected + after);
    select(&editor, before.size(), before.size() + selected.size());
    QCOMPARE(editor.SelText(), selected);

    editor.setSelText(replacement);
    QCOMPARE(editor.Text(), before + replacement + after);
    QCOMPARE(editor.SelText(), QString());
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS),
             bytePosition(editor.Text(), before.size() + replacement.size()));
}

void Test_editor::selTextWithoutSelectionInsertsNothing()
{
    SourceEditor editor;
    editor.setText(u"abc日本"_s);
    select(&editor, 2, 2);
    QCOMPARE(editor.SelText(), QString());

    editor.setSelText(u"INSERTED"_s);
    QCOMPARE(editor.Text(), u"abc日本"_s);
}

void Test_editor::loadedDocumentSetsNewLinesAndStartsClean_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("newLine");
    QTest::newRow("CR LF") << u"endings-crlf.txt"_s << u"\r\n"_s;
    QTest::newRow("LF") << u"endings-lf.txt"_s << u"\n"_s;
    QTest::newRow("CR") << u"endings-cr.txt"_s << u"\r"_s;
    QTest::newRow("mixed, mostly CR") << u"endings-mixed.txt"_s << u"\r"_s;
}

void Test_editor::loadedDocumentSetsNewLinesAndStartsClean()
{
    QFETCH(QString, file);
    QFETCH(QString, newLine);
    SourceEditor editor;
    editor.resize(400, 200);
    QString earlier;
    for (int i = 0; i < 500; ++i)
        earlier += u"earlier line %1\n"_s.arg(i);
    editor.replaceAll(earlier);
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QVERIFY(editor.isUndoAvailable());

    QVERIFY(editor.LoadFile(fixturePath(file)).ok());
    const QString loaded = editor.Text();
    QVERIFY(!editor.isModified());
    QVERIFY(!editor.isUndoAvailable());
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0);
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 0);

    // A line the user starts ends the way the document's lines mostly end.
    editor.SendScintilla(QsciScintillaBase::SCI_NEWLINE);
    QCOMPARE(editor.Text(), newLine + loaded);
    QVERIFY(editor.isModified());
}

void Test_editor::modifiedFollowsSavePoint()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SourceEditor editor;
    QVERIFY(!editor.isModified());

    editor.replaceAll(u"<p>text</p>"_s);
    QVERIFY(editor.isModified());
    editor.setUnmodified();
    QVERIFY(!editor.isModified());

    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    editor.SendScintilla(QsciScintillaBase::SCI_NEWLINE);
    QVERIFY(editor.isModified());
    QVERIFY(editor.SaveFile(dir.filePath(u"page.html"_s), 1).ok());
    QVERIFY(!editor.isModified());
    editor.undo();
    QVERIFY(editor.isModified());
}

// Setting Text puts in a new document (the design text, the empty text of a new
// file); replacing every occurrence edits the one shown, and one undo takes it back.
void Test_editor::setTextStartsAfreshButReplaceAllIsAnEdit()
{
    SourceEditor editor;
    editor.setText(u"first\0text"_s);
    QVERIFY(!editor.isModified());
    QVERIFY(!editor.isUndoAvailable());

    editor.replaceAll(u"second\0text, longer"_s);
    QCOMPARE(editor.Text(), u"second\0text, longer"_s);
    QVERIFY(editor.isModified());
    editor.undo();
    QCOMPARE(editor.Text(), u"first\0text"_s);
    QVERIFY(!editor.isModified());

    editor.setText(u"third"_s);
    QVERIFY(!editor.isUndoAvailable());
    QVERIFY(!editor.isModified());
}

void Test_editor::replaceAllKeepsThePlace()
{
    SourceEditor editor;
    editor.resize(400, 200);
    QString text;
    for (int i = 0; i < 500; ++i)
        text += u"行 %1 の内容\r\n"_s.arg(i);
    editor.setText(text);
    const long caret = editor.SendScintilla(QsciScintillaBase::SCI_FINDCOLUMN, 210, 4);
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, caret);
    editor.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 200);

    editor.replaceAll(QString(text).replace(u"内容"_s, u"中身"_s));
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 200);
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), caret);
}

void Test_editor::editorShowsHtmlWithLineNumbersInJapaneseMonospace()
{
    SourceEditor editor;
    QVERIFY(qobject_cast<HtmlLexer *>(editor.lexer()));
    QVERIFY(editor.isUtf8());
    QCOMPARE(editor.wrapMode(), QsciScintilla::WrapNone);
    QVERIFY(editor.marginLineNumbers(0));

    // Columns line up (fontconfig calls IPAGothic "dual width", not fixed pitch: its
    // Japanese characters are two columns wide), and Japanese has glyphs.
    const QFont font = editor.lexer()->font(htmlstyling::Text);
    const QFontMetrics metrics(font);
    const QString family = QFontInfo(font).family();
    QCOMPARE(metrics.horizontalAdvance(u'i'), metrics.horizontalAdvance(u'W'));
    QCOMPARE(metrics.horizontalAdvance(u'.'), metrics.horizontalAdvance(u'm'));
    QVERIFY2(metrics.inFontUcs4(U'日') && metrics.inFontUcs4(U'ア'), qPrintable(family));

    // The number margin widens as the document grows.
    editor.setText(u"one line"_s);
    const int narrow = editor.marginWidth(0);
    QVERIFY(narrow > 0);
    editor.setText(QString(100000, u'\n'));
    QVERIFY(editor.marginWidth(0) > narrow);
}

namespace {

// The line number margin of an editor holding twenty copies of the line, scrolled
// right by a few pixels.
QImage lineNumbersScrolledBy(const QString &line, int pixels)
{
    SourceEditor editor;
    editor.resize(600, 300);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        return {};
    editor.setText(line.repeated(20));
    editor.SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, pixels);
    // The whole editor is drawn: the text is drawn only when the part drawn
    // reaches it.
    return editor.grab().toImage().copy(0, 0, editor.marginWidth(0), editor.height());
}

} // namespace

// A control character is shown as a box with its name. Scrolled partly out to the
// left, the box is cut at the text's edge like any character: the line numbers
// beside it stay as they are beside letters.
void Test_editor::charactersScrolledOutStayOffTheLineNumbers()
{
    for (int pixels : {3, 5, 9, 17}) {
        const QImage beside = lineNumbersScrolledBy(QString(200, u'\x1b') + u'\n', pixels);
        const QImage plain = lineNumbersScrolledBy(QString(200, u'x') + u'\n', pixels);
        QVERIFY(!plain.isNull());
        QVERIFY2(beside == plain, qPrintable(u"scrolled by %1 pixels"_s.arg(pixels)));
    }
}

// ---- Colouring ----

namespace {

// The style of the first byte of `part` (the first occurrence at or after `from`).
int styleOf(SourceEditor &editor, const QByteArray &part, qsizetype from = 0)
{
    const qsizetype at = QByteArrayView(editor.utf8Text()).indexOf(part, from);
    if (at < 0)
        return -1;
    return htmlstyling::shownStyle(
        int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, long(at))));
}

void colourAll(SourceEditor &editor)
{
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
}

} // namespace

void Test_editor::coloursMarkup_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<int>("style");

    using namespace htmlstyling;
    const QByteArray page =
        "<!DOCTYPE html>\n<p class=\"intro\" id='x' lang=ja>日本 &amp; &nbsp x</p>\n"
        "<!-- one\ntwo -->after <!-->short\n<script>if (a<b) s = '<p>';</script>\n"
        "<style>\np > a {}\n</style>\n<![CDATA[ c ]]>\n<?php $a->b ?>\n<%= v %>\n";
    QTest::newRow("declaration") << page << QByteArray("DOCTYPE") << int(Declaration);
    QTest::newRow("tag") << page << QByteArray("<p class") << int(Tag);
    QTest::newRow("attribute name") << page << QByteArray("class") << int(AttributeName);
    QTest::newRow("double-quoted value") << page << QByteArray("intro") << int(DoubleQuoted);
    QTest::newRow("single-quoted value") << page << QByteArray("'x'") << int(SingleQuoted);
    QTest::newRow("value without quotes") << page << QByteArray("ja>") << int(Value);
    QTest::newRow("text") << page << QByteArray("日本") << int(Text);
    QTest::newRow("entity") << page << QByteArray("&amp;") << int(Entity);
    QTest::newRow("no entity without ;") << page << QByteArray("&nbsp x") << int(Text);
    QTest::newRow("comment on its second line") << page << QByteArray("two") << int(Comment);
    QTest::newRow("text after the comment") << page << QByteArray("after") << int(Text);
    QTest::newRow("text after an empty comment") << page << QByteArray("short") << int(Text);
    QTest::newRow("script contents") << page << QByteArray("if (a<b)") << int(ScriptText);
    QTest::newRow("no tag inside a script") << page << QByteArray("<p>'") << int(ScriptText);
    QTest::newRow("end of the script") << page << QByteArray("</script>") << int(Tag);
    QTest::newRow("style contents on the next line")
        << page << QByteArray("p > a") << int(ScriptText);
    QTest::newRow("CDATA") << page << QByteArray(" c ]]>") << int(CData);
    QTest::newRow("processing instruction past a >")
        << page << QByteArray("b ?>") << int(Instruction);
    QTest::newRow("server code") << page << QByteArray(" v %>") << int(Instruction);
}

void Test_editor::coloursMarkup()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, part);
    QFETCH(int, style);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"page.html"_s);
    QVERIFY(writeBytes(path, page));
    SourceEditor editor;
    QVERIFY(editor.LoadFile(path));
    colourAll(editor);
    QCOMPARE(styleOf(editor, part), style);
}

// Typing "<!--" at the top makes the lines below a comment, and closing it makes
// them text again: each line starts from the state its line above ended in.
void Test_editor::colouringFollowsAnEditIntoLaterLines()
{
    SourceEditor editor;
    editor.resize(400, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setText(u"\n<p>one</p>\n<p>two</p>\n"_s);
    editor.viewport()->repaint();
    QCOMPARE(styleOf(editor, "two"), int(htmlstyling::Text));

    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(60, 5));
    QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(&editor, u"<!--"_s);
    editor.viewport()->repaint();
    QCOMPARE(styleOf(editor, "two"), int(htmlstyling::Comment));

    QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&editor, u"-->"_s);
    editor.viewport()->repaint();
    QCOMPARE(styleOf(editor, "two"), int(htmlstyling::Comment));
    QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_Down);
    QTest::keyClick(&editor, Qt::Key_End);
    QTest::keyClicks(&editor, u"-->"_s);
    editor.viewport()->repaint();
    QCOMPARE(styleOf(editor, "two"), int(htmlstyling::Text));
}

namespace {

// One line of about 100 KB: a piece of varied markup, repeated.
QByteArray markupLine()
{
    const QByteArray piece =
        "<div class=\"a b\" id='x' data-v=3>text &amp; more &nbsp x <!-- c --> "
        "<script>if (a<b) s = '<p>';</script><style>p > a {}</style><?x y ?>"
        "<![CDATA[ z ]]><!DOCTYPE q><%= v %> 日本</div>";
    return piece.repeated(100 * 1024 / piece.size());
}

// One line of about 100 KB of tags and text that close no comment, quote, script
// or declaration: one opened in it runs to the end of the line.
QByteArray openEndedLine()
{
    const QByteArray piece = "<p class=a>text &amp; x</p> ";
    return piece.repeated(100 * 1024 / piece.size());
}

// The style of every byte.
QByteArray stylesOf(SourceEditor &editor)
{
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    QByteArray styles(length, Qt::Uninitialized);
    for (long position = 0; position < length; ++position)
        styles[position] = char(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position));
    return styles;
}

// The styles that a freshly loaded editor gives the same text.
QByteArray freshStyles(QByteArrayView text)
{
    SourceEditor fresh;
    fresh.replaceAllUtf8(text.toByteArray());
    colourAll(fresh);
    return stylesOf(fresh);
}

// Empty when the editor, repainted, shows the styles a freshly loaded editor gives
// its text; otherwise where they first differ.
QString colouringDiffers(SourceEditor &editor, const QString &step)
{
    editor.viewport()->repaint();
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) != length)
        return u"%1: styled only up to %2 of %3"_s.arg(step)
            .arg(editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED))
            .arg(length);
    const QByteArrayView text = editor.utf8Text();
    const QByteArray shown = stylesOf(editor);
    const QByteArray expected = freshStyles(text);
    const qsizetype at =
        std::mismatch(shown.begin(), shown.end(), expected.begin()).first - shown.begin();
    if (at == shown.size())
        return {};
    return u"%1: byte %2 of %3 has style %4, not %5, in \"%6\""_s.arg(step)
        .arg(at)
        .arg(length)
        .arg(int(shown[at]))
        .arg(int(expected[at]))
        .arg(QString::fromUtf8(
            text.sliced(std::max<qsizetype>(0, at - 20),
                        std::min<qsizetype>(40, length - std::max<qsizetype>(0, at - 20)))));
}

} // namespace

// Edits inside a line of 100 KB, which the lexer styles again only from a
// checkpoint before the edit up to one after it where the scan's state is what it
// was: after each key, each Backspace and each undo and redo, every byte has the
// style a freshly loaded editor gives it. Carets are byte positions, counted from
// the end when negative, the first the main one; "\n" is typed as Return.
void Test_editor::colouringAfterTypingInALongLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<long>>("carets");
    QTest::addColumn<QString>("typed");

    const QByteArray markup = markupLine();
    const QByteArray open = openEndedLine();
    const long middle = long(open.size() / 2);
    // In the middle of the open-ended line, just after "<p class=" (inside a tag).
    const long inTag = long(open.indexOf("class=", middle) + 6);
    QTest::newRow("'<' at the start") << markup << QList<long>{0} << u"<"_s;
    QTest::newRow("'<!--' at the start of an open-ended line")
        << open << QList<long>{0} << u"<!--"_s;
    QTest::newRow("'\"' inside a tag in the middle") << open << QList<long>{inTag} << u"\""_s;
    QTest::newRow("'<script>' in the middle") << open << QList<long>{middle} << u"<script>"_s;
    QTest::newRow("'<!--' in the middle of varied markup")
        << markup << QList<long>{long(markup.size() / 2)} << u"<!--"_s;
    // ";" typed after an "&amp" near 4 KB, where the lexer keeps the scan's state:
    // the entity then ends past that place.
    const QByteArray amps = QByteArray("&amp x<b>").repeated(100 * 1024 / 9);
    for (long at = amps.indexOf("amp", 4096 - 40) + 3; at < 4096 + 40;
         at = amps.indexOf("amp", at) + 3)
        QTest::addRow("';' after '&amp' at byte %ld", at) << amps << QList<long>{at} << u";"_s;
    QTest::newRow("'<!--' at the end") << open << QList<long>{-1} << u"<!--"_s;
    QTest::newRow("'\"' at the end of varied markup") << markup << QList<long>{-1} << u"\""_s;
    QTest::newRow("the line split and joined again")
        << markup << QList<long>{long(markup.size() / 3)} << u"<a\n-->"_s;
    QTest::newRow("several carets") << open << QList<long>{middle, 10, inTag, -1} << u"<!"_s;
}

void Test_editor::colouringAfterTypingInALongLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<long>, carets);
    QFETCH(QString, typed);

    SourceEditor editor;
    editor.resize(600, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    editor.replaceAllUtf8(line);
    editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor.setFocus();
    QTRY_VERIFY(editor.hasFocus());
    QCOMPARE(colouringDiffers(editor, u"loaded"_s), QString());

    editor.SendScintilla(QsciScintillaBase::SCI_SETMULTIPLESELECTION, 1L);
    editor.SendScintilla(QsciScintillaBase::SCI_SETADDITIONALSELECTIONTYPING, 1L);
    for (qsizetype i = 0; i < carets.size(); ++i) {
        const long caret = carets[i] < 0 ? long(line.size()) + 1 + carets[i] : carets[i];
        if (i == 0)
            editor.SendScintilla(QsciScintillaBase::SCI_SETSELECTION, caret, caret);
        else
            editor.SendScintilla(QsciScintillaBase::SCI_ADDSELECTION, caret, caret);
    }
    editor.SendScintilla(QsciScintillaBase::SCI_SETMAINSELECTION, 0L);
    editor.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);

    for (const QChar c : typed) {
        if (c == u'\n')
            QTest::keyClick(&editor, Qt::Key_Return);
        else
            QTest::keyClicks(&editor, QString(c));
        const QString differs = colouringDiffers(editor, u"typed '%1'"_s.arg(c));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
    for (qsizetype i = 0; i < typed.size(); ++i) {
        QTest::keyClick(&editor, Qt::Key_Backspace);
        const QString differs = colouringDiffers(editor, u"Backspace %1"_s.arg(i + 1));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
    QCOMPARE(editor.utf8Text(), QByteArrayView(line));
    // Undo takes back the Backspaces and then the typing, redo does them again.
    for (const bool undo : {true, false}) {
        for (int step = 1; editor.SendScintilla(undo ? QsciScintillaBase::SCI_CANUNDO
                                                     : QsciScintillaBase::SCI_CANREDO) != 0;
             ++step) {
            QVERIFY(step <= 2 * typed.size());
            QTest::keyClick(&editor, undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
            const QString differs =
                colouringDiffers(editor, u"%1 %2"_s.arg(undo ? u"undo"_s : u"redo"_s).arg(step));
            QVERIFY2(differs.isEmpty(), qPrintable(differs));
        }
        QCOMPARE(editor.utf8Text(), QByteArrayView(line));
    }
}

// Replacing all (one stretch replaced while the component's change reports are
// held back) and replacing several stretches at once inside a long line, then
// undo and redo: every byte has the style a freshly loaded editor gives it.
void Test_editor::colouringAfterReplacingInALongLine()
{
    SourceEditor editor;
    editor.resize(600, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QByteArray line = openEndedLine();
    editor.replaceAllUtf8(line);
    QCOMPARE(colouringDiffers(editor, u"loaded"_s), QString());

    QByteArray changed = line;
    changed.replace(line.size() / 2, 3, "<!-- \"");
    editor.replaceAllUtf8(changed);
    QCOMPARE(colouringDiffers(editor, u"replaced all"_s), QString());
    editor.replaceRangesUtf8({{100, 103}, {50000, 50000}, {90000, 90001}}, {"<", "<!--", "'"});
    QCOMPARE(colouringDiffers(editor, u"three stretches replaced"_s), QString());
    for (int i = 0; i < 2; ++i) {
        editor.undo();
        QCOMPARE(colouringDiffers(editor, u"undo %1"_s.arg(i + 1)), QString());
    }
    QCOMPARE(editor.utf8Text(), QByteArrayView(line));
    for (int i = 0; i < 2; ++i) {
        editor.redo();
        QCOMPARE(colouringDiffers(editor, u"redo %1"_s.arg(i + 1)), QString());
    }
}

// A long run of one style is written in short parts, alternately in the style
// and its twin, which look the same: the component then keeps the widths it
// measured of every piece between two style changes (it keeps them for pieces
// shorter than 30 bytes), and does not measure a long line again for each key.
void Test_editor::longRunsAreWrittenInPartsShownAlike()
{
    SourceEditor editor;
    const QByteArray japanese = QString(40, u'日').toUtf8();
    editor.replaceAllUtf8(markupLine() + "<p title=\"" + QByteArray(200, 'v') + "\">" + japanese +
                          "<!-- " + QByteArray(100, 'c') + " -->");
    colourAll(editor);
    const QByteArray styles = stylesOf(editor);
    const QByteArrayView text = editor.utf8Text();
    qsizetype longest = 0;
    for (qsizetype start = 0, end = 0; start < styles.size(); start = end) {
        while (end < styles.size() && styles[end] == styles[start])
            ++end;
        longest = std::max(longest, end - start);
        // Parts end at the end of a character.
        QVERIFY(end == styles.size() || (uchar(text[end]) & 0xC0) != 0x80);
    }
    QVERIFY2(longest < 30, qPrintable(QString::number(longest)));
    QCOMPARE(styleOf(editor, QByteArray(30, 'v')), int(htmlstyling::DoubleQuoted));
    QCOMPARE(styleOf(editor, japanese.right(9)), int(htmlstyling::Text));

    const QsciLexer *lexer = editor.lexer();
    for (int style = 0; style < htmlstyling::StyleCount; ++style) {
        const int twin = style + htmlstyling::StyleCount;
        QCOMPARE(lexer->color(twin), lexer->color(style));
        QCOMPARE(lexer->paper(twin), lexer->paper(style));
        QCOMPARE(lexer->font(twin), lexer->font(style));
        QCOMPARE(lexer->description(twin), lexer->description(style));
    }
}

// Pages on which the HTML lexer that comes with the editor component ended the
// process (its failed internal check aborts): a server block opened twice and
// closed as a processing instruction before "<!", alone and in random bytes, and
// random bytes. Each is opened, Ctrl+End and Ctrl+Home are pressed, every line is
// coloured. A page that is not text is shown without colours.
void Test_editor::pagesThatEndedTheLexerAreShown_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("coloured");

    QByteArray random(200 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(5);
    generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    QTest::newRow("server code, then a declaration") << QByteArray("<%<%?><!") << true;
    QTest::newRow("the same inside a page")
        << QByteArray("<html><body>\n<p>a</p><%<%?><!-- x -->\n</body></html>\n") << true;
    QTest::newRow("200 KB of random bytes") << random << false;
    QTest::newRow("random bytes after the sequence") << QByteArray("<%<%?><!") + random << false;
    QTest::newRow("NUL bytes") << QByteArray("<p>a\0b</p>\n<%<%?><!\n", 20) << false;
}

void Test_editor::pagesThatEndedTheLexerAreShown()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, coloured);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"page.html"_s);
    QVERIFY(writeBytes(path, page));
    SourceEditor editor;
    editor.resize(600, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.LoadFile(path));
    editor.viewport()->repaint();
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(60, 5));
    QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
    editor.viewport()->repaint();
    QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier);
    editor.viewport()->repaint();
    colourAll(editor);

    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), length);
    bool anyMarkup = false;
    for (long position = 0; position < length; ++position) {
        const long style = editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position);
        QVERIFY(style >= 0 && style < htmlstyling::StyleNumbers);
        anyMarkup = anyMarkup || htmlstyling::shownStyle(int(style)) != htmlstyling::Text;
    }
    QCOMPARE(anyMarkup, coloured);
}

QTEST_MAIN(Test_editor)
#include "tst_editor.moc"
