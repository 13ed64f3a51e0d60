#pragma once

#include <array>
#include <cstdint>

namespace norvaldi {

// The seven passes of Adam7 interlacing, shared by the reader and the writer.
constexpr int kAdam7Passes = 7;
inline constexpr std::array<std::int32_t, kAdam7Passes> Adam7StartColumn = {0, 4, 0, 2, 0, 1, 0};
inline constexpr std::array<std::int32_t, kAdam7Passes> Adam7ColumnStep = {8, 8, 4, 4, 2, 2, 1};
inline constexpr std::array<std::int32_t, kAdam7Passes> Adam7StartRow = {0, 0, 4, 0, 2, 0, 1};
inline constexpr std::array<std::int32_t, kAdam7Passes> Adam7RowStep = {8, 8, 8, 4, 4, 2, 2};

// The header's interlace method for Adam7; 0 is none.
constexpr std::int32_t kInterlaceAdam7 = 1;

// Rows the image data of an image of height rows hold, the progress total of a load or save:
// height without interlace; with Adam7 the rows of every pass that has rows at that height,
// also of passes a narrow image leaves out (it is a progress total only). 0 for a height of 0
// or less; a total beyond 32 bits stops at the largest int32.
std::int32_t TotalLineCount(std::int32_t interlace, std::int32_t height);

}  // namespace norvaldi
