/*
 * Runs a bench program as a forked child, with its standard output captured to a temporary file,
 * and polls it every few milliseconds until it exits or times out. When asked, it samples the
 * memory of the child's whole process tree by walking /proc parent links and summing each
 * process's PSS. After every run, reapLeftovers waits for or kills the processes the child left
 * behind, which reach this process when it is a subreaper. The child's "ready" timestamp, taken on
 * the same monotonic clock, is then turned into a time since launch.
 */
#include "childprocess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Lets execve pass the child this process's own environment.
extern char **environ;

namespace bench {

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Uses the same CLOCK_MONOTONIC as the child's ready line, so the two timestamps can be
    // subtracted.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void pause(int milliseconds)
{
    // tv_nsec must stay under one second; the callers pass 2 and 5 ms.
    timespec interval{0, long(milliseconds) * 1000000};
    nanosleep(&interval, nullptr);
}

// The processes of /proc with their parents.
QList<QPair<pid_t, pid_t>> processesWithParents()
{
    QList<QPair<pid_t, pid_t>> processes;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (!numeric)
            continue;
        QFile stat(u"/proc/%1/stat"_s.arg(entry));
        // A process that exits between the listing and this read is skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold spaces, so read after the last ')'.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        // Skipping ") " leaves "state ppid ...", so fields[1] is the parent's pid.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1)
            processes.append({pid, pid_t(fields[1].toInt())});
    }
    return processes;
}

// The processes whose parent is this one (orphans handed to us as their reaper).
QList<pid_t> ownChildren()
{
    QList<pid_t> children;
    const pid_t self = ::getpid();
    for (const auto &[pid, parent] : processesWithParents()) {
        if (parent == self)
            children.append(pid);
    }
    return children;
}

// The proportional set size of one process in kB, from smaps_rollup; 0 once it
// is gone.
qint64 pssKb(pid_t pid)
{
    QFile rollup(u"/proc/%1/smaps_rollup"_s.arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = rollup.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Reaps every process left behind; those still there after the timeout are killed.
void reapLeftovers(int timeoutMs)
{
    const qint64 deadline = monotonicNs() + qint64(timeoutMs) * 1000000;
    for (;;) {
        // A positive result means a child was reaped, so it loops at once. ECHILD means none are
        // left. Zero means some are still running.
        const pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
        if (pid > 0)
            continue;
        if (pid < 0 && errno == ECHILD)
            return;
        if (monotonicNs() > deadline)
            break;
        pause(5);
    }
    // After the deadline, every direct child is killed, and then a blocking wait runs until none
    // remain.
    for (const pid_t pid : ownChildren())
        ::kill(pid, SIGKILL);
    while (::waitpid(-1, nullptr, 0) > 0) {
    }
}

} // namespace

qint64 treePssKb(int root)
{
    const QList<QPair<pid_t, pid_t>> processes = processesWithParents();
    QList<pid_t> tree{root};
    // The list grows while it is walked, so this is a breadth-first search over one snapshot of
    // /proc, collecting every descendant of root.
    for (qsizetype i = 0; i < tree.size(); ++i) {
        for (const auto &[pid, parent] : processes) {
            if (parent == tree[i])
                tree.append(pid);
        }
    }
    qint64 total = 0;
    for (const pid_t pid : tree)
        total += pssKb(pid);
    return total;
}

void becomeSubreaper()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

ChildRun runChild(const QString &program, const QString &workDir, int timeoutMs, bool samplePss)
{
    ChildRun run;
    // The child's standard output goes to this file and is read only after the child has ended.
    QTemporaryFile output;
    if (!output.open()) {
        run.error = u"no temporary file"_s;
        return run;
    }
    const QByteArray programPath = QFile::encodeName(program);
    const QByteArray dir = QFile::encodeName(workDir);
    char *const argv[] = {const_cast<char *>(programPath.constData()), nullptr};
    const int outFd = output.handle();
    const int nullFd = ::open("/dev/null", O_WRONLY);

    // The start is taken before fork, so readyMs includes the cost of starting the program.
    const qint64 start = monotonicNs();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (::chdir(dir.constData()) != 0)
            ::_exit(126);
        ::dup2(outFd, 1);
        ::dup2(nullFd, 2);
        ::execve(programPath.constData(), argv, environ);
        ::_exit(127);
    }
    ::close(nullFd);
    if (pid < 0) {
        run.error = u"fork failed"_s;
        return run;
    }

    rusage usage{};
    int status = 0;
    const qint64 deadline = start + qint64(timeoutMs) * 1000000;
    qint64 nextSample = start;
    qint64 peakPssKb = 0;
    for (;;) {
        // Passing WNOHANG keeps the loop free to sample memory and check the deadline; usage is
        // filled in when the child is reaped.
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (samplePss && monotonicNs() >= nextSample) {
            peakPssKb = std::max(peakPssKb, treePssKb(pid));
            // The next sample is timed from after this one, since a tree walk can take several
            // milliseconds.
            nextSample = monotonicNs() + qint64(kPssSampleMs) * 1000000;
        }
        if (monotonicNs() > deadline) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            run.error = u"timed out"_s;
            break;
        }
        pause(2);
    }
    // Runs even after a time-out, so that no helper process outlives this run and overlaps the
    // next.
    reapLeftovers(20000);
    if (!run.error.isEmpty())
        return run;

    output.seek(0);
    const QByteArray text = output.readAll();
    const qsizetype at = text.indexOf("ready ");
    // Success needs both a ready line and a normal exit with status 0.
    if (at < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.error = u"no ready line (status %1)"_s.arg(status);
        return run;
    }
    // Example: a ready time 250,000,000 ns after start gives 250 ms.
    const qint64 readyNs = text.mid(at + 6).split('\n').first().trimmed().toLongLong();
    run.readyMs = double(readyNs - start) / 1e6;
    // ru_maxrss is in kB on Linux; 102,400 kB times 1024 gives about 104.9 decimal MB.
    run.peakMb = double(usage.ru_maxrss) * 1024 / 1e6;
    run.peakTreePssMb = double(peakPssKb) * 1024 / 1e6;
    run.ok = true;
    return run;
}

} // namespace bench
