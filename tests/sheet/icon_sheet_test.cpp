/*
 * Tests two icon-sheet helpers. MoveCursor steps a cursor over a grid of kMenuColumns by kMenuRows
 * menu cells for arrow keys. CutCell copies a rectangle out of a paletted sheet into its own
 * bitmap and sets that bitmap's transparent colour from a 32-bit value.
 */
#include "sheet/icon_sheet.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/palette.h"

namespace norvaldi {
namespace {

TEST(MenuCursor, EveryCellHasOneNextAndOnePreviousCellInEachWalk) {
    // Twelve steps in one direction come back to the start, passing every cell once.
    for (auto [forward, backward] : {std::pair{VK_RIGHT, VK_LEFT}, std::pair{VK_DOWN, VK_UP}}) {
        TMenuCursor cursor{0, 0};
        std::vector<TMenuCursor> seen;
        for (int step = 0; step < kMenuColumns * kMenuRows; ++step) {
            const TMenuCursor next = MoveCursor(cursor, forward);
            // The opposite key undoes each step, so every cell has exactly one successor and one
            // predecessor in each walk.
            EXPECT_EQ(MoveCursor(next, backward), cursor);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), next), 0);
            seen.push_back(next);
            cursor = next;
        }
        EXPECT_EQ(cursor, (TMenuCursor{0, 0}));
    }
}

TEST(CutCell, TheTransparentColourOfACell) {
    TBitmap sheet;
    sheet.SetPixelFormat(pf8bit);
    std::vector<TPaletteEntry> entries(8);
    entries[5] = TPaletteEntry{10, 20, 30, 0};
    sheet.SetPalette(CreatePalette(entries.data(), 8));
    sheet.SetSize(10, 10);
    sheet.ScanLine(3)[4] = 5;
    struct Case {
        std::int32_t transColor;
        bool transparent;
        TColor color;
    };
    const std::vector<Case> cases = {
        {-1, false, clNone}, {0x01000005, true, RGB(10, 20, 30)}, {0x00FF00FF, true, 0x00FF00FF}, {0, true, 0}};
    for (const Case& c : cases) {
        // The rectangle runs from (2, 2) up to but not including (6, 5), so the cell is 4 by 3
        // pixels.
        const auto cell = CutCell(sheet, TRect{2, 2, 6, 5}, c.transColor);
        EXPECT_EQ(cell->Width(), 4);
        EXPECT_EQ(cell->Height(), 3);
        EXPECT_EQ(cell->Transparent(), c.transparent) << c.transColor;
        if (c.transparent) {
            EXPECT_EQ(cell->TransparentColor(), c.color) << c.transColor;
        }
        // Cell pixel (2, 1) is sheet pixel (4, 3), the one set to palette index 5.
        EXPECT_EQ(cell->Canvas().Pixel(2, 1), RGB(10, 20, 30)) << "the cut keeps the sheet's pixels";
    }
}

}  // namespace
}  // namespace norvaldi
