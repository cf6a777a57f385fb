// Replays the corpus of one fuzz target: every file of its folders (its own, and
// for the codec and the editor the codec's test fixtures) is given to the target
// once, as libFuzzer would give it. Built with the normal compiler into the
// test suite, so a property that an input in the corpus once broke stays checked.
#include "fuzzcheck.h"

#include <QtTest>

#include <QDir>
#include <QFile>

class ReplayCorpus : public QObject {
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

void ReplayCorpus::replay_data()
{
    QTest::addColumn<QString>("path");
    QStringList folders = {QStringLiteral(TOLVANE_FUZZ_CORPUS)};
#ifdef TOLVANE_FUZZ_MORE_CORPUS
    folders << QStringLiteral(TOLVANE_FUZZ_MORE_CORPUS);
#endif
    for (const QString &folder : folders) {
        const QDir corpus(folder);
        const QStringList names = corpus.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QVERIFY2(!names.isEmpty(), qPrintable(corpus.path()));
        for (const QString &name : names)
            QTest::addRow("%s/%s", qPrintable(corpus.dirName()), qPrintable(name))
                << corpus.filePath(name);
    }
}

void ReplayCorpus::replay()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray input = file.readAll();
    const QByteArray name = path.toLocal8Bit();
    fuzzInputName = name.constData();
    QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                                    std::size_t(input.size())),
             0);
    fuzzInputName = nullptr;
}

// A target that drives widgets is replayed with a QApplication.
#ifdef TOLVANE_FUZZ_WIDGETS
QTEST_MAIN(ReplayCorpus)
#else
QTEST_GUILESS_MAIN(ReplayCorpus)
#endif
#include "replay.moc"
