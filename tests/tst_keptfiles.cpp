// What the window tells of files it keeps as the user set them: a read-only page
// is not saved, a name the system cannot show opens and saves nothing, a path the
// settings file cannot hold is not recorded, and a safety copy left by a save that
// was cut short is shown to the user at the next start and at the page's opening.
#include "common/fileio.h"
#include "components/sourceeditor.h"
#include "support/testfiles.h"
#include "support/windowfixture.h"
#include "window/controls.h"
#include "window/form1.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestKeptFiles : public QObject, WindowFixture {
    Q_OBJECT
    // The user's cache, where the safety copies are kept.
    QTemporaryDir m_cache;

    [[nodiscard]] bool openFolder(const QString &folder)
    {
        if (!window->isVisible())
            HELPER_CHECK(showWindow());
        HELPER_CHECK(window->Dir1->setPath(folder));
        return true;
    }

    int rowOf(const QString &name) const { return int(window->Combo1->entries().indexOf(name)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_cache.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    }
    void init() { startWindowTest(); }
    void cleanup()
    {
        endWindowTest();
        QDir(safetyCopyFolder()).removeRecursively();
    }

    void readOnlyPageIsNotSaved()
    {
        sandbox->write(u"site/a.html"_s, "<p>a</p>\n");
        const QString page = sandbox->path(u"site/a.html"_s);
        QVERIFY(
            QFile::setPermissions(page, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(openFolder(sandbox->path(u"site"_s)));
        QVERIFY(doubleClickEntry(0));
        window->RichTextBox1->setFocus();
        QTest::keyClick(window->RichTextBox1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(window->RichTextBox1, u"edit"_s);
        QVERIFY(window->saveTarget().contains(u"未保存"_s));

        QVERIFY(press(window->Command1));

        QCOMPARE(sandbox->read(u"site/a.html"_s), QByteArray("<p>a</p>\n"));
        QVERIFY2(window->message().contains(u"読み取り専用"_s), qPrintable(window->message()));
        QVERIFY2(window->message().contains(page), qPrintable(window->message()));
        QVERIFY(window->saveTarget().contains(u"未保存"_s));
        QCOMPARE(QDir(sandbox->path(u"site"_s)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"a.html"_s});
    }

    // A name made by another program that is not text in the system's encoding is
    // listed with replacement characters; opening it says why it cannot be
    // opened, and 保存・更新 makes no second file under the listed name.
    void nameTheSystemCannotShowOpensAndSavesNothing()
    {
#ifndef Q_OS_UNIX
        QSKIP("names of raw bytes are those of Unix");
#else
        sandbox->write(u"site/a.html"_s, "<p>a</p>\n");
        const QString folder = sandbox->path(u"site"_s);
        const QByteArray raw = QFile::encodeName(folder) + "/bad\xff\xfe.html";
        QVERIFY(writeUnderRawName(raw, "<p>bad</p>\n"));
        auto removeRaw = qScopeGuard([&] { ::unlink(raw.constData()); });
        QVERIFY(openFolder(folder));
        QVERIFY(doubleClickEntry(rowOf(u"a.html"_s)));
        QCOMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
        const int row = rowOf(u"bad\uFFFD\uFFFD.html"_s);
        QVERIFY2(row >= 0, qPrintable(window->Combo1->entries().join(u", "_s)));

        QVERIFY(doubleClickEntry(row));
        QVERIFY2(window->message().contains(u"表せない"_s), qPrintable(window->message()));
        QCOMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);

        QVERIFY(press(window->Command1));
        QVERIFY2(window->message().contains(u"表せない"_s), qPrintable(window->message()));
        QCOMPARE(namesOnDisk(folder).size(), 2);
        QCOMPARE(sandbox->read(u"site/a.html"_s), QByteArray("<p>a</p>\n"));
#endif
    }

    // A page whose name holds a line break opens, but the state file cannot hold
    // its path: the last path it could hold stays, and the status bar says why.
    void pathTheStateFileCannotHoldIsNotRecorded()
    {
        sandbox->write(u"site/a.html"_s, "<p>a</p>\n");
        sandbox->write(u"site/new\nline.html"_s, "<p>new line</p>\n");
        const QString folder = sandbox->path(u"site"_s);
        QVERIFY(openFolder(folder));
        QVERIFY(doubleClickEntry(rowOf(u"a.html"_s)));
        const QByteArray recorded = sandbox->read(u"property.ini"_s);
        QVERIFY(recorded.endsWith("a.html\"\r\n"));

        QVERIFY(doubleClickEntry(rowOf(u"new\nline.html"_s)));
        QCOMPARE(window->RichTextBox1->Text(), u"<p>new line</p>\n"_s);
        QCOMPARE(sandbox->read(u"property.ini"_s), recorded);
        QVERIFY2(window->message().contains(u"改行"_s), qPrintable(window->message()));

        // The next start comes back to the page it could record.
        makeWindow();
        QVERIFY(showWindow());
        QCOMPARE(window->CurrentFile(), sandbox->path(u"site/a.html"_s));
        QCOMPARE(window->RichTextBox1->Text(), u"<p>a</p>\n"_s);
    }

    // A write in place cut short left the page's old content in a safety copy:
    // the next start says where it is and from when, so does opening the page,
    // and only then may the page's next save remove it.
    void safetyCopyIsToldAtStartAndAtOpening()
    {
        sandbox->write(u"site/a.html"_s, "<p>half of a w");
        const QString page = sandbox->path(u"site/a.html"_s);
        const QString copy =
            leaveSafetyCopy(page, "<p>half of a whole write</p>\n", "<p>the old content</p>\n");
        QVERIFY(!copy.isEmpty());
        sandbox->writeState(sandbox->path(u"site"_s), sandbox->path(u"site"_s), page);

        QVERIFY(showWindow());
        QVERIFY2(window->message().contains(copy), qPrintable(window->message()));
        QVERIFY2(window->message().contains(u"a.html"_s), qPrintable(window->message()));
        const QString when = QFileInfo(copy).lastModified().toString(u"yyyy-MM-dd HH:mm"_s);
        QVERIFY2(window->message().contains(when), qPrintable(window->message()));

        QVERIFY(doubleClickEntry(rowOf(u"a.html"_s)));
        QVERIFY2(window->message().contains(copy), qPrintable(window->message()));

        window->RichTextBox1->setFocus();
        QTest::keyClicks(window->RichTextBox1, u"<p>new</p>"_s);
        QVERIFY(press(window->Command1));
        QVERIFY2(window->message().isEmpty(), qPrintable(window->message()));
        QCOMPARE(sandbox->read(u"site/a.html"_s), QByteArray("<p>new</p><p>half of a w"));
        QVERIFY(!QFileInfo::exists(copy));
    }
};

QTEST_MAIN(TestKeptFiles)
#include "tst_keptfiles.moc"
