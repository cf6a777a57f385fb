// The measures of whole processes: the cold start and the peak resident memory.
#include "benchutil.h"
#include "childprocess.h"
#include "measures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

QString benchProgram(const QString &name)
{
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

QByteArray record(const QString &text)
{
    return '"' + text.toUtf8() + "\"\r\n";
}

// A working folder whose property.ini records the folder and the document, as the
// program leaves it after a document was opened there.
bool prepareWorkFolder(const QString &dir, const QString &document, const QByteArray &bytes)
{
    const QString path = QDir(dir).filePath(document);
    return writeFile(path, bytes) && writeFile(QDir(dir).filePath(u"property.ini"_s),
                                               record(dir) + record(dir) + record(path));
}

void fail(const QString &what, const ChildRun &run)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(run.error));
}

// The program and its floor, each started on data/readme.html restored from the
// working folder, rotated round by round until each reports the moment measured;
// the median of each in ms, or nothing when a start failed.
std::optional<std::vector<double>> startsOnTheGuidePage(const char *name, const QString &program,
                                                        const QString &floor, QByteArray *page)
{
    becomeSubreaper();
    QTemporaryDir dir;
    *page = readFile(sourceDir() + u"/data/readme.html"_s);
    if (!dir.isValid() || page->isEmpty() ||
        !prepareWorkFolder(dir.path(), u"page.html"_s, *page)) {
        std::fprintf(stderr, "%s: cannot prepare the working folder\n", name);
        return std::nullopt;
    }
    bool ok = true;
    auto start = [&](const QString &which) {
        return [&ok, which, &dir] {
            const ChildRun run = runChild(which, dir.path(), 60000);
            if (!run.ok) {
                fail(which, run);
                ok = false;
            }
            return run.readyMs;
        };
    };
    const std::vector<double> medians = rotate(
        settings().quick ? 3 : 11, {start(benchProgram(program)), start(benchProgram(floor))});
    if (!ok)
        return std::nullopt;
    return medians;
}

} // namespace

void coldStart()
{
    QByteArray page;
    const auto medians = startsOnTheGuidePage("cold start", u"tolvane_bench_start"_s,
                                              u"tolvane_bench_bareview"_s, &page);
    if (!medians)
        return;
    printRow(timed(u"cold start: window shown, restored page's navigation complete"_s,
                   u"data/readme.html, "_s + sizeLabel(page.size()), (*medians)[0],
                   u"bare QWebEngineView program loading the same page"_s, (*medians)[1], 1.1));
}

// Ready to type: from the program's start to a key, queued to the editor the
// moment the window is shown, in the restored page's source and painted; beside a
// program holding only the editor component with the same page.
void firstKey()
{
    QByteArray page;
    const auto medians = startsOnTheGuidePage("first key", u"tolvane_bench_firstkey"_s,
                                              u"tolvane_bench_bareeditor"_s, &page);
    if (!medians)
        return;
    // Ready to type no later than the lightest editor comparable with this one,
    // measured at 410 ms on this kind of machine.
    Row ready =
        timed(u"first key: from the start to a key in the restored page's source, painted"_s,
              u"data/readme.html, "_s + sizeLabel(page.size()), (*medians)[0],
              u"a program holding only QsciScintilla with the same page"_s, (*medians)[1]);
    ready.limit = 410;
    printRow(ready);
}

void peakMemory()
{
    becomeSubreaper();
    const qsizetype size = settings().quick ? 10 * MB : 100 * MB;
    QTemporaryDir full;
    QTemporaryDir empty;
    const QByteArray document = htmlPage(size, u"UTF-8"_s).toUtf8();
    if (!full.isValid() || !empty.isValid() ||
        !prepareWorkFolder(full.path(), u"page.html"_s, document) ||
        !prepareWorkFolder(empty.path(), u"page.html"_s, QByteArray())) {
        std::fprintf(stderr, "memory: cannot prepare the working folders\n");
        return;
    }
    const int repetitions = settings().quick ? 3 : 5;
    struct Moment {
        const char16_t *program;
        const char16_t *what;
    };
    const Moment moments[] = {
        {u"tolvane_bench_open", u"peak resident memory: document open, window painted"},
        {u"tolvane_bench_settled",
         u"peak resident memory: preview's navigation handled, shadow copy in step (stand-in "
         u"preview)"},
    };
    for (const Moment &moment : moments) {
        const QString program = benchProgram(QString::fromUtf16(moment.program));
        bool ok = true;
        auto open = [&](const QTemporaryDir &dir) {
            return [&ok, &program, &dir] {
                const ChildRun run = runChild(program, dir.path(), 300000);
                if (!run.ok) {
                    fail(program, run);
                    ok = false;
                }
                // The "time" returned here is the peak, in MB.
                return run.peakMb;
            };
        };
        const std::vector<double> medians = rotate(repetitions, {open(full), open(empty)});
        if (!ok)
            return;
        Row row;
        row.measure = QString::fromUtf16(moment.what);
        row.size = u"UTF-8 page, "_s + sizeLabel(document.size());
        row.value = medians[0];
        row.unit = u"MB"_s;
        row.baseline = u"the same program with an empty document"_s;
        row.baselineValue = medians[1];
        row.ratio = (medians[0] - medians[1]) / (double(document.size()) / MB);
        row.ratioNote = u"the document size above empty"_s;
        row.target = 4;
        printRow(row);
    }
}

void wholeMemory()
{
    becomeSubreaper();
    struct Page {
        QString label;
        QByteArray bytes;
    };
    const QByteArray guide = readFile(sourceDir() + u"/data/readme.html"_s);
    const Page pages[] = {
        {u"data/readme.html, "_s + sizeLabel(guide.size()), guide},
        {u"UTF-8 page, "_s + sizeLabel(1 * MB), htmlPage(1 * MB, u"UTF-8"_s).toUtf8()},
        {u"UTF-8 page, "_s + sizeLabel(10 * MB), htmlPage(10 * MB, u"UTF-8"_s).toUtf8()},
    };
    const QString program = benchProgram(u"tolvane_bench_shown"_s);
    const QString bare = benchProgram(u"tolvane_bench_bareshown"_s);
    const int repetitions = settings().quick ? 3 : 5;
    for (const Page &page : pages) {
        QTemporaryDir dir;
        if (guide.isEmpty() || !dir.isValid() ||
            !prepareWorkFolder(dir.path(), u"page.html"_s, page.bytes)) {
            std::fprintf(stderr, "whole memory: cannot prepare the working folder\n");
            return;
        }
        bool ok = true;
        auto start = [&](const QString &which) {
            return [&ok, which, &dir] {
                const ChildRun run = runChild(which, dir.path(), 300000, true);
                if (!run.ok) {
                    fail(which, run);
                    ok = false;
                }
                // The "time" returned here is the peak, in MB.
                return run.peakTreePssMb;
            };
        };
        const std::vector<double> medians = rotate(repetitions, {start(program), start(bare)});
        if (!ok)
            return;
        Row row;
        row.measure = u"peak memory of the whole program (PSS of every process), page shown"_s;
        row.size = page.label;
        row.value = medians[0];
        row.unit = u"MB"_s;
        row.baseline = u"bare QWebEngineView program showing the same page"_s;
        row.baselineValue = medians[1];
        row.target = 1.1;
        printRow(row);
    }
}

} // namespace bench
