/*
 * Checks the palette helpers: nearest-entry search by the smallest sum of channel differences with
 * the first match winning, grayscale palette tables, and conversions between TZYLPalRGB tables and
 * palette handles. A TZYLPalRGB holds blue, green, red, reserved in that order, while a palette
 * entry holds red first; colour values keep red in the low byte. Helpers that are given a null
 * palette or a bad index return -1 or a count of zero or less, and the search over an empty entry
 * list returns 0.
 */
#include "platform/palette.h"

#include <gtest/gtest.h>

#include <vector>

namespace norvaldi {
namespace {

// NearestPaletteEntry takes the count before the colour; a count of zero or less gives index 0.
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

TEST(CreateGrayScalePalette, SpreadsTheLevelsEvenlyFromBlackToWhite) {
    struct Case {
        std::int32_t bits;
        std::int32_t count;
        int step;
    };
    // The step is 255 divided by one less than the count: 2 levels give 255, 4 give 85, 16 give
    // 17. Bits of 8, 16 and 0 all give 256 levels.
    const Case cases[] = {{1, 2, 255}, {2, 4, 85}, {4, 16, 17}, {8, 256, 1}, {16, 256, 1}, {0, 256, 1}};
    for (const auto& c : cases) {
        // Every byte starts at 9, so a field left unwritten fails the checks below.
        std::vector<TZYLPalRGB> table(256, TZYLPalRGB{9, 9, 9, 9});
        ASSERT_EQ(CreateGrayScalePalette(table.data(), c.bits), c.count) << c.bits;
        // The last level must reach white exactly.
        EXPECT_EQ(table[static_cast<std::size_t>(c.count) - 1].Red, 255) << c.bits;
        for (int k = 0; k < c.count; ++k) {
            const TZYLPalRGB& e = table[static_cast<std::size_t>(k)];
            EXPECT_EQ(e.Blue, k * c.step) << c.bits << " entry " << k;
            EXPECT_EQ(e.Green, e.Blue);
            EXPECT_EQ(e.Red, e.Blue);
            EXPECT_EQ(e.Reserved, 0);
        }
    }
}

TEST(GetPaletteColorTable, GivesTheEntriesBackInOrderWithBlueFirst) {
    const TZYLPalRGB table[] = {{0x01, 0x02, 0x03, 0x77}, {0x10, 0x20, 0x30, 0x77}, {0xAA, 0xBB, 0xCC, 0x77}};
    HPALETTE palette = CreatePaletteHandle(table, 3);
    ASSERT_TRUE(palette);
    // The third field of a TZYLPalRGB is red, and its Reserved byte 0x77 does not carry into
    // peFlags.
    EXPECT_EQ(palette->Entries()[0].peRed, 0x03);  // a platform entry is red first
    EXPECT_EQ(palette->Entries()[0].peFlags, 0);

    std::vector<TZYLPalRGB> back(256, TZYLPalRGB{9, 9, 9, 9});
    ASSERT_EQ(GetPaletteColorTable(palette, back.data()), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(back[k].Blue, table[k].Blue) << k;
        EXPECT_EQ(back[k].Green, table[k].Green) << k;
        EXPECT_EQ(back[k].Red, table[k].Red) << k;
        EXPECT_EQ(back[k].Reserved, 0) << k;
    }
    EXPECT_EQ(back[3].Blue, 9) << "only the palette's entries are written";
}

// 256 is accepted; 0 and 257 are refused.
TEST(CreatePaletteHandle, RefusesCountsOutsideOneTo256) {
    std::vector<TZYLPalRGB> table(257, TZYLPalRGB{1, 2, 3, 0});
    EXPECT_TRUE(CreatePaletteHandle(table.data(), 256));
    EXPECT_FALSE(CreatePaletteHandle(table.data(), 0));
    EXPECT_FALSE(CreatePaletteHandle(table.data(), 257));
    std::vector<TZYLPalRGB> back(256);
    // A null palette gives a count of zero or less and no entries.
    EXPECT_LE(GetPaletteColorTable(nullptr, back.data()), 0);
}

TEST(GetPaletteColor, GivesTheColourValueWithRedInTheLowByte) {
    const TZYLPalRGB table[] = {{0, 0, 0, 0}, {0x56, 0x34, 0x12, 0}};
    HPALETTE palette = CreatePaletteHandle(table, 2);
    // The table entry holds blue 0x56, green 0x34 and red 0x12, so the colour is 0x56 << 16 | 0x34
    // << 8 | 0x12.
    EXPECT_EQ(GetPaletteColor(palette, 1), 0x563412);
    EXPECT_EQ(GetPaletteColor(palette, 0), 0);
    // An index past the last entry, a negative index and a null palette each give -1.
    EXPECT_EQ(GetPaletteColor(palette, 2), -1);
    EXPECT_EQ(GetPaletteColor(palette, -1), -1);
    EXPECT_EQ(GetPaletteColor(nullptr, 0), -1);
}

struct NearestCase {
    const char* name;
    std::vector<TPaletteEntry> entries;
    TColor color;
    std::int32_t index;
};

TEST(GetNearestPaletteEntryIndex, TakesTheFirstOfTheNearestEntries) {
    const TPaletteEntry black{0, 0, 0, 0};
    const TPaletteEntry white{255, 255, 255, 0};
    const NearestCase cases[] = {
        {"exact black", {black, white, black}, RGB(0, 0, 0), 0},
        {"grey: 384 to black, 381 to white", {black, white, black}, RGB(128, 128, 128), 1},
        {"a tie goes to the lower index", {{10, 0, 0, 0}, {0, 10, 0, 0}, {0, 0, 10, 0}}, RGB(0, 0, 0), 0},
        {"a later entry must be strictly nearer", {{0, 0, 20, 0}, {20, 0, 0, 0}, {0, 0, 19, 0}}, RGB(0, 0, 0), 2},
        {"red is the low byte of the colour", {{0, 0, 255, 0}, {255, 0, 0, 0}}, RGB(255, 0, 0), 1},
        {"blue is the third byte of the colour", {{255, 0, 0, 0}, {0, 0, 255, 0}}, RGB(0, 0, 255), 1},
        {"0 and 255 are 255 apart, not 1", {{0, 0, 0, 0}, {200, 200, 200, 0}}, RGB(255, 255, 255), 1},
        {"an exact match anywhere wins", {{1, 1, 1, 0}, {2, 2, 2, 0}, {77, 88, 99, 0}}, RGB(77, 88, 99), 2},
    };
    for (const auto& c : cases) {
        // This form takes the colour before the count, the reverse of NearestPaletteEntry.
        EXPECT_EQ(GetNearestPaletteEntryIndex(c.entries.data(), c.color, static_cast<std::int32_t>(c.entries.size())),
                  c.index)
            << c.name;
    }
    // With no entries, or a negative count, the result is 0 and the null pointer is never read.
    EXPECT_EQ(GetNearestPaletteEntryIndex(nullptr, RGB(1, 2, 3), 0), 0);
    EXPECT_EQ(GetNearestPaletteEntryIndex(nullptr, RGB(1, 2, 3), -4), 0);
}

TEST(GetNearestPaletteIndex, SearchesThePaletteAndGivesMinusOneWithoutEntries) {
    const TZYLPalRGB table[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}};  // black, white, red
    HPALETTE palette = CreatePaletteHandle(table, 3);
    // Traced: RGB(200, 10, 10) is 220 from black, 545 from white and 75 from red, so index 2; grey
    // 128 is 381 from white and 383 from red, so index 1.
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(200, 10, 10)), 2);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(128, 128, 128)), 1);
    // Unlike GetNearestPaletteEntryIndex, a null palette gives -1 here rather than 0.
    EXPECT_EQ(GetNearestPaletteIndex(nullptr, RGB(0, 0, 0)), -1);
}

}  // namespace
}  // namespace norvaldi
