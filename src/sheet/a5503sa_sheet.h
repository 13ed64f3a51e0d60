#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "platform/bitmap.h"
#include "sheet/icon_sheet.h"
#include "sli/sli_format.h"

namespace norvaldi::a5503sa {

// The A5503SA menu: a 3 x 3 grid of 80 x 86 positions. A sheet is a grid of cells of the same
// size; its left three columns hold the icons' normal pictures and the selected picture of an
// icon lies three columns further right. Which cells the menu shows depends on the sheet's
// size, which is also what its ".sli" arrangement bytes say.

constexpr int kCellWidth = 80;
constexpr int kCellHeight = 86;
constexpr int kGridColumns = 3;
constexpr int kGridRows = 3;
constexpr int kSelectedColumnOffset = 3;
constexpr int kPreviewWidth = kGridColumns * kCellWidth;
constexpr int kPreviewHeight = kGridRows * kCellHeight;

// The sheet of a single icon: its cursor is only a switch between its two pictures.
constexpr SliArrangement kOneIconArrangement = {1, 0};

// One icon of the menu: the menu position it stands at and the sheet cell of its normal picture.
struct TMenuPicture {
    TMenuCursor position;
    TMenuCursor normalCell;
    bool operator==(const TMenuPicture&) const = default;
};

// The icons of a sheet of this size, in drawing order; none for a size the handset does not take.
std::span<const TMenuPicture> MenuPicturesOfSheet(int width, int height);
bool IsOneIconSheet(int width, int height);

// Cell (c, r) of a sheet, and equally menu position (c, r) of the preview.
TRect CellRect(TMenuCursor cell);
// The sheet cell the picture shows: its selected picture when the cursor stands on it.
TMenuCursor ShownCell(const TMenuPicture& picture, TMenuCursor cursor);

// Moves the cursor over the 3 x 3 grid (MoveCursorOnGrid).
TMenuCursor MoveGridCursor(TMenuCursor cursor, int key);
// The one-icon sheet's switch: (1, 1) shows the selected picture and becomes (0, 0), which
// shows the normal one; any other value becomes (1, 1).
TMenuCursor FlipOneIconSwitch(TMenuCursor cursor);

// Where a key moves the cursor on the menu of a sheet of this size. A one-icon sheet flips its
// switch whatever the key is and swallows the key (it becomes 0); other sizes move the cursor
// over the grid.
TMenuCursor CursorAfterKey(TMenuCursor cursor, int& key, int sheetWidth, int sheetHeight);
// Where a load leaves the cursor: the centre, redrawn without a key, so that a one-icon sheet
// shows its normal picture first.
TMenuCursor CursorAfterLoad(int sheetWidth, int sheetHeight);

// The sheet that holds this many icons (1, 5 or 9); nothing for any other count.
std::optional<SliSheetLayout> SheetLayoutForIconCount(std::size_t icons);
// The cells of a sheet of this size that hold the icons' normal and selected pictures, in
// the order of the sheet's cells, row by row (for the cross: top, left, centre, right,
// bottom); none for a size the handset does not take.
std::vector<TRect> NormalPictureCells(int width, int height);
std::vector<TRect> SelectedPictureCells(int width, int height);

// Makes preview the 240 x 258 menu, all white.
void ClearMenuPreview(TBitmap& preview);
// Makes preview the menu of sheet with the cursor at cursor: each icon's picture copied
// unscaled to its position, the rest white; all white for a sheet of any other size.
void DrawMenuPreview(TBitmap& preview, const TBitmap& sheet, TMenuCursor cursor);

}  // namespace norvaldi::a5503sa
