// The markup check: what tidy finds in a page, in the interface's words, placed
// at the line and column of the editor's text; and bounded on hostile pages.
#include "checks/markupcheck.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QtTest>

#include <unistd.h>

using checks::Finding;
using checks::Severity;

namespace {

// A page that is fine but for what the row adds on its second line.
const QByteArray head = "<!DOCTYPE html><html lang=\"ja\"><title>t</title>\n";

// Maps each Severity to the one letter used in the "line:column:E|W|N" form that described builds.
// Each of the three cases returns, so "?" is reached only for a value outside them. It also keeps
// every path of the function returning.
QByteArray severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return "E";
    case Severity::Warning:
        return "W";
    case Severity::NotChecked:
        return "N";
    }
    return "?";
}

// "line:column:E|W|N message"
QByteArrayList described(const QList<Finding> &findings)
{
    QByteArrayList lines;
    for (const Finding &finding : findings)
        lines << QByteArray::number(finding.line) + ':' + QByteArray::number(finding.column) + ':' +
                     severityName(finding.severity) + ' ' + finding.message.toUtf8();
    return lines;
}

// A realistic page of about a megabyte: sections of headings, paragraphs, lists
// and tables, with the end tags a page may leave out left out.
QByteArray largePage()
{
    QByteArray page = "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
                      "<title>大きなページ</title></head>\n<body>\n";
    // The size is tested only between whole sections, so the page ends somewhat over 1,000,000
    // bytes. Numbering each section's id from i keeps every id distinct, so no duplicate-id
    // finding can appear.
    for (int i = 0; page.size() < 1000000; ++i) {
        const QByteArray n = QByteArray::number(i);
        page += "<section id=\"s" + n + "\"><h2>見出し " + n +
                "</h2>\n<p class=\"x\">本文の段落です。<a href=\"p" + n +
                ".html\">リンク</a>と<strong>強調</strong>、<em>もう少し</em>。\n"
                "<ul><li>項目<li>項目 <img src=\"i.png\" alt=\"\"></ul>\n"
                "<table><tr><td>1<td>2<tr><td>3<td>4</table><div><span>x</span></div>"
                "</section>\n";
    }
    // The closing body and html tags come after the loop, so the page ends complete however many
    // sections were added.
    return page + "</body></html>\n";
}

// Times one checkMarkup call and logs it with qDebug. The time is only printed, never compared, so
// a slow run shows in the output but does not fail. The casts to long long match %lld whatever the
// widths of qsizetype and the timer's value.
QList<Finding> timedCheck(const char *what, QByteArrayView page)
{
    QElapsedTimer timer;
    timer.start();
    QList<Finding> findings = checks::checkMarkup(page);
    qDebug("%s (%lld bytes): %lld ms, %lld findings", what, static_cast<long long>(page.size()),
           static_cast<long long>(timer.elapsed()), static_cast<long long>(findings.size()));
    return findings;
}

} // namespace

// Run by QTEST_APPLESS_MAIN, so no application object exists. Every test here calls the check
// directly.
class Test_markupcheck : public QObject {
    Q_OBJECT
private slots:
    // Each row: a page and what the check lists for it, in the order of the
    // text, as "line:column:severity" and a part of the message.
    void findingsOfAPage_data()
    {
        // findingsOfAPage splits each expected entry at its first space. The part before it, such
        // as "2:6:W ", must begin the finding, and the words after it only need to appear inside
        // the message.
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArrayList>("expected");

        QTest::newRow("a clean HTML5 page: omitted tags, custom elements, SVG, new attributes")
            << QByteArray("<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">\n"
                          "<title>テスト</title><link rel=stylesheet href=a.css>\n"
                          "<script type=\"module\" src=\"app.js\"></script></head>\n"
                          "<body><main id=top><h1 data-x=1>見出し</h1>\n"
                          "<p>本文 &amp; <br><img src=a.png alt=\"\" loading=lazy>\n"
                          "<ul><li>a<li>b</ul><p></p><my-widget>x</my-widget>\n"
                          "<svg viewBox=\"0 0 10 10\"><circle cx=5 cy=5 r=4/></svg>\n"
                          "<details><summary>s</summary>d</details>\n"
                          "<input type=email required></main>\n")
            << QByteArrayList{};
        QTest::newRow("an element never closed")
            << head + "<div>x" << QByteArrayList{"2:1:W </div> がありません"};
        // "<div>" takes columns 1 to 5, so the <b> left open starts at column 6, the place
        // reported.
        QTest::newRow("an element left open before its parent's end")
            << head + "<div><b>x</div>" << QByteArrayList{"2:6:W </div> の前に </b> がありません"};
        // <b> takes columns 1 to 3, <i> 4 to 6, x 7 and </b> 8 to 11. So the first finding sits on
        // the <i> start tag and the second on the </i> at column 12.
        QTest::newRow("misnested inline elements")
            << head + "<b><i>x</b></i>"
            << QByteArrayList{"2:4:W <i> の中で </b> は閉じられません", "2:12:W <i> が補われます"};
        // In "<p>a</span>b</p>" the stray end tag starts right after "a", at column 5.
        QTest::newRow("a stray end tag")
            << head + "<p>a</span>b</p>" << QByteArrayList{"2:5:W ここに </span> は置けません"};
        QTest::newRow("a duplicate id, at its second use")
            << head + "<p id=\"a\">x</p>\n<p id=\"a\">y</p>"
            << QByteArrayList{"3:1:W id「a」が重複しています"};
        // "<a href>x</a> " fills columns 1 to 14, so <img starts at 15. Each finding is placed at
        // the start of its tag, not at the attribute.
        QTest::newRow("attributes that need a value")
            << head + "<a href>x</a> <img src alt=\"\">"
            << QByteArrayList{"2:1:W <a> の属性 href に値がありません",
                              "2:15:W <img> の属性 src に値がありません"};
        QTest::newRow("obsolete elements") << head + "<font color=red>x</font>\n<center>y</center>"
                                           << QByteArrayList{"2:1:W <font> は廃止された要素です",
                                                             "3:1:W <center> は廃止された要素です"};
        // Unlike the other rows the severity is E. The <foo> start and end tags together yield one
        // finding.
        QTest::newRow("an unknown element, said once")
            << head + "<p><foo>x</foo></p>"
            << QByteArrayList{"2:4:E <foo> は知られていない要素です"};
        // "<p zork=1>x</p>" fills columns 1 to 15, so the img tag with the repeated alt starts at
        // column 16.
        QTest::newRow("a proprietary attribute and a repeated one")
            << head + "<p zork=1>x</p><img alt=a src=b.png alt=c>"
            << QByteArrayList{"2:1:W <p> の属性 zork は標準にありません",
                              "2:16:W <img> の属性 alt が繰り返されています"};
        // Built without head, so the missing doctype is the only finding, placed at the very first
        // character.
        QTest::newRow("no doctype: quirks mode")
            << QByteArray("<title>t</title><p>x</p>")
            << QByteArrayList{"1:1:W <!DOCTYPE html> がありません"};
        // Two tabs take columns 1 and 2, the three Japanese characters 3 to 5, and a tab 6, so
        // <div> is at 7. Those three characters are nine bytes in UTF-8, and a tab is one column,
        // not a tab stop.
        QTest::newRow("columns count a tab and a Japanese character as one")
            << head + "\t\t日本語\t<div>x" << QByteArrayList{"2:7:W </div> がありません"};
        QTest::newRow("CR LF line ends")
            << QByteArray("<!DOCTYPE html><title>t</title>\r\n<p>\r\n\r\n<b>x</p>")
            << QByteArrayList{"4:1:W </p> の前に </b> がありません"};
        // The same place as with CR LF, so a lone CR also ends a line.
        QTest::newRow("lone CR line ends")
            << QByteArray("<!DOCTYPE html><title>t</title>\r<p>\r\r<b>x</p>")
            << QByteArrayList{"4:1:W </p> の前に </b> がありません"};
        QTest::newRow("mixed line ends")
            << QByteArray("<!DOCTYPE html><title>t</title>\r\r\n\n\r <div>x")
            << QByteArrayList{"5:2:W </div> がありません"};
        // The reported column is also compared with placeOf in findingsOfAPage. The check and the
        // editor's placing must agree on how these bytes count.
        QTest::newRow("bytes that are not UTF-8 before the problem")
            << head + "<p>\xff\xfe\x80"
                      "ab\xe3\x81\xed\xa0\x80<b>x</p>"
            << QByteArrayList{"2:10:W </p> の前に </b> がありません"};
        // The length 16 is given because the literal holds a NUL, which would otherwise end the
        // array early. With <p> at 1 to 3, "a" at 4, the three control bytes at 5 to 7 and "b" at
        // 8, <b> is at column 9.
        QTest::newRow("NUL and control characters before the problem")
            << head + QByteArray("<p>a\0\x01\x0c"
                                 "b<b>x</p>",
                                 16)
            << QByteArrayList{"2:9:W </p> の前に </b> がありません"};
        // The mark takes column 1, then the doctype takes 15 columns, the title 16 and <p> 3. That
        // makes <b> column 36, where it would be 35 without the mark.
        QTest::newRow("a byte order mark is a column")
            << QByteArray("\xEF\xBB\xBF<!DOCTYPE html><title>t</title><p><b>x</p>")
            << QByteArrayList{"1:36:W </p> の前に </b> がありません"};
        QTest::newRow("an unlisted report keeps tidy's words, without its place")
            << head + "<p>&#xD800;x</p>" << QByteArrayList{"2:4:W surrogate pair U+D800"};
    }

    // The counts are compared first, so a missing or extra finding fails before entries are
    // matched by index. The failure text then lists every finding that was found.
    void findingsOfAPage()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArrayList, expected);
        const QList<Finding> findings = checks::checkMarkup(page);
        const QByteArrayList got = described(findings);
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            // place runs up to and including the first space. For "2:6:W </div> …" it is "2:6:W ",
            // and words is the rest.
            const QByteArray place = expected[i].left(expected[i].indexOf(' ') + 1);
            const QByteArray words = expected[i].mid(place.size());
            QVERIFY2(got[i].startsWith(place) && got[i].contains(words),
                     got.join('\n').constData());
        }
        // Every finding, in every row, must belong to the Markup check and have a one-line
        // message. Its line and column must be exactly what placeOf derives from its byte offset.
        for (const Finding &finding : findings) {
            QCOMPARE(finding.check, checks::Check::Markup);
            QVERIFY(!finding.message.contains(u'\n'));
            QVERIFY(!finding.message.startsWith(QLatin1String("line ")));
            // The place agrees with the offset, the editor's own position.
            const checks::Place place = checks::placeOf(page, finding.offset);
            QCOMPARE(place.line, finding.line);
            QCOMPARE(place.column, finding.column);
        }
    }

    // A finding at a tag selects the tag.
    void findingSelectsItsTag()
    {
        // The tab and two Japanese characters before the tag make a byte offset differ from a
        // column. page.mid over the bytes must still yield the whole start tag, attributes
        // included.
        const QByteArray page = head + "\t日本<div class=\"a\">x";
        const QList<Finding> findings = checks::checkMarkup(page);
        QCOMPARE(findings.size(), 1);
        QCOMPARE(page.mid(findings[0].offset, findings[0].length), QByteArray("<div class=\"a\">"));
    }

    // Tidy writes nothing to the terminal, however many problems it finds.
    void nothingIsPrinted()
    {
        QTemporaryFile capture;
        QVERIFY(capture.open());
        // Flushing before the redirection keeps output already buffered out of the capture file.
        fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        QVERIFY(saved >= 0);
        QVERIFY(dup2(capture.handle(), STDERR_FILENO) >= 0);
        // A page with no doctype, a duplicate id, an unknown element, misnesting, a stray end tag,
        // an obsolete element, a bad reference and a non-UTF-8 byte, so many reports are made.
        const QList<Finding> findings =
            checks::checkMarkup("<p id=a><foo><b><i>x</b></div><font>&zz<p id=a>\xff");
        // A second flush pushes anything the check buffered into the capture before stderr is
        // restored.
        fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        // More than three findings shows the page did produce problems, so an empty capture means
        // something.
        QVERIFY(findings.size() > 3);
        QCOMPARE(capture.size(), 0);
    }

    // Hostile and large pages end quickly with a bounded list; the time each took
    // is printed.
    void hostilePagesAreBounded_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("lastSays"); // a part of the last finding, or empty

        // A 100,000-deep nest must end with a NotChecked note rather than a finding for each
        // level.
        QTest::newRow("100,000 nested div") << head + QByteArray("<div>").repeated(100000) + "x" +
                                                   QByteArray("</div>").repeated(100000)
                                            << QByteArray("入れ子が深すぎる");
        // Each stray </b> leaves its div open, so the depth keeps growing to 50,000.
        QTest::newRow("nesting that a stray end tag does not undo")
            << head + QByteArray("<b><div></b>").repeated(50000) << QByteArray("入れ子が深すぎる");
        QTest::newRow("nested tables without end tags")
            << head + QByteArray("<table><tr><td>").repeated(20000)
            << QByteArray("入れ子が深すぎる");
        QTest::newRow("100,000 attributes on a tag")
            << head + "<p " + QByteArray("a ").repeated(100000) + ">"
            << QByteArray("属性が多すぎる");
        // Up to 200,000 problems are cut down to a bounded list whose last entry gives a count.
        QTest::newRow("200,000 stray end tags")
            << head + QByteArray("</div>").repeated(200000) << QByteArray("件の問題があります");
        // No lastSays, so for this page and the next only the size of the list and the time are
        // checked.
        QTest::newRow("a megabyte of NUL") << QByteArray(1000000, '\0') << QByteArray();
        // Four bytes repeated 250,000 times make exactly 1,000,000 bytes.
        QTest::newRow("a megabyte of bytes that are not UTF-8")
            << QByteArray("\xff\xc3<\x80").repeated(250000) << QByteArray();
    }

    void hostilePagesAreBounded()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, lastSays);
        const QList<Finding> findings = timedCheck(QTest::currentDataTag(), page);
        // The list may hold up to two entries beyond MaxMarkupFindings, but no more.
        QVERIFY(findings.size() <= checks::MaxMarkupFindings + 2);
        // When the row names a text, the list must not be empty, and its last entry must be a
        // NotChecked note containing that text.
        if (!lastSays.isEmpty()) {
            QVERIFY(!findings.isEmpty());
            QVERIFY2(findings.last().message.contains(QString::fromUtf8(lastSays)),
                     findings.last().message.toUtf8().constData());
            QCOMPARE(findings.last().severity, Severity::NotChecked);
        }
    }

    // A realistic megabyte is checked whole, and is clean.
    void largeRealisticPage()
    {
        const QByteArray page = largePage();
        const QList<Finding> findings = timedCheck("a realistic page", page);
        // Any finding on this page fails the test. The message is cut to 2,000 bytes so a long
        // list stays readable.
        QVERIFY2(findings.isEmpty(), described(findings).join('\n').left(2000).constData());
    }
};

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(Test_markupcheck)
#include "tst_markupcheck.moc"
