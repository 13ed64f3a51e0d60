/*
 * Checks the a5503sa sheet helpers: which sheet sizes carry a menu and where each picture sits,
 * the 80 x 86 cell geometry, how the cursor walks and wraps a three-by-three menu, and how
 * DrawMenuPreview and ClearMenuPreview paint a 240 x 258 preview. kSheetMenus is the expected
 * table for each accepted size, and NormalCellAt looks positions up in it. ExpectMenu compares
 * three pixels of every preview cell with the pattern sheet's SheetColor, so the preview tests
 * rely on MakeSheet and SheetColor describing the same pattern.
 */
#include "sheet/a5503sa_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <utility>
#include <vector>

#include "support/pattern_sheets.h"

namespace norvaldi {

// gtest calls this to print a cursor as (column, row) in failure messages, such as those of the
// walk tables below.
void PrintTo(const TMenuCursor& cursor, std::ostream* out) { *out << "(" << cursor.Col << ", " << cursor.Row << ")"; }

namespace a5503sa {
namespace {

using testing::SheetColor;

// Builds the pattern whose every pixel ExpectMenu predicts with SheetColor, so a picture copied
// from the wrong cell shows up as a wrong colour.
void MakeSheet(TBitmap& sheet, int width, int height) { testing::MakePatternSheet(sheet, width, height); }

struct SheetMenu {
    int width;
    int height;
    // The expected result of MenuPicturesOfSheet, in its order; an empty list means every preview
    // position stays white.
    std::vector<TMenuPicture> pictures;
};

// Menu position, then the sheet cell of its normal picture.
const std::vector<SheetMenu> kSheetMenus = {
    {320, 86, {{{1, 1}, {0, 0}}}},
    {480, 172, {{{1, 0}, {0, 0}}, {{0, 1}, {1, 0}}, {{1, 1}, {2, 0}}, {{2, 1}, {0, 1}}, {{1, 2}, {1, 1}}}},
    {480,
     258,
     {{{0, 0}, {0, 0}},
      {{1, 0}, {1, 0}},
      {{2, 0}, {2, 0}},
      {{0, 1}, {0, 1}},
      {{1, 1}, {1, 1}},
      {{2, 1}, {2, 1}},
      {{0, 2}, {0, 2}},
      {{1, 2}, {1, 2}},
      {{2, 2}, {2, 2}}}},
};

// The normal-picture cell at a menu position of the sheet, or nothing where the menu stays white.
std::optional<TMenuCursor> NormalCellAt(const SheetMenu& menu, TMenuCursor position) {
    // Linear search. A position missing from the list yields nothing, for example (0, 0) on the
    // 480 x 172 sheet, a corner of its five-picture cross.
    for (const TMenuPicture& picture : menu.pictures) {
        if (picture.position == position) return picture.normalCell;
    }
    return std::nullopt;
}

TEST(A5503SASheet, EachTakenSizeHasItsMenuAndNoOtherSizeHasOne) {
    for (const SheetMenu& menu : kSheetMenus) {
        const std::span<const TMenuPicture> pictures = MenuPicturesOfSheet(menu.width, menu.height);
        EXPECT_EQ(std::vector<TMenuPicture>(pictures.begin(), pictures.end()), menu.pictures)
            << menu.width << "x" << menu.height;
        // Only the 320 x 86 sheet, with its single centre picture, counts as a one-icon sheet.
        EXPECT_EQ(IsOneIconSheet(menu.width, menu.height), menu.pictures.size() == 1);
    }
    // Near misses must all be refused: swapped heights, one pixel too tall, a negative width, zero
    // and an unrelated size.
    const std::vector<std::pair<int, int>> others = {{0, 0},     {100, 100}, {480, 86},  {320, 172},
                                                     {162, 248}, {480, 259}, {-480, 258}};
    for (auto [width, height] : others) {
        EXPECT_TRUE(MenuPicturesOfSheet(width, height).empty()) << width << "x" << height;
        EXPECT_FALSE(IsOneIconSheet(width, height));
    }
}

TEST(A5503SASheet, CellsAndMenuPositionsAre80By86) {
    EXPECT_EQ(CellRect({0, 0}), (TRect{0, 0, 80, 86}));
    // Cell (c, r) spans 80c to 80c + 80 across and 86r to 86r + 86 down, so column 5, row 2 ends
    // at the 480 x 258 sheet's corner.
    EXPECT_EQ(CellRect({2, 1}), (TRect{160, 86, 240, 172}));
    EXPECT_EQ(CellRect({5, 2}), (TRect{400, 172, 480, 258}));
    // The preview holds three columns and three rows of cells: 3 x 80 by 3 x 86.
    EXPECT_EQ(kPreviewWidth, 240);
    EXPECT_EQ(kPreviewHeight, 258);
}

TEST(A5503SASheet, TheSelectedPictureLiesThreeCellsRightAndShowsOnlyUnderTheCursor) {
    const TMenuPicture right = {{2, 1}, {0, 1}};
    // The shown cell moves three columns right, into the selected half of the sheet, only when the
    // cursor is on the picture's position; a cursor in row 3 never matches.
    EXPECT_EQ(ShownCell(right, {2, 1}), (TMenuCursor{3, 1}));
    EXPECT_EQ(ShownCell(right, {1, 1}), (TMenuCursor{0, 1}));
    EXPECT_EQ(ShownCell(right, {2, 3}), (TMenuCursor{0, 1}));
}

TEST(A5503SACursor, ArrowKeysWalkTheThreeByThreeMenuWithWraps) {
    struct Walk {
        TMenuCursor from;
        int key;
        TMenuCursor to;
    };
    // Right and left run through the menu row by row, and down and up run column by column, each
    // wrapping from the last position to the first. For example, down from (1, 2) leaves column 1
    // for the top of column 2. Other keys leave the cursor where it is.
    const std::vector<Walk> walks = {
        {{1, 1}, VK_RIGHT, {2, 1}},
        {{2, 1}, VK_RIGHT, {0, 2}},
        {{2, 2}, VK_RIGHT, {0, 0}},
        {{0, 0}, VK_LEFT, {2, 2}},
        {{0, 1}, VK_LEFT, {2, 0}},
        {{1, 2}, VK_DOWN, {2, 0}},
        {{2, 2}, VK_DOWN, {0, 0}},
        {{0, 0}, VK_UP, {2, 2}},
        {{1, 0}, VK_UP, {0, 2}},
        {{1, 1}, 'A', {1, 1}},
        {{1, 1}, 0, {1, 1}},
        // A row left at 3 by the 3 x 4 pages: only a move that wraps the row brings it back.
        {{1, 3}, VK_UP, {1, 2}},
        {{1, 3}, VK_DOWN, {2, 0}},
        {{1, 3}, VK_LEFT, {0, 3}},
        {{0, 3}, VK_LEFT, {2, 2}},
        {{2, 3}, VK_RIGHT, {0, 0}},
        {{1, 3}, VK_RIGHT, {2, 3}},
    };
    for (const Walk& walk : walks)
        EXPECT_EQ(MoveGridCursor(walk.from, walk.key), walk.to)
            << walk.key << " from " << ::testing::PrintToString(walk.from);
}

TEST(A5503SACursor, NineStepsInOneDirectionPassEveryPositionOnce) {
    for (auto [forward, backward] : {std::pair{VK_RIGHT, VK_LEFT}, std::pair{VK_DOWN, VK_UP}}) {
        TMenuCursor cursor{0, 0};
        std::vector<TMenuCursor> seen;
        // Each step must be undone by the opposite key and must reach a new position. After
        // kGridColumns x kGridRows steps the walk must be back at (0, 0), so each direction is one
        // cycle through all positions.
        for (int step = 0; step < kGridColumns * kGridRows; ++step) {
            const TMenuCursor next = MoveGridCursor(cursor, forward);
            EXPECT_EQ(MoveGridCursor(next, backward), cursor);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), next), 0);
            seen.push_back(next);
            cursor = next;
        }
        EXPECT_EQ(cursor, (TMenuCursor{0, 0}));
    }
}

TEST(A5503SACursor, TheOneIconSwitchFlipsBetweenSelectedAndNormal) {
    // (1, 1) flips to (0, 0), and every other cursor, including one in an out-of-range row, flips
    // back to (1, 1).
    const std::vector<std::pair<TMenuCursor, TMenuCursor>> flips = {
        {{1, 1}, {0, 0}}, {{0, 0}, {1, 1}}, {{2, 1}, {1, 1}}, {{1, 3}, {1, 1}}, {{0, 1}, {1, 1}}};
    for (const auto& [from, to] : flips) EXPECT_EQ(FlipOneIconSwitch(from), to) << ::testing::PrintToString(from);
}

// Checks every menu position of preview: the picture the cursor selects, the normal one, or white.
void ExpectMenu(const TBitmap& preview, const SheetMenu& menu, TMenuCursor cursor) {
    TBitmap& shown = const_cast<TBitmap&>(preview);
    ASSERT_EQ(shown.Width(), 240);
    ASSERT_EQ(shown.Height(), 258);
    // Positions run over the whole 3 x 3 grid, not just the menu's pictures, so positions that
    // must stay white are checked too.
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            const std::optional<TMenuCursor> normal = NormalCellAt(menu, {c, r});
            // Samples each cell's top-left and bottom-right pixels and one inner point.
            for (auto [dx, dy] : {std::pair{0, 0}, {79, 85}, {41, 17}}) {
                const TColor pixel = shown.Canvas().Pixel(80 * c + dx, 86 * r + dy);
                if (!normal) {
                    EXPECT_EQ(pixel, clWhite) << c << "," << r;
                    continue;
                }
                const bool selected = TMenuCursor{c, r} == cursor;
                // A selected position takes its picture three columns right. For example, cursor
                // (1, 1) on the 480 x 172 sheet reads cell (1, 1) from source column 4, so preview
                // pixel (80, 86) must equal SheetColor(320, 86).
                const int sourceCol = normal->Col + (selected ? 3 : 0);
                EXPECT_EQ(pixel, SheetColor(80 * sourceCol + dx, 86 * normal->Row + dy))
                    << menu.width << "x" << menu.height << " position " << c << "," << r << " cursor "
                    << ::testing::PrintToString(cursor);
            }
        }
    }
}

TEST(A5503SAPreview, EveryMenuPositionShowsItsPictureOrStaysWhite) {
    // The cross's corners select nothing; a row out of range selects nothing either.
    const std::vector<TMenuCursor> cursors = {{1, 1}, {1, 0}, {2, 1}, {0, 0}, {2, 2}, {1, 3}};
    for (const SheetMenu& menu : kSheetMenus) {
        TBitmap sheet;
        MakeSheet(sheet, menu.width, menu.height);
        for (TMenuCursor cursor : cursors) {
            TBitmap preview;
            // A fresh preview for each cursor, so nothing left from an earlier draw can satisfy
            // the checks.
            DrawMenuPreview(preview, sheet, cursor);
            ExpectMenu(preview, menu, cursor);
        }
    }
}

TEST(A5503SAPreview, ASheetOfAnotherSizeLeavesTheWholePreviewWhite) {
    TBitmap preview;
    // The preview starts as a 10 x 10 pattern, so the check also shows that drawing resizes it to
    // 240 x 258 and whitens all of it.
    MakeSheet(preview, 10, 10);
    TBitmap sheet;
    MakeSheet(sheet, 100, 100);
    DrawMenuPreview(preview, sheet, {1, 1});
    ExpectMenu(preview, SheetMenu{100, 100, {}}, {1, 1});
    TBitmap empty;
    // An empty 0 x 0 sheet is refused the same way.
    DrawMenuPreview(preview, empty, {1, 1});
    ExpectMenu(preview, SheetMenu{0, 0, {}}, {1, 1});
}

TEST(A5503SAPreview, ClearingPaintsOverAnEarlierMenu) {
    TBitmap sheet;
    MakeSheet(sheet, 480, 258);
    TBitmap preview;
    DrawMenuPreview(preview, sheet, {1, 1});
    // After a full menu has been drawn, clearing must leave all nine positions white at the
    // preview's size.
    ClearMenuPreview(preview);
    ExpectMenu(preview, SheetMenu{0, 0, {}}, {1, 1});
}

}  // namespace
}  // namespace a5503sa
}  // namespace norvaldi
