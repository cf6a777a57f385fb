// The record format of the settings files: what the writer puts into a file, and
// what the reader takes out of files written by us, by hand or by other programs.
#include "settings/recordfile.h"
#include "settings/settingsfiles.h"

#include <QtTest>

#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Every field of the bytes, read as strings until a read fails.
QStringList readAllStrings(const QByteArray &bytes)
{
    // Stops at the first failed read. The reader fails at the end of the bytes, so for the inputs
    // used here this collects every field.
    RecordReader reader(bytes);
    QStringList fields;
    QString field;
    while (reader.readString(&field))
        fields.append(field);
    return fields;
}

// Encodes with the codec Qt knows as Shift_JIS. Q_ASSERT checks only in debug builds that every
// character could be encoded.
QByteArray cp932(const QString &text)
{
    QStringEncoder encoder("Shift_JIS");
    QByteArray bytes = encoder.encode(text);
    Q_ASSERT(!encoder.hasError());
    return bytes;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only if the file opened, every byte was written and the flush succeeded. The file
    // closes when it goes out of scope.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // Returns a marker instead of empty bytes on failure, so an unreadable file never equals an
    // expected empty content.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

} // namespace

// Each test builds its own readers and writers. File tests work in a QTemporaryDir, which is
// removed when it goes out of scope.
class Test_recordfile : public QObject {
    Q_OBJECT
private slots:
    // Writing
    void writerBytes_data();
    void writerBytes();
    void writeReplacesExistingFileWhole();
    void writeIntoMissingFolderFails();

    // Reading fields as strings
    void readStrings_data();
    void readStrings();
    void roundTrip_data();
    void roundTrip();
    void cp932Fallback_data();
    void cp932Fallback();

    // Reading numbers
    void readInt16_data();
    void readInt16();
    void readInt32_data();
    void readInt32();
    void failedNumberIsConsumed();
    void readsAtEndFailAndKeepDestinations();

    // Files
    void openMissingFileFailsAndCreatesNothing();
    void openReadsRealFile();
    void hostileInputEnds_data();
    void hostileInputEnds();

    // The three settings files
    void stateFileLayout();
    void pathWithALineBreakIsNotRecorded_data();
    void pathWithALineBreakIsNotRecorded();
    void favoritesFileLayout();
    void shortFavoritesFileFillsInRecordOrder();
    void placementFileLayout();
    void placementRecordsConvertEachOnTheirOwn_data();
    void placementRecordsConvertEachOnTheirOwn();
};

// ---------------------------------------------------------------------------
// Writing

void Test_recordfile::writerBytes_data()
{
    QTest::addColumn<QStringList>("strings");
    QTest::addColumn<QList<qint64>>("numbers"); // written after the strings
    QTest::addColumn<QByteArray>("expected");

    // Strings are quoted, numbers are bare, and every record ends with CRLF.
    QTest::newRow("string then number")
        << QStringList{u"a"_s} << QList<qint64>{2} << QByteArray("\"a\"\r\n2\r\n");
    // The writer writes out of range values such as 38400 and -32768 as given; only the reader
    // checks ranges.
    QTest::newRow("negative and large numbers")
        << QStringList{} << QList<qint64>{-5, 0, 38400, -32768}
        << QByteArray("-5\r\n0\r\n38400\r\n-32768\r\n");
    // Quotes, commas and backslashes inside a string are written as they are, with no escaping.
    // The reader relies on finding the line's last quote instead.
    QTest::newRow("nothing escaped")
        << QStringList{u"a\"b,c\\d"_s} << QList<qint64>{} << QByteArray("\"a\"b,c\\d\"\r\n");
    // A null string becomes a record of two quotes.
    QTest::newRow("empty string") << QStringList{QString()} << QList<qint64>{}
                                  << QByteArray("\"\"\r\n");
    QTest::newRow("Japanese as UTF-8")
        << QStringList{u"/ホーム/表.html"_s} << QList<qint64>{}
        << QByteArray("\"/\xe3\x83\x9b\xe3\x83\xbc\xe3\x83\xa0/\xe8\xa1\xa8.html\"\r\n");
}

void Test_recordfile::writerBytes()
{
    QFETCH(QStringList, strings);
    QFETCH(QList<qint64>, numbers);
    QFETCH(QByteArray, expected);

    // Numbers never take the locale's separators.
    const QLocale previous;
    // Under a German default locale, a locale aware writer would write 38400 as 38.400. The
    // expected bytes show that the default locale is ignored.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RecordWriter writer;
    for (const QString &s : strings)
        writer.addString(s);
    for (qint64 n : numbers)
        writer.addNumber(n);
    // The locale is restored before the comparison, because a failing QCOMPARE returns at once and
    // would otherwise leave German as the default for later tests.
    QLocale::setDefault(previous);
    QCOMPARE(writer.bytes(), expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"DATA.ini"_s);
    // The same bytes must reach the file unchanged. A failure prints the Status reason.
    const Status written = writer.writeTo(path);
    QVERIFY2(written.ok(), qPrintable(written.reason()));
    QCOMPARE(fileBytes(path), expected);
}

void Test_recordfile::writeReplacesExistingFileWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"property.ini"_s);
    // The old file is longer than the new content. Any leftover tail would therefore show in the
    // comparison.
    QVERIFY(writeBytes(path, QByteArray(5000, 'x') + "\r\n\"old\"\r\n"));

    RecordWriter writer;
    writer.addString(u"new"_s);
    QVERIFY(writer.writeTo(path).ok());
    // The file is replaced whole: only the new record remains, with no bytes left from the old
    // file.
    QCOMPARE(fileBytes(path), QByteArray("\"new\"\r\n"));
}

void Test_recordfile::writeIntoMissingFolderFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"missing/property.ini"_s);
    RecordWriter writer;
    writer.addString(u"a"_s);
    const Status written = writer.writeTo(path);
    QVERIFY(!written.ok());
    QVERIFY(!written.reason().isEmpty());
    // writeTo does not create folders, and a failed write leaves no folder behind.
    QVERIFY(!QFileInfo::exists(dir.filePath(u"missing"_s)));
}

// ---------------------------------------------------------------------------
// Reading fields as strings

void Test_recordfile::readStrings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields");

    // A comma inside quotes belongs to the field; it does not split it.
    QTest::newRow("comma inside a string") << QByteArray("\"C:\\a,b\\c.html\"\r\n\"x\"\r\n")
                                           << QStringList{u"C:\\a,b\\c.html"_s, u"x"_s};
    QTest::newRow("bare 0") << QByteArray("0\r\n") << QStringList{u"0"_s};
    // A bare 0 and a quoted 0 read as the same string.
    QTest::newRow("quoted 0") << QByteArray("\"0\"\r\n") << QStringList{u"0"_s};
    QTest::newRow("CR LF") << QByteArray("\"a\"\r\n\"b\"\r\n") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("LF") << QByteArray("\"a\"\n\"b\"\n") << QStringList{u"a"_s, u"b"_s};
    // CR LF, LF alone and CR alone each end a record.
    QTest::newRow("lone CR") << QByteArray("\"a\"\r\"b\"\r") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("mixed endings, unquoted")
        << QByteArray("1\r2\n3\r\n4") << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    // A last record with no line end is still read.
    QTest::newRow("no final line end")
        << QByteArray("\"a\"\r\n\"b\"") << QStringList{u"a"_s, u"b"_s};
    // The field runs to the last quote on its line, so the inner quotes stay. This is how the
    // writer's unescaped quotes come back intact.
    QTest::newRow("quote inside a string, read to the last quote")
        << QByteArray("\"/tmp/say \"hi\".html\"\r\n\"next\"\r\n")
        << QStringList{u"/tmp/say \"hi\".html"_s, u"next"_s};
    // Without a closing quote, the field takes the rest of the line, comma included.
    QTest::newRow("no closing quote: rest of the line")
        << QByteArray("\"abc, def\r\n\"x\"\r\n") << QStringList{u"abc, def"_s, u"x"_s};
    // Unquoted fields lose spaces and tabs at both ends but keep the blank inside.
    QTest::newRow("blanks around an unquoted field")
        << QByteArray(" \t abc d \t\r\n") << QStringList{u"abc d"_s};
    // Blanks outside the quotes are dropped; blanks inside are kept.
    QTest::newRow("blanks kept inside quotes")
        << QByteArray("  \" a \t\"  \r\n") << QStringList{u" a \t"_s};
    QTest::newRow("unquoted fields split at commas")
        << QByteArray("a, b ,c\r\n") << QStringList{u"a"_s, u"b"_s, u"c"_s};
    // Text between the closing quote and the next comma is thrown away.
    QTest::newRow("comma after the closing quote starts the next field")
        << QByteArray("\"a\" junk, b\r\n") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("empty string record")
        << QByteArray("\"\"\r\n\"x\"\r\n") << QStringList{QString(), u"x"_s};
    // An empty line and a pair of quotes both read as an empty field.
    QTest::newRow("empty line is an empty field")
        << QByteArray("\r\n\"x\"\r\n") << QStringList{QString(), u"x"_s};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("UTF-8 Japanese")
        << QByteArray("\"\xe8\xa1\xa8.html\"\r\n") << QStringList{u"表.html"_s};
    // A leading UTF-8 byte order mark is skipped, not read into the first field.
    QTest::newRow("UTF-8 byte order mark skipped")
        << QByteArray("\xef\xbb\xbf\"a\"\r\n") << QStringList{u"a"_s};
}

void Test_recordfile::readStrings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);
    QCOMPARE(readAllStrings(bytes), fields);
}

void Test_recordfile::roundTrip_data()
{
    QTest::addColumn<QStringList>("strings");

    // For example, a",b is written as "a",b". Reading to the last quote gives a",b back. A lone
    // quote is written as three quotes and reads back as one.
    QTest::newRow("commas and quotes")
        << QStringList{u"a,b"_s, u"say \"hi\""_s, u"a\",b"_s, u"\""_s, u"ends with \""_s};
    QTest::newRow("blanks, zero, empty")
        << QStringList{u"  x \t"_s, u"0"_s, u"1"_s, QString(), u"-"_s};
    QTest::newRow("Japanese paths") << QStringList{u"/home/ユーザー/ホームページ/表示.html"_s,
                                                   u"お気に入り１"_s, u"C:\\ﾃｽﾄ\\ソース.htm"_s};
    // Twenty strings, mostly empty, shaped like five favorites of four fields each.
    QTest::newRow("favorite.ini shape") << QStringList{
        u"名前"_s, u"/"_s,    u"/web"_s, u"/web/a.html"_s, QString(), QString(),    QString(),
        QString(), QString(), QString(), QString(),        QString(), QString(),    QString(),
        QString(), QString(), u"最後"_s, u"/x"_s,          u"/x"_s,   u"/x/b.htm"_s};
}

void Test_recordfile::roundTrip()
{
    QFETCH(QStringList, strings);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"favorite.ini"_s);
    RecordWriter writer;
    for (const QString &s : strings)
        writer.addString(s);
    QVERIFY(writer.writeTo(path).ok());

    RecordReader reader;
    const Status opened = RecordReader::open(path, &reader);
    QVERIFY2(opened.ok(), qPrintable(opened.reason()));
    for (const QString &expected : strings) {
        // The field starts as "unread", so a read that claims success without setting the field
        // would be caught.
        QString field = u"unread"_s;
        QVERIFY(reader.readString(&field));
        QCOMPARE(field, expected);
    }
    // After exactly as many reads as records were written, the reader is at its end.
    QVERIFY(reader.atEnd());
}

void Test_recordfile::cp932Fallback_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields");

    // 表 is 0x95 0x5C in CP932: its second byte is a backslash.
    const QString path = u"C:\\ホームページ\\表示.html"_s;
    // The CP932 bytes are not valid UTF-8, so the whole file is read as CP932 and the path comes
    // back whole.
    QTest::newRow("Japanese path in CP932")
        << cp932(u"\"0\"\r\n\""_s + path + u"\"\r\n"_s) << QStringList{u"0"_s, path};
    // Each half-width katakana is a single CP932 byte that cannot stand alone in UTF-8.
    QTest::newRow("half-width katakana") << cp932(u"\"ｶﾀｶﾅ\"\r\n"_s) << QStringList{u"ｶﾀｶﾅ"_s};
    // A UTF-8 sequence cut short at the end makes the file CP932 as a whole, instead
    // of the cut character being dropped without notice.
    QStringDecoder fromCp932("Shift_JIS");
    const QString cutAsCp932 = fromCp932.decode(QByteArray("\xe8\xa1"));
    // Checks that the cut bytes decode to something in CP932, so that the row tests something.
    QVERIFY(!cutAsCp932.isEmpty());
    // The first field is valid UTF-8 on its own, yet it is also expected in its CP932 reading,
    // because the choice is made for the file as a whole.
    QTest::newRow("UTF-8 cut short at the end")
        << QByteArray("\"\xe8\xa1\xa8\"\r\n\"\xe8\xa1")
        << QStringList{fromCp932.decode(QByteArray("\xe8\xa1\xa8")), cutAsCp932};
}

void Test_recordfile::cp932Fallback()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);

    QCOMPARE(readAllStrings(bytes), fields);
}

// ---------------------------------------------------------------------------
// Reading numbers

void Test_recordfile::readInt16_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    QTest::newRow("window state") << QByteArray("2\r\n") << true << 2;
    QTest::newRow("zero") << QByteArray("0\r\n") << true << 0;
    QTest::newRow("negative") << QByteArray("-120\r\n") << true << -120;
    QTest::newRow("plus sign") << QByteArray("+7\r\n") << true << 7;
    QTest::newRow("blanks") << QByteArray("  9000 \t\r\n") << true << 9000;
    QTest::newRow("quoted number") << QByteArray("\"12\"\r\n") << true << 12;
    QTest::newRow("largest") << QByteArray("32767\r\n") << true << 32767;
    QTest::newRow("smallest") << QByteArray("-32768\r\n") << true << -32768;
    // 38400 is over the 16-bit limit of 32767, so the read fails.
    QTest::newRow("38400 does not fit") << QByteArray("38400\r\n") << false << 0;
    QTest::newRow("32768 does not fit") << QByteArray("32768\r\n") << false << 0;
    QTest::newRow("-32769 does not fit") << QByteArray("-32769\r\n") << false << 0;
    QTest::newRow("huge") << QByteArray("123456789012345678901234567890\r\n") << false << 0;
    // Fractions round to the nearest integer, with ties going to even: 2.5 gives 2, 3.5 gives 4,
    // -2.5 gives -2 and 0.5 gives 0.
    QTest::newRow("fraction rounds down") << QByteArray("2.4999\r\n") << true << 2;
    QTest::newRow("fraction rounds up") << QByteArray("2.51\r\n") << true << 3;
    QTest::newRow("half to even, down") << QByteArray("2.5\r\n") << true << 2;
    QTest::newRow("half to even, up") << QByteArray("3.5\r\n") << true << 4;
    QTest::newRow("negative half to even") << QByteArray("-2.5\r\n") << true << -2;
    QTest::newRow("half just above") << QByteArray("2.5000001\r\n") << true << 3;
    QTest::newRow("0.5 is 0") << QByteArray("0.5\r\n") << true << 0;
    QTest::newRow("fraction only") << QByteArray(".7\r\n") << true << 1;
    QTest::newRow("trailing point") << QByteArray("7.\r\n") << true << 7;
    // 32767.5 rounds to the even 32768, which does not fit. -32768.5 rounds to the even -32768,
    // which does.
    QTest::newRow("rounds out of range") << QByteArray("32767.5\r\n") << false << 0;
    QTest::newRow("rounds into range") << QByteArray("-32768.5\r\n") << true << -32768;
    // The unquoted comma ends the field, so the field is just "2" and reads as 2; the "5" is left
    // as the next field.
    QTest::newRow("comma is not a decimal separator") << QByteArray("2,5\r\n") << true << 2;
    QTest::newRow("letters") << QByteArray("abc\r\n") << false << 0;
    // The whole field must be a number. Trailing letters, an exponent or full-width digits make
    // the read fail.
    QTest::newRow("trailing letters") << QByteArray("12px\r\n") << false << 0;
    QTest::newRow("exponent") << QByteArray("1e3\r\n") << false << 0;
    QTest::newRow("point alone") << QByteArray(".\r\n") << false << 0;
    QTest::newRow("sign alone") << QByteArray("-\r\n") << false << 0;
    QTest::newRow("empty field") << QByteArray("\r\n") << false << 0;
    QTest::newRow("empty quoted") << QByteArray("\"\"\r\n") << false << 0;
    QTest::newRow("full-width digits") << QByteArray("\xef\xbc\x91\r\n") << false << 0;
}

void Test_recordfile::readInt16()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(int, value);

    // The German locale takes a comma as the decimal separator, so a locale aware parse would read
    // 2,5 differently from what the rows expect.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RecordReader reader(bytes);
    // The destination starts at 4321, so the check below can show that a failed read leaves it
    // untouched.
    qint16 destination = 4321;
    QCOMPARE(reader.readInt16(&destination), ok);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(int(destination), ok ? value : 4321);
}

void Test_recordfile::readInt32_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint32>("value");

    // 38400 does not fit 16 bits but does fit the 32-bit read.
    QTest::newRow("38400 fits") << QByteArray("38400\r\n") << true << 38400;
    QTest::newRow("largest") << QByteArray("2147483647\r\n") << true << 2147483647;
    QTest::newRow("smallest") << QByteArray("-2147483648\r\n") << true
                              << std::numeric_limits<qint32>::min();
    QTest::newRow("too large") << QByteArray("2147483648\r\n") << false << 0;
    // 100000.5 is a tie, so it rounds to the even 100000.
    QTest::newRow("half to even") << QByteArray("100000.5\r\n") << true << 100000;
    // A quoted field that is not a number fails, even in the 32-bit read.
    QTest::newRow("garbage") << QByteArray("\"x\"\r\n") << false << 0;
}

void Test_recordfile::readInt32()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(qint32, value);

    RecordReader reader(bytes);
    qint32 destination = 4321;
    QCOMPARE(reader.readInt32(&destination), ok);
    QCOMPARE(destination, ok ? value : 4321);
}

void Test_recordfile::failedNumberIsConsumed()
{
    // DATA.ini with a width that does not fit: the state and height read, the width
    // keeps its value, and the reader goes on with the next record.
    RecordReader reader(QByteArray("2\r\n9000\r\n38400\r\n5\r\n"));
    // The width starts at 111, so the check below can show that the failed read did not change it.
    qint16 state = 0, height = 0, width = 111, next = 0;
    QVERIFY(reader.readInt16(&state));
    QVERIFY(reader.readInt16(&height));
    QVERIFY(!reader.readInt16(&width));
    QCOMPARE(width, qint16(111));
    // The next read gets 5, so the failed width record was consumed and not read again.
    QVERIFY(reader.readInt16(&next));
    QCOMPARE(state, qint16(2));
    QCOMPARE(height, qint16(9000));
    QCOMPARE(next, qint16(5));
    QVERIFY(reader.atEnd());
}

void Test_recordfile::readsAtEndFailAndKeepDestinations()
{
    // favorite.ini with fewer records than expected: the first ones fill in order,
    // the rest keep what they held.
    RecordReader reader(QByteArray("\"one\"\r\n\"two\"\r\n"));
    QStringList favoriteFields{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    QList<bool> results;
    for (QString &field : favoriteFields)
        results.append(reader.readString(&field));
    // With two records, the first two reads succeed and the other two fail, and each failed read
    // leaves its field as it was.
    QCOMPARE(results, (QList<bool>{true, true, false, false}));
    QCOMPARE(favoriteFields, (QStringList{u"one"_s, u"two"_s, u"c"_s, u"d"_s}));
    QVERIFY(reader.atEnd());

    qint16 small = 17;
    qint32 large = 18;
    // Number reads at the end fail too, and leave their destinations as they were.
    QVERIFY(!reader.readInt16(&small));
    QVERIFY(!reader.readInt32(&large));
    QCOMPARE(small, qint16(17));
    QCOMPARE(large, 18);

    // A default-constructed reader holds no bytes and is at its end from the start.
    RecordReader empty;
    QString text = u"kept"_s;
    QVERIFY(empty.atEnd());
    QVERIFY(!empty.readString(&text));
    QCOMPARE(text, u"kept"_s);
}

// ---------------------------------------------------------------------------
// Files

void Test_recordfile::openMissingFileFailsAndCreatesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"property.ini"_s);

    // The reader already holds a record before open is called; only the Status is checked here.
    RecordReader reader(QByteArray("\"previous\"\r\n"));
    const Status opened = RecordReader::open(path, &reader);
    QVERIFY(!opened.ok());
    // The reason names the path, so a user can tell which file could not be opened.
    QVERIFY2(opened.reason().contains(path), qPrintable(opened.reason()));
    QVERIFY(!QFileInfo::exists(path));
    // The folder is still empty, hidden entries included: open created nothing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void Test_recordfile::openReadsRealFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"property.ini"_s);
    const QString document = u"/home/ユーザー/表.html"_s;
    // The first record is a bare 0, and the file is CP932 encoded, as it would be if written by
    // another program.
    QVERIFY(writeBytes(path, cp932(u"0\r\n\"/home/ユーザー\"\r\n\""_s + document + u"\"\r\n"_s)));

    RecordReader reader;
    QVERIFY(RecordReader::open(path, &reader).ok());
    QString first, second, third;
    QVERIFY(reader.readString(&first));
    QVERIFY(reader.readString(&second));
    QVERIFY(reader.readString(&third));
    QCOMPARE(first, u"0"_s);
    QCOMPARE(second, u"/home/ユーザー"_s);
    QCOMPARE(third, document);
    QVERIFY(reader.atEnd());
}

void Test_recordfile::hostileInputEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const qsizetype tenMegabytes = 10 * 1024 * 1024;
    QByteArray binary(64 * 1024, Qt::Uninitialized);
    // A fixed seed gives every run the same bytes, so a failure can be repeated.
    QRandomGenerator generator(20240607);
    for (char &c : binary)
        c = char(generator.bounded(256));
    QTest::newRow("random binary") << binary;
    QTest::newRow("NUL bytes") << QByteArray(4096, '\0');
    QTest::newRow("one 10 MB line") << QByteArray(tenMegabytes, 'x');
    QTest::newRow("10 MB of quotes") << QByteArray(tenMegabytes, '"');
    // The two-byte unit repeated tenMegabytes / 2 times gives ten megabytes; the four-byte unit
    // below is repeated tenMegabytes / 4 times.
    QTest::newRow("10 MB of quote-comma") << QByteArray("\",").repeated(tenMegabytes / 2);
    QTest::newRow("10 MB of short lines") << QByteArray("\"ab\r").repeated(tenMegabytes / 4);
    QTest::newRow("10 MB of blanks") << QByteArray(tenMegabytes, ' ');
}

void Test_recordfile::hostileInputEnds()
{
    QFETCH(QByteArray, bytes);

    // Every read consumes at least one character, so the reads end; numbers and
    // strings alternate so both conversions see the bytes.
    RecordReader reader(bytes);
    qsizetype reads = 0;
    QString text;
    qint16 number = 0;
    for (;;) {
        // Even reads take strings and odd reads take 16-bit numbers.
        const bool ok = (reads % 2 == 0) ? reader.readString(&text) : reader.readInt16(&number);
        // A failed read that is not at the end, such as a number that does not convert, keeps the
        // loop going.
        if (!ok && reader.atEnd())
            break;
        ++reads;
        // No more than one read per byte plus one final read is allowed. A read that consumed
        // nothing would exceed this and fail the test instead of looping forever.
        QVERIFY(reads <= bytes.size() + 1);
    }
    QVERIFY(reader.atEnd());
}

// Runs every private slot of Test_recordfile, including the settings file tests defined below.
QTEST_MAIN(Test_recordfile)
#include "tst_recordfile.moc"

// ---------------------------------------------------------------------------
// The three settings files

void Test_recordfile::stateFileLayout()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"property.ini"_s);
    // Each of the three lines is written as a quoted record, and the comma in the second path
    // stays inside its quotes.
    QVERIFY(
        settings::writeStateFile(path, {u"/tree"_s, u"/list, with comma"_s, u"/list/a.html"_s}));
    QCOMPARE(fileBytes(path),
             QByteArray("\"/tree\"\r\n\"/list, with comma\"\r\n\"/list/a.html\"\r\n"));
    settings::StateLines lines;
    QVERIFY(settings::readStateFile(path, &lines));
    QCOMPARE(lines, (settings::StateLines{u"/tree"_s, u"/list, with comma"_s, u"/list/a.html"_s}));
    // A missing file leaves the lines as they were.
    settings::StateLines untouched = {u"x"_s, u"y"_s, u"z"_s};
    // Reading a missing file fails and leaves all three lines as they were.
    QVERIFY(!settings::readStateFile(dir.filePath(u"missing.ini"_s), &untouched));
    QCOMPARE(untouched, (settings::StateLines{u"x"_s, u"y"_s, u"z"_s}));
}

// A record ends at its line's end: a path with a line break would come back as
// another path at the next start. It is not recorded, the file keeps the last
// state it could hold, and the reason shows where the break is.
void Test_recordfile::pathWithALineBreakIsNotRecorded_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("line feed") << u"/list/new\nline.html"_s;
    QTest::newRow("carriage return") << u"/list/new\rline.html"_s;
    QTest::newRow("both") << u"/list/new\r\nline.html"_s;
}

void Test_recordfile::pathWithALineBreakIsNotRecorded()
{
    QFETCH(QString, document);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"property.ini"_s);
    QVERIFY(settings::writeStateFile(path, {u"/tree"_s, u"/list"_s, u"/list/a.html"_s}));
    const QByteArray before = fileBytes(path);

    const Status written = settings::writeStateFile(path, {u"/tree"_s, u"/list"_s, document});
    QVERIFY(!written.ok());
    // Each row's break is shown as a single ⏎ in the reason, even the CR LF pair, and the reason
    // names the line break.
    QVERIFY2(written.reason().contains(u"/list/new⏎line.html"_s), qPrintable(written.reason()));
    QVERIFY2(written.reason().contains(u"改行"_s), qPrintable(written.reason()));
    // The failed write left the file's bytes exactly as they were before.
    QCOMPARE(fileBytes(path), before);
    settings::StateLines lines;
    QVERIFY(settings::readStateFile(path, &lines));
    // The next start would still find the last document that could be recorded.
    QCOMPARE(lines[2], u"/list/a.html"_s);
}

void Test_recordfile::favoritesFileLayout()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"favorite.ini"_s);
    settings::Favorites favorites;
    for (int slot = 0; slot < 5; ++slot)
        for (int field = 0; field < 4; ++field)
            favorites[field][slot] = u"%1.%2"_s.arg(slot).arg(field);
    QVERIFY(settings::writeFavoritesFile(path, favorites));
    // Slot by slot, the four fields of each in order: record = slot * 4 + field + 1.
    const QStringList records = readAllStrings(fileBytes(path));
    QCOMPARE(records.size(), 20);
    QCOMPARE(records.at(0), u"0.0"_s);
    // Zero-based, slot 3 field 2 is record 14, which holds "3.2".
    QCOMPARE(records.at(4 * 3 + 2), u"3.2"_s);
    QCOMPARE(records.at(19), u"4.3"_s);
    settings::Favorites read;
    QVERIFY(settings::readFavoritesFile(path, &read));
    QCOMPARE(read, favorites);
}

void Test_recordfile::shortFavoritesFileFillsInRecordOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"favorite.ini"_s);
    // Five records fill slot 0's four fields, then the first field of slot 1.
    QVERIFY(writeBytes(path, "\"name\"\r\n\"/tree\"\r\n\"/list\"\r\n\"/doc\"\r\n\"second\"\r\n"));
    settings::Favorites favorites;
    favorites[1][1] = u"kept"_s;
    // A short file still counts as read.
    QVERIFY(settings::readFavoritesFile(path, &favorites));
    QCOMPARE(favorites[0][0], u"name"_s);
    QCOMPARE(favorites[3][0], u"/doc"_s);
    QCOMPARE(favorites[0][1], u"second"_s);
    // Field 1 of slot 1 had no record, so it keeps its old value.
    QCOMPARE(favorites[1][1], u"kept"_s);
}

void Test_recordfile::placementFileLayout()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DATA.ini"_s);
    // The state is 16 bits, but height and width are wider, so 38400 fits as a width.
    QVERIFY(settings::writePlacementFile(path, 2, 9165, 38400));
    QCOMPARE(fileBytes(path), QByteArray("2\r\n9165\r\n38400\r\n"));
    settings::Placement placement;
    QVERIFY(settings::readPlacementFile(path, &placement));
    QCOMPARE(placement.state, qint16(2));
    QCOMPARE(placement.height, 9165);
    QCOMPARE(placement.width, 38400);
}

void Test_recordfile::placementRecordsConvertEachOnTheirOwn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("width");
    // What does not convert keeps the value it had: 1, 100, 200.
    QTest::newRow("all") << QByteArray("0\r\n6000\r\n9000\r\n") << true << 0 << 6000 << 9000;
    QTest::newRow("state out of 16 bits")
        << QByteArray("40000\r\n6000\r\n9000\r\n") << true << 1 << 6000 << 9000;
    // Neither nan nor 1e308 converts, and no record converts in this row, so it is the only row
    // where the read returns false.
    QTest::newRow("not numbers") << QByteArray("x\r\nnan\r\n1e308\r\n") << false << 1 << 100 << 200;
    // A file with only the state record still counts as read; height and width keep their values.
    QTest::newRow("short") << QByteArray("2\r\n") << true << 2 << 100 << 200;
}

void Test_recordfile::placementRecordsConvertEachOnTheirOwn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QFETCH(int, state);
    QFETCH(int, height);
    QFETCH(int, width);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"DATA.ini"_s);
    QVERIFY(writeBytes(path, bytes));
    // Starting values of 1, 100 and 200 show which fields a read left unchanged.
    settings::Placement placement{1, 100, 200};
    QCOMPARE(bool(settings::readPlacementFile(path, &placement)), read);
    QCOMPARE(int(placement.state), state);
    QCOMPARE(placement.height, height);
    QCOMPARE(placement.width, width);
}
