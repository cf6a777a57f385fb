// Interrupted saves: a child process saves a page or a settings file over and
// over, the way the program saves it, and is killed with SIGKILL at a random
// moment while a save runs. After every kill the file holds exactly the version
// before the interrupted save or the version it was writing, never a mix, a
// truncation or nothing; a page written in place (it has a second name) may be
// cut short, but then its safety copy holds the version before, whole. What a kill
// leaves beside the file carries the program's own name, and the next save
// removes it: after a last save nothing is left.
#include "common/fileio.h"
#include "tools/savestress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using savestress::Target;

Q_DECLARE_METATYPE(savestress::Target)

namespace {

QByteArray readBytes(const QString &path, bool *exists)
{
    QFile file(path);
    *exists = file.open(QIODevice::ReadOnly);
    return *exists ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The last "saving N" and "saved N" the child wrote before it died, and how long
// its finished saves took.
struct ChildProgress {
    int saving = 0;
    int saved = 0;
    QList<qint64> durations; // microseconds
};

ChildProgress progressOf(const QByteArray &output)
{
    ChildProgress progress;
    const QList<QByteArray> lines = output.split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0] == "saving") {
            progress.saving = words[1].toInt();
        } else if (words.size() == 3 && words[0] == "saved") {
            progress.saved = words[1].toInt();
            progress.durations.append(words[2].toLongLong());
        }
    }
    return progress;
}

// The random seed, printed so that a failing run can be repeated in its choices
// of moments (the timing itself never repeats exactly).
quint32 stressSeed()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("TOLVANE_STRESS_SEED").toUInt(&given);
    return given ? seed : QRandomGenerator::global()->generate();
}

} // namespace

class Test_interruptedsave : public QObject {
    Q_OBJECT

    // Totals over all the rows, printed at the end.
    int m_kills = 0;
    int m_old = 0;
    int m_new = 0;
    int m_duringSave = 0;
    int m_leftovers = 0;
    int m_lasting = 0;
    int m_damagedButSafe = 0;
    QElapsedTimer m_clock;

private slots:
    void initTestCase();
    void killedSaveLeavesOldOrNew_data();
    void killedSaveLeavesOldOrNew();
    void cleanupTestCase();
};

void Test_interruptedsave::initTestCase()
{
    QVERIFY2(QFileInfo(QStringLiteral(TOLVANE_SAVESTRESS)).isExecutable(), TOLVANE_SAVESTRESS);
    m_clock.start();
}

void Test_interruptedsave::killedSaveLeavesOldOrNew_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<int>("kills");

    // 1,000 kills of a document's saves, 500 of a page written in place, and 1,000
    // of the settings files'; TOLVANE_STRESS_FACTOR multiplies them all.
    bool given = false;
    const int factor = qEnvironmentVariable("TOLVANE_STRESS_FACTOR").toInt(&given);
    const int times = given && factor > 0 ? factor : 1;
    QTest::newRow("page, UTF-8 with mark") << Target::Utf8Document << 500 * times;
    QTest::newRow("page, Shift_JIS") << Target::ShiftJisDocument << 500 * times;
    QTest::newRow("page written in place") << Target::InPlaceDocument << 500 * times;
    QTest::newRow("property.ini") << Target::StateFile << 334 * times;
    QTest::newRow("favorite.ini") << Target::FavoritesFile << 333 * times;
    QTest::newRow("DATA.ini") << Target::PlacementFile << 333 * times;
}

void Test_interruptedsave::killedSaveLeavesOldOrNew()
{
    QFETCH(Target, target);
    QFETCH(int, kills);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = savestress::fileName(target);
    const QString path = dir.filePath(name);
    QVERIFY(writeBytes(path, savestress::versionBytes(target, 0)));
    // A second name makes every save of the page a write in place.
    const QString link = dir.filePath(u"second-name.html"_s);
    const bool inPlace = target == Target::InPlaceDocument;
    if (inPlace)
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) ==
                0);
    // The user's cache, where safety copies go, lies outside the document's folder.
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CACHE_HOME"_s, cache.path());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QVERIFY(!safetyCopyFolder().startsWith(dir.path()));
    const QString leftover = u"."_s + name + u".tolvane-saving"_s;
    const quint32 seed = stressSeed();
    QRandomGenerator random(seed);
    qInfo("seed %u (set TOLVANE_STRESS_SEED to repeat)", seed);

    int current = 0; // the version the file holds, or held before it was cut short
    int old = 0, fresh = 0, duringSave = 0, leftovers = 0, damagedButSafe = 0;
    std::pair<ino_t, long> lastLeftover{0, -1};
    // How long a save takes here, learnt from the saves that finished: from a few
    // tens of microseconds on a RAM disk to milliseconds where every save is
    // synced to a real disk. The kills are spread over that time.
    qint64 savingTime = 0;
    qint64 savesTimed = 0;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProgram(QStringLiteral(TOLVANE_SAVESTRESS));
        child.setArguments(
            {savestress::TargetNames.at(int(target)), dir.path(), QString::number(current + 1)});
        child.start();
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));

        // The kill comes a random time after the first save has begun: at once, in
        // the middle of a write, at the rename, or just after the save.
        QByteArray output;
        while (!output.contains("saving")) {
            QVERIFY2(child.waitForReadyRead(10000),
                     qPrintable(u"no save started: "_s +
                                QString::fromLocal8Bit(child.readAllStandardError())));
            output += child.readAllStandardOutput();
        }
        const qint64 typical = savesTimed > 0 ? savingTime / savesTimed : 2000;
        const auto delay = std::chrono::microseconds(random.bounded(typical * 5 / 4 + 1));
        // Not a wait for a condition: the delay is the random moment of the kill.
        std::this_thread::sleep_for(delay);
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        output += child.readAllStandardOutput();
        const QByteArray errors = child.readAllStandardError();
        QVERIFY2(errors.isEmpty(), errors.constData());

        const ChildProgress progress = progressOf(output);
        QVERIFY(progress.saving > current);
        for (const qint64 duration : progress.durations) {
            savingTime += duration;
            ++savesTimed;
        }
        bool exists = false;
        const QByteArray bytes = readBytes(path, &exists);
        QVERIFY2(exists, qPrintable(u"the file is gone after kill %1"_s.arg(kill)));
        // The save under way was number progress.saving; the one before it finished.
        const QByteArray before = savestress::versionBytes(target, progress.saving - 1);
        const QByteArray after = savestress::versionBytes(target, progress.saving);
        if (bytes == before) {
            ++old;
            current = progress.saving - 1;
        } else if (bytes == after) {
            ++fresh;
            current = progress.saving;
        } else if (const QString safety = safetyCopyOf(path); inPlace && !safety.isEmpty()) {
            // Cut short in place: the safety copy holds the version before the save
            // that was cut short (the one this child's saves began from, when an
            // earlier kill had cut the page short already).
            QCOMPARE(readBytes(safety, &exists), before);
            current = progress.saving - 1;
            ++damagedButSafe;
        } else {
            QFAIL(qPrintable(u"kill %1 during save %2 left %3 bytes, neither version %4 (%5 "
                             u"bytes) nor version %2 (%6 bytes)"_s.arg(kill)
                                 .arg(progress.saving)
                                 .arg(bytes.size())
                                 .arg(progress.saving - 1)
                                 .arg(before.size())
                                 .arg(after.size())));
        }
        if (inPlace) {
            bool linked = false;
            QCOMPARE(readBytes(link, &linked), bytes); // one file under two names
        }
        if (progress.saved < progress.saving)
            ++duringSave;

        // A killed save cannot clean up after itself. What it leaves carries the
        // program's own name, for the next save to remove. A file still there
        // because the next child was killed before it got so far is counted once.
        const QStringList others =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &other : others) {
            if (other == name || (inPlace && other == QFileInfo(link).fileName()))
                continue;
            QCOMPARE(other, leftover);
            struct stat info;
            QCOMPARE(::stat(QFile::encodeName(dir.filePath(other)).constData(), &info), 0);
            const auto identity = std::make_pair(info.st_ino, info.st_mtim.tv_nsec);
            if (identity != lastLeftover)
                ++leftovers;
            lastLeftover = identity;
        }
    }

    // One more save, not interrupted: it leaves nothing behind, and no safety copy.
    {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(TOLVANE_SAVESTRESS),
                    {savestress::TargetNames.at(int(target)), dir.path(),
                     QString::number(current + 1), QString::number(current + 1)});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        bool exists = false;
        QCOMPARE(readBytes(path, &exists), savestress::versionBytes(target, current + 1));
    }
    const int lasting = int(QDir(dir.path())
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                                .size()) -
                        (inPlace ? 2 : 1);
    QCOMPARE(safetyCopyOf(path), QString());

    qInfo("%d kills: %d left the old version, %d the new one, %d a page cut short beside its "
          "whole safety copy; %d came while a save ran; after %d a temporary file was there, "
          "%d stayed after the next save; a save took %lld us on average",
          kills, old, fresh, damagedButSafe, duringSave, leftovers, lasting,
          savesTimed > 0 ? savingTime / savesTimed : 0);
    m_kills += kills;
    m_old += old;
    m_new += fresh;
    m_duringSave += duringSave;
    m_leftovers += leftovers;
    m_lasting += lasting;
    m_damagedButSafe += damagedButSafe;
    QCOMPARE(lasting, 0);
    // The kills must have hit saves in progress, not only the gaps between them.
    QVERIFY2(duringSave > kills / 2, "too few kills landed while a save ran");
}

void Test_interruptedsave::cleanupTestCase()
{
    qInfo("in all %d kills in %.1f s: %d old, %d new, %d cut short with a whole safety copy, %d "
          "during a save; a temporary file after %d kills, %d left after the next save",
          m_kills, double(m_clock.elapsed()) / 1000.0, m_old, m_new, m_damagedButSafe, m_duringSave,
          m_leftovers, m_lasting);
}

QTEST_GUILESS_MAIN(Test_interruptedsave)
#include "tst_interruptedsave.moc"
