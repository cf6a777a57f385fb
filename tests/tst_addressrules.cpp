// How the preview reads an address, and what it calls a location: no engine.
#include "components/addressrules.h"

#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Creates or empties the file and writes a small body, so that the existence checks made while
// reading an address find a real file; true only when the open succeeds and at least one byte is
// written.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("<p>x</p>\n") > 0;
}

// Invalid addresses are shown as "" so that a table can hold them.
QString shown(const QUrl &url)
{
    // The fully encoded form makes every percent escape visible in a comparison, and an invalid
    // result becomes the empty string that the refusal rows expect.
    return url.isValid() ? url.toString(QUrl::FullyEncoded) : QString();
}

} // namespace

// Each slot ending in _data fills the table of rows that QTest then runs, one at a time, through
// the slot of the same name without the suffix.
class Test_addressrules : public QObject {
    Q_OBJECT
private slots:
    void readsAddress_data();
    void readsAddress();
    void refusesUnusableAddress_data();
    void refusesUnusableAddress();
    void fileAddressNamesExistingFile_data();
    void fileAddressNamesExistingFile();
    void rawPathWinsOverEncodedReading();

    void fallbackName_data();
    void fallbackName();
    void locationName_data();
    void locationName();
};

// What each form of address opens, for files that need not exist.
void Test_addressrules::readsAddress_data()
{
    // The expected address is given in its fully encoded form, the same form readsAddress compares
    // against.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url");

    // "file://" followed by the path, as the program builds it.
    QTest::newRow("file:// + posix path")
        << u"file:///srv/site/index.html"_s << u"file:///srv/site/index.html"_s;
    // A space in a path is part of the name and comes out as %20.
    QTest::newRow("file:// + path with space")
        << u"file:///srv/my site/a b.html"_s << u"file:///srv/my%20site/a%20b.html"_s;
    QTest::newRow("file:// + path with #")
        << u"file:///srv/no#1.html"_s << u"file:///srv/no%231.html"_s;
    QTest::newRow("file:// + japanese path")
        << u"file:///srv/日本語.html"_s << u"file:///srv/%E6%97%A5%E6%9C%AC%E8%AA%9E.html"_s;
    // Trailing spaces of a file path are part of the name; contrast the web row below, where
    // spaces around a host are dropped.
    QTest::newRow("file:// + trailing space is kept")
        << u"file:///srv/a.html "_s << u"file:///srv/a.html%20"_s;
    QTest::newRow("FILE:// in capitals") << u"FILE:///srv/a.html"_s << u"file:///srv/a.html"_s;
    // Backslashes become slashes and a third slash is put before the drive letter, giving the
    // engine's own form of the next row.
    QTest::newRow("file:// + drive path")
        << u"file://C:\\site\\index.html"_s << u"file:///C:/site/index.html"_s;
    QTest::newRow("file:// + drive path, forward slashes")
        << u"file://c:/site/index.html"_s << u"file:///c:/site/index.html"_s;
    QTest::newRow("file:/// + drive path (the engine's form)")
        << u"file:///C:/site/index.html"_s << u"file:///C:/site/index.html"_s;
    QTest::newRow("file:// alone: an empty page") << u"file://"_s << u"about:blank"_s;
    QTest::newRow("file:// + root") << u"file:///"_s << u"file:///"_s;
    QTest::newRow("file:// + path with NUL")
        << u"file:///srv/a\0b.html"_s << u"file:///srv/a%00b.html"_s;
    // Not an absolute path after "file://": read as a browser reads it (host "tmp").
    QTest::newRow("file:// + relative path") << u"file://tmp/x.html"_s << u"file://tmp/x.html"_s;

    // Bare paths.
    QTest::newRow("bare posix path") << u"/srv/site/a b.html"_s << u"file:///srv/site/a%20b.html"_s;
    // In a bare path none of #, ? or % start a query, fragment or escape: each is escaped as a
    // character of the name.
    QTest::newRow("bare path with #, ? and %")
        << u"/srv/a#b?c%d.html"_s << u"file:///srv/a%23b%3Fc%25d.html"_s;
    QTest::newRow("bare posix path with backslash")
        << u"/srv/a\\b.html"_s << u"file:///srv/a%5Cb.html"_s;
    QTest::newRow("bare drive path")
        << u"C:\\site\\index.html"_s << u"file:///C:/site/index.html"_s;
    QTest::newRow("bare drive path, mixed slashes")
        << u"d:\\site/sub\\a.htm"_s << u"file:///d:/site/sub/a.htm"_s;

    // Anything else, as an address bar reads it.
    QTest::newRow("host only") << u"example.com"_s << u"http://example.com"_s;
    QTest::newRow("host and port") << u"localhost:8080"_s << u"http://localhost:8080"_s;
    QTest::newRow("full address") << u"https://example.com/a?b=1#c"_s
                                  << u"https://example.com/a?b=1#c"_s;
    QTest::newRow("spaces around a host") << u" example.com "_s << u"http://example.com"_s;
    QTest::newRow("about:blank") << u"about:blank"_s << u"about:blank"_s;
}

void Test_addressrules::readsAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, url);
    // Reading an address leaves the standard error alone (Qt warns of a path with
    // a NUL when asked whether it exists).
    QTest::failOnWarning(QRegularExpression(u"."_s));
    const QUrl read = addressToUrl(address);
    // Checked first, so an invalid result fails here instead of being compared as an empty string.
    QVERIFY(read.isValid());
    QCOMPARE(read.toString(QUrl::FullyEncoded), url);
}

void Test_addressrules::refusesUnusableAddress_data()
{
    QTest::addColumn<QString>("address");

    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << u"   "_s;
    QTest::newRow("home-relative path") << u"~/a.html"_s;
    QTest::newRow("relative name with space") << u"a b.html"_s;
    QTest::newRow("scheme without host") << u"http://"_s;
    QTest::newRow("http without slashes") << u"http:foo"_s;
    QTest::newRow("space in host") << u"http://exa mple.com"_s;
    QTest::newRow("unclosed ipv6 host") << u"http://[::1"_s;
    // Script addresses are refused like unusable ones.
    QTest::newRow("script") << u"javascript:alert(1)"_s;
    QTest::newRow("drive without root") << u"C:foo.html"_s;
    QTest::newRow("drive letter alone") << u"c:"_s;
    QTest::newRow("percent signs") << u"%%%"_s;
    // A path naming a network share is refused as well.
    QTest::newRow("unc path") << u"\\\\server\\share\\a.html"_s;
}

void Test_addressrules::refusesUnusableAddress()
{
    QFETCH(QString, address);
    // The row passes when the result is invalid, because shown turns any invalid address into the
    // empty string.
    QCOMPARE(shown(addressToUrl(address)), QString());
}

// The address box shows the engine's own form of a file address back, and
// pressing Enter there must reach the same file, whatever its name holds.
void Test_addressrules::fileAddressNamesExistingFile_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << u"plain.html"_s;
    QTest::newRow("percent") << u"100%.html"_s;
    QTest::newRow("hash") << u"a#b.html"_s;
    QTest::newRow("question mark") << u"q?x.html"_s;
    QTest::newRow("space") << u"a b.html"_s;
    QTest::newRow("japanese") << u"日本語.html"_s;
    QTest::newRow("brackets") << u"[x].html"_s;
}

void Test_addressrules::fileAddressNamesExistingFile()
{
    QFETCH(QString, name);
    // The temporary folder and the file made in it are removed when the row ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    QVERIFY(touch(path));
    // The expected address for every form below; the file exists, so each reading can be checked
    // against it.
    const QUrl file = QUrl::fromLocalFile(path);

    QCOMPARE(addressToUrl(u"file://"_s + path), file);
    QCOMPARE(addressToUrl(path), file);
    // The default string is the decoded form the address box shows, the next line the percent
    // form; both must lead back to the same file.
    QCOMPARE(addressToUrl(file.toString()), file);
    QCOMPARE(addressToUrl(file.toString(QUrl::FullyEncoded)), file);

    // A fragment in the engine's address stays with the file.
    const QUrl part = addressToUrl(file.toString() + u"#part"_s);
    QCOMPARE(part.adjusted(QUrl::RemoveFragment), file);
    QCOMPARE(part.fragment(), u"part"_s);
}

// When both readings name a file, the path as written is the one opened.
void Test_addressrules::rawPathWinsOverEncodedReading()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // One name holds "%20" as three characters, the other a real space; with both files present
    // either reading of the address would find a file.
    const QString literal = dir.filePath(u"a%20b.html"_s);
    const QString decoded = dir.filePath(u"a b.html"_s);
    QVERIFY(touch(literal));
    QVERIFY(touch(decoded));

    QCOMPARE(addressToUrl(u"file://"_s + literal), QUrl::fromLocalFile(literal));
    QCOMPARE(addressToUrl(u"file://"_s + decoded), QUrl::fromLocalFile(decoded));
    // The engine's form of the literal file must still reach that file and not the one with the
    // space.
    QCOMPARE(addressToUrl(QUrl::fromLocalFile(literal).toString()), QUrl::fromLocalFile(literal));

    // A missing file keeps the path as written: the engine shows its error page.
    const QString missing = dir.filePath(u"gone%20.html"_s);
    QCOMPARE(addressToUrl(u"file://"_s + missing), QUrl::fromLocalFile(missing));
}

void Test_addressrules::fallbackName_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("name");

    // Files give their last path segment, a folder with a trailing slash its own name, a web page
    // its host; the root and about:blank give the whole address, and an empty address gives an
    // empty name.
    QTest::newRow("local file") << QUrl::fromLocalFile(u"/srv/site/index.html"_s)
                                << u"index.html"_s;
    QTest::newRow("local file with #")
        << QUrl::fromLocalFile(u"/srv/site/a#b.html"_s) << u"a#b.html"_s;
    QTest::newRow("local folder") << QUrl(u"file:///srv/site/"_s) << u"site"_s;
    QTest::newRow("drive file") << QUrl(u"file:///C:/site/index.html"_s) << u"index.html"_s;
    // A file on a host is still named by the file, not by the host.
    QTest::newRow("file on a host") << QUrl(u"file://server/share/x.html"_s) << u"x.html"_s;
    QTest::newRow("root") << QUrl(u"file:///"_s) << u"file:///"_s;
    // The port is not part of the name.
    QTest::newRow("web page") << QUrl(u"https://example.com:8443/a/b.html"_s) << u"example.com"_s;
    QTest::newRow("about:blank") << QUrl(u"about:blank"_s) << u"about:blank"_s;
    QTest::newRow("nothing") << QUrl() << QString();
}

void Test_addressrules::fallbackName()
{
    QFETCH(QUrl, url);
    QFETCH(QString, name);
    QCOMPARE(fallbackLocationName(url), name);
}

// The titles are those the engine reports (measured), next to real titles.
void Test_addressrules::locationName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("name");

    // Built with fromLocalFile, so the % and # in these names are escaped inside the addresses.
    const QUrl page = QUrl::fromLocalFile(u"/srv/site/page.html"_s);
    const QUrl percent = QUrl::fromLocalFile(u"/srv/site/100%.html"_s);
    const QUrl hash = QUrl::fromLocalFile(u"/srv/site/a#b.html"_s);
    const QUrl japanese = QUrl::fromLocalFile(u"/srv/site/日本語.html"_s);
    const QUrl web = QUrl(u"http://127.0.0.1:8765/sub/page.html"_s);

    QTest::newRow("page title") << u"Tall"_s << page << u"Tall"_s;
    QTest::newRow("japanese title") << u"ようこそ"_s << page << u"ようこそ"_s;
    // An empty title falls back to the file's name.
    QTest::newRow("no title yet") << QString() << page << u"page.html"_s;
    QTest::newRow("local file without title") << u"page.html"_s << page << u"page.html"_s;
    // The engine's title here is the escaped file name; it is shown decoded, as the file is really
    // called.
    QTest::newRow("encoded file name, %") << u"100%25.html"_s << percent << u"100%.html"_s;
    QTest::newRow("encoded file name, #") << u"a%23b.html"_s << hash << u"a#b.html"_s;
    QTest::newRow("japanese file name") << u"日本語.html"_s << japanese << u"日本語.html"_s;
    // A title that is the whole file address also gives just the file's name.
    QTest::newRow("missing local file")
        << u"file:///srv/site/page.html"_s << page << u"page.html"_s;
    // For a web page the engine's title of host, port and path is shortened to the host.
    QTest::newRow("web page without title")
        << u"127.0.0.1:8765/sub/page.html"_s << web << u"127.0.0.1"_s;
    QTest::newRow("web site without title")
        << u"example.com"_s << QUrl(u"https://example.com/"_s) << u"example.com"_s;
    QTest::newRow("failed web page") << u"127.0.0.1"_s << web << u"127.0.0.1"_s;
    QTest::newRow("about:blank") << u"about:blank"_s << QUrl(u"about:blank"_s) << u"about:blank"_s;
    // The data address is named by its encoded form, not by the raw text the engine reports.
    QTest::newRow("data address") << u"data:text/html,<p>hi</p>"_s
                                  << QUrl(u"data:text/html,%3Cp%3Ehi%3C/p%3E"_s)
                                  << u"data:text/html,%3Cp%3Ehi%3C/p%3E"_s;
    // Real titles that merely look like addresses or names are kept.
    QTest::newRow("title naming another address")
        << u"https://other.example/"_s << web << u"https://other.example/"_s;
    QTest::newRow("title with percent") << u"100%"_s << percent << u"100%"_s;
    QTest::newRow("listing title") << u"Index of /"_s << QUrl(u"file:///"_s) << u"Index of /"_s;
}

void Test_addressrules::locationName()
{
    QFETCH(QString, title);
    QFETCH(QUrl, url);
    QFETCH(QString, name);
    // Qualified with the global scope because the slot of the same name hides the function under
    // test.
    QCOMPARE(::locationName(title, url), name);
}

// Runs with a core application only; the rules under test need no window.
QTEST_GUILESS_MAIN(Test_addressrules)
#include "tst_addressrules.moc"
