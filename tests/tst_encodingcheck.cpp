// The check of a page's declared encoding: each page is read as the editor reads
// it, and its declarations compared with the encoding it is read and saved in.
// A mismatch is found at the wrong name, and mending rewrites that name in its
// own declaration, so that the mended page reads back without a finding.
#include "checks/encodingdeclarations.h"
#include "components/documentcodec.h"

#include <QStringEncoder>
#include <QtTest>

using namespace Qt::StringLiterals;
using checks::Severity;

namespace {

QByteArray encoded(const char *encoding, const QString &text)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// Applies the edits from the last to the first. Each edit's offset refers to the unmended text, so
// working back from the end keeps the earlier offsets valid. Working forward, a replacement longer
// or shorter than its span would shift every later edit. This holds when the edits are in
// ascending offset order.
QByteArray applied(QByteArray text, const QList<checks::Edit> &edits)
{
    for (qsizetype i = edits.size() - 1; i >= 0; --i)
        text.replace(edits[i].offset, edits[i].length, edits[i].text);
    return text;
}

} // namespace

class Test_encodingcheck : public QObject {
    Q_OBJECT
private slots:
    void declarationsAgainstTheDocument_data();
    void declarationsAgainstTheDocument();
    void findingsArePlaced();
};

void Test_encodingcheck::declarationsAgainstTheDocument_data()
{
    // The raw file contents, decoded below as the editor decodes them.
    QTest::addColumn<QByteArray>("bytes");
    // Only the path's extension matters: isStyleSheet(path) decides whether @charset is checked
    // instead of HTML and XML declarations.
    QTest::addColumn<QString>("path");
    // The names found wrong, in the order of the text; "" for a missing declaration.
    QTest::addColumn<QStringList>("wrong");
    // The editor's text after mending; empty when it stays as it is.
    QTest::addColumn<QString>("mended");

    // The %1 slot takes the declarations inside <head>. The Japanese title and body put non-ASCII
    // bytes in every encoded row, so the encodings differ on disk.
    const QString page = u"<html><head>%1<title>日本語</title></head><body>本文</body></html>\n"_s;
    auto utf8 = [&](const QString &head) { return page.arg(head).toUtf8(); };
    auto sjis = [&](const QString &head) { return encoded("Shift_JIS", page.arg(head)); };

    QTest::newRow("UTF-8 declared")
        << utf8(u"<meta charset=\"utf-8\">"_s) << u"a.html"_s << QStringList() << QString();
    QTest::newRow("UTF-8 declared as Shift_JIS")
        << utf8(u"<meta charset=\"Shift_JIS\">"_s) << u"a.html"_s << QStringList{u"Shift_JIS"_s}
        << page.arg(u"<meta charset=\"UTF-8\">"_s);
    QTest::newRow("Shift_JIS by http-equiv")
        << sjis(u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"_s)
        << u"a.html"_s << QStringList() << QString();
    // Another name of the same encoding counts as a match, giving neither a finding nor a mend.
    QTest::newRow("Shift_JIS by another of its names")
        << sjis(u"<meta charset='x-sjis'>"_s) << u"a.html"_s << QStringList() << QString();
    // The mend replaces only the name, so the uppercase attributes and the missing space after the
    // semicolon stay exactly as written.
    QTest::newRow("http-equiv wrong: rewritten in its own form")
        << utf8(u"<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html;charset=euc-jp\">"_s)
        << u"a.html"_s << QStringList{u"euc-jp"_s}
        << page.arg(u"<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html;charset=UTF-8\">"_s);
    // The bytes are Shift_JIS, so only the EUC-JP name is found. The mend changes that name alone
    // and leaves the agreeing meta untouched.
    QTest::newRow("two declarations disagree")
        << sjis(u"<meta charset=\"Shift_JIS\"><meta http-equiv=\"Content-Type\" "
                u"content=\"text/html; charset=EUC-JP\">"_s)
        << u"a.html"_s << QStringList{u"EUC-JP"_s}
        << page.arg(u"<meta charset=\"Shift_JIS\"><meta http-equiv=\"Content-Type\" "
                    u"content=\"text/html; charset=Shift_JIS\">"_s);
    // The mark decides the encoding, so the meta that names another one is wrong and is mended to
    // UTF-8.
    QTest::newRow("byte order mark and a meta that disagree")
        << QByteArray("\xEF\xBB\xBF" + utf8(u"<meta charset=\"Shift_JIS\">"_s)) << u"a.html"_s
        << QStringList{u"Shift_JIS"_s} << page.arg(u"<meta charset=\"UTF-8\">"_s);
    // The mark gives the form, and the mend writes the plain name UTF-16 rather than the byte
    // order of the mark.
    QTest::newRow("UTF-16 by its mark, declared as Shift_JIS")
        << QByteArray("\xFF\xFE" + encoded("UTF-16LE", page.arg(u"<meta charset=\"Shift_JIS\">"_s)))
        << u"a.html"_s << QStringList{u"Shift_JIS"_s} << page.arg(u"<meta charset=\"UTF-16\">"_s);
    QTest::newRow("UTF-32 by its mark, declared as its form")
        << QByteArray(QByteArray("\xFF\xFE\0\0", 4) +
                      encoded("UTF-32LE", page.arg(u"<meta charset=\"utf-32\">"_s)))
        << u"a.html"_s << QStringList() << QString();
    QTest::newRow("UTF-32 by its mark, declared as UTF-8")
        << QByteArray(QByteArray("\xFF\xFE\0\0", 4) +
                      encoded("UTF-32LE", page.arg(u"<meta charset=\"UTF-8\">"_s)))
        << u"a.html"_s << QStringList{u"UTF-8"_s} << page.arg(u"<meta charset=\"UTF-32\">"_s);
    // A charset with no value and one with an empty value are both skipped, so only the third meta
    // is found and mended.
    QTest::newRow("a charset without a name declares nothing")
        << utf8(u"<meta charset><meta charset=\"\"><meta charset=\"sjis\">"_s) << u"a.html"_s
        << QStringList{u"sjis"_s}
        << page.arg(u"<meta charset><meta charset=\"\"><meta charset=\"UTF-8\">"_s);
    // A name the reader does not know is reported like a wrong one and is replaced with the saved
    // encoding.
    QTest::newRow("unknown name") << utf8(u"<meta charset=\"x-nothing\">"_s) << u"a.html"_s
                                  << QStringList{u"x-nothing"_s}
                                  << page.arg(u"<meta charset=\"UTF-8\">"_s);
    // A declaration inside a comment is not read, so the meta after it is the only declaration.
    QTest::newRow("in a comment, no declaration")
        << QByteArray("<!-- <meta charset=\"EUC-JP\"> -->" + utf8(u"<meta charset=\"utf-8\">"_s))
        << u"a.html"_s << QStringList() << QString();
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n";
    QTest::newRow("XML declaration")
        << QByteArray(xml + utf8(QString())) << u"a.xhtml"_s << QStringList{u"EUC-JP"_s}
        << u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"_s + page.arg(QString());
    const QByteArray unended = "<?xml version=\"1.0\" encoding=\"EUC-JP\"\n";
    // A declaration that never closes counts as missing: the finding is empty (""), and the mend
    // inserts a new meta after <head>, on its own line.
    QTest::newRow("an XML declaration that never ends declares nothing")
        << QByteArray(unended + utf8(QString())) << u"a.xhtml"_s << QStringList{QString()}
        << QString::fromUtf8(unended) +
               page.arg(QString()).replace(u"<head>"_s, u"<head>\n<meta charset=\"UTF-8\">"_s);
    QTest::newRow("style sheet @charset")
        << u"@charset \"EUC-JP\";\np::before { content: \"注\"; }\n"_s.toUtf8() << u"a.css"_s
        << QStringList{u"EUC-JP"_s} << u"@charset \"UTF-8\";\np::before { content: \"注\"; }\n"_s;
    QTest::newRow("style sheet, right") << u"@charset \"utf-8\";\np { }\n/* 注 */\n"_s.toUtf8()
                                        << u"a.css"_s << QStringList() << QString();
    // With nothing declared, the mend inserts a meta after <head>, followed by a newline, naming
    // the encoding the bytes were read in.
    QTest::newRow("Shift_JIS declaring nothing: a meta put in <head>")
        << sjis(QString()) << u"a.html"_s << QStringList{QString()}
        << u"<html><head>\n<meta charset=\"Shift_JIS\"><title>日本語</title></head><body>本文</body></html>\n"_s;
    // Pure ASCII with no declaration expects no finding and no mend.
    QTest::newRow("ASCII declaring nothing")
        << QByteArray("<html><head><title>a</title></head><body>b</body></html>\n") << u"a.html"_s
        << QStringList() << QString();
    const QString korean = u"<html><head><meta charset=\"euc-kr\"></head><body>안녕하세요. "
                           u"한국어 문서입니다. 대한민국의 수도는 서울입니다.</body></html>\n"_s;
    QTest::newRow("EUC-KR declared")
        << encoded("EUC-KR", korean) << u"a.html"_s << QStringList() << QString();
    QString undeclaredKorean = korean;
    undeclaredKorean.remove(u"<meta charset=\"euc-kr\">"_s);
    // The mend names EUC-KR, so the reading must recognize the encoding from these bytes alone,
    // with no declaration to go by.
    QTest::newRow("EUC-KR declaring nothing: told by its own name")
        << encoded("EUC-KR", undeclaredKorean) << u"a.html"_s << QStringList{QString()}
        << QString(undeclaredKorean).replace(u"<head>"_s, u"<head>\n<meta charset=\"EUC-KR\">"_s);
}

void Test_encodingcheck::declarationsAgainstTheDocument()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, path);
    QFETCH(QStringList, wrong);
    QFETCH(QString, mended);

    // The check sees the UTF-8 text and the format it was read in, not the original bytes.
    const DecodedUtf8Document document = decodeDocumentToUtf8(bytes);
    const checks::EncodingCheck check =
        checks::checkEncoding(document.utf8, document.format, checks::isStyleSheet(path));
    QStringList found;
    for (const checks::Finding &finding : check.findings) {
        QCOMPARE(finding.check, checks::Check::Encoding);
        // Each finding is cut out of the UTF-8 text by offset and length. A missing declaration
        // has an empty span, which shows up as "".
        found << QString::fromUtf8(document.utf8.mid(finding.offset, finding.length));
    }
    QCOMPARE(found, wrong);
    // The status bar tells of a wrong name, not of a missing declaration.
    QCOMPARE(check.summary.isEmpty(), wrong.isEmpty() || wrong == QStringList{QString()});

    // The mend is applied even when none is expected, so the branch below can insist that the mend
    // list is empty.
    const QByteArray after = applied(document.utf8, check.mend);
    if (mended.isEmpty()) {
        QVERIFY(check.mend.isEmpty());
        return;
    }
    QCOMPARE(QString::fromUtf8(after), mended);
    // Mended, the page declares what it is saved in.
    QVERIFY(checks::checkEncoding(after, document.format, checks::isStyleSheet(path))
                .findings.isEmpty());
}

void Test_encodingcheck::findingsArePlaced()
{
    const QByteArray text = "<html>\r\n<head>\r\n\t<meta charset=\"日本\">\r\n</head>\r\n";
    DocumentFormat format;
    const checks::EncodingCheck check = checks::checkEncoding(text, format, false);
    QCOMPARE(check.findings.size(), 1);
    QCOMPARE(check.findings[0].line, 3);
    QCOMPARE(check.findings[0].column, 17);
    QCOMPARE(check.findings[0].severity, Severity::Error);
}

// Runs the tests without making an application object; none of these tests needs widgets.
QTEST_APPLESS_MAIN(Test_encodingcheck)
#include "tst_encodingcheck.moc"
