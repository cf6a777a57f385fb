// Source and page mapped both ways, with the real engine. For every element of
// a page, a Ctrl+click on it in the preview selects its start tag in the
// editor, and a click that puts the caret in that tag outlines the element over
// the page: where the browser's parse differs from the text (implied, omitted
// and misnested tags, raw text, references, encodings, line ends), in the live
// preview and in the page navigated to, and after edits.
#include "components/pagemap.h"
#include "components/sourceeditor.h"
#include "components/webenginebrowser.h"
#include "support/engine.h"
#include "support/person.h"
#include "support/sandbox.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QStringEncoder>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Each start tag a page of the table writes carries t=N, numbered here from
// "t=#": the browser keeps it on the element the tag makes, and on the copies
// the parser makes of a misnested one, so that the tag of each element is known
// without the program's own scan.
QByteArray numbered(QByteArray page)
{
    int next = 0;
    for (qsizetype at = page.indexOf("t=#"); at >= 0; at = page.indexOf("t=#", at))
        page.replace(at, 3, QByteArray("t=" + QByteArray::number(++next)));
    return page;
}

QByteArray encodedAs(const QString &text, const char *name)
{
    QStringEncoder encoder(name);
    return encoder.encode(text);
}

const char *const Implied =
    "<!doctype html><title t=#>Implied</title>\n"
    "<p t=#>one<p t=#>two\n<ul t=#><li t=#>a<li t=#>b</ul>\n"
    "<table t=# border=1><tr t=#><td t=#>c<td t=#>d<tr t=#><td t=#>e</table>\n"
    "<dl t=#><dt t=#>term<dd t=#>meaning</dl><select t=#><option t=#>x<option t=#>y</select>\n";

const char *const Misnested =
    "<!doctype html><body t=#><p t=#><b t=#>bold <i t=#>both</b> italic</i> plain</p>\n"
    "<a t=# href=#one>one <a t=# href=#two>two</a></a>\n"
    "<div t=#><span t=#>inside</div> out</span>\n"
    "<b t=#>across<p t=#>a paragraph</b> after</p><font t=# color=red><div "
    "t=#>block</div></font>\n";

const char *const RawText =
    "<!doctype html><body t=#><!-- <p t=#>not a tag</p> -->\n"
    "<script t=#>var s = \"</div><p t=#>\"; /* <b> */</script>\n"
    "<style t=#>p > b { color: red }</style>\n"
    "<textarea t=#><b t=#>not bold</b></textarea>\n"
    "<p t=#>after <em t=#>all</em></p><title t=#><i>in the body</i></title>\n"
    "<script t=#><!--<script>x</script>--></script><p t=#>last</p>\n";

const char *const References =
    "<!doctype html><p t=# title=\"&lt;&gt;&amp;&quot;\">&lt;b&gt; &amp; &#x3042; &copy "
    "<b t=#>&nbsp;x&amp</b> <i t=# title='a > b'>&#128512;</i></p>\n";

const char *const TextFirst =
    "text first <!doctype html><html t=# lang=ja><head t=#><title t=#>T</title></head>"
    "<body t=#><p t=#>x</p><div t=#><p t=#>y</div></body></html>";

const char *const Foreign =
    "<!doctype html><body t=#><svg t=# width=100 height=50><g t=#><rect t=# width=50 "
    "height=20 fill=blue /><text t=# x=5 y=40>SVG</text></g><style t=#><!-- --></style>"
    "<foreignObject t=# width=40 height=40><div t=#>html</div></foreignObject></svg>\n"
    "<math t=#><mi t=#>x</mi><mo t=#>=</mo><mn t=#>1</mn></math><p t=#>after</p>\n";

QByteArray lineEndsCrLf()
{
    QByteArray page = numbered("<!DOCTYPE html>\n<HTML t=#>\n<BODY t=#>\n<DIV t=#\n CLASS=a\n>\n"
                               "<P t=#>line one\n<BR t=#>\nline two\n</DIV>\n"
                               "<UL t=#>\n<LI t=#>a\n<LI t=#>b\n</UL>\n</BODY>\n</HTML>\n");
    return page.replace("\n", "\r\n");
}

QByteArray japanese(const char *encoding)
{
    const QString page = QString::fromUtf8(
        numbered(QByteArray("<html t=#><head t=#><meta t=# http-equiv=\"Content-Type\" "
                            "content=\"text/html; charset=") +
                 encoding +
                 "\"><title t=#>日本語</title></head>\n<body t=#><h1 t=#>表示と予定</h1>\n"
                 "<p t=#>ソフトウェアの<b t=#>機能</b>と<a t=# href=\"表.html\">表</a>。<p t=#>"
                 "ｶﾀｶﾅ<br t=#>改行</p></body></html>\n"));
    return encodedAs(page, encoding);
}

// A page of paragraphs, one a line, each start tag given the attributes.
QByteArray paragraphs(int count, const QByteArray &attributes)
{
    QByteArray page = "<!doctype html><body>\n";
    for (int i = 0; i < count; ++i)
        page += "<p" + attributes + ">paragraph " + QByteArray::number(i) + "</p>\n";
    return page;
}

QByteArray longPage()
{
    QByteArray page = "<!doctype html><html><head><title>Long</title></head><body>\n";
    for (int i = 0; page.size() < 1024 * 1024; ++i)
        page += "<div t=# class=s><h2 t=#>見出し " + QByteArray::number(i) +
                "</h2><p t=#>本文の段落 <a t=# href=\"a.html\">リンク</a> と <b t=#>太字</b>"
                "<p t=#>次<ul t=#><li t=#>一<li t=#>二</ul></div>\n";
    return numbered(page + "</body></html>\n");
}

} // namespace

class TestPageSource : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<form1> window;

    WebEngineBrowser *engine() const
    {
        return qobject_cast<WebEngineBrowser *>(window->WebBrowser1);
    }
    PageMap *map() const { return engine()->pageMap(); }
    SourceEditor *editor() const { return window->RichTextBox1; }

    QVariant pageScript(const QString &script) const
    {
        return runScript(map()->view()->page(), script);
    }

    // The window started on a page of the site, shown by the preview, and with
    // the live preview turned on as a person does when asked.
    [[nodiscard]] bool openPage(const QByteArray &bytes, bool live)
    {
        sandbox->write(u"site/page.html"_s, bytes);
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s),
                            sandbox->path(u"site/page.html"_s));
        window = std::make_unique<form1>();
        window->endProgram = [] {};
        window->show();
        HELPER_CHECK(QTest::qWaitForWindowActive(window.get()));
        HELPER_CHECK(QTest::qWaitFor(
            [&] { return !window->timTimer->isActive() && !window->WebBrowser1->Busy(); }, 60000));
        if (live) {
            QSignalSpy shown(window->WebBrowser1, &BrowserView::LiveShown);
            HELPER_CHECK(person::clickToolButton(window->tbToolBar, window->liveToggle));
            HELPER_CHECK(shown.wait(60000));
        }
        HELPER_CHECK(map());
        return true;
    }

    // The start tag in the editor's text that carries t=N: where it begins and ends.
    SourceEditor::Range tagOf(const QString &t) const
    {
        const QByteArrayView text = editor()->utf8Text();
        const QByteArray wanted = "t=" + t.toLatin1();
        for (qsizetype at = text.indexOf(wanted); at >= 0; at = text.indexOf(wanted, at + 1)) {
            const qsizetype after = at + wanted.size();
            if (after < text.size() && text[after] >= '0' && text[after] <= '9')
                continue;
            // The tags of the table put no '<' before t=N; a '>' may stand in a
            // quoted value after it.
            const qsizetype open = text.first(at).lastIndexOf('<');
            char quote = 0;
            for (qsizetype end = after; end < text.size(); ++end) {
                if (quote) {
                    quote = text[end] == quote ? 0 : quote;
                } else if (text[end] == '"' || text[end] == '\'') {
                    quote = text[end];
                } else if (text[end] == '>') {
                    return {long(open), long(end + 1)};
                }
            }
        }
        return {-1, -1};
    }

    // Elements of the page that the source wrote, in the body, the step-th from
    // the first: how many there are.
    int elementCount() const
    {
        return pageScript(u"document.querySelectorAll('body [t], body[t]').length"_s).toInt();
    }

    // The index-th such element scrolled into view, its t, and a point where a
    // click reaches it, in the view's pixels (none when its children or others
    // cover all of it, or it has no box).
    struct Target {
        QString t;
        QPoint at;
        bool reachable = false;
    };
    Target target(int index) const
    {
        const QVariantList answer =
            pageScript(u"(() => { const el = document.querySelectorAll('body [t], body[t]')[%1];"
                       u"el.scrollIntoView({block: 'center', inline: 'center'});"
                       u"for (const r of el.getClientRects()) {"
                       u"  for (const [fx, fy] of [[.5, .5], [.1, .5], [.9, .5], [.5, .1],"
                       u"                          [.5, .9], [.03, .03], [.97, .97]]) {"
                       u"    const x = r.left + r.width * fx, y = r.top + r.height * fy;"
                       u"    if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) continue;"
                       u"    if (document.elementFromPoint(x, y) === el)"
                       u"      return [el.getAttribute('t'), x, y];"
                       u"  }"
                       u"}"
                       u"return [el.getAttribute('t')]; })()"_s.arg(index))
                .toList();
        Target found;
        found.t = answer.value(0).toString();
        if (answer.size() == 3) {
            const qreal zoom = map()->view()->page()->zoomFactor();
            found.at = QPointF(answer[1].toReal() * zoom, answer[2].toReal() * zoom).toPoint();
            found.reachable = true;
        }
        return found;
    }

    // Where the elements carrying t=N stand, as the outline frames them.
    QList<QRect> framesOf(const QString &t) const
    {
        const qreal zoom = map()->view()->page()->zoomFactor();
        QList<QRect> frames;
        const QVariantList boxes =
            pageScript(u"Array.from(document.querySelectorAll('[t=\"%1\"]'), (el) => {"
                       u"const r = el.getBoundingClientRect();"
                       u"return [r.left, r.top, r.width, r.height]; })"_s.arg(t))
                .toList();
        for (const QVariant &box : boxes) {
            const QVariantList r = box.toList();
            if (r.value(2).toReal() == 0 && r.value(3).toReal() == 0)
                continue;
            frames << QRectF(r[0].toReal() * zoom, r[1].toReal() * zoom, r[2].toReal() * zoom,
                             r[3].toReal() * zoom)
                          .toAlignedRect()
                          .adjusted(-2, -2, 2, 2);
        }
        return frames;
    }

    // A click in the editor on the character after the '<' of a tag.
    [[nodiscard]] bool clickInTag(SourceEditor::Range tag)
    {
        const long inside = tag.start + 1;
        editor()->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, inside, inside);
        const int x =
            int(editor()->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, inside));
        const int y =
            int(editor()->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, inside));
        const int height = int(editor()->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
        HELPER_CHECK2(editor()->viewport()->rect().contains(QPoint(x + 1, y + height / 2)),
                      qPrintable(u"%1,%2"_s.arg(x).arg(y)));
        person::click(editor()->viewport(), Qt::LeftButton, {}, QPoint(x + 1, y + height / 2));
        const long caret = editor()->caretPosition();
        HELPER_CHECK2(
            caret > tag.start && caret < tag.end,
            qPrintable(u"caret %1 outside the tag %2-%3"_s.arg(caret).arg(tag.start).arg(tag.end)));
        return true;
    }

    // Page to source: a Ctrl+click on every element a click can reach selects
    // the start tag that made it, the caret at its start.
    [[nodiscard]] bool everyElementLeadsToItsTag(int step = 1)
    {
        const int count = elementCount();
        HELPER_CHECK(count > 0);
        int reached = 0;
        for (int i = 0; i < count; i += step) {
            const Target element = target(i);
            if (!element.reachable)
                continue;
            const SourceEditor::Range tag = tagOf(element.t);
            HELPER_CHECK(tag.start >= 0);
            // The caret away from every element first, which takes the outline away.
            editor()->select({0, 0});
            HELPER_TRY_CHECK(map()->outlinedStart() == -1);
            QSignalSpy outlined(map(), &PageMap::outlined);
            QTest::mouseClick(map()->view()->focusProxy(), Qt::LeftButton, Qt::ControlModifier,
                              element.at);
            HELPER_TRY_CHECK2(editor()->selection().start == tag.start &&
                                  editor()->selection().end == tag.end,
                              qPrintable(u"t=%1: selected %2-%3, its tag is %4-%5"_s.arg(element.t)
                                             .arg(editor()->selection().start)
                                             .arg(editor()->selection().end)
                                             .arg(tag.start)
                                             .arg(tag.end)));
            HELPER_COMPARE(editor()->caretPosition(), tag.start);
            // The element is outlined as it is clicked, and again as the caret
            // comes to its tag.
            HELPER_TRY_CHECK(outlined.count() >= 2 && map()->outlinedStart() == tag.start);
            ++reached;
        }
        HELPER_CHECK(reached > 0);
        return true;
    }

    // Source to page: the caret put in each element's start tag outlines it.
    [[nodiscard]] bool everyTagOutlinesItsElement(int step = 1)
    {
        const int count = elementCount();
        for (int i = 0; i < count; i += step) {
            const Target element = target(i);
            const SourceEditor::Range tag = tagOf(element.t);
            HELPER_CHECK(tag.start >= 0);
            HELPER_CHECK(clickInTag(tag));
            HELPER_TRY_CHECK2(map()->outlinedStart() == tag.start,
                              qPrintable(u"t=%1: outlined %2, its tag begins at %3"_s.arg(element.t)
                                             .arg(map()->outlinedStart())
                                             .arg(tag.start)));
            const QList<QRect> frames = framesOf(element.t);
            if (frames.isEmpty()) {
                HELPER_CHECK(map()->outlineRect().isEmpty());
            } else {
                HELPER_CHECK2(
                    frames.contains(map()->outlineRect()),
                    qPrintable(u"t=%1: the outline is not where the element is"_s.arg(element.t)));
            }
        }
        return true;
    }

    // A turn of the mouse wheel over a widget, downwards for a negative step.
    static void turnWheel(QWidget *widget, int steps)
    {
        const QPoint at = widget->rect().center();
        QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
    }

    // Where the page's top element begins in the source.
    long pageTop() const
    {
        const QVariantMap top =
            pageScript(u"window.__tolvaneMap ? window.__tolvaneMap.top() : null"_s).toMap();
        return top.isEmpty() ? -1 : long(top.value(u"start"_s).toLongLong());
    }

private slots:
    void init() { sandbox = std::make_unique<Sandbox>(); }

    void cleanup()
    {
        window.reset();
        sandbox.reset();
    }

    void everyElementMapsBothWays_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("step");
        QTest::newRow("implied and omitted tags") << numbered(Implied) << true << 1;
        QTest::newRow("misnested tags") << numbered(Misnested) << true << 1;
        QTest::newRow("comments and raw text") << numbered(RawText) << true << 1;
        QTest::newRow("character references") << numbered(References) << true << 1;
        QTest::newRow("text before html") << numbered(TextFirst) << true << 1;
        QTest::newRow("SVG and MathML") << numbered(Foreign) << true << 1;
        QTest::newRow("CR LF") << lineEndsCrLf() << true << 1;
        QTest::newRow("Shift_JIS, live") << japanese("Shift_JIS") << true << 1;
        QTest::newRow("Shift_JIS, navigated") << japanese("Shift_JIS") << false << 1;
        QTest::newRow("EUC-JP, navigated") << japanese("EUC-JP") << false << 1;
        QTest::newRow("misnested, navigated") << numbered(Misnested) << false << 1;
        QTest::newRow("1 MB, live, every 997th") << longPage() << true << 997;
    }

    void everyElementMapsBothWays()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, live);
        QFETCH(int, step);
        QVERIFY(openPage(page, live));
        QVERIFY(everyElementLeadsToItsTag(step));
        QVERIFY(everyTagOutlinesItsElement(step));
    }

    // Typing into the middle of a page, text and a tag, key by key: the live
    // page changes in place and the map still holds both ways.
    void editsKeepTheMapRight()
    {
        QVERIFY(openPage(numbered(Implied), true));
        QVERIFY(clickInTag(tagOf(u"3"_s)));
        QTest::keyClick(person::focused(), Qt::Key_End);
        person::type(u" and more <b t=99>new</b> text"_s);
        QTRY_VERIFY(pageScript(u"!!document.querySelector('[t=\"99\"]')"_s).toBool());
        QVERIFY(everyElementLeadsToItsTag());
        QVERIFY(everyTagOutlinesItsElement());
    }

    // The page navigated to is mapped while it is the editor's document as
    // saved: an edit takes the outline away and Ctrl+click leaves the editor
    // alone, until 保存・更新 shows the page again.
    void anEditedDocumentIsMappedOnceSaved()
    {
        QVERIFY(openPage(numbered(Implied), false));
        const SourceEditor::Range second = tagOf(u"3"_s);
        QVERIFY(clickInTag(second));
        QTRY_COMPARE(map()->outlinedStart(), qsizetype(second.start));
        QVERIFY(!map()->outlineRect().isEmpty());

        person::type(u"x"_s);
        QTRY_COMPARE(map()->outlinedStart(), qsizetype(-1));
        QVERIFY(map()->outlineRect().isEmpty());
        Target element;
        for (int i = 0; i < elementCount() && !element.reachable; ++i)
            element = target(i);
        QVERIFY(element.reachable);
        const SourceEditor::Range before = editor()->selection();
        QTest::mouseClick(map()->view()->focusProxy(), Qt::LeftButton, Qt::ControlModifier,
                          element.at);
        QTest::qWait(200);
        QCOMPARE(editor()->selection().start, before.start);

        QSignalSpy navigated(window->WebBrowser1, &BrowserView::NavigateComplete2);
        person::click(window->Command1);
        QVERIFY(navigated.wait(20000));
        QVERIFY(everyElementLeadsToItsTag());
    }

    // A caret moved to an element out of sight brings it into view; typing
    // there leaves the page where it is.
    void aMovedCaretShowsItsElementTypingDoesNot()
    {
        QVERIFY(openPage(numbered(paragraphs(100, " t=#")), true));
        QVERIFY(clickInTag(tagOf(u"90"_s)));
        QTRY_COMPARE(map()->outlinedStart(), qsizetype(tagOf(u"90"_s).start));
        QTRY_VERIFY(pageScript(u"scrollY"_s).toInt() > 0);
        QVERIFY(framesOf(u"90"_s).contains(map()->outlineRect()));
        QVERIFY(map()->view()->rect().contains(map()->outlineRect().center()));

        // The caret into the paragraph's text, before its end tag; then the page
        // scrolled away by the user.
        QTest::keyClick(person::focused(), Qt::Key_End);
        for (int left = 0; left < 4; ++left)
            QTest::keyClick(person::focused(), Qt::Key_Left);
        QTest::qWait(100);
        pageScript(u"window.scrollTo(0, 0)"_s);
        QTRY_COMPARE(pageScript(u"scrollY"_s).toInt(), 0);
        person::type(u"typed"_s);
        QTRY_VERIFY(pageScript(u"document.querySelector('[t=\"90\"]').textContent"_s)
                        .toString()
                        .contains(u"typed"_s));
        QTRY_VERIFY(framesOf(u"90"_s).contains(map()->outlineRect()));
        QCOMPARE(pageScript(u"scrollY"_s).toInt(), 0);
    }

    // The outline stays on its element as the page is scrolled.
    void theOutlineFollowsThePage()
    {
        QVERIFY(openPage(numbered(paragraphs(100, " t=#")), true));
        QVERIFY(clickInTag(tagOf(u"5"_s)));
        QTRY_COMPARE(map()->outlinedStart(), qsizetype(tagOf(u"5"_s).start));
        const QRect before = map()->outlineRect();
        QVERIFY(framesOf(u"5"_s).contains(before));
        for (int turn = 0; turn < 3; ++turn)
            turnWheel(map()->view()->focusProxy(), -1);
        QTRY_VERIFY(pageScript(u"scrollY"_s).toInt() > 0);
        QTRY_VERIFY(framesOf(u"5"_s).contains(map()->outlineRect()) &&
                    map()->outlineRect() != before);
    }

    // While scrolling together, turning the wheel over the editor brings the
    // page to the element at the editor's top, and over the page brings the
    // editor to that element's line.
    void scrollingTogether()
    {
        QVERIFY(openPage(paragraphs(300, ""), true));
        QVERIFY(person::chooseMenuItem(window->menuBar(), window->scrollTogetherToggle));
        QVERIFY(window->scrollTogetherToggle->isChecked());

        turnWheel(editor()->viewport(), -20);
        QTRY_VERIFY(editor()->topPosition() > 0);
        const long editorTop = editor()->topPosition();
        QTRY_COMPARE(pageTop(), editorTop);

        QTest::qWait(400);
        turnWheel(map()->view()->focusProxy(), -20);
        QTRY_VERIFY(editor()->topPosition() > editorTop);
        QTRY_COMPARE(editor()->topPosition(), pageTop());
    }
};

QTEST_MAIN(TestPageSource)
#include "tst_pagesource.moc"
