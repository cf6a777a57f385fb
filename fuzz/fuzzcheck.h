// What the fuzz targets share: the entry point libFuzzer calls, and the check of a
// property. A broken property aborts, so that libFuzzer keeps the input that broke
// it and the replay of the corpus in the test suite fails on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

// The file the input came from, when a replay of the corpus gives it (libFuzzer
// names the input itself).
inline const char *fuzzInputName = nullptr;

inline void fuzzCheck(bool holds, const char *property)
{
    if (holds)
        return;
    std::fprintf(stderr, "Property broken: %s\n", property);
    if (fuzzInputName)
        std::fprintf(stderr, "Input: %s\n", fuzzInputName);
    std::fflush(stderr);
    std::abort();
}
