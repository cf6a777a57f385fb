// The save-stress child: saves one file over and over, the way the program saves
// it, until it is killed.
//
//     savestress <target> <folder> <first version> [<last version>]
//
// <target> is one of savestress::TargetNames. Pages go through the shadow copy's
// SaveFile, the settings files through the record writer, in <folder> (the
// child's current directory, where the program keeps its settings). Before each
// save the child writes "saving N" on its standard output, after it "saved N T"
// with the microseconds T the save took, each line written straight to the pipe,
// so the parent can time its kill to land while a save runs and learn afterwards
// which save was cut short.
#include "tools/savestress.h"
#include "components/shadowtext.h"

#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

void say(const char *what, int version, qint64 microseconds = -1)
{
    char line[64];
    const int length = microseconds < 0 ? std::snprintf(line, sizeof line, "%s %d\n", what, version)
                                        : std::snprintf(line, sizeof line, "%s %d %lld\n", what,
                                                        version, microseconds);
    if (length > 0) {
        // One write per line: nothing waits in a buffer when the kill comes.
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line, size_t(length));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: savestress <target> <folder> <first> [<last>]\n");
        return 2;
    }
    savestress::Target target;
    if (!savestress::targetFromName(QString::fromLocal8Bit(argv[1]), &target)) {
        std::fprintf(stderr, "savestress: unknown target %s\n", argv[1]);
        return 2;
    }
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "savestress: cannot enter %s\n", argv[2]);
        return 2;
    }
    const int first = std::atoi(argv[3]);
    // Left alone, the child stops by itself after a while.
    const int last = argc > 4 ? std::atoi(argv[4]) : first + 100000;

    const QString path = savestress::isDocument(target)
                             ? QDir::current().filePath(savestress::fileName(target))
                             : settings::pathInCurrentDirectory(savestress::fileName(target));
    ShadowText shadow;
    shadow.setFormat(savestress::documentFormat(target));

    QElapsedTimer clock;
    for (int version = first; version <= last; ++version) {
        Status saved = Status::success();
        if (savestress::isDocument(target)) {
            shadow.setText(savestress::documentText(target, version));
            say("saving", version);
            clock.start();
            saved = shadow.SaveFile(path, 1);
        } else {
            const RecordWriter records = savestress::settingsRecords(target, version);
            say("saving", version);
            clock.start();
            saved = records.writeTo(path);
        }
        const qint64 took = clock.nsecsElapsed() / 1000;
        if (!saved) {
            std::fprintf(stderr, "savestress: %s\n", saved.reason().toLocal8Bit().constData());
            return 1;
        }
        say("saved", version, took);
    }
    return 0;
}
