// The document codec and the atomic writer: documents on disk come back byte for
// byte, a character the encoding cannot hold is refused by name, and a failed write
// leaves the old file whole.
#include "common/fileio.h"
#include "components/documentcodec.h"
#include "components/encodingdetection.h"
#include "components/twohalves.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(LineEnding)
Q_DECLARE_METATYPE(codec::detail::Reading)

namespace {

const char *lineEndingName(LineEnding ending)
{
    switch (ending) {
    case LineEnding::CrLf:
        return "CrLf";
    case LineEnding::Lf:
        return "Lf";
    case LineEnding::Cr:
        return "Cr";
    }
    return "?";
}

// The text written into the files that a refused write or read must not touch.
const QByteArray OldContent = QByteArrayLiteral("old content\n");

} // namespace

class Test_documentcodec : public QObject {
    Q_OBJECT
    // The user's cache, where a write in place keeps its safety copy; open to the
    // unprivileged user the permission cases act as.
    QTemporaryDir m_cache;

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void repeatedCodesAreReadButNotExact();
    void labelledSamplesAreReadInTheirEncoding_data();
    void labelledSamplesAreReadInTheirEncoding();
    void bytesThatAreNotUtf8AreKept_data();
    void bytesThatAreNotUtf8AreKept();
    void notTextIsReadOneCharacterPerByte_data();
    void notTextIsReadOneCharacterPerByte();
    void loneSurrogateInUtf16IsReplacedAndTold();
    void recodedCharactersAreCounted_data();
    void recodedCharactersAreCounted();
    void unencodableCharacterIsNamed_data();
    void unencodableCharacterIsNamed();
    void unencodableCharacterLeavesFileIntact();
    void halvesReadAsTheWhole_data();
    void halvesReadAsTheWhole();
    void largeDocumentReadAndWrittenAsInOnePiece();
    void anEncodingThatFailsLateLeavesNoText();
    void twoByteCodesAreNeverControls();
    void newDocumentIsUtf8();

    void writeCreatesAndReplaces();
    void writeRefused_data();
    void writeRefused();
    void writeKeepsPermissions();
    void writeThroughSymbolicLink();
    void writeWhereARenameCannotGo_data();
    void writeWhereARenameCannotGo();
    void writeLeavesNothingBeside();
    void readRefused_data();
    void readRefused();
};

void Test_documentcodec::initTestCase()
{
    QVERIFY(m_cache.isValid());
    QVERIFY(QFile::setPermissions(m_cache.path(), QFile::Permissions(0x7777)));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
}

// ---- Decoding and encoding ----

void Test_documentcodec::roundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("encoding"); // empty: any encoding that keeps every byte
    QTest::addColumn<bool>("byteOrderMark");
    QTest::addColumn<LineEnding>("newLine");
    QTest::addColumn<QString>("excerpt");
    QTest::addColumn<bool>("whole"); // the excerpt is the whole text

    const QString japanese =
        u"日本語のページです。今日は良い天気ですね。ソースを編集して保存します。"_s;
    const QString sjisExtras = u"①②⑳ ㈱ № Ⅲ ⅰⅱ 纊 髙 﨑 ｱｲｳ C:\\Users\\taro ~"_s;
    const QByteArray utf8 = "UTF-8", sjis = "Shift_JIS", eucJp = "EUC-JP";
    using enum LineEnding;

    QTest::newRow("UTF-8") << u"utf8-lf.html"_s << utf8 << false << Lf << japanese + u"①😀"_s
                           << false;
    QTest::newRow("UTF-8 with mark, CR LF")
        << u"utf8-bom-crlf.html"_s << utf8 << true << CrLf << u"<html>\r\n<body>\r\n<p>"_s << false;
    QTest::newRow("UTF-8 mark alone")
        << u"utf8-bom-only.txt"_s << utf8 << true << Lf << QString() << true;
    QTest::newRow("UTF-8 second mark kept in the text")
        << u"utf8-two-marks.txt"_s << utf8 << true << Lf << u"\uFEFFa\n"_s << true;
    QTest::newRow("Shift_JIS declared: NEC, IBM, yen sign")
        << u"shiftjis-declared.html"_s << sjis << false << CrLf << sjisExtras << false;
    QTest::newRow("Shift_JIS control codes keep their meaning")
        << u"shiftjis-declared.html"_s << sjis << false << CrLf << u"<!-- \x7f\x1a\x1c -->"_s
        << false;
    QTest::newRow("Shift_JIS by http-equiv and alias")
        << u"shiftjis-http-equiv.html"_s << sjis << false << Lf << japanese + sjisExtras << false;
    QTest::newRow("Shift_JIS detected") << u"shiftjis-plain.txt"_s << sjis << false << CrLf
                                        << japanese + u"\r\n"_s + japanese << false;
    QTest::newRow("Shift_JIS too short to detect")
        << u"shiftjis-short.txt"_s << sjis << false << Lf << u"テスト"_s << true;
    QTest::newRow("seven-bit page declaring Shift_JIS")
        << u"shiftjis-ascii-declared.html"_s << sjis << false << Lf << u"<body>Hello</body>"_s
        << false;
    QTest::newRow("EUC-JP declared with NEC row 13")
        << u"eucjp-declared.html"_s << eucJp << false << Lf << japanese + u"①"_s << false;
    QTest::newRow("Shift_JIS declaring UTF-8")
        << u"shiftjis-declared-utf8.html"_s << sjis << false << Lf << japanese << false;
    QTest::newRow("EUC-JP detected")
        << u"eucjp-plain.txt"_s << eucJp << false << Lf << japanese << false;
    QTest::newRow("ISO-2022-JP") << u"iso2022jp.txt"_s << QByteArray("ISO-2022-JP") << false << Lf
                                 << japanese + u"\n"_s << true;
    QTest::newRow("UTF-16LE with mark, CR LF")
        << u"utf16le-bom-crlf.txt"_s << QByteArray("UTF-16LE") << true << CrLf
        << japanese + u"😀\r\nsecond line\r\n"_s << true;
    QTest::newRow("UTF-16BE with mark") << u"utf16be-bom.txt"_s << QByteArray("UTF-16BE") << true
                                        << Lf << japanese + u"\n"_s << true;
    QTest::newRow("UTF-32LE with mark") << u"utf32le-bom.txt"_s << QByteArray("UTF-32LE") << true
                                        << Lf << japanese + u"😀\n"_s << true;
    QTest::newRow("LF") << u"endings-lf.txt"_s << utf8 << false << Lf << u"one\ntwo\nthree\n"_s
                        << true;
    QTest::newRow("CR LF") << u"endings-crlf.txt"_s << utf8 << false << CrLf
                           << u"one\r\ntwo\r\nthree\r\n"_s << true;
    QTest::newRow("CR") << u"endings-cr.txt"_s << utf8 << false << Cr << u"one\rtwo\rthree\r"_s
                        << true;
    QTest::newRow("mixed endings, CR the most frequent")
        << u"endings-mixed.txt"_s << utf8 << false << Cr << u"a\r\nb\rc\rd\ne\r"_s << true;
    QTest::newRow("NUL bytes") << u"nul.txt"_s << utf8 << false << CrLf
                               << QString(u"before\0after\r\n\0"_s) << true;
    QTest::newRow("empty") << u"empty.txt"_s << utf8 << false << Lf << QString() << true;
    QTest::newRow("UTF-8 cut short at the end")
        << u"utf8-cut-short.txt"_s << QByteArray() << false << Lf << QString() << false;
    QTest::newRow("UTF-16 mark on an odd length")
        << u"utf16le-odd-length.txt"_s << QByteArray() << false << Lf << QString() << false;
    QTest::newRow("every byte value")
        << u"all-bytes.bin"_s << QByteArray() << false << Lf << QString() << false;
}

void Test_documentcodec::roundTrip()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, byteOrderMark);
    QFETCH(LineEnding, newLine);
    QFETCH(QString, excerpt);
    QFETCH(bool, whole);

    const QByteArray bytes = readBytes(fixturePath(file));
    const DecodedDocument document = decodeDocument(bytes);
    if (!encoding.isEmpty())
        QCOMPARE(document.format.encoding, encoding);
    QCOMPARE(document.format.byteOrderMark, byteOrderMark);
    QCOMPARE(lineEndingName(document.format.newLine), lineEndingName(newLine));
    QVERIFY(document.format.exact);
    if (whole)
        QCOMPARE(document.text, excerpt);
    else
        QVERIFY2(document.text.contains(excerpt), qPrintable(document.text));

    QByteArray encoded;
    const Status status = encodeDocument(document.text, document.format, &encoded);
    QVERIFY2(status.ok(), qPrintable(status.reason()));
    QCOMPARE(encoded.toHex(' '), bytes.toHex(' '));

    // The same through files: loaded and saved unedited, the file is unchanged.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    QVERIFY(writeBytes(path, bytes));
    QByteArray read;
    QVERIFY(readWholeFile(path, &read).ok());
    const DecodedDocument loaded = decodeDocument(read);
    QCOMPARE(loaded.text, document.text);
    QVERIFY(loaded.format == document.format);
    const Status saved = saveDocument(path, loaded.text, loaded.format);
    QVERIFY2(saved.ok(), qPrintable(saved.reason()));
    QCOMPARE(readBytes(path).toHex(' '), bytes.toHex(' '));
}

// Rows 0xED and 0xEE of Shift_JIS repeat characters of the IBM extension rows. They
// are read as those characters, but written under the IBM codes, so the document is
// marked as not exact.
void Test_documentcodec::repeatedCodesAreReadButNotExact()
{
    const QByteArray bytes = readBytes(fixturePath(u"shiftjis-nec-selected.html"_s));
    const DecodedDocument document = decodeDocument(bytes);
    QCOMPARE(document.format.encoding, QByteArray("Shift_JIS"));
    QVERIFY(!document.format.exact);
    QVERIFY2(document.text.contains(u"\n纊は\n"_s), qPrintable(document.text));

    QByteArray encoded;
    QVERIFY(encodeDocument(document.text, document.format, &encoded).ok());
    QByteArray expected = bytes;
    expected.replace("\xED\x40", "\xFA\x5C");
    QCOMPARE(encoded.toHex(' '), expected.toHex(' '));
}

// Samples written in a known encoding, without a declaration: each is read in
// it. ISO-2022-JP written with other escapes than the standard ones (the 1978
// set, JIS X 0201 Roman, a switch into the set in use) is read as a browser
// reads it; saving writes the same characters with the standard escapes.
void Test_documentcodec::labelledSamplesAreReadInTheirEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("text");

    // 日本語 in JIS X 0208.
    const QByteArray nihongo = "F|K\\8l";
    const QByteArray escape = "\x1B";
    QTest::newRow("ISO-2022-JP, standard escapes")
        << QByteArray("<p>" + escape + "$B" + nihongo + escape + "(B</p>\n")
        << QByteArray("ISO-2022-JP") << true << u"<p>日本語</p>\n"_s;
    QTest::newRow("ISO-2022-JP, the 1978 set")
        << QByteArray("<p>" + escape + "$@" + nihongo + escape + "(B</p>\n")
        << QByteArray("ISO-2022-JP") << false << u"<p>日本語</p>\n"_s;
    QTest::newRow("ISO-2022-JP, JIS X 0201 Roman")
        << QByteArray("<p>" + escape + "$B" + nihongo + escape + "(J \\100" + escape + "(B</p>\n")
        << QByteArray("ISO-2022-JP") << false << u"<p>日本語 ¥100</p>\n"_s;
    QTest::newRow("ISO-2022-JP, a switch into the set in use")
        << QByteArray("<p>" + escape + "$BF|K\\" + escape + "$B8l" + escape + "(B</p>\n")
        << QByteArray("ISO-2022-JP") << false << u"<p>日本語</p>\n"_s;
    QTest::newRow("ISO-2022-JP, ending in the kanji set")
        << QByteArray("<p>x</p>\n" + escape + "$B" + nihongo) << QByteArray("ISO-2022-JP") << true
        << u"<p>x</p>\n日本語"_s;
    QTest::newRow("escape sequences of a terminal are not ISO-2022-JP")
        << QByteArray("<p>" + escape + "[31mred" + escape + "[0m</p>\n") << QByteArray("UTF-8")
        << true << u"<p>\x1B[31mred\x1B[0m</p>\n"_s;

    const QString korean =
        u"<html><body><p>안녕하세요. 한국어 문서입니다. 이것은 테스트 페이지입니다. "
        u"대한민국의 수도는 서울입니다. 오늘은 날씨가 좋습니다.</p></body></html>\n"_s;
    QStringEncoder eucKr("EUC-KR");
    const QByteArray eucKrBytes = eucKr.encode(korean);
    QTest::newRow("EUC-KR is not taken for EUC-JP")
        << eucKrBytes << QByteArray("KSC_5601") << true << korean;
    const QString japanese = u"<html><body><p>日本語の文章です。これは試験のためのページです。"
                             u"東京は日本の首都です。今日は良い天気です。</p></body></html>\n"_s;
    QStringEncoder eucJp("EUC-JP");
    QTest::newRow("EUC-JP stays EUC-JP")
        << QByteArray(eucJp.encode(japanese)) << QByteArray("EUC-JP") << true << japanese;
}

void Test_documentcodec::labelledSamplesAreReadInTheirEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, exact);
    QFETCH(QString, text);

    const DecodedDocument document = decodeDocument(bytes);
    QCOMPARE(document.format.encoding, encoding);
    QCOMPARE(document.format.exact, exact);
    QCOMPARE(document.text, text);
    // The editor's way in reads it the same.
    const DecodedUtf8Document utf8 = decodeDocumentToUtf8(bytes);
    QCOMPARE(utf8.format, document.format);
    QCOMPARE(textFromUtf8(utf8.utf8), text);

    // Saved, the same characters come back; a document read exactly is written
    // byte for byte.
    QByteArray saved;
    QVERIFY(encodeDocument(document.text, document.format, &saved).ok());
    if (exact)
        QCOMPARE(saved.toHex(' '), bytes.toHex(' '));
    QCOMPARE(decodeDocument(saved).text, text);
    if (!exact)
        QVERIFY(!describeRecoded(utf8.utf8, document.format).isEmpty());
}

// A page that declares UTF-8, or is UTF-8 but for a few bytes, is read as UTF-8: its
// text readable, each byte that is not UTF-8 kept as itself (a code unit U+DC80 to
// U+DCFF in the text, the byte itself in the editor's storage) and written back
// unchanged, so an unedited save is exact and an edited one changes only the edit.
void Test_documentcodec::bytesThatAreNotUtf8AreKept_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("byteOrderMark");
    QTest::addColumn<QString>("readable"); // a part of the text, edited below
    QTest::addColumn<int>("invalid");      // bytes that are not UTF-8

    QTest::newRow("declares UTF-8")
        << u"utf8-declared-invalid.html"_s << false << u"日本語のページ"_s << 8;
    QTest::newRow("UTF-8 but for one byte") << u"utf8-mostly.txt"_s << false << u"終わり"_s << 1;
    QTest::newRow("UTF-8 mark, then bytes that are not")
        << u"utf8-bom-invalid.txt"_s << true << u"見出し"_s << 5;
    QTest::newRow("UTF-8 cut short at the end")
        << u"utf8-cut-short.txt"_s << false << u"あい"_s << 2;
    QTest::newRow("characters whose low half looks like a kept byte")
        << u"utf8-invalid-supplementary.txt"_s << false << u"💀と𐂀の間"_s << 1;
}

void Test_documentcodec::bytesThatAreNotUtf8AreKept()
{
    QFETCH(QString, file);
    QFETCH(bool, byteOrderMark);
    QFETCH(QString, readable);
    QFETCH(int, invalid);

    const QByteArray bytes = readBytes(fixturePath(file));
    const QByteArray body = byteOrderMark ? bytes.sliced(3) : bytes;
    const DecodedDocument document = decodeDocument(bytes);
    QCOMPARE(document.format.encoding, QByteArray("UTF-8"));
    QCOMPARE(document.format.byteOrderMark, byteOrderMark);
    QVERIFY(document.format.exact);
    QVERIFY(!document.format.oneCharacterPerByte);
    QVERIFY2(document.text.contains(readable), qPrintable(document.text));
    QCOMPARE(countInvalidUtf8(body), qsizetype(invalid));
    // Code units U+DC80 to U+DCFF standing alone, not the low half of a pair.
    qsizetype rawBytes = 0;
    for (qsizetype i = 0; i < document.text.size(); ++i) {
        const QChar c = document.text[i];
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF &&
            (i == 0 || !document.text[i - 1].isHighSurrogate()))
            ++rawBytes;
    }
    QCOMPARE(rawBytes, qsizetype(invalid));

    // Unedited: the same bytes, from the text and from the editor's storage.
    QByteArray encoded;
    QVERIFY(encodeDocument(document.text, document.format, &encoded).ok());
    QCOMPARE(encoded.toHex(' '), bytes.toHex(' '));
    const DecodedUtf8Document stored = decodeDocumentToUtf8(bytes);
    QCOMPARE(stored.utf8.toHex(' '), body.toHex(' '));
    QVERIFY(stored.format == document.format);
    QCOMPARE(textFromUtf8(stored.utf8), document.text);

    // Edited: only the edit differs.
    QString edited = document.text;
    edited.replace(readable, readable + u"（追記）"_s);
    QVERIFY(encodeDocument(edited, document.format, &encoded).ok());
    QByteArray expected = bytes;
    expected.replace(readable.toUtf8(), (readable + u"（追記）"_s).toUtf8());
    QCOMPARE(encoded.toHex(' '), expected.toHex(' '));
    QCOMPARE(utf8FromText(edited).toHex(' '),
             expected.sliced(bytes.size() - body.size()).toHex(' '));
}

// Bytes that are text in no encoding: one character a byte, every byte kept.
void Test_documentcodec::notTextIsReadOneCharacterPerByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray random(64 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    QTest::newRow("every byte value") << readBytes(fixturePath(u"all-bytes.bin"_s));
    QTest::newRow("random bytes") << random;
    QTest::newRow("random bytes after a UTF-8 declaration")
        << QByteArray("<meta charset=\"x-unknown\">") + random;
}

void Test_documentcodec::notTextIsReadOneCharacterPerByte()
{
    QFETCH(QByteArray, bytes);
    const DecodedDocument document = decodeDocument(bytes);
    QVERIFY(document.format.oneCharacterPerByte);
    QCOMPARE(document.format.encoding, QByteArray("ISO-8859-1"));
    QCOMPARE(document.text.toLatin1(), bytes);
    QVERIFY(decodeDocumentToUtf8(bytes).format.oneCharacterPerByte);
}

// FF FE 61 00 00 D8 62 00: UTF-16LE with a lone surrogate. It is read as U+FFFD, the
// document is not exact, and the character is counted as one written under another
// code.
void Test_documentcodec::loneSurrogateInUtf16IsReplacedAndTold()
{
    const QByteArray bytes = readBytes(fixturePath(u"utf16le-lone-surrogate.txt"_s));
    const DecodedDocument document = decodeDocument(bytes);
    QCOMPARE(document.format.encoding, QByteArray("UTF-16LE"));
    QVERIFY(!document.format.exact);
    QCOMPARE(document.text, u"a\uFFFDb"_s);
    const DecodedUtf8Document stored = decodeDocumentToUtf8(bytes);
    QCOMPARE(stored.utf8, u"a\uFFFDb"_s.toUtf8());
    QVERIFY(stored.format == document.format);
    QByteArray encoded;
    QVERIFY(encodeDocument(document.text, document.format, &encoded).ok());
    QCOMPARE(encoded.toHex(' '), QByteArray("ff fe 61 00 fd ff 62 00"));
    QCOMPARE(countRecoded(stored.utf8, stored.format), 1);
    QVERIFY2(describeRecoded(stored.utf8, stored.format).contains(u"1 文字"_s),
             qPrintable(describeRecoded(stored.utf8, stored.format)));
}

// How many characters a save writes under other codes than they were read with:
// those read so that the text still holds, none for an exact document.
void Test_documentcodec::recodedCharactersAreCounted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("edit"); // removed from the text before counting
    QTest::addColumn<int>("count");

    const QByteArray nec = readBytes(fixturePath(u"shiftjis-nec-selected.html"_s));
    QByteArray twice = nec;
    twice.append("\xed\x40\xfa\x5c\xee\xec\n"); // 纊 again, 纊 under its own code, 黑
    QTest::newRow("one duplicate code") << nec << QString() << 1;
    QTest::newRow("three, one of them under its own code") << twice << QString() << 3;
    QTest::newRow("the character deleted") << nec << u"纊"_s << 0;
    QTest::newRow("exact") << readBytes(fixturePath(u"shiftjis-declared.html"_s)) << QString() << 0;
}

void Test_documentcodec::recodedCharactersAreCounted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, edit);
    QFETCH(int, count);

    const DecodedUtf8Document document = decodeDocumentToUtf8(bytes);
    QCOMPARE(document.format.exact, count == 0 && edit.isEmpty());
    QString text = textFromUtf8(document.utf8);
    if (!edit.isEmpty())
        text.remove(edit);
    QCOMPARE(countRecoded(utf8FromText(text), document.format), qsizetype(count));
    QCOMPARE(describeRecoded(utf8FromText(text), document.format).isEmpty(), count == 0);
}

void Test_documentcodec::unencodableCharacterIsNamed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown"); // empty: not printable, not shown

    QTest::newRow("emoji in Shift_JIS")
        << u"一行目\r\n二行目\r\nここに😀があります"_s << QByteArray("Shift_JIS") << u"U+1F600"_s
        << u"3 行目"_s << u"「😀」"_s;
    QTest::newRow("wave dash in Shift_JIS") << u"<p>\n9時〜5時</p>"_s << QByteArray("Shift_JIS")
                                            << u"U+301C"_s << u"2 行目"_s << u"「〜」"_s;
    QTest::newRow("Hangul in EUC-JP")
        << u"日本語한국어"_s << QByteArray("EUC-JP") << u"U+D55C"_s << u"1 行目"_s << u"「한」"_s;
    QTest::newRow("kana in Latin-1, CR endings") << u"a\rb\r\rcあ"_s << QByteArray("ISO-8859-1")
                                                 << u"U+3042"_s << u"4 行目"_s << u"「あ」"_s;
    QTest::newRow("lone surrogate in UTF-8")
        << u"ok\n"_s + QChar(0xD800) + u"x"_s << QByteArray("UTF-8") << u"U+D800"_s << u"2 行目"_s
        << QString();
    QTest::newRow("lone surrogate in UTF-32")
        << u"a😀\r\n"_s + QChar(0xDC00) << QByteArray("UTF-32LE") << u"U+DC00"_s << u"2 行目"_s
        << QString();
}

void Test_documentcodec::unencodableCharacterIsNamed()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, code);
    QFETCH(QString, line);
    QFETCH(QString, shown);

    DocumentFormat format;
    format.encoding = encoding;
    QByteArray bytes = QByteArrayLiteral("untouched");
    const Status status = encodeDocument(text, format, &bytes);
    QVERIFY(!status.ok());
    QVERIFY2(status.reason().contains(code), qPrintable(status.reason()));
    QVERIFY2(status.reason().contains(line), qPrintable(status.reason()));
    if (!shown.isEmpty())
        QVERIFY2(status.reason().contains(shown), qPrintable(status.reason()));
    QCOMPARE(bytes, QByteArrayLiteral("untouched"));
}

void Test_documentcodec::unencodableCharacterLeavesFileIntact()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"page.html"_s);
    QVERIFY(writeBytes(path, OldContent));
    DocumentFormat format;
    format.encoding = "Shift_JIS";

    const Status status = saveDocument(path, u"顔文字😀です"_s, format);
    QVERIFY(!status.ok());
    QVERIFY2(status.reason().contains(QDir::toNativeSeparators(path)), qPrintable(status.reason()));
    QVERIFY2(status.reason().contains(u"U+1F600"_s), qPrintable(status.reason()));
    QCOMPARE(readBytes(path), OldContent);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"page.html"_s});
}

// Large documents in Shift_JIS and EUC-JP are decoded and checked in two halves at
// once, cut just after an LF near the middle: the outcome and the text are those of
// the whole in one piece, wherever the cut falls and whatever the halves hold.
void Test_documentcodec::halvesReadAsTheWhole_data()
{
    using codec::detail::Reading;
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("smallest"); // the size from which a document is cut
    QTest::addColumn<bool>("cut");
    QTest::addColumn<Reading>("reading");

    const QByteArray sjis = "Shift_JIS", eucJp = "EUC-JP";
    const auto encoded = [](const QByteArray &encoding, const QString &text) {
        QStringEncoder encoder(encoding.constData());
        return QByteArray(encoder.encode(text));
    };
    const QByteArray lines = encoded(sjis, u"一行目です\r\n二行目です\r\n三行目①ｱ\r\n"_s);
    const QByteArray duplicate = "\xED\x40\n"; // 纊 under its NEC-selected code

    QTest::newRow("CR LF at the cut") << sjis << lines << qsizetype(1) << true << Reading::Exact;
    // Byte 5, the middle, is the second byte of 亜 (88 9F): the cut moves on to the LF.
    QTest::newRow("the middle right after a lead byte")
        << sjis << QByteArray("x\n\x88\x9F\x88\x9F\x88\x9F\ny\n") << qsizetype(1) << true
        << Reading::Exact;
    QTest::newRow("a lead byte just before the LF of the cut")
        << sjis << QByteArray("x\n\x88\x9F\x88\ny\nzzzz\n") << qsizetype(1) << true
        << Reading::Undecodable;
    QTest::newRow("smaller than the size that is cut")
        << sjis << lines << qsizetype(lines.size() + 1) << false << Reading::Exact;
    QTest::newRow("an undecodable byte in the second half")
        << sjis << lines + lines + "\x88\x20\n"
        << qsizetype(1) << true << Reading::Undecodable;
    QTest::newRow("a duplicate code in the first half")
        << sjis << duplicate + lines + lines << qsizetype(1) << true << Reading::Inexact;
    QTest::newRow("a duplicate code in the second half")
        << sjis << lines + lines + duplicate << qsizetype(1) << true << Reading::Inexact;
    QTest::newRow("control codes ICU reads apart, in both halves")
        << sjis << QByteArray("\x1A\x7F\x1C\n").repeated(4) << qsizetype(1) << true
        << Reading::Exact;
    QTest::newRow("a control code ICU reads apart in the second half only")
        << sjis << lines + lines + "\x7F\x1A\n"
        << qsizetype(1) << true << Reading::Exact;
    QTest::newRow("no LF but the last byte")
        << sjis << encoded(sjis, u"一行だけ\n"_s) << qsizetype(1) << false << Reading::Exact;
    QTest::newRow("EUC-JP") << eucJp << encoded(eucJp, u"一行目\n二行目\r\n三行目\n"_s)
                            << qsizetype(1) << true << Reading::Exact;
    QTest::newRow("EUC-JP, an undecodable byte in the second half")
        << eucJp << encoded(eucJp, u"一行目\n二行目\n"_s) + "\x8E\n"
        << qsizetype(1) << true << Reading::Undecodable;
    QTest::newRow("ISO-2022-JP is never cut")
        << QByteArray("ISO-2022-JP") << encoded("ISO-2022-JP", u"一行目\n二行目\n三行目\n"_s)
        << qsizetype(1) << false << Reading::Exact;
    QTest::newRow("UTF-16 is never cut")
        << QByteArray("UTF-16LE") << encoded("UTF-16LE", u"一\n二\n三\n"_s) << qsizetype(1) << false
        << Reading::Exact;
}

void Test_documentcodec::halvesReadAsTheWhole()
{
    using namespace codec::detail;
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, smallest);
    QFETCH(bool, cut);
    QFETCH(Reading, reading);

    QCOMPARE(convertsLinesApart(encoding) && halvingPoint(bytes, smallest) > 0, cut);
    QString inOnePiece;
    QCOMPARE(readBack(encoding, bytes, &inOnePiece, nullptr, bytes.size() + 1), reading);
    QString inHalves;
    QCOMPARE(readBack(encoding, bytes, &inHalves, nullptr, smallest), reading);
    if (reading != Reading::Undecodable) {
        QCOMPARE(inHalves, inOnePiece);
        QCOMPARE(toUtf8InHalves(inHalves, 1), inOnePiece.toUtf8());
    }
    // Read for the editor's UTF-8 storage: an exact reading gives the text as UTF-8.
    QString text;
    QByteArray utf8;
    QCOMPARE(readBack(encoding, bytes, &text, &utf8, smallest), reading);
    QCOMPARE(utf8, reading == Reading::Exact ? inOnePiece.toUtf8() : QByteArray());
    if (reading == Reading::Inexact)
        QCOMPARE(text, inOnePiece);
}

// The same through the codec's way in and out, with a document large enough to be
// cut: a duplicate code in the second half is told, the text saved back in halves is
// the bytes with the code written as its own, and a character Shift_JIS cannot hold
// in the second half is named as a save in one piece names it.
// A large page declares EUC-JP, which reads its first stretches, but is Shift_JIS
// further in: the text is the Shift_JIS reading alone, with nothing left of the
// stretches the declared encoding read before it failed.
void Test_documentcodec::anEncodingThatFailsLateLeavesNoText()
{
    QByteArray bytes = "<meta charset=\"euc-jp\">\n";
    while (bytes.size() < codec::detail::HalvingSize * 2)
        bytes += "<p>a line of text that both encodings read alike</p>\n";
    QStringEncoder encoder("Shift_JIS");
    const QString japanese = u"<p>日本語のページ、あいうえお</p>\n"_s;
    bytes += QByteArray(encoder.encode(japanese)).repeated(1000);

    QStringDecoder shiftJis("Shift_JIS");
    const QString expected = shiftJis.decode(bytes);
    const DecodedDocument document = decodeDocument(bytes);
    QCOMPARE(document.format.encoding, QByteArray("Shift_JIS"));
    QCOMPARE(document.text.size(), expected.size());
    QVERIFY(document.text == expected);
    const DecodedUtf8Document utf8 = decodeDocumentToUtf8(bytes);
    QCOMPARE(utf8.format.encoding, QByteArray("Shift_JIS"));
    QVERIFY(utf8.utf8 == expected.toUtf8());
}

void Test_documentcodec::largeDocumentReadAndWrittenAsInOnePiece()
{
    const QString line = u"<p>日本語のページです。①ｱ</p>\r\n"_s;
    QStringEncoder encoder("Shift_JIS");
    const QByteArray quarter = QByteArray(encoder.encode(line)).repeated(20000);
    QVERIFY(quarter.size() > codec::detail::HalvingSize / 4);
    const QByteArray bytes = quarter + quarter + quarter + "\xED\x40\r\n" + quarter;

    const DecodedUtf8Document document = decodeDocumentToUtf8(bytes);
    QCOMPARE(document.format.encoding, QByteArray("Shift_JIS"));
    QVERIFY(!document.format.exact);
    QCOMPARE(document.format.recoded, u"纊"_s);
    QCOMPARE(document.format.newLine, LineEnding::CrLf);
    const QString text = line.repeated(60000) + u"纊\r\n"_s + line.repeated(20000);
    QVERIFY(document.utf8 == text.toUtf8());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"page.html"_s);
    const Status saved = saveDocumentFromUtf8(path, document.utf8, document.format);
    QVERIFY2(saved.ok(), qPrintable(saved.reason()));
    QVERIFY(readBytes(path) == quarter + quarter + quarter + "\xFA\x5C\r\n" + quarter);

    QVERIFY(writeBytes(path, OldContent));
    const QString unencodable = text + u"顔文字😀です\r\n"_s;
    const Status refused = saveDocumentFromUtf8(path, unencodable.toUtf8(), document.format);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.reason(), saveDocument(path, unencodable, document.format).reason());
    QVERIFY2(refused.reason().contains(u"U+1F600"_s), qPrintable(refused.reason()));
    QCOMPARE(readBytes(path), OldContent);
}

// A stretch whose bytes hold none of the three control bytes ICU reads apart is
// converted without looking for them in its text: no two-byte code of Shift_JIS may
// read as one of them.
void Test_documentcodec::twoByteCodesAreNeverControls()
{
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char code[] = {char(lead), char(trail)};
            QStringDecoder decoder("Shift_JIS", QStringConverter::Flag::Stateless);
            QVERIFY(decoder.isValid());
            const QString text = decoder(QByteArrayView(code, 2));
            if (decoder.hasError() || text.size() != 1)
                continue;
            const char16_t read = text.front().unicode();
            QVERIFY2(read != 0x1A && read != 0x1C && read != 0x7F,
                     QByteArray(code, 2).toHex().constData());
        }
    }
}

// Before any load a document is written as UTF-8 without a mark.
void Test_documentcodec::newDocumentIsUtf8()
{
    QByteArray bytes;
    QVERIFY(encodeDocument(u"<p>新規①😀</p>\r\n"_s, DocumentFormat(), &bytes).ok());
    QCOMPARE(bytes, u"<p>新規①😀</p>\r\n"_s.toUtf8());
}

// ---- The atomic writer ----

void Test_documentcodec::writeCreatesAndReplaces()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"page.html"_s);

    QVERIFY(writeFileAtomically(path, QByteArrayLiteral("a longer first version\n")).ok());
    QCOMPARE(readBytes(path), QByteArrayLiteral("a longer first version\n"));
    QVERIFY(writeFileAtomically(path, QByteArrayLiteral("short\n")).ok());
    QCOMPARE(readBytes(path), QByteArrayLiteral("short\n"));
    QVERIFY(writeFileAtomically(path, QByteArray()).ok());
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"page.html"_s});
}

void Test_documentcodec::writeRefused_data()
{
    QTest::addColumn<QString>("target"); // relative to the folder that holds old.html
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<QString>("blamed"); // what the reason must name

    QTest::newRow("a folder as the path") << u"sub"_s << false << u"フォルダー"_s;
    QTest::newRow("missing folder") << u"missing/new.html"_s << false << u"フォルダー"_s;
    QTest::newRow("read-only folder, file not writable")
        << u"old.html"_s << true << u"読み取り専用"_s;
    QTest::newRow("read-only folder, new file")
        << u"new.html"_s << true << u"フォルダーに書き込めません"_s;
    // Qt would cut the path at the NUL and replace old.html.
    QTest::newRow("NUL in the path") << u"old.html\0.bak"_s << false << u"ファイル名"_s;
}

void Test_documentcodec::writeRefused()
{
    QFETCH(QString, target);
    QFETCH(bool, readOnlyFolder);
    QFETCH(QString, blamed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(u"folder"_s);
    QVERIFY(QDir().mkpath(folder + u"/sub"_s));
    const QString old = folder + u"/old.html"_s;
    QVERIFY(writeBytes(old, OldContent));
    const QStringList entriesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);

    QFile::Permissions folderPermissions = QFile::permissions(folder);
    auto restore = qScopeGuard([&] { QFile::setPermissions(folder, folderPermissions); });
    Status status = Status::success();
    const QString path = folder + u"/"_s + target;
    if (readOnlyFolder) {
        QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther |
                                                      QFile::ReadOther));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
        AsOrdinaryUser unprivileged;
        if (!unprivileged.effective())
            QSKIP("cannot act as an unprivileged user");
        status = writeFileAtomically(path, QByteArrayLiteral("new content\n"));
    } else {
        status = writeFileAtomically(path, QByteArrayLiteral("new content\n"));
    }

    QVERIFY(!status.ok());
    QVERIFY2(status.reason().contains(QDir::toNativeSeparators(folder)),
             qPrintable(status.reason()));
    QVERIFY2(status.reason().contains(blamed), qPrintable(status.reason()));
    QCOMPARE(readBytes(old), OldContent);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden), entriesBefore);
    QVERIFY(QFileInfo(folder + u"/sub"_s).isDir());
}

void Test_documentcodec::writeKeepsPermissions()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"script.html"_s);
    QVERIFY(writeBytes(path, OldContent));
    const QFile::Permissions unusual =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, unusual));
    const QFile::Permissions before = QFile::permissions(path);

    QVERIFY(writeFileAtomically(path, QByteArrayLiteral("new content\n")).ok());
    QCOMPARE(readBytes(path), QByteArrayLiteral("new content\n"));
    QCOMPARE(QFile::permissions(path), before);
}

void Test_documentcodec::writeThroughSymbolicLink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(u"real/page.html"_s);
    QVERIFY(QDir().mkpath(dir.filePath(u"real"_s)));
    QVERIFY(writeBytes(target, OldContent));
    const QString link = dir.filePath(u"link.html"_s);
    QVERIFY(QFile::link(target, link));

    const Status status = saveDocument(link, u"新しい内容\n"_s, DocumentFormat());
    QVERIFY2(status.ok(), qPrintable(status.reason()));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(readBytes(target), u"新しい内容\n"_s.toUtf8());
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
             (QStringList{u"link.html"_s, u"real"_s}));
    QCOMPARE(QDir(dir.filePath(u"real"_s)).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"page.html"_s});
}

// Where a rename would change what the file is, it is written in place: in a folder
// that cannot take a new file, with a second name (a hard link), with an owner or a
// group that the writer cannot give to a new file. The file keeps its identity (the
// same inode), its owner and group; nothing is left beside it, and its safety copy,
// outside the folder, is gone once the write is done. An owner and group that can
// be given are kept through a rename.
void Test_documentcodec::writeWhereARenameCannotGo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("asOrdinaryUser");
    QTest::addColumn<bool>("inPlace");

    QTest::newRow("writable file in a folder that takes no new file")
        << u"read-only folder"_s << true << true;
    QTest::newRow("a second name") << u"hard link"_s << false << true;
    QTest::newRow("another user's file") << u"other owner"_s << true << true;
    QTest::newRow("own file in a group the user is not in") << u"other group"_s << true << true;
    QTest::newRow("another user's file, owner kept by the rename")
        << u"owner given"_s << false << false;
}

void Test_documentcodec::writeWhereARenameCannotGo()
{
#ifndef Q_OS_UNIX
    QSKIP("owners, groups and hard links of this kind are those of Unix");
#else
    QFETCH(QString, kind);
    QFETCH(bool, asOrdinaryUser);
    QFETCH(bool, inPlace);

    constexpr uid_t Nobody = 65534;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(u"folder"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + u"/page.html"_s;
    QVERIFY(writeBytes(path, OldContent));
    const QByteArray native = QFile::encodeName(path);
    QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther |
                                                  QFile::ReadOther));
    QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7777)));
    QVERIFY(QFile::setPermissions(path, QFile::Permissions(0x6666)));
    const QString link = folder + u"/second name.html"_s;
    if (kind == u"read-only folder"_s) {
        QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x5555)));
    } else if (kind == u"hard link"_s) {
        QCOMPARE(::link(native.constData(), QFile::encodeName(link).constData()), 0);
    } else if (kind == u"other group"_s) {
        QCOMPARE(::chown(native.constData(), Nobody, 0), 0);
    } else if (kind == u"owner given"_s) {
        QCOMPARE(::chown(native.constData(), Nobody, Nobody), 0);
    }
    auto restore = qScopeGuard([&] { QFile::setPermissions(folder, QFile::Permissions(0x7777)); });
    // The cache of the user who saves, as each user has their own.
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    QVERIFY(QFile::setPermissions(cache.path(), QFile::Permissions(0x7777)));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    auto sharedCache =
        qScopeGuard([&] { qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path())); });
    struct stat before;
    QCOMPARE(::stat(native.constData(), &before), 0);
    const QStringList entriesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);

    const QByteArray content = u"<p>新しい内容</p>\n"_s.toUtf8();
    Status status = Status::success();
    if (asOrdinaryUser) {
        AsOrdinaryUser unprivileged;
        if (!unprivileged.effective())
            QSKIP("cannot act as an unprivileged user");
        status = writeFileAtomically(path, content);
    } else {
        status = writeFileAtomically(path, content);
    }
    QVERIFY2(status.ok(), qPrintable(status.reason()));

    QCOMPARE(readBytes(path), content);
    struct stat after;
    QCOMPARE(::stat(native.constData(), &after), 0);
    QCOMPARE(after.st_ino == before.st_ino, inPlace);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_nlink, before.st_nlink);
    if (kind == u"hard link"_s)
        QCOMPARE(readBytes(link), content);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden), entriesBefore);
    QVERIFY(!safetyCopyFolder().startsWith(dir.path()));
    QCOMPARE(safetyCopyOf(path), QString());
    // The copies were kept where only their user can read them.
    if (inPlace) {
        QVERIFY(safetyCopyFolder().startsWith(cache.path()));
        QCOMPARE(QFile::permissions(safetyCopyFolder()) & QFile::Permissions(0x0077),
                 QFile::Permissions());
    }
#endif
}

// A save that went through leaves nothing but the file in its folder, nor a safety
// copy; a name left by an interrupted save of the same document is removed.
void Test_documentcodec::writeLeavesNothingBeside()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"page.html"_s);
    QVERIFY(writeBytes(path, OldContent));
    QVERIFY(writeBytes(dir.filePath(u".page.html.tolvane-saving"_s), "left by a killed save"));
    QVERIFY(writeBytes(dir.filePath(u".other.html.tolvane-saving"_s), "another document's"));
    QVERIFY(writeBytes(dir.filePath(u"page.html.tolvane-saving"_s), "not the program's name"));

    QVERIFY(writeFileAtomically(path, QByteArrayLiteral("new content\n")).ok());
    QCOMPARE(readBytes(path), QByteArrayLiteral("new content\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{u".other.html.tolvane-saving"_s, u"page.html"_s,
                          u"page.html.tolvane-saving"_s}));
    QCOMPARE(safetyCopyOf(path), QString());
}

void Test_documentcodec::readRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unreadable");

    QTest::newRow("missing") << u"missing.html"_s << false;
    QTest::newRow("a folder") << u"sub"_s << false;
    QTest::newRow("unreadable") << u"secret.html"_s << true;
    QTest::newRow("NUL in the path") << u"page.html\0.bak"_s << false;
}

void Test_documentcodec::readRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, unreadable);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
    QVERIFY(writeBytes(dir.filePath(u"page.html"_s), OldContent));
    const QString path = dir.filePath(name);
    DecodedUtf8Document document{QByteArrayLiteral("kept"), DocumentFormat()};
    QByteArray bytes = QByteArrayLiteral("kept");
    Status read = Status::success();
    Status loaded = Status::success();
    if (unreadable) {
        QVERIFY(writeBytes(path, OldContent));
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther |
                                                      QFile::ReadOther));
        AsOrdinaryUser unprivileged;
        if (!unprivileged.effective())
            QSKIP("cannot act as an unprivileged user");
        read = readWholeFile(path, &bytes);
        loaded = loadDocumentAsUtf8(path, &document);
    } else {
        read = readWholeFile(path, &bytes);
        loaded = loadDocumentAsUtf8(path, &document);
    }

    QVERIFY(!read.ok());
    QVERIFY(!loaded.ok());
    QVERIFY2(read.reason().contains(QDir::toNativeSeparators(dir.path())),
             qPrintable(read.reason()));
    QCOMPARE(bytes, QByteArrayLiteral("kept"));
    QCOMPARE(document.utf8, QByteArrayLiteral("kept"));
}

QTEST_GUILESS_MAIN(Test_documentcodec)
#include "tst_documentcodec.moc"
