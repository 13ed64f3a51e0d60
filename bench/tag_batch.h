#pragma once

// What the tagging benchmarks share: a batch of ordinary PNG files, norvaldi-cli run over
// them, and the clock.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace norvaldi::bench {

// Writes count icon sheets of 162 x 248 pixels and about 17 KB into dir, shaped as an encoder
// writes them: header, two text chunks, image data in several chunks (random bytes, as
// compressed data looks), end. The same count gives the same bytes.
std::vector<std::string> MakeSheets(const testing::TempDir& dir, int count);

// The wall-clock and processor times (user and system) of one run, in milliseconds.
struct RunTimes {
    double wall = 0;
    double processor = 0;
};

// One process of the program ("tag" and the files), its log lines discarded; nothing when it
// failed. The processor time is the child's own, so it shows the work done apart from the
// waits on a busy machine.
std::optional<RunTimes> TagFiles(const char* program, const std::vector<std::string>& files);

template <typename Work>
double Milliseconds(Work work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double ProcessorMilliseconds();  // used by this process so far

// The times of work done in this process; its processor time is the whole process's.
template <typename Work>
RunTimes Measure(Work work) {
    double processor = ProcessorMilliseconds();
    double wall = Milliseconds(work);
    return {wall, ProcessorMilliseconds() - processor};
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace norvaldi::bench
