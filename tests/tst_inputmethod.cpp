// Typing through an input method: the text being composed shows at the caret,
// the input method is told where the caret is (so its candidate window opens
// there), committing puts in the text alone, and the live preview waits for
// what is committed.
#include "components/sourceeditor.h"
#include "editing/draftbar.h"
#include "support/windowfixture.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>

using namespace Qt::StringLiterals;

class TestInputMethod : public QObject, WindowFixture {
    Q_OBJECT

    SourceEditor *editor() const { return window->RichTextBox1; }

    // The editor with the page's text, the caret at its start, the keyboard in it.
    [[nodiscard]] bool editorWith(const QString &text)
    {
        sandbox->write(u"a.html"_s, text.toUtf8());
        sandbox->writeState(sandbox->path(QString()), sandbox->path(QString()),
                            sandbox->path(u"a.html"_s));
        if (!showWindow())
            return false;
        person::click(editor()->viewport());
        HELPER_TRY_CHECK(editor()->hasFocus());
        person::press(Qt::Key_Home, Qt::ControlModifier);
        return true;
    }

    static void compose(const QString &preedit)
    {
        QList<QInputMethodEvent::Attribute> attributes{
            {QInputMethodEvent::Cursor, int(preedit.size()), 1, QVariant()}};
        QInputMethodEvent event(preedit, attributes);
        QApplication::sendEvent(person::focused(), &event);
    }

    static void commit(const QString &text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(person::focused(), &event);
    }

    // Where the editor draws its caret, in the window's coordinates.
    QRect caretInWindow() const
    {
        const long caret = editor()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        const int x =
            int(editor()->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, caret));
        const int y =
            int(editor()->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, caret));
        const int height = int(editor()->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
        return QRect(editor()->viewport()->mapTo(window.get(), QPoint(x, y)), QSize(1, height));
    }

    // Where the input method is told the caret is, in the window's coordinates.
    static QRect caretToldToTheInputMethod()
    {
        QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
        return QGuiApplication::inputMethod()->cursorRectangle().toAlignedRect();
    }

private slots:
    void init() { startWindowTest(); }
    void cleanup() { endWindowTest(); }

    // The text composed stands at the caret, in the line being typed, until it
    // is committed; then the committed text alone is there, the caret after it.
    void compositionStandsAtTheCaret()
    {
        QVERIFY(editorWith(u"<p>前</p>\n<p>後</p>"_s));
        editor()->select({6, 6}); // after "<p>前"
        compose(u"にほん"_s);
        const SourceEditor::Range composing = editor()->composingRange();
        QCOMPARE(composing.start, 6L);
        QCOMPARE(QString::fromUtf8(editor()->utf8Range(composing)), u"にほん"_s);
        commit(u"日本"_s);
        QCOMPARE(editor()->Text(), u"<p>前日本</p>\n<p>後</p>"_s);
        QCOMPARE(editor()->composingRange().start, -1L);
        QCOMPARE(editor()->selection().start, long(u"<p>前日本"_s.toUtf8().size()));
    }

    // The Enter that commits a conversion is the input method's: the text
    // committed goes in, and no new line.
    void committingPutsInNoNewLine()
    {
        QVERIFY(editorWith(u"<p></p>"_s));
        editor()->select({3, 3});
        compose(u"かんじ"_s);
        commit(u"漢字"_s);
        QCOMPARE(editor()->Text(), u"<p>漢字</p>"_s);
        QCOMPARE(editor()->lines(), 1);
    }

    // The input method is told where the caret is, with the line numbers and a
    // bar above the text taken into account, so that its candidate window opens
    // under the caret; also while it composes, and far down a long text.
    void theCaretIsToldWhereItIs_data()
    {
        QTest::addColumn<bool>("barAbove");
        QTest::addColumn<int>("line");
        QTest::newRow("line 5") << false << 5;
        QTest::newRow("line 300") << false << 300;
        QTest::newRow("bar above the text") << true << 5;
    }

    void theCaretIsToldWhereItIs()
    {
        QFETCH(bool, barAbove);
        QFETCH(int, line);
        QString text;
        for (int i = 0; i < 400; ++i)
            text += u"<p>行 %1 の文</p>\n"_s.arg(i);
        QVERIFY(editorWith(text));
        if (barAbove)
            editor()->reserveAboveText(40);
        const long place =
            editor()->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line) + 6;
        editor()->select({place, place});
        editor()->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
        QTRY_COMPARE(caretToldToTheInputMethod(), caretInWindow());
        QVERIFY(caretInWindow().left() >
                editor()->viewport()->mapTo(window.get(), QPoint(0, 0)).x() +
                    int(editor()->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL)));

        compose(u"にほ"_s);
        QTRY_COMPARE(caretToldToTheInputMethod(), caretInWindow());
        commit(u"日本"_s);
    }

    // While the live preview is on, the text being composed is not shown; what
    // is committed is shown at once.
    void livePreviewWaitsForTheCommittedText()
    {
        QVERIFY(editorWith(u"<p></p>"_s));
        QVERIFY(person::clickToolButton(window->tbToolBar, window->liveToggle));
        QTRY_COMPARE(browser->liveHtml, u"<p></p>"_s);
        editor()->select({3, 3});
        const qsizetype shown = browser->calls.size();
        compose(u"にほん"_s);
        compose(u"にほんご"_s);
        QVERIFY(!QTest::qWaitFor([&] { return browser->calls.size() > shown; }, 300));
        commit(u"日本語"_s);
        QTRY_COMPARE(browser->liveHtml, u"<p>日本語</p>"_s);
    }
};

QTEST_MAIN(TestInputMethod)
#include "tst_inputmethod.moc"
