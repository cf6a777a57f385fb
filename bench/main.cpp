// The benchmark runner. Each measure runs in a process of its own (scripts/bench
// starts one per measure) and prints its rows of the table:
//   tolvane_bench header
//   tolvane_bench coldstart|replace|files|folder|update|memory|wholememory|
//                 oneline|live|livememory|sourcemap|disk|watch|drafts|checks|firstkey [quick]
#include "benchutil.h"
#include "measures.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

int main(int argc, char *argv[])
{
    // The programs measured keep their drafts in a data folder of this run's own,
    // empty at its start, not among the drafts of the user running the benchmarks.
    QTemporaryDir data;
    if (data.isValid())
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setOrganizationName(QStringLiteral("Tolvane"));

    const std::map<std::string, std::function<void()>> measures{
        {"header", bench::printHeader},      {"coldstart", bench::coldStart},
        {"firstkey", bench::firstKey},       {"replace", bench::replaceText},
        {"files", bench::loadAndSave},       {"folder", bench::followFolder},
        {"update", bench::saveAndUpdate},    {"memory", bench::peakMemory},
        {"wholememory", bench::wholeMemory}, {"oneline", bench::oneLinePage},
        {"live", bench::livePreview},        {"livememory", bench::liveMemory},
        {"disk", bench::followDisk},         {"sourcemap", bench::sourceMap},
        {"watch", bench::watchManyFiles},    {"drafts", bench::draftKeeping},
        {"checks", bench::pageChecks},
    };
    const auto measure = argc > 1 ? measures.find(argv[1]) : measures.end();
    if (measure == measures.end() || (argc > 2 && std::strcmp(argv[2], "quick") != 0)) {
        std::fprintf(
            stderr,
            "usage: tolvane_bench header|coldstart|replace|files|folder|"
            "firstkey|update|memory|wholememory|oneline|live|livememory|sourcemap|checks|disk|"
            "watch|drafts [quick]\n");
        return 2;
    }
    bench::setQuick(argc > 2);
    measure->second();
    return 0;
}
