// The scan that finds where each element of a page comes from: the start and
// end tags a browser's tokenizer reads, and the text marked with their places.
#include "components/sourcemarks.h"

#include <QtTest>

namespace {

// The tags found, as "<name@start-end" and "</name@start-end".
QByteArray listed(QByteArrayView text)
{
    // Offsets are bytes, with the end one past the >: "<p>a</p>" gives "<p@0-3 </p@4-8".
    QByteArrayList parts;
    for (const sourcemarks::Tag &tag : sourcemarks::scanTags(text))
        parts << (tag.isEnd ? "</" : "<") + tag.name + '@' + QByteArray::number(tag.start) + '-' +
                     QByteArray::number(tag.end);
    return parts.join(' ');
}

} // namespace

class Test_sourcemarks : public QObject {
    Q_OBJECT
private slots:
    void tagsAsTheTokenizerReadsThem_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("tags");
        QTest::newRow("plain") << QByteArray("<p>a</p>") << QByteArray("<p@0-3 </p@4-8");
        // Names come out in lower case, and a quoted > or <i> neither ends a tag nor starts one.
        QTest::newRow("case and attributes")
            << QByteArray("<DIV Class=x title=\"a > b\" data-y='<i>'>") << QByteArray("<div@0-40");
        // <!--> and <!---> close at once, and "--!>" also ends a comment.
        QTest::newRow("comments hold no tags")
            << QByteArray("<!-- <b> --><!--><i><!---><u><!--a--!><s>")
            << QByteArray("<i@17-20 <u@26-29 <s@38-41");
        // A bare "--" inside a comment ends nothing; the comment ends at "--!>" (16), so the "-->"
        // after <b> is text.
        QTest::newRow("the first of --> and --!> ends a comment")
            << QByteArray("<!-- x -- y --!><b>--><i><!--a---><p>")
            << QByteArray("<b@16-19 <i@22-25 <p@34-37");
        // Each of these skips to its first >, and "</>" yields nothing.
        QTest::newRow("doctype, instruction, bogus end tag")
            << QByteArray("<!DOCTYPE html><?xml x?></ x><a></>") << QByteArray("<a@29-32");
        QTest::newRow("a lone < is text") << QByteArray("a < b <3 <p>") << QByteArray("<p@9-12");
        // Only </script> ends script text: the quoted "<b></div>" is 20 bytes of script, so the
        // end tag starts at 28.
        QTest::newRow("script text, with its end in a string")
            << QByteArray("<script>var s = '<b></div>';</script><i>")
            << QByteArray("<script@0-8 </script@28-37 <i@37-40");
        // After "<!--<script>" the first "</script>" does not close the script; the one after
        // "-->" at 32 does.
        QTest::newRow("script text escaped by a comment")
            << QByteArray("<script><!--<script></script>--></script><b>")
            << QByteArray("<script@0-8 </script@32-41 <b@41-44");
        QTest::newRow("style, title and textarea hold text")
            << QByteArray("<style>a>b{}</style><title><i></title><textarea><b></TEXTAREA >")
            << QByteArray("<style@0-7 </style@12-20 <title@20-27 </title@30-38 "
                          "<textarea@38-48 </textarea@51-63");
        QTest::newRow("raw text to the end") << QByteArray("<xmp><p>") << QByteArray("<xmp@0-5");
        QTest::newRow("plaintext ends the markup")
            << QByteArray("<plaintext><p></plaintext>") << QByteArray("<plaintext@0-11");
        // The img tag never reaches a >, so it is dropped.
        QTest::newRow("a tag cut off by the end is none")
            << QByteArray("<p>a<img src=\"x") << QByteArray("<p@0-3");
        QTest::newRow("self-closing and slashes")
            << QByteArray("<br/><a href=x/>t</a><p/x>")
            << QByteArray("<br@0-5 <a@5-16 </a@17-21 <p@21-26");
        // A quoted > in an end tag's attribute does not end it either.
        QTest::newRow("end tag with attributes")
            << QByteArray("<p>x</p class=\"a>\">") << QByteArray("<p@0-3 </p@4-19");
        QTest::newRow("CR LF inside a tag")
            << QByteArray("<p\r\nclass=a\r\n>x") << QByteArray("<p@0-14");
        // In SVG, style holds tags and CDATA is text; after </svg>, style is raw text again.
        QTest::newRow("SVG: style holds markup, CDATA is text")
            << QByteArray("<svg><style><g/></style><![CDATA[<b>]]></svg><style><i></style>")
            << QByteArray("<svg@0-5 <style@5-12 <g@12-16 </style@16-24 </svg@39-45 "
                          "<style@45-52 </style@55-63");
        // Here "<![CDATA[" is a bogus comment ending at the > of "<b>", so <i> starts at 15.
        QTest::newRow("CDATA outside SVG is a bogus comment to the first >")
            << QByteArray("<![CDATA[<b>]]><i>") << QByteArray("<i@15-18");
        QTest::newRow("HTML inside foreignObject")
            << QByteArray("<svg><foreignObject><style><b></style></foreignObject></svg>")
            << QByteArray("<svg@0-5 <foreignobject@5-20 <style@20-27 </style@30-38 "
                          "</foreignobject@38-54 </svg@54-60");
        QTest::newRow("an HTML element breaks out of SVG")
            << QByteArray("<svg><p><style><b></style>")
            << QByteArray("<svg@0-5 <p@5-8 <style@8-15 </style@18-26");
        // These characters take three bytes each in UTF-8, so <p> starts at byte 6.
        QTest::newRow("UTF-8 offsets are bytes") << QByteArray("日本<p>語") << QByteArray("<p@6-9");
    }

    void tagsAsTheTokenizerReadsThem()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, tags);
        QCOMPARE(listed(text), tags);
    }

    // Each comment is read to its own end, not past it: a page of many comments
    // is read once.
    void manyCommentsAreReadOnce()
    {
        // 200000 comments of 8 bytes put <p> at byte 1600000; the second run ends each comment
        // with "--!>".
        const QByteArray comments = QByteArray("<!--c-->").repeated(200000);
        const QByteArray text = comments + "<p>" + QByteArray("<!--c--!>").repeated(200000) + "<i>";
        const qsizetype p = comments.size();
        const qsizetype i = text.size() - 3;
        QCOMPARE(listed(text), "<p@" + QByteArray::number(p) + '-' + QByteArray::number(p + 3) +
                                   " <i@" + QByteArray::number(i) + '-' +
                                   QByteArray::number(i + 3));
    }

    void startTagsCarryTheirPlace()
    {
        // Each start tag gets its start and end in the unmarked text as an attribute after its
        // name, which keeps its case; tags inside the comment are left alone.
        const sourcemarks::Marked marked = sourcemarks::mark("<P class=a>x<br/></p><!--<i>-->");
        QCOMPARE(marked.text, QByteArray("<P data-tolvane-source=\"0 11\" class=a>x"
                                         "<br data-tolvane-source=\"12 17\"/></p><!--<i>-->"));
        // End tags are listed apart as [start,end,"name"], the name in lower case.
        QCOMPARE(marked.endTags, QByteArray("[17,21,\"p\"]"));
        // Only an offset where a start tag begins matches: 17 starts </p> and 5 lies in text.
        QVERIFY(sourcemarks::startTagAt(marked.tags, 12));
        QCOMPARE(sourcemarks::startTagAt(marked.tags, 12)->end, 17);
        QVERIFY(!sourcemarks::startTagAt(marked.tags, 17));
        QVERIFY(!sourcemarks::startTagAt(marked.tags, 5));
    }
};

// No application object is created: the scan works on bytes alone.
QTEST_APPLESS_MAIN(Test_sourcemarks)
#include "tst_sourcemarks.moc"
