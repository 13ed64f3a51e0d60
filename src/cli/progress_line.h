#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace norvaldi::cli {

// "\r12/1000" on standard error while a batch runs, for someone watching a terminal: only
// when standard error is one and the batch has more than a few files. Redrawn at most a few
// times a second and cleared when the batch ends.
class ProgressLine {
public:
    explicit ProgressLine(std::size_t total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Show(std::size_t done);
    // Removes the line, so that a message on standard error starts on a clean one.
    void Clear();
    // The same before a line on standard output, when that goes to a terminal too.
    void ClearForOutputLine();

private:
    std::size_t total_;
    bool enabled_;
    bool outputOnTerminal_;
    std::size_t shownWidth_ = 0;  // characters on the line now; 0 when nothing is shown
    std::optional<std::chrono::steady_clock::time_point> lastShown_;
};

}  // namespace norvaldi::cli
