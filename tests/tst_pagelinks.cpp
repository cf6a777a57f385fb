// The link check of a page: which addresses of which elements lead nowhere on
// disk, resolved as the browser engine resolves them, and where each finding is.
#include "checks/pagelinks.h"

#include "support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using checks::Finding;
using checks::Severity;

namespace {

// A small site: the page checked is page.html at the top.
bool makeSite(const QString &root)
{
    // Each step is joined with &&, so after the first failure nothing more is made or written, and
    // false is returned.
    const QDir dir(root);
    bool made = dir.mkpath(QStringLiteral("img")) && dir.mkpath(QStringLiteral("sub"));
    // other.html has ids, an a name, and decoys: an id inside a comment, one inside script text,
    // and a name on a span. The anchor rows expect the decoys to count as missing.
    const std::initializer_list<std::pair<const char *, QByteArray>> files{
        {"page.html", "<p>saved</p>"},
        {"index.html", "<p>home</p>"},
        {"other.html", "<h1 id=intro>x</h1><a name=\"old\"></a><p id=\"日本\"></p>"
                       "<p id='a b'></p><!-- <p id=hidden> --><script>'<p id=inscript>'</script>"
                       "<span name=spanname></span><p id=\"x&amp;y\"></p>"},
        {"日本語.html", "<p>ja</p>"},
        {"a b.html", "<p>space</p>"},
        {"style.css", "p{}"},
        {"app.js", ";"},
        {"media.mp4", "m"},
        {"subs.vtt", "WEBVTT"},
        {"img/logo.png", "png"},
        {"sub/inner.html", "<p id=in>inner</p>"},
    };
    for (const auto &[name, bytes] : files)
        made = made && writeBytes(root + u'/' + QString::fromUtf8(name), bytes);
    return made;
}

// Each finding as the text it covers and its severity: "gone.html E", "https://x N".
QByteArrayList compact(QByteArrayView text, const QList<Finding> &findings)
{
    // Turns each finding into the exact bytes its offset and length cover, followed by its
    // severity letter. For example, an Error over gone.html gives "gone.html E". Warning and any
    // other severity give W.
    QByteArrayList list;
    for (const Finding &f : findings) {
        list << text.sliced(f.offset, f.length).toByteArray() +
                    (f.severity == Severity::Error        ? " E"
                     : f.severity == Severity::NotChecked ? " N"
                                                          : " W");
    }
    return list;
}

} // namespace

class Test_pagelinks : public QObject {
    Q_OBJECT
private slots:
    // The site is built once and kept for every test. Later tests add large.html and pipe.html to
    // the same folder.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(makeSite(m_dir.path()));
    }

    // In each page "{dir}" stands for the site's folder.
    void findings_data()
    {
        // Each row's expected list holds the findings in the order of the text, in compact's form.
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArrayList>("expected");

        // A link whose file exists gives no finding. Only the missing one is listed.
        QTest::newRow("a link found and one missing")
            << QByteArray("<a href=\"index.html\">x</a><a href=\"gone.html\">y</a>")
            << QByteArrayList{"gone.html E"};
        QTest::newRow("every kind of element, found")
            << QByteArray("<link rel=stylesheet href=style.css><link rel=icon href=img/logo.png>"
                          "<img src=img/logo.png><script src=app.js></script>"
                          "<iframe src=index.html></iframe><frame src=index.html>"
                          "<embed src=media.mp4><object data=media.mp4></object>"
                          "<video src=media.mp4 poster=img/logo.png><track src=subs.vtt>"
                          "<source src=media.mp4></video><audio src=media.mp4></audio>"
                          "<map><area href=index.html></map><input type=image src=img/logo.png>")
            << QByteArrayList{};
        // One Error per element kind, in text order. type=IMAGE shows the input's type is matched
        // in either case.
        QTest::newRow("every kind of element, missing")
            << QByteArray("<link rel=stylesheet href=1.css><img src=2.png><script src=3.js>"
                          "</script><iframe src=4.html></iframe><frame src=5.html>"
                          "<embed src=6.swf><object data=7.svg></object>"
                          "<video src=8.mp4 poster=9.jpg><track src=10.vtt><source src=11.webm>"
                          "</video><audio src=12.ogg></audio><area href=13.html>"
                          "<input type=IMAGE src=14.png><a href=15.html>")
            << QByteArrayList{"1.css E",   "2.png E",  "3.js E",    "4.html E", "5.html E",
                              "6.swf E",   "7.svg E",  "8.mp4 E",   "9.jpg E",  "10.vtt E",
                              "11.webm E", "12.ogg E", "13.html E", "14.png E", "15.html E"};
        // Only the listed element and attribute pairs are links. An input needs type image for its
        // src to count.
        QTest::newRow("forms, other inputs and other attributes are not links")
            << QByteArray("<form action=submit.php></form><input src=a.png>"
                          "<input type=submit src=b.png><div src=c.png><img data-src=d.png>"
                          "<a xhref=e.html><img src=img/logo.png longdesc=f.html>")
            << QByteArrayList{};
        // A name that matches a file only when case is ignored is still an Error.
        QTest::newRow("a name that differs in case")
            << QByteArray("<a href=\"Index.html\"></a><img src=\"IMG/logo.png\">")
            << QByteArrayList{"Index.html E", "IMG/logo.png E"};
        // Percent-encoding with upper- or lower-case hex decodes to the same file as the raw name.
        // Only 日本.html has no file.
        QTest::newRow("Japanese names, raw and percent-encoded")
            << QByteArray(
                   "<a href=\"日本語.html\"></a><a href=\"%E6%97%A5%E6%9C%AC%E8%AA%9E.html\">"
                   "</a><a href=\"%e6%97%a5%e6%9c%ac%e8%aa%9e.html\"></a>"
                   "<a href=\"日本.html\"></a>")
            << QByteArrayList{"日本.html E"};
        // %20 is a space, so a b.html is found. %2520 decodes once, to a literal "%20", and "+" is
        // not a space, so both are missing.
        QTest::newRow("a space, raw and percent-encoded")
            << QByteArray("<a href=\"a b.html\"><a href=\"a%20b.html\"><a href=a%20b.html>"
                          "<a href=\"a%2520b.html\"><a href=\"a+b.html\">")
            << QByteArrayList{"a%2520b.html E", "a+b.html E"};
        // Dot segments, encoded dots and backslashes resolve as in a browser, and an existing
        // folder is found. A folder that does not exist, a file with a trailing slash, and a file
        // absent from sub are reported.
        QTest::newRow("folders, dot segments, backslashes")
            << QByteArray("<a href=sub/inner.html><a href=./sub/./inner.html>"
                          "<a href=sub/../index.html><a href=nodir/%2e%2E/index.html><a "
                          "href=nodir/../index.html>"
                          "<a href=\"sub\\inner.html\"><a href=sub/><a href=sub><a href=sub/..>"
                          "<a href=nodir/><a href=index.html/><a href=sub/index.html>")
            << QByteArrayList{"nodir/ E", "index.html/ E", "sub/index.html E"};
        // Any number of ../ stops at the root of the path, so both long addresses land on existing
        // files under {dir}.
        QTest::newRow("../ above the root stays at the root")
            << QByteArray("<a href=\"../../../../../../../../../../../..{dir}/index.html\">"
                          "<a href=\"/../..{dir}/sub/inner.html\"><a href=\"{dir}/gone.html\">")
            << QByteArrayList{"{dir}/gone.html E"};
        // file addresses with an empty host, with localhost, or with an upper-case scheme and a
        // relative path all resolve on disk.
        QTest::newRow("file addresses")
            << QByteArray(
                   "<a href=\"file://{dir}/index.html\"><a href=\"file:///..{dir}/a%20b.html\">"
                   "<a href=\"file://localhost{dir}/index.html\"><a href=\"FILE:index.html\">"
                   "<a href=\"file://{dir}/gone.html\">")
            << QByteArrayList{"file://{dir}/gone.html E"};
        // Only the part before ? or # names the file. The finding still covers the whole value,
        // query included.
        QTest::newRow("query and fragment are not the file's name")
            << QByteArray("<a href=\"index.html?x=1\"><img src=\"img/logo.png?v=2#x\">"
                          "<a href=\"sub/?q\"><a href=\"gone.html?index.html\">")
            << QByteArrayList{"gone.html?index.html E"};
        // Empty, blank, "#" and query-only addresses all point at the page itself, so they yield
        // nothing.
        QTest::newRow("empty addresses and # are the page itself")
            << QByteArray("<a href=\"\"><a href=\"#\"><a href=\" \"><a href><img src=\"\">"
                          "<a href=\"?x\">")
            << QByteArrayList{};
        // Ids and a names count as anchors, and #top and #TOP pass without one. Other fragments
        // match case exactly, so #Here is missing, and a name on a span is not an anchor.
        QTest::newRow("anchors of the page")
            << QByteArray(
                   "<h2 id=\"here\">x</h2><a name=\"there\"></a><p id=\"日本\"></p>"
                   "<span name=\"spanname\"></span><p id=\"a&amp;b\"></p><p id=\"c%20d\"></p>"
                   "<a href=\"#here\"><a href=\"#there\"><a href=\"#top\"><a href=\"#TOP\">"
                   "<a href=\"#日本\"><a href=\"#%E6%97%A5%E6%9C%AC\"><a href=\"#a&amp;b\"><a "
                   "href=\"#c%20d\">"
                   "<a href=\"page.html#here\"><a href=\"./page.html?x#there\">"
                   "<a href=\"#nowhere\"><a href=\"#spanname\"><a href=\"#Here\">"
                   "<a href=\"page.html#gone\">")
            << QByteArrayList{"#nowhere E", "#spanname E", "#Here E", "page.html#gone E"};
        // The whole page is read before fragments are checked, so an id after the link counts, but
        // one inside a comment does not.
        QTest::newRow("an anchor after the link, and in a comment")
            << QByteArray("<a href=\"#later\"><a href=\"#hidden\"><!-- <p id=hidden> -->"
                          "<p id=later>")
            << QByteArrayList{"#hidden E"};
        // Fragments are looked up in the other page. An empty fragment or #top passes, and a
        // fragment on an image is not checked. A missing page gives one finding over the whole
        // value.
        QTest::newRow("anchors of another page")
            << QByteArray("<a href=\"other.html#intro\"><a href=\"other.html#old\">"
                          "<a href=\"other.html#%E6%97%A5%E6%9C%AC\"><a href=\"other.html#日本\">"
                          "<a href=\"other.html#a%20b\"><a href=\"other.html#x&amp;y\">"
                          "<a href=\"other.html#\"><a href=\"other.html#top\">"
                          "<a href=\"sub/inner.html#in\"><a href=\"img/logo.png#x\">"
                          "<a href=\"other.html#missing\"><a href=\"other.html#hidden\">"
                          "<a href=\"other.html#inscript\"><a href=\"other.html#spanname\">"
                          "<a href=\"gone.html#intro\">")
            << QByteArrayList{"other.html#missing E", "other.html#hidden E",
                              "other.html#inscript E", "other.html#spanname E",
                              "gone.html#intro E"};
        // The first base with an href applies to every link, even those before it. inner.html
        // resolves into sub/ and is found. index.html becomes sub/index.html and is missing. The
        // later img/ base is ignored.
        QTest::newRow("a base in a folder")
            << QByteArray("<a href=inner.html><base target=_top><base href=\"sub/\">"
                          "<base href=\"img/\"><a href=index.html><a href=\"../index.html\">"
                          "<a href=\"#in\"><a href=\"/..{dir}/index.html\">")
            << QByteArrayList{"index.html E"};
        // With a base naming another page, bare fragments are checked against that page. So #here
        // is missing even though this page has id=here.
        QTest::newRow("a base on another page: its anchors")
            << QByteArray("<base href=\"other.html\"><a href=\"#intro\"><a href=\"#here\">"
                          "<p id=here>")
            << QByteArrayList{"#here E"};
        // A remote base turns relative addresses and fragments into NotChecked, even for the link
        // before it. An absolute file address is still looked up on disk.
        QTest::newRow("a remote base makes relative addresses remote")
            << QByteArray("<a href=\"index.html\"></a><base href=\"https://example.com/site/\">"
                          "<img src=\"logo.png\"><a href=\"#x\"><a href=\"mailto:a@example.com\">"
                          "<a href=\"file://{dir}/index.html\"><a href=\"file://{dir}/gone.html\">")
            << QByteArrayList{"index.html N", "logo.png N", "#x N", "file://{dir}/gone.html E"};
        // A javascript: base is passed over, so sub/ applies and gone.html is looked for inside
        // sub.
        QTest::newRow("data: and javascript: are no base")
            << QByteArray("<base href=\"javascript:x\"><base href=\"sub/\"><a href=gone.html>")
            << QByteArrayList{"gone.html E"};
        // Scheme-relative, upper-case, backslash and file addresses with a host are all listed as
        // NotChecked.
        QTest::newRow("remote addresses are listed, not checked")
            << QByteArray("<a href=\"https://example.com/\"><script src=\"//cdn.example.com/x.js\">"
                          "</script><a href=\"HTTP://example.com\"><a href=\"ftp://example.com/f\">"
                          "<link href=\"\\\\example.com\\x.css\"><a href=\"file://server/x.html\">")
            << QByteArrayList{"https://example.com/ N",   "//cdn.example.com/x.js N",
                              "HTTP://example.com N",     "ftp://example.com/f N",
                              "\\\\example.com\\x.css N", "file://server/x.html N"};
        // Schemes that name no file yield nothing, including one with a leading space and mixed
        // case.
        QTest::newRow("addresses that name no file are left alone")
            << QByteArray("<a href=\"mailto:a@example.com\"><a href=\"tel:+81-3-0000\">"
                          "<a href=\"javascript:void(0)\"><a href=\" JavaScript:go()\">"
                          "<img src=\"data:image/png;base64,AAAA\"><a href=\"about:blank\">"
                          "<img src=\"blob:https://example.com/1\">")
            << QByteArrayList{};
        // Links inside a comment, script, textarea or style are skipped. Only the plain link after
        // them is checked.
        QTest::newRow("comments, scripts and text areas hold no links")
            << QByteArray("<!-- <a href=\"gone1.html\"> --><script>document.write('<a "
                          "href=\"gone2.html\">')</script><textarea><a href=\"gone3.html\">"
                          "</textarea><style>/* <img src=gone4.png> */</style>"
                          "<a href=\"gone5.html\">")
            << QByteArrayList{"gone5.html E"};
        // Numeric and named references are decoded before the lookup, even a numeric one without
        // its semicolon. gone&amp;.html decodes to a missing name, but the finding covers the
        // bytes as written.
        QTest::newRow("character references in values")
            << QByteArray("<a href=\"a&#x20;b.html\"><a href=\"&#105;ndex.html\">"
                          "<a href=\"index.html?a=1&amp;b=2\"><a href=\"sub&sol;inner.html\">"
                          "<a href=\"index.html?a=1&copy=2\"><a href=\"index&period;html\">"
                          "<a href=\"gone&amp;.html\"><a href=\"&#26085;本語.html\">"
                          "<a href=\"&#x65E5;&#X672C;&#35486;.html\"><a href=\"a&#32b.html\">")
            << QByteArrayList{"gone&amp;.html E"};
        // Each finding covers the raw value, reference and all, exactly as it stands in the page.
        QTest::newRow("a reference without its semicolon before a letter stays")
            << QByteArray("<a href=\"a&ampb.html\"><a href=\"a&amp b.html\">")
            << QByteArrayList{"a&ampb.html E", "a&amp b.html E"};
        // Each srcset candidate is checked alone, and its descriptor such as 2x or 100w is
        // dropped. A comma splits candidates even without a following space, and a parenthesised
        // part yields no address.
        QTest::newRow("srcset: each address")
            << QByteArray("<img srcset=\"img/logo.png 1x, gone-2x.png 2x,gone-3x.png 3x\">"
                          "<picture><source srcset=\"img/logo.png, gone.webp\"></picture>"
                          "<img src=img/logo.png srcset=\"  gone-a.png  100w (x, y), img/logo.png"
                          " 200w \">")
            << QByteArrayList{"gone-2x.png E", "gone-3x.png E", "gone.webp E", "gone-a.png E"};
        // &#x20; acts as the space between address and descriptor. The finding covers the raw
        // g&#x6F;ne.png.
        QTest::newRow("srcset: character references and places")
            << QByteArray("<img srcset=\"img/logo.png&#x20;1x,&#32;g&#x6F;ne.png 2x\">")
            << QByteArrayList{"g&#x6F;ne.png E"};
        // Upper-case names, single quotes, spaces and line breaks around =, / as a separator, and
        // an attribute straight after a quoted value all count. A repeated href keeps its first
        // value, and href inside another value or after a stray = is not a link.
        QTest::newRow("attribute syntax")
            << QByteArray("<A HREF='gone1.html'><a href = gone2.html ><a\nhref\n=\n\"gone3.html\">"
                          "<a href=\"index.html\" href=\"gone4.html\"><a title=\"href=gone5.html\" "
                          "href=index.html><a/href=gone6.html><a href=\"gone7.html\"/>"
                          "<a data-x=\"a\"href=gone8.html><a =href=gone9.html>")
            << QByteArrayList{"gone1.html E", "gone2.html E", "gone3.html E",
                              "gone6.html E", "gone7.html E", "gone8.html E"};
        // Leading and trailing spaces, tabs and line breaks are removed, so "ind\tex.\nhtml" finds
        // index.html. A space in the middle stays, and the finding covers the whole value, spaces
        // included.
        QTest::newRow("spaces, tabs and line breaks in values")
            << QByteArray("<a href=\"  index.html\n\"><a href=\"ind\tex.\nhtml\">"
                          "<a href=\" gone .html \">")
            << QByteArrayList{" gone .html  E"};
        // Every repeated link gives its own finding, none merged. The final link, which is found,
        // gives none.
        QTest::newRow("a long page of the same links")
            << QByteArray("<a href=gone.html>").repeated(2000) + "<a href=index.html>"
            << QByteArrayList(2000, "gone.html E");
    }

    void findings()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArrayList, expected);
        const QByteArray dir = m_dir.path().toUtf8();
        // {dir} becomes the absolute folder path in the page and in every expected entry.
        page.replace("{dir}", dir);
        for (QByteArray &e : expected)
            e.replace("{dir}", dir);

        const QList<Finding> found = checks::checkLinks(page, document());
        QCOMPARE(compact(page, found), expected);
        // Offsets must never go back, so findings come in text order. Each line and column must
        // also equal what placeOf derives from the offset.
        qsizetype previous = 0;
        for (const Finding &f : found) {
            QCOMPARE(f.check, checks::Check::Links);
            QVERIFY(f.offset >= previous);
            previous = f.offset;
            const checks::Place place = checks::placeOf(page, f.offset);
            QCOMPARE(f.line, place.line);
            QCOMPARE(f.column, place.column);
            QVERIFY(!f.message.isEmpty());
            QVERIFY(!f.message.contains(u'\n'));
        }
    }

    // The messages of both pages, gathered in order.
    void messages()
    {
        QByteArrayList messages;
        for (const QByteArray &page :
             {QByteArray("<a href=\"Index.html\"><img src=gone.png><a href=\"#nope\">"
                         "<a href=\"other.html#nope\"><a href=\"https://example.com/a\">"),
              QByteArray("<base href=\"https://example.com/b/\"><a href=\"c.html\">")}) {
            for (const Finding &f : checks::checkLinks(page, document()))
                messages << f.message.toUtf8();
        }
        // The case hint names the file that is on disk. The remote message shows the address
        // resolved against the base, not the raw c.html.
        QCOMPARE(
            messages,
            QByteArrayList({
                "リンク先がありません: Index.html（大文字・小文字が違う「index.html」があります）",
                "ファイルがありません: gone.png",
                "このページに「#nope」がありません",
                "リンク先のページに「#nope」がありません",
                "外部のアドレスは確かめていません: https://example.com/a",
                "外部のアドレスは確かめていません: https://example.com/b/c.html",
            }));
    }

    // CR LF, and a CR on its own, each end a line. Columns count characters, so the finding after
    // 日本 is at column 13, not at its byte position.
    void placesWithCrLf()
    {
        const QByteArray page = "<p>\r\n<a href=\"x.html\">\r\n日本<img src=\"日本.png\">\r\r"
                                "<a\r\nhref=gone.html>";
        const QList<Finding> found = checks::checkLinks(page, document());
        QCOMPARE(found.size(), 3);
        QCOMPARE(std::pair(found[0].line, found[0].column), std::pair(2, 10));
        QCOMPARE(std::pair(found[1].line, found[1].column), std::pair(3, 13));
        QCOMPARE(std::pair(found[2].line, found[2].column), std::pair(6, 6));
        // The length is in bytes. It covers all eight bytes of the Japanese name.
        QCOMPARE(page.mid(found[1].offset, found[1].length), QByteArray("日本.png"));
    }

    // With no file for the page, the page's own anchors and remote addresses are still handled.
    // The relative index.html is not looked up.
    void pageNeverSaved()
    {
        const QByteArray page = "<p id=a><a href=\"#a\"><a href=\"#b\"><a href=\"index.html\">"
                                "<a href=\"http://example.com\">";
        QCOMPARE(compact(page, checks::checkLinks(page, QString())),
                 QByteArrayList({"#b E", "http://example.com N"}));
    }

    // Only the first megabytes of another page are read: an anchor past them is
    // not reported as missing, one that is not there in a short page is.
    void anchorsOfALargePage()
    {
        // About 9 MiB of spaces between two anchors. #first lies in the part that is read, #last
        // past it.
        QByteArray large(9 * 1024 * 1024, ' ');
        large.prepend("<p id=first>");
        large.append("<p id=last>");
        QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("large.html")), large));
        const QByteArray page = "<a href=\"large.html#first\"><a href=\"large.html#last\">"
                                "<a href=\"large.html#other\"><a href=\"other.html#other\">";
        QCOMPARE(compact(page, checks::checkLinks(page, document())),
                 QByteArrayList{"other.html#other E"});
    }

    // Opening a named pipe for reading waits for a writer, so opening it would hang the test. The
    // empty result shows no anchor was reported missing.
    void notAFileToRead()
    {
#ifdef Q_OS_UNIX
        // A pipe named like a page is looked at, never opened for its anchors.
        QVERIFY(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe.html"))).constData(),
                         0600) == 0);
        const QByteArray page = "<a href=\"pipe.html#x\">";
        QCOMPARE(compact(page, checks::checkLinks(page, document())), QByteArrayList{});
#else
        QSKIP("no named pipes here");
#endif
    }

private:
    // The path given as the page's own file, so relative addresses resolve from the top of the
    // site.
    QString document() const
    {
        return m_dir.filePath(QStringLiteral("page.html"));
    }

    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Runs without an application object.
QTEST_APPLESS_MAIN(Test_pagelinks)
#include "tst_pagelinks.moc"
