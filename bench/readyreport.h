// How a bench program tells the bench that it has reached the moment measured:
// one line, "ready <CLOCK_MONOTONIC in ns>", written straight to the standard
// output, and then the process ends at once, as the program itself ends.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

// How long a page that has loaded is given to be laid out and painted before the
// moment measured, in the measures of memory with the page shown.
constexpr int kPageSettleMs = 1500;

[[noreturn]] inline void reportReadyAndExit()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    const int length = std::snprintf(line, sizeof line, "ready %lld\n",
                                     static_cast<long long>(now.tv_sec) * 1000000000LL +
                                         static_cast<long long>(now.tv_nsec));
    if (length > 0 && ::write(1, line, size_t(length)) < 0)
        std::_Exit(1);
    std::_Exit(0);
}
