/*
 * Draws and erases the "done/total" count on standard error. The constructor decides once whether
 * the count appears at all. Show redraws it over the same line using a carriage return, and Clear
 * blanks the width last drawn. The destructor clears it too, so the line never outlives the batch.
 */
#include "cli/progress_line.h"

#include <unistd.h>

#include <iostream>
#include <string>

namespace norvaldi::cli {

namespace {

// Fewer files finish before anyone would read a count.
constexpr std::size_t kMinFilesForProgress = 5;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

ProgressLine::ProgressLine(std::size_t total)
    : total_(total),
      enabled_(total >= kMinFilesForProgress && ::isatty(STDERR_FILENO) == 1),
      outputOnTerminal_(::isatty(STDOUT_FILENO) == 1) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Show(std::size_t done) {
    if (!enabled_) return;
    auto now = std::chrono::steady_clock::now();
    // Redraws less than 100 ms apart are skipped, except when done equals total, so the final
    // count is always drawn.
    if (lastShown_ && done != total_ && now - *lastShown_ < kRedrawInterval) return;
    std::string text = std::to_string(done) + "/" + std::to_string(total_);
    // Blanks cover what is left of a longer line shown before.
    std::size_t blanks = shownWidth_ > text.size() ? shownWidth_ - text.size() : 0;
    std::cerr << '\r' << text << std::string(blanks, ' ') << std::flush;
    shownWidth_ = text.size() + blanks;
    lastShown_ = now;
}

void ProgressLine::Clear() {
    if (shownWidth_ == 0) return;
    std::cerr << '\r' << std::string(shownWidth_, ' ') << '\r' << std::flush;
    shownWidth_ = 0;
}

void ProgressLine::ClearForOutputLine() {
    if (outputOnTerminal_) Clear();
}

}  // namespace norvaldi::cli
