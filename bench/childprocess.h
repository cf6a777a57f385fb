// Runs one of the small bench programs as a child process in a given folder and
// waits for it and for every process it left behind (the browser engine's helper
// processes), so that one run never overlaps the next.
#pragma once

#include <QString>

namespace bench {

struct ChildRun {
    bool ok = false;
    // From just before the child was started to the moment it reported ready.
    double readyMs = 0;
    // The child's own peak resident size (wait4's ru_maxrss), in MB.
    double peakMb = 0;
    // With sampling asked for: the highest sum, over the samples taken, of the
    // proportional set size (PSS) of the child and every process under it, in MB.
    // Pages shared between them count once.
    double peakTreePssMb = 0;
    QString error;
};

// The child writes "ready <CLOCK_MONOTONIC ns>" on its standard output when it is
// ready and then ends itself.
// With samplePss, the memory of the child's process tree is read every
// kPssSampleMs while it runs.
ChildRun runChild(const QString &program, const QString &workDir, int timeoutMs,
                  bool samplePss = false);
constexpr int kPssSampleMs = 20;

// The proportional set size (PSS) of a process and of every process under it,
// in kB; pages shared between them count once.
qint64 treePssKb(int root);

// Makes this process the reaper of the processes its children leave behind. Call
// once, before the first runChild, in a process that starts no browser engine of
// its own.
void becomeSubreaper();

} // namespace bench
