#include "platform/palette.h"

#include <gtest/gtest.h>

namespace norvaldi {
namespace {

TEST(NearestPaletteEntry, TakesTheSmallestSumOfChannelDifferencesFirstOneWinning) {
    const TPaletteEntry entries[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}, {10, 20, 30, 0}, {12, 20, 28, 0}};
    struct Case {
        TColor color;
        int count;
        int index;
    };
    const Case cases[] = {
        {RGB(0, 0, 0), 3, 0},        // exact, and repeated later
        {RGB(128, 128, 128), 3, 1},  // 384 from black, 381 from white
        {RGB(11, 20, 29), 5, 3},     // 2 from both 3 and 4: the first wins
        {RGB(12, 20, 28), 5, 4},     // exact match
        {RGB(255, 255, 255), 0, 0},  // no entries
        {RGB(255, 255, 255), -4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestPaletteEntry(entries, c.count, c.color), c.index) << std::hex << c.color;
}

}  // namespace
}  // namespace norvaldi
