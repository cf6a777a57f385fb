// Drafts through kills: a child types into a page in the program's editor with
// its draft keeper and is killed with SIGKILL at a random moment. After every
// kill each draft on disk is whole, and the newest holds the page and the letters
// typed, missing at most the last few seconds of them.
#include "editing/drafts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// At most this much of the typing before a kill may be missing from the draft:
// the keeper's pause (2 s) and a write, with room for a loaded machine.
constexpr qint64 kMayBeMissingMs = 5000;

struct Typed {
    int count = 0;
    qint64 at = 0; // ms after the first letter
};

QList<Typed> typedOf(const QByteArray &output)
{
    QList<Typed> typed;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "typed")
            typed.append({words[1].toInt(), words[2].toLongLong()});
    }
    return typed;
}

QByteArray letters(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += char('a' + i % 26);
    return text;
}

int killCount()
{
    bool given = false;
    const int factor = qEnvironmentVariable("TOLVANE_STRESS_FACTOR").toInt(&given);
    return 20 * (given && factor > 0 ? factor : 1);
}

} // namespace

class Test_killeddrafts : public QObject {
    Q_OBJECT
private slots:
    void killedTypingLeavesWholeDrafts();
};

void Test_killeddrafts::killedTypingLeavesWholeDrafts()
{
    // TOLVANE_DRAFTTYPIST names another typist, for a long run beside a build.
    const QString typist =
        qEnvironmentVariable("TOLVANE_DRAFTTYPIST", QStringLiteral(TOLVANE_DRAFTTYPIST));
    QVERIFY2(QFileInfo(typist).isExecutable(), qPrintable(typist));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(u"data"_s)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // A page of a little over 1 MB, so that a kill may land in a draft's write.
    const QString page = dir.filePath(u"page.html"_s);
    QByteArray original = "<!DOCTYPE html>\n";
    while (original.size() < 1024 * 1024)
        original += u"<p>下書きの試験です。</p>\n"_s.toUtf8();
    {
        QFile out(page);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(original), original.size());
    }
    const QString document = QFileInfo(page).absoluteFilePath();

    bool seeded = false;
    const quint32 given = qEnvironmentVariable("TOLVANE_STRESS_SEED").toUInt(&seeded);
    const quint32 seed = seeded ? given : QRandomGenerator::global()->generate();
    qInfo("seed %u (set TOLVANE_STRESS_SEED to repeat)", seed);
    QRandomGenerator random(seed);

    const int kills = killCount();
    int withDraft = 0;
    int withTwo = 0;
    qint64 mostMissingMs = 0;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProgram(typist);
        child.setArguments({page});
        child.start();
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        QByteArray output;
        while (!output.contains("ready")) {
            QVERIFY2(child.waitForReadyRead(20000),
                     qPrintable(QString::fromLocal8Bit(child.readAllStandardError())));
            output += child.readAllStandardOutput();
        }
        // Not a wait for a condition: the delay is the random moment of the kill.
        std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(4000)));
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished(10000));
        output += child.readAllStandardOutput();
        const QList<Typed> typed = typedOf(output);

        // Every draft on disk is whole.
        const QStringList files = QDir(drafts::folder()).entryList({u"*.draft"_s}, QDir::Files);
        const QList<Draft> kept = drafts::all();
        QCOMPARE(kept.size(), files.size());
        // A kill between the write of a draft and the removal of the one before
        // leaves both.
        QVERIFY(kept.size() <= 2);
        if (kept.size() == 2)
            ++withTwo;
        const Typed last = typed.isEmpty() ? Typed() : typed.last();
        int inDraft = 0;
        if (!kept.isEmpty()) {
            ++withDraft;
            const Draft &draft = kept.last();
            QCOMPARE(draft.document, document);
            QVERIFY(draft.utf8.startsWith(original));
            inDraft = int(draft.utf8.size() - original.size());
            QVERIFY(inDraft <= last.count);
            QCOMPARE(draft.utf8.mid(original.size()), letters(inDraft));
        }
        // What is missing was typed in the last few seconds.
        for (const Typed &letter : typed) {
            if (letter.count > inDraft) {
                mostMissingMs = std::max(mostMissingMs, last.at - letter.at);
                QVERIFY2(last.at - letter.at <= kMayBeMissingMs,
                         qPrintable(u"kill %1: letter %2, typed %3 ms before the kill, is "
                                    u"missing"_s.arg(kill)
                                        .arg(letter.count)
                                        .arg(last.at - letter.at)));
                break;
            }
        }
        for (const QString &file : files)
            QFile::remove(QDir(drafts::folder()).filePath(file));
    }
    qInfo("%d kills, %d with a draft on disk (%d with two: the new one and the one it was "
          "replacing); the most typing missing from a draft: %lld ms",
          kills, withDraft, withTwo, mostMissingMs);
}

QTEST_GUILESS_MAIN(Test_killeddrafts)
#include "tst_killeddrafts.moc"
