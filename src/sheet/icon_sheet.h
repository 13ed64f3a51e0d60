#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap.h"

namespace norvaldi {

// What the icon tool's pages share about icon sheets, without any window: the 3 x 4 menu
// cursor, cutting a cell out of a sheet, and the A3012CA sheet geometry and preview.

constexpr int kMenuColumns = 3;
constexpr int kMenuRows = 4;

struct TMenuCursor {
    int Col = 1;
    int Row = 1;
    bool operator==(const TMenuCursor&) const = default;
};

// Every page puts the cursor on the centre cell when it loads a sheet.
constexpr TMenuCursor kCursorAfterLoad = {1, 1};

// The twelve cells of the 3 x 4 menu, row by row: cell (c, r) is the (c + 3r)th.
constexpr std::array<TMenuCursor, kMenuColumns* kMenuRows> kMenuCells = [] {
    std::array<TMenuCursor, kMenuColumns * kMenuRows> cells{};
    std::size_t next = 0;
    for (int r = 0; r < kMenuRows; ++r)
        for (int c = 0; c < kMenuColumns; ++c) cells[next++] = {c, r};
    return cells;
}();

// Windows' virtual key codes of the arrow keys, as the key receivers report them.
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;

// Moves the cursor over a grid of columns x rows: left and right walk the cells row by row, up
// and down column by column, each wrapping from the last cell to the first; other keys leave it.
// A coordinate outside the grid stays until a move wraps it back in.
TMenuCursor MoveCursorOnGrid(TMenuCursor cursor, int key, int columns, int rows);

// MoveCursorOnGrid over the 3 x 4 grid of the A3012CA and A5403CA pages.
TMenuCursor MoveCursor(TMenuCursor cursor, int key);

// A copy of rect of sheet; with a transparent colour value other than -1 the cell is
// transparent in that colour (a palette-index value takes the colour of that entry of the
// sheet's palette).
std::unique_ptr<TBitmap> CutCell(const TBitmap& sheet, const TRect& rect, std::int32_t transColor);

// A new sheet like model (its pixel format and palette) of width x height, all white.
std::unique_ptr<TBitmap> WhiteSheetLike(const TBitmap& model, int width, int height);

namespace a3012ca {

constexpr int kSheetWidth = 162;
constexpr int kSheetHeight = 248;
constexpr int kScreenWidth = 132;
constexpr int kScreenHeight = 163;

// The icons of cell (c, r) in a sheet.
TRect SmallIconRect(int c, int r);
TRect BigIconRect(int c, int r);
// The same for all twelve cells, row by row.
std::vector<TRect> SmallIconCells();
std::vector<TRect> BigIconCells();

// Where the preview draws the small icon of cell (c, r) on the 132 x 163 screen.
TRect SmallIconOnScreen(int c, int r);

// Where the cursor picture stands on the screen for cell (c, r), and its icon area.
constexpr std::array<int, kMenuColumns> kCursorX = {2, 37, 72};
constexpr std::array<int, kMenuRows> kCursorY = {2, 31, 61, 90};
constexpr TRect kCursorIconArea = {2, 2, 56, 39};
// The big icon of cell (c, r) where the cursor shows it over the screen.
TRect BigIconOnScreen(int c, int r);
// Where the cursor picture's top-left corner stands on the screen for cell.
int CursorLeftOnScreen(TMenuCursor cell);
int CursorTopOnScreen(TMenuCursor cell);

// Makes screen the preview of sheet: a copy of background with the twelve small icons drawn
// over it, transparent in transColor as CutCell makes them.
void DrawPreviewScreen(TBitmap& screen, const TBitmap& background, const TBitmap& sheet, std::int32_t transColor);
// Paints the big icon of cell into the cursor picture's icon area on white, so that its
// transparent pixels show white there, not the screen; the frame stays as it is.
void DrawCursorIcon(TBitmap& cursor, const TBitmap& sheet, std::int32_t transColor, TMenuCursor cell);
// The page in one picture: the preview screen of sheet on background with the cursor frame,
// showing the big icon of cell, over it where the page places it.
void DrawPreviewWithCursor(TBitmap& screen, const TBitmap& background, const TBitmap& cursorFrame, const TBitmap& sheet,
                           std::int32_t transColor, TMenuCursor cell);

// A sheet whose icons are the parts of two screen pictures under them: the small icons from
// small, the big ones from big (at the cursor's icon positions). Same pixel format and
// palette as small; the rest of the sheet white.
std::unique_ptr<TBitmap> BuildOnePictureSheet(const TBitmap& small, const TBitmap& big);

}  // namespace a3012ca

}  // namespace norvaldi
