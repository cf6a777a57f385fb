// Rules of the core that need no window: the windowless file list, the path rules
// of the file chooser and the replace scan.
#include "common/displaytext.h"
#include "editing/replacescan.h"
#include "files/filelist.h"
#include "files/pathrules.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Creates the file at path, or empties an existing one, and writes a one-line HTML body. It
// returns true only when the open succeeded and at least one byte was written. The && skips the
// write when open fails, and QFile closes the file when it goes out of scope.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("<html></html>\n") > 0;
}

// A folder holding the given HTML files, for the tests that only need a list.
bool makeFiles(const QTemporaryDir &dir, const QStringList &names)
{
    // Stops at the first file that cannot be written and reports false. Files made before it stay
    // in the folder until the QTemporaryDir removes it.
    for (const QString &name : names) {
        if (!touch(dir.filePath(name)))
            return false;
    }
    return true;
}

} // namespace

// Each private slot is a test case that QTEST_MAIN runs. A slot ending in _data adds the rows that
// QFETCH reads in the slot of the same name without the suffix, which then runs once per row.
class Test_corerules : public QObject {
    Q_OBJECT
private slots:
    // The file list
    void listsMatchingFiles_data();
    void listsMatchingFiles();
    void sortsStably_data();
    void sortsStably();
    void otherPatterns_data();
    void otherPatterns();
    void folderThatCannotBeListedKeepsTheList_data();
    void folderThatCannotBeListedKeepsTheList();
    void unreadableFolderKeepsTheList();
    void setListIndexRaisesClick();
    void badIndexChangesNothing_data();
    void badIndexChangesNothing();
    void listingClearsSelectionWithoutClick();
    void refreshPicksUpChanges();
    void listsRootFolder();

    // Path rules
    void deriveFileFolder_data();
    void deriveFileFolder();

    // Replacing
    void shortenedForDisplay_data();
    void shortenedForDisplay();

    void replaceEvery_data();
    void replaceEvery();
};

// ---------------------------------------------------------------------------
// The file list

void Test_corerules::listsMatchingFiles_data()
{
    // Chooses how listsMatchingFiles creates the entry under test. All rows use one of the five
    // kinds handled there.
    QTest::addColumn<QString>("kind"); // file, folder, link-to-file, link-to-folder, broken-link
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");

    // With the default pattern "*.html;*.htm", the suffix is matched without regard to case. Names
    // that start with a dot are listed too. The suffix must be exactly .html or .htm, so longer
    // suffixes, trailing .bak and full-width letters are not matched.
    QTest::newRow("html") << u"file"_s << u"a.html"_s << true;
    QTest::newRow("htm") << u"file"_s << u"a.htm"_s << true;
    QTest::newRow("upper case") << u"file"_s << u"A.HTML"_s << true;
    QTest::newRow("mixed case") << u"file"_s << u"b.Htm"_s << true;
    QTest::newRow("dot file") << u"file"_s << u".html"_s << true;
    QTest::newRow("hidden page") << u"file"_s << u".draft.htm"_s << true;
    QTest::newRow("Japanese name") << u"file"_s << u"日本語のページ.HTML"_s << true;
    QTest::newRow("spaces and commas") << u"file"_s << u"a b, c.html"_s << true;
    QTest::newRow("backup") << u"file"_s << u"c.html.bak"_s << false;
    QTest::newRow("xhtml") << u"file"_s << u"d.xhtml"_s << false;
    QTest::newRow("shtml") << u"file"_s << u"e.shtml"_s << false;
    QTest::newRow("htmx") << u"file"_s << u"f.htmx"_s << false;
    QTest::newRow("no dot") << u"file"_s << u"html"_s << false;
    QTest::newRow("text") << u"file"_s << u"g.txt"_s << false;
    QTest::newRow("full-width extension") << u"file"_s << u"h.ｈｔｍｌ"_s << false;
    QTest::newRow("folder named like a page") << u"folder"_s << u"x.html"_s << false;
    // The link's own name is matched even though its target is sub/target.txt. A link is listed
    // when it resolves to a file, and not when it points to a folder or to nothing.
    QTest::newRow("link to a page") << u"link-to-file"_s << u"link.html"_s << true;
    QTest::newRow("link to a folder") << u"link-to-folder"_s << u"dirlink.html"_s << false;
    QTest::newRow("broken link") << u"broken-link"_s << u"gone.html"_s << false;
}

void Test_corerules::listsMatchingFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, listed);

    // The QTemporaryDir removes its folder, with everything made in it, when the test returns.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder sub matches no pattern, so it never counts toward ListCount.
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
    // Beside the entry under test, a target for the links and a page that is always listed.
    QVERIFY(touch(dir.filePath(u"sub/target.txt"_s)));
    // index.html must appear in every row, so a row whose entry is not listed still shows that the
    // listing itself worked.
    QVERIFY(touch(dir.filePath(u"index.html"_s)));

    const QString path = dir.filePath(name);
    // Symbolic links are made with QFile::link. Where the platform cannot make them, the QVERIFY
    // fails the row.
    if (kind == u"file")
        QVERIFY(touch(path));
    else if (kind == u"folder")
        QVERIFY(QDir(dir.path()).mkdir(name));
    else if (kind == u"link-to-file")
        QVERIFY(QFile::link(dir.filePath(u"sub/target.txt"_s), path));
    else if (kind == u"link-to-folder")
        QVERIFY(QFile::link(dir.filePath(u"sub"_s), path));
    else if (kind == u"broken-link")
        QVERIFY(QFile::link(dir.filePath(u"missing.txt"_s), path));

    FileList list;
    const Status listedStatus = list.setPath(dir.path());
    QVERIFY2(listedStatus.ok(), qPrintable(listedStatus.reason()));
    QVERIFY(list.names().contains(u"index.html"_s));
    QCOMPARE(list.names().contains(name), listed);
    // Exactly 2 when listed (index.html plus the entry) and 1 otherwise, which shows that sub, its
    // target and anything else stay out.
    QCOMPARE(list.ListCount(), listed ? 2 : 1);
}

void Test_corerules::sortsStably_data()
{
    // A long list is sorted in parts and joined: the order must be the same.
    QTest::addColumn<int>("pairs"); // of other names, "ZZ-n.HTML" and "zz-n.html"
    // With 0 pairs only the fixed names are sorted. With 10000 pairs, 20,000 more names are added.
    QTest::newRow("a few names") << 0;
    QTest::newRow("among 20,000 others") << 10000;
}

void Test_corerules::sortsStably()
{
    QFETCH(int, pairs);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Created in an order unlike the sorted one.
    QVERIFY(makeFiles(dir, {u"b.html"_s, u"C.htm"_s, u"a.html"_s, u"_x.html"_s, u"9.html"_s,
                            u"A.html"_s, u"10.html"_s, u"B.HTML"_s, u"ä.html"_s, u"Ä.html"_s,
                            u"あ.html"_s, u"Ab.html"_s, u"aB.html"_s,
                            // Long names alike in their first 16 characters.
                            u"chapter-0123456-b.html"_s, u"chapter-0123456-a.html"_s,
                            u"Chapter-0123456-A.html"_s, u"chapter-0123456-a.htm"_s}));
    // others ends up in sorted order: ascending numbers, with "ZZ-" before "zz-" for each number.
    QStringList others;
    // Files are created from the highest number down, so creation order differs from sorted order.
    // Prepending in reverse builds others ascending. For pairs = 2, i = 1 gives [ZZ-00001.HTML,
    // zz-00001.html], then i = 0 gives [ZZ-00000.HTML, zz-00000.html, ZZ-00001.HTML,
    // zz-00001.html].
    for (int i = pairs - 1; i >= 0; --i) {
        // The number is padded to five digits with zeros, so 42 becomes "00042" and character
        // order matches numeric order.
        const QString number = u"%1"_s.arg(i, 5, 10, QChar(u'0'));
        QVERIFY(touch(dir.filePath(u"zz-"_s + number + u".html"_s)));
        QVERIFY(touch(dir.filePath(u"ZZ-"_s + number + u".HTML"_s)));
        others.prepend(u"zz-"_s + number + u".html"_s);
        others.prepend(u"ZZ-"_s + number + u".HTML"_s);
    }

    FileList list;
    QVERIFY(list.setPath(dir.path()).ok());
    // Case-insensitive order, ties broken by the exact name.
    QStringList expected{u"10.html"_s,
                         u"9.html"_s,
                         u"_x.html"_s,
                         u"A.html"_s,
                         u"a.html"_s,
                         u"Ab.html"_s,
                         u"aB.html"_s,
                         u"B.HTML"_s,
                         u"b.html"_s,
                         u"C.htm"_s,
                         u"chapter-0123456-a.htm"_s,
                         u"Chapter-0123456-A.html"_s,
                         u"chapter-0123456-a.html"_s,
                         u"chapter-0123456-b.html"_s,
                         u"Ä.html"_s,
                         u"ä.html"_s,
                         u"あ.html"_s};
    // Index 14 is just after "chapter-0123456-b.html": ignoring case, "zz-" sorts after "chapter"
    // and before "Ä".
    for (qsizetype i = 0; i < others.size(); ++i)
        expected.insert(14 + i, others.at(i));
    QCOMPARE(list.names(), expected);

    // Listing again gives the very same order.
    QVERIFY(list.Refresh().ok());
    QCOMPARE(list.names(), expected);
}

void Test_corerules::otherPatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");

    // Patterns are separated by semicolons. Blanks around parts are trimmed and empty parts
    // ignored. "?" stands for one character. Each part must match the whole name, so "index.*"
    // does not take xindex.html. "*" takes every file but not the subfolder. Results stay sorted
    // case-insensitively.
    QTest::newRow("single suffix") << u"*.txt"_s << QStringList{u"notes.TXT"_s};
    QTest::newRow("blanks and empty parts")
        << u" *.htm ;; *.txt "_s << QStringList{u"b.htm"_s, u"INDEX.HTM"_s, u"notes.TXT"_s};
    QTest::newRow("wildcard with a question mark")
        << u"?.htm*"_s << QStringList{u"a.html"_s, u"b.htm"_s};
    QTest::newRow("name and any extension")
        << u"index.*"_s << QStringList{u"INDEX.HTM"_s, u"index.html"_s};
    QTest::newRow("everything") << u"*"_s
                                << QStringList{u"a.html"_s,     u"b.htm"_s,     u"INDEX.HTM"_s,
                                               u"index.html"_s, u"notes.TXT"_s, u"xindex.html"_s};
}

void Test_corerules::otherPatterns()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir, {u"a.html"_s, u"b.htm"_s, u"index.html"_s, u"INDEX.HTM"_s,
                            u"xindex.html"_s, u"notes.TXT"_s}));
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));

    FileList list;
    // The default pattern is in place before any folder is set.
    QCOMPARE(list.Pattern(), u"*.html;*.htm"_s);
    QVERIFY(list.setPath(dir.path()).ok());
    // The five files are a.html, b.htm, index.html, INDEX.HTM and xindex.html. notes.TXT and the
    // folder are left out.
    QCOMPARE(list.ListCount(), 5);
    // Changing the pattern lists the folder again.
    list.setPattern(pattern);
    QCOMPARE(list.Pattern(), pattern);
    QCOMPARE(list.names(), expected);
}

void Test_corerules::folderThatCannotBeListedKeepsTheList_data()
{
    // An empty relative path turns into a null path rather than the temporary folder itself.
    QTest::addColumn<QString>("relative"); // inside the temporary folder; empty = empty path
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing folder") << u"missing"_s << u"フォルダーがありません"_s;
    QTest::newRow("missing parent") << u"missing/deeper"_s << u"フォルダーがありません"_s;
    QTest::newRow("a file, not a folder") << u"a.html"_s << u"フォルダーではありません"_s;
    // An empty reason always passes the contains check, so for the empty path only the fixed
    // prefix is checked. The path part of that prefix is empty.
    QTest::newRow("empty path") << QString() << QString();
}

void Test_corerules::folderThatCannotBeListedKeepsTheList()
{
    QFETCH(QString, relative);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir, {u"a.html"_s, u"b.html"_s}));

    FileList list;
    QVERIFY(list.setPath(dir.path()).ok());
    QVERIFY(list.setListIndex(1).ok());
    // The spy starts after the earlier selection, so it counts only clicks caused by the failing
    // setPath.
    QSignalSpy clicks(&list, &FileList::Click);

    const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
    const Status listed = list.setPath(path);
    QVERIFY(!listed.ok());
    // Every failure reason starts with the same prefix, then the requested path, then the detail
    // in parentheses.
    QVERIFY2(listed.reason().startsWith(u"フォルダーを一覧できません: "_s + path + u" ("_s),
             qPrintable(listed.reason()));
    QVERIFY2(listed.reason().contains(reason), qPrintable(listed.reason()));

    // A failed setPath leaves the folder, names, index and file name as they were, and emits no
    // Click.
    QCOMPARE(list.Path(), dir.path());
    QCOMPARE(list.names(), (QStringList{u"a.html"_s, u"b.html"_s}));
    QCOMPARE(list.ListIndex(), 1);
    QCOMPARE(list.FileName(), u"b.html"_s);
    QCOMPARE(clicks.count(), 0);
}

void Test_corerules::unreadableFolderKeepsTheList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir, {u"a.html"_s}));
    const QString locked = dir.filePath(u"locked"_s);
    QVERIFY(QDir(dir.path()).mkdir(u"locked"_s));
    QVERIFY(touch(locked + u"/b.html"_s));
    // The owner keeps write and search permission but loses read, so the folder's entries cannot
    // be listed.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Declared after dir, the guard is destroyed first. So read permission is back on every way
    // out, including QSKIP and failed checks, before the temporary folder is removed.
    auto restore = qScopeGuard([&] {
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    });
    // When the current user can still list the folder, the failure cannot be produced, so the test
    // is skipped.
    if (QDir(locked).entryList(QDir::Files).contains(u"b.html"_s))
        QSKIP("this user reads folders whatever their permissions (root)");

    FileList list;
    QVERIFY(list.setPath(dir.path()).ok());
    const Status listed = list.setPath(locked);
    QVERIFY(!listed.ok());
    QCOMPARE(listed.reason(),
             u"フォルダーを一覧できません: "_s + locked + u" (許可がありません)"_s);
    QCOMPARE(list.Path(), dir.path());
    QCOMPARE(list.names(), QStringList{u"a.html"_s});
}

void Test_corerules::setListIndexRaisesClick()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir, {u"a.html"_s, u"b.htm"_s}));
    FileList list;
    QVERIFY(list.setPath(dir.path()).ok());
    // setPath leaves nothing selected, so the file name is empty.
    QCOMPARE(list.FileName(), QString());

    // The click sees the new index already in place, as the selection handlers rely on.
    QStringList seen;
    // The lambda reads FileName at the moment Click is emitted. seen therefore shows that the
    // index was already stored before the signal went out.
    connect(&list, &FileList::Click, &list, [&] { seen.append(list.FileName()); });

    QVERIFY(list.setListIndex(1).ok());
    QCOMPARE(list.ListIndex(), 1);
    QCOMPARE(list.FileName(), u"b.htm"_s);
    // Setting the same index again is not skipped and still emits Click.
    QVERIFY(list.setListIndex(1).ok()); // unchanged index: still a click
    QVERIFY(list.setListIndex(0).ok());
    // -1 is a valid index: it clears the selection, and the click it raises sees an empty file
    // name.
    QVERIFY(list.setListIndex(-1).ok());
    QCOMPARE(list.ListIndex(), -1);
    QCOMPARE(list.FileName(), QString());
    // Four calls gave four clicks, in call order.
    QCOMPARE(seen, (QStringList{u"b.htm"_s, u"b.htm"_s, u"a.html"_s, QString()}));
}

void Test_corerules::badIndexChangesNothing_data()
{
    QTest::addColumn<int>("index");
    // With two files, valid indexes run from -1 to 1, so 2 is the first out of range.
    QTest::newRow("one past the end") << 2;
    QTest::newRow("far past the end") << 1000;
    QTest::newRow("below -1") << -2;
}

void Test_corerules::badIndexChangesNothing()
{
    QFETCH(int, index);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir, {u"a.html"_s, u"b.html"_s}));
    FileList list;
    QVERIFY(list.setPath(dir.path()).ok());
    QVERIFY(list.setListIndex(0).ok());
    QSignalSpy clicks(&list, &FileList::Click);

    const Status selected = list.setListIndex(index);
    QVERIFY(!selected.ok());
    // The reason names the rejected index, e.g. 1000 for the second row.
    QCOMPARE(selected.reason(), u"一覧に番号 %1 の項目がありません"_s.arg(index));
    QCOMPARE(list.ListIndex(), 0);
    QCOMPARE(list.FileName(), u"a.html"_s);
    QCOMPARE(clicks.count(), 0);

    // An empty list has no index 0 either.
    FileList empty;
    QVERIFY(!empty.setListIndex(0).ok());
    QCOMPARE(empty.ListIndex(), -1);
}

void Test_corerules::listingClearsSelectionWithoutClick()
{
    QTemporaryDir first, second;
    QVERIFY(first.isValid() && second.isValid());
    QVERIFY(makeFiles(first, {u"a.html"_s, u"b.html"_s}));
    QVERIFY(makeFiles(second, {u"c.txt"_s}));

    FileList list;
    QVERIFY(list.setPath(first.path()).ok());
    QVERIFY(list.setListIndex(1).ok());
    QSignalSpy clicks(&list, &FileList::Click);

    // A folder without pages gives an empty list.
    QVERIFY(list.setPath(second.path()).ok());
    QCOMPARE(list.Path(), second.path());
    QCOMPARE(list.ListCount(), 0);
    QCOMPARE(list.ListIndex(), -1);
    QCOMPARE(list.FileName(), QString());

    // Returning to the first folder does not restore its earlier index of 1.
    QVERIFY(list.setPath(first.path()).ok());
    QCOMPARE(list.ListCount(), 2);
    QCOMPARE(list.ListIndex(), -1);
    QCOMPARE(clicks.count(), 0);
}

void Test_corerules::refreshPicksUpChanges()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeFiles(dir, {u"b.html"_s, u"old.html"_s}));
    FileList list;
    // Refresh fails while no folder has been set.
    QVERIFY(!list.Refresh().ok()); // nothing listed yet
    QVERIFY(list.setPath(dir.path()).ok());
    QVERIFY(list.setListIndex(0).ok());

    QVERIFY(touch(dir.filePath(u"a.html"_s)));
    QVERIFY(QFile::remove(dir.filePath(u"old.html"_s)));
    QSignalSpy clicks(&list, &FileList::Click);
    // Refresh resets the selection to -1 without a Click, even though b.html, the file at index 0,
    // is still present.
    QVERIFY(list.Refresh().ok());
    QCOMPARE(list.names(), (QStringList{u"a.html"_s, u"b.html"_s}));
    QCOMPARE(list.ListIndex(), -1);
    QCOMPARE(clicks.count(), 0);

    // The folder gone: refreshing fails and the list stays.
    const QString path = dir.path();
    QVERIFY(list.setListIndex(1).ok());
    // Deletes the folder and its files, so the next Refresh finds no folder.
    QVERIFY(dir.remove());
    const Status refreshed = list.Refresh();
    QVERIFY(!refreshed.ok());
    // Like setPath, a failed Refresh keeps the path, names and index, and its reason names the
    // folder.
    QVERIFY(refreshed.reason().contains(path));
    QCOMPARE(list.Path(), path);
    QCOMPARE(list.names(), (QStringList{u"a.html"_s, u"b.html"_s}));
    QCOMPARE(list.ListIndex(), 1);
}

void Test_corerules::listsRootFolder()
{
    FileList list;
    // Assumes the root folder can be listed by the user running the test.
    const Status listed = list.setPath(u"/"_s);
    QVERIFY2(listed.ok(), qPrintable(listed.reason()));
    QCOMPARE(list.Path(), u"/"_s);
    QCOMPARE(list.ListIndex(), -1);
    // A document in the root gets one separator.
    QCOMPARE(paths::join(paths::deriveFileFolder(list.Path()), u"a.html"_s), u"/a.html"_s);
}

// ---------------------------------------------------------------------------
// Path rules

void Test_corerules::deriveFileFolder_data()
{
    QTest::addColumn<QString>("listFolder");
    QTest::addColumn<QString>("fileFolder");
    QTest::addColumn<QString>("document"); // fileFolder joined with "a.html"

    // Only the root changes: it becomes empty so that join supplies the single separator. Other
    // folders pass through unchanged, and join puts one "/" before the name.
    QTest::newRow("root") << u"/"_s << QString() << u"/a.html"_s;
    QTest::newRow("folder") << u"/web"_s << u"/web"_s << u"/web/a.html"_s;
    QTest::newRow("nested folder")
        << u"/home/ユーザー/web"_s << u"/home/ユーザー/web"_s << u"/home/ユーザー/web/a.html"_s;
}

void Test_corerules::deriveFileFolder()
{
    QFETCH(QString, listFolder);
    QFETCH(QString, fileFolder);
    QFETCH(QString, document);

    QCOMPARE(paths::deriveFileFolder(listFolder), fileFolder);
    QCOMPARE(paths::join(paths::deriveFileFolder(listFolder), u"a.html"_s), document);
}

// ---------------------------------------------------------------------------
// Text for one line of the window

void Test_corerules::shortenedForDisplay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // U+1D11E is outside the Basic Multilingual Plane, so QString stores it as a surrogate pair of
    // two UTF-16 units.
    const QString clef = u"\U0001D11E"_s; // one character, two code units
    QTest::newRow("short") << u"abcdefghij"_s << u"abcdefghij"_s;
    // The limit is 10 units. "abcdefghijk" has 11, so it keeps a 4-unit head, the ellipsis and a
    // 5-unit tail: 4 + 1 + 5 = 10.
    QTest::newRow("cut in the middle") << u"abcdefghijk"_s << u"abcd…ghijk"_s;
    // The text has 12 units. A 4-unit head would end in the pair's first half, so the head keeps 3
    // and the tail takes 6 ("fghijk"), still 10 in all.
    QTest::newRow("pair at the head's end") << (u"abc"_s + clef + u"efghijk"_s) << u"abc…fghijk"_s;
    // The text has 11 units. A 5-unit tail would start with the pair's second half, so the tail
    // keeps 4 ("hijk") and the head stays at 4, giving 9.
    QTest::newRow("pair at the tail's start") << (u"abcde"_s + clef + u"hijk"_s) << u"abcd…hijk"_s;
}

void Test_corerules::shortenedForDisplay()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(::shortenedForDisplay(text, 10), shown);
}

// ---------------------------------------------------------------------------
// Replacing

void Test_corerules::replaceEvery_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");

    QTest::newRow("exact case only") << u"abcABCabc"_s << u"abc"_s << u"x"_s << u"xABCx"_s;
    // The scan resumes after each inserted text, so "aa" replacing "a" in "aaa" gives six a's
    // instead of looping.
    QTest::newRow("inserted text not searched again")
        << u"aaa"_s << u"a"_s << u"aa"_s << u"aaaaaa"_s;
    // Matches are taken left to right without overlap: "aa" at offset 0 becomes "b", and the scan
    // resumes at offset 2, where only "a" is left.
    QTest::newRow("left to right, no overlaps") << u"aaa"_s << u"aa"_s << u"b"_s << u"ba"_s;
    QTest::newRow("empty search leaves the text") << u"abc"_s << QString() << u"x"_s << u"abc"_s;
    QTest::newRow("empty replacement deletes")
        << u"a<br>b<br>"_s << u"<br>"_s << QString() << u"ab"_s;
    QTest::newRow("no match") << u"abc"_s << u"d"_s << u"x"_s << u"abc"_s;
    // Matching compares the UTF-8 bytes exactly, so full-width letters and half-width katakana
    // never match their other-width forms.
    QTest::newRow("full-width and half-width differ")
        << u"ＡＢＣとABCとｶﾅとカナ"_s << u"ABC"_s << u"x"_s << u"ＡＢＣとxとｶﾅとカナ"_s;
    QTest::newRow("half-width katakana only") << u"ｶﾅとカナ"_s << u"ｶﾅ"_s << u"k"_s << u"kとカナ"_s;
    // Replacing the whole text with nothing gives an empty result, which counts as a change.
    QTest::newRow("whole text") << u"abc"_s << u"abc"_s << QString() << QString();
}

void Test_corerules::replaceEvery()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);

    // False when nothing changes.
    QByteArray utf8;
    // The text, search and replacement go in as UTF-8 bytes, and the result is written through the
    // pointer. The return value says whether anything was replaced.
    const bool changed =
        replaceEveryUtf8(text.toUtf8(), search.toUtf8(), replacement.toUtf8(), &utf8);
    // The rows with no match and with an empty search expect false, because their expected text
    // equals the input.
    QCOMPARE(changed, expected != text);
    // The output is checked only when a change was reported. On false the test reads nothing from
    // utf8.
    if (changed)
        QCOMPARE(utf8, expected.toUtf8());
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(Test_corerules)
#include "tst_corerules.moc"
