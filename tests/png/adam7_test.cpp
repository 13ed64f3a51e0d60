#include "png/rows/adam7.h"

#include <gtest/gtest.h>

#include <limits>

namespace norvaldi {
namespace {

// The pass (1 to 7) of each pixel of an 8 × 8 block, as the PNG standard draws it.
constexpr int kAdam7Block[8][8] = {
    {1, 6, 4, 6, 2, 6, 4, 6}, {7, 7, 7, 7, 7, 7, 7, 7}, {5, 6, 5, 6, 5, 6, 5, 6}, {7, 7, 7, 7, 7, 7, 7, 7},
    {3, 6, 4, 6, 3, 6, 4, 6}, {7, 7, 7, 7, 7, 7, 7, 7}, {5, 6, 5, 6, 5, 6, 5, 6}, {7, 7, 7, 7, 7, 7, 7, 7},
};

TEST(Adam7, TheTablesVisitEveryPixelOfABlockOnceInTheStandardsPass) {
    int visits[8][8] = {};
    for (int pass = 0; pass < kAdam7Passes; ++pass) {
        for (int y = Adam7StartRow[pass]; y < 8; y += Adam7RowStep[pass]) {
            for (int x = Adam7StartColumn[pass]; x < 8; x += Adam7ColumnStep[pass]) {
                EXPECT_EQ(kAdam7Block[y][x], pass + 1) << "x " << x << " y " << y;
                ++visits[y][x];
            }
        }
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(visits[y][x], 1) << "x " << x << " y " << y;
}

// Rows of every pass that has a row at this height, counted row by row; the width plays no part.
std::int32_t CountPassRows(std::int32_t height) {
    std::int32_t rows = 0;
    for (int pass = 0; pass < kAdam7Passes; ++pass)
        for (std::int32_t y = Adam7StartRow[pass]; y < height; y += Adam7RowStep[pass]) ++rows;
    return rows;
}

TEST(TotalLineCount, WithAdam7CountsTheRowsOfEveryPassForHeightsUpTo20) {
    for (std::int32_t height = 0; height <= 20; ++height)
        EXPECT_EQ(TotalLineCount(kInterlaceAdam7, height), CountPassRows(height)) << "height " << height;
}

TEST(TotalLineCount, Cases) {
    struct Case {
        const char* name;
        std::int32_t interlace;
        std::int32_t height;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"without interlace: the height", 0, 100, 100},
        {"8 rows with Adam7: 1 + 1 + 1 + 2 + 2 + 4 + 4", kInterlaceAdam7, 8, 15},
        {"1 row with Adam7: passes 1, 2, 4 and 6", kInterlaceAdam7, 1, 4},
        {"a negative height", kInterlaceAdam7, -5, 0},
        {"a negative height without interlace", 0, -5, 0},
        // 15/8 of the height, in 64 bits; the largest heights give more than 32 bits hold.
        {"a large height", kInterlaceAdam7, 1000000000, 1875000000},
        {"the largest height", kInterlaceAdam7, std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) EXPECT_EQ(TotalLineCount(c.interlace, c.height), c.expected) << c.name;
}

}  // namespace
}  // namespace norvaldi
