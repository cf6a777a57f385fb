// Tolvane installed on a Linux desktop: what `cmake --install` puts under the
// prefix, the menu entry and the AppStream metadata as the desktop's own tools
// check them, and the launcher that starts the program in its working folder.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The id names the menu entry, the metadata and every icon file the install must produce, so the
// expected paths below are all built from it and change with it.
const QString AppId = u"org.tolvane.tolvane"_s;
// Each size adds one expected PNG under hicolor/NxN/apps, and the install test also checks that
// each image is exactly N by N pixels; for example, 48 expects
// usr/share/icons/hicolor/48x48/apps/<id>.png holding a 48x48 image.
const QList<int> IconSizes = {16, 22, 24, 32, 48, 64, 128, 256};
// The state file the launcher is expected to write into a fresh working folder: three quoted
// lines, each ended by CRLF, the first holding 0 and the other two empty. The tests compare it
// byte for byte, so the line endings matter.
const QByteArray FirstState = "\"0\"\r\n\"\"\r\n\"\"\r\n";

struct Run {
    // Stays -1 when the process times out or does not exit normally, so a check for exit code 0
    // fails in those cases too.
    int exitCode = -1;
    QByteArray output;
};

// Runs a program to completion and returns its exit code and combined output. The environment
// defaults to the test's own, and an empty working folder leaves the child in the current
// directory.
Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
        const QString &workingFolder = QString())
{
    QProcess process;
    // Merging stderr into stdout puts every message from the validators and the launcher into one
    // buffer, which the QVERIFY2 failures print and launcherSaysWhatIsMissing searches.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    // Waits at most two minutes; on timeout the partial output comes back with a prefix and exit
    // code -1.
    if (!process.waitForFinished(120000))
        return {-1, "did not finish: " + process.readAll()};
    // A crash reports -1 rather than exitCode(), because Qt only gives a meaningful exit code for
    // a normal exit.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll()};
}

// Full path of the named executable found on PATH, or an empty string; every caller skips its test
// when it gets the empty string.
QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// Makes the parent folders first, so callers can write deep paths into an empty temporary folder.
// Returns false if the open fails or fewer bytes are written than given.
bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    // Adds execute bits for owner, group and others, so the launcher and the stub can run, also
    // when started as another user in launcherKeepsTheSandboxForOtherUsers.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                            QFileDevice::ExeOther);
    return true;
}

// Returns an empty array when the file cannot be opened. QByteArray comparison treats a null array
// and an empty one as equal, so a missing file reads the same as an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stands in for the program: tells where it was started, with what arguments, and
// whether the browser engine's sandbox was turned off for it.
const QByteArray StubProgram =
    "#!/bin/sh\n"
    "{ pwd; echo \"$#\"; echo \"${QTWEBENGINE_DISABLE_SANDBOX-unset}\"; }"
    " >\"$STUB_REPORT\"\n";

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

    // A layout of the launcher, the program and the guide page, in a temporary
    // folder: returns the launcher to run.
    QString lay(const QString &root, const QString &layout, const QByteArray &guide)
    {
        // The real launcher script, read from the path compiled in as TOLVANE_LAUNCHER, is copied
        // into every layout, so each test runs the shipped launcher against the stub program.
        const QByteArray launcher = readFile(QStringLiteral(TOLVANE_LAUNCHER));
        // Both names build the same /usr tree: the launcher in bin, the stub under libexec, the
        // guide under share. Any other layout name falls through to the source tree below.
        if (layout == u"installed"_s || layout == u"through a link"_s) {
            writeFile(root + u"/usr/bin/tolvane"_s, launcher, true);
            writeFile(root + u"/usr/libexec/tolvane/tolvane"_s, StubProgram, true);
            writeFile(root + u"/usr/share/tolvane/readme.html"_s, guide);
            if (layout == u"installed"_s)
                return root + u"/usr/bin/tolvane"_s;
            QDir().mkpath(root + u"/elsewhere/bin"_s);
            // The launcher is then started by the link's path from a folder outside /usr, so the
            // test passes only if the stub and the guide are still found from there.
            QFile::link(root + u"/usr/bin/tolvane"_s, root + u"/elsewhere/bin/tolvane"_s);
            return root + u"/elsewhere/bin/tolvane"_s;
        }
        // The source tree, as scripts/run uses it.
        writeFile(root + u"/src/launcher/tolvane"_s, launcher, true);
        // In this layout the stub sits at build/app and the guide at data, both relative to the
        // same root that holds src/launcher.
        writeFile(root + u"/build/app/tolvane"_s, StubProgram, true);
        writeFile(root + u"/data/readme.html"_s, guide);
        return root + u"/src/launcher/tolvane"_s;
    }

    // HOME points into the temporary folder and STUB_REPORT tells the stub where to write. The
    // variables removed here are the ones these tests set or check, so settings from the test's
    // own environment cannot change where the launcher seeds its folder or what the report shows.
    QProcessEnvironment launcherEnvironment(const QString &home, const QString &report)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing it first means a "1" in the report can only have been set by the launcher.
        environment.remove(u"QTWEBENGINE_DISABLE_SANDBOX"_s);
        environment.remove(u"TOLVANE_HOME"_s);
        environment.remove(u"XDG_DATA_HOME"_s);
        environment.insert(u"HOME"_s, home);
        environment.insert(u"STUB_REPORT"_s, report);
        return environment;
    }

private slots:
    // ---- What the desktop's tools say of the menu entry and the metadata.

    void desktopEntryIsValid()
    {
        const QString validator = tool(u"desktop-file-validate"_s);
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (scripts/deps installs it)");
        const Run result =
            run(validator, {QStringLiteral(TOLVANE_DATA_DIR) + u"/"_s + AppId + u".desktop"_s});
        // Passes only if the validator exits 0 and prints nothing, so warnings and hints fail the
        // test as well as errors.
        QVERIFY2(result.exitCode == 0 && result.output.trimmed().isEmpty(),
                 result.output.constData());
    }

    void metainfoIsValid()
    {
        const QString appstreamcli = tool(u"appstreamcli"_s);
        if (appstreamcli.isEmpty())
            QSKIP("appstreamcli is not installed (scripts/deps installs appstream)");
        // Warnings fail too; no test uses the network.
        const Run result = run(appstreamcli, {u"validate"_s, u"--no-net"_s, u"--explain"_s,
                                              QStringLiteral(TOLVANE_METAINFO)});
        QVERIFY2(result.exitCode == 0, result.output.constData());
    }

    // ---- cmake --install

    void installPutsEverythingUnderThePrefix()
    {
        QTemporaryDir stage;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // DESTDIR stages the install under the temporary folder while the prefix stays /usr, so
        // the files land in the stage's usr tree instead of the real one.
        environment.insert(u"DESTDIR"_s, stage.path());
        const Run installed =
            run(QStringLiteral(TOLVANE_CMAKE),
                {u"--install"_s, QStringLiteral(TOLVANE_BINARY_DIR), u"--prefix"_s, u"/usr"_s},
                environment);
        QVERIFY2(installed.exitCode == 0, installed.output.constData());

        // Both lists are sorted and compared whole below, so any extra file fails the test as
        // surely as a missing one.
        QStringList expected = {
            u"usr/bin/tolvane"_s,
            u"usr/libexec/tolvane/tolvane"_s,
            u"usr/share/tolvane/readme.html"_s,
            u"usr/share/applications/"_s + AppId + u".desktop"_s,
            u"usr/share/metainfo/"_s + AppId + u".metainfo.xml"_s,
            u"usr/share/icons/hicolor/scalable/apps/"_s + AppId + u".svg"_s,
            u"usr/share/man/man1/tolvane.1.gz"_s,
        };
        for (int size : IconSizes)
            expected.append(u"usr/share/icons/hicolor/%1x%1/apps/"_s.arg(size) + AppId + u".png"_s);
        expected.sort();

        QStringList found;
        const QDir root(stage.path());
        // Hidden files are listed too, so a stray dot file in the install shows up as an
        // unexpected entry.
        QDirIterator files(stage.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            found.append(root.relativeFilePath(files.next()));
        found.sort();
        QCOMPARE(found, expected);

        QVERIFY(QFileInfo(root.filePath(u"usr/bin/tolvane"_s)).isExecutable());
        QVERIFY(QFileInfo(root.filePath(u"usr/libexec/tolvane/tolvane"_s)).isExecutable());
        for (int size : IconSizes) {
            // An icon that fails to load gives a null image whose size is 0x0, so the comparison
            // also catches a PNG that cannot be read.
            const QImage icon(root.filePath(u"usr/share/icons/hicolor/%1x%1/apps/"_s.arg(size) +
                                            AppId + u".png"_s));
            QCOMPARE(icon.size(), QSize(size, size));
        }

        // The installed tree as a software centre reads it: the metadata, the menu
        // entry it names, and the entry's icon.
        const QString appstreamcli = tool(u"appstreamcli"_s);
        if (appstreamcli.isEmpty())
            QSKIP("appstreamcli is not installed (scripts/deps installs appstream)");
        // validate-tree reads the staged tree as a whole, so it checks that the metadata, the menu
        // entry it names and the icons agree with one another.
        const Run tree = run(appstreamcli, {u"validate-tree"_s, u"--no-net"_s, stage.path()});
        QVERIFY2(tree.exitCode == 0, tree.output.constData());
    }

    // ---- The launcher

    void launcherSeedsANewWorkingFolder_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("installed") << u"installed"_s;
        QTest::newRow("through a link") << u"through a link"_s;
        QTest::newRow("source tree") << u"source tree"_s;
    }

    void launcherSeedsANewWorkingFolder()
    {
        QFETCH(QString, layout);
        QTemporaryDir root;
        const QString launcher = lay(root.path(), layout, "<title>guide</title>");
        const QString home = root.path() + u"/home"_s;
        const QString report = root.path() + u"/report"_s;

        // The HOME given to the launcher does not exist yet, so the launcher itself has to create
        // the working folder.
        const Run started = run(launcher, {}, launcherEnvironment(home, report));
        QVERIFY2(started.exitCode == 0, started.output.constData());

        // With neither TOLVANE_HOME nor XDG_DATA_HOME set, the expected folder is
        // HOME/.local/share/tolvane.
        const QString folder = home + u"/.local/share/tolvane"_s;
        QCOMPARE(readFile(folder + u"/readme.html"_s), QByteArray("<title>guide</title>"));
        QCOMPARE(readFile(folder + u"/property.ini"_s), FirstState);
        // The stub reports three lines: its working directory, its argument count, and the sandbox
        // variable or "unset". value() gives an empty array for a missing line, so a stub that
        // never ran fails these comparisons instead of indexing out of range.
        const QList<QByteArray> told = readFile(report).split('\n');
        // canonicalFilePath is empty for a folder that does not exist, so this comparison also
        // checks that the folder was made.
        QCOMPARE(QString::fromLocal8Bit(told.value(0)), QFileInfo(folder).canonicalFilePath());
        QCOMPARE(told.value(1), QByteArray("0")); // no arguments
        // Under root the launcher is expected to turn the sandbox off with "1"; for any other user
        // the variable must stay unset.
        QCOMPARE(told.value(2), getuid() == 0 ? QByteArray("1") : QByteArray("unset"));
    }

    void launcherNeverOverwritesTheUsersFiles_data()
    {
        QTest::addColumn<QByteArray>("readme");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QByteArray>("expectedProperty");
        QTest::newRow("both there")
            << QByteArray("mine") << QByteArray("\"/x\"\r\n") << QByteArray("\"/x\"\r\n");
        QTest::newRow("an empty state file")
            << QByteArray("mine") << QByteArray("") << QByteArray("");
        // A null array here means no state file is written beforehand; this is the only row where
        // the launcher should seed FirstState.
        QTest::newRow("no state file") << QByteArray("mine") << QByteArray() << FirstState;
    }

    void launcherNeverOverwritesTheUsersFiles()
    {
        QFETCH(QByteArray, readme);
        QFETCH(QByteArray, property);
        QFETCH(QByteArray, expectedProperty);
        QTemporaryDir root;
        const QString launcher = lay(root.path(), u"installed"_s, "<title>guide</title>");
        const QString folder = root.path() + u"/work"_s;
        writeFile(folder + u"/readme.html"_s, readme);
        // Testing isNull rather than isEmpty keeps the empty-file row, which must stay empty,
        // apart from the no-file row.
        if (!property.isNull())
            writeFile(folder + u"/property.ini"_s, property);
        // An unrelated user file that must come through the launch unchanged.
        writeFile(folder + u"/DATA.ini"_s, "2\r\n");

        QProcessEnvironment environment =
            launcherEnvironment(root.path() + u"/home"_s, root.path() + u"/report"_s);
        environment.insert(u"TOLVANE_HOME"_s, folder);
        const Run started = run(launcher, {}, environment);
        QVERIFY2(started.exitCode == 0, started.output.constData());

        QCOMPARE(readFile(folder + u"/readme.html"_s), readme);
        QCOMPARE(readFile(folder + u"/property.ini"_s), expectedProperty);
        QCOMPARE(readFile(folder + u"/DATA.ini"_s), QByteArray("2\r\n"));
        QCOMPARE(readFile(root.path() + u"/report"_s).split('\n').value(0),
                 QFileInfo(folder).canonicalFilePath().toLocal8Bit());
        // With TOLVANE_HOME set, the default folder under HOME must not be created at all.
        QVERIFY(!QFileInfo::exists(root.path() + u"/home/.local/share/tolvane"_s));
    }

    void launcherFollowsTheDataHome()
    {
        QTemporaryDir root;
        const QString launcher = lay(root.path(), u"installed"_s, "<title>guide</title>");
        QProcessEnvironment environment =
            launcherEnvironment(root.path() + u"/home"_s, root.path() + u"/report"_s);
        // XDG_DATA_HOME takes the place of HOME/.local/share, so the state file is expected under
        // data/tolvane.
        environment.insert(u"XDG_DATA_HOME"_s, root.path() + u"/data"_s);
        const Run started = run(launcher, {}, environment);
        QVERIFY2(started.exitCode == 0, started.output.constData());
        QCOMPARE(readFile(root.path() + u"/data/tolvane/property.ini"_s), FirstState);
    }

    // A working folder whose name starts with "-" is a folder, not an option of the
    // commands that make, seed and enter it.
    void launcherTakesAFolderNamedLikeAnOption_data()
    {
        QTest::addColumn<QString>("home");
        QTest::newRow("relative") << u"-work"_s;
        QTest::newRow("relative, a long option") << u"--help"_s;
        QTest::newRow("just a dash") << u"-"_s;
    }

    void launcherTakesAFolderNamedLikeAnOption()
    {
        QFETCH(QString, home);
        QTemporaryDir root;
        const QString launcher = lay(root.path(), u"installed"_s, "<title>guide</title>");
        QProcessEnvironment environment =
            launcherEnvironment(root.path() + u"/home"_s, root.path() + u"/report"_s);
        environment.insert(u"TOLVANE_HOME"_s, home);
        // Starting in the temporary root makes the relative folder names resolve under it; for
        // example, "--help" becomes root/--help.
        const Run started = run(launcher, {}, environment, root.path());
        QVERIFY2(started.exitCode == 0, started.output.constData());

        const QString folder = root.path() + u'/' + home;
        QCOMPARE(readFile(folder + u"/readme.html"_s), QByteArray("<title>guide</title>"));
        QCOMPARE(readFile(folder + u"/property.ini"_s), FirstState);
        QCOMPARE(QString::fromLocal8Bit(readFile(root.path() + u"/report"_s).split('\n').value(0)),
                 QFileInfo(folder).canonicalFilePath());
    }

    void launcherKeepsTheSandboxForOtherUsers()
    {
        // Only root gets the browser engine's sandbox turned off.
        const QString setpriv = tool(u"setpriv"_s);
        if (getuid() != 0 || setpriv.isEmpty())
            QSKIP("needs root and setpriv to start the launcher as another user");
        QTemporaryDir root;
        // The root folder is made open to everyone, so the unprivileged user can create the home
        // folder and the report file inside it.
        QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther);
        const QString launcher = lay(root.path(), u"installed"_s, "<title>guide</title>");
        // setpriv sets the real and effective user and group ids and clears the supplementary
        // groups before running the launcher, so the launcher runs as a non-root user even though
        // the test runs as root.
        const Run started =
            run(setpriv, {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, launcher},
                launcherEnvironment(root.path() + u"/home"_s, root.path() + u"/report"_s));
        QVERIFY2(started.exitCode == 0, started.output.constData());
        QCOMPARE(readFile(root.path() + u"/report"_s).split('\n').value(2), QByteArray("unset"));
    }

    void launcherSaysWhatIsMissing()
    {
        QTemporaryDir root;
        const QString launcher = lay(root.path(), u"installed"_s, "<title>guide</title>");
        // With the program gone, the launcher must exit with code 1 and name the missing path in
        // its output.
        QFile::remove(root.path() + u"/usr/libexec/tolvane/tolvane"_s);
        const Run started =
            run(launcher, {},
                launcherEnvironment(root.path() + u"/home"_s, root.path() + u"/report"_s));
        QCOMPARE(started.exitCode, 1);
        QVERIFY2(started.output.contains("libexec/tolvane/tolvane"), started.output.constData());
    }
};

// No window is needed: every check runs external processes and reads files.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
