#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "sheet/icon_sheet.h"

namespace norvaldi::a5403ca {

// An A5403CA icon sheet: the whole 240 x 320 menu screen as the handset shows it with no item
// selected (the base), and beside it, 3 columns by 4 rows with a pixel between them, the 92 x 92
// icon that the handset shows in place of the item under the cursor.

constexpr int kSheetWidth = 519;
constexpr int kSheetHeight = 371;
constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
constexpr int kIconSize = 92;

// Where the screen shows the selected icon of each column and row: the menu rows are not evenly
// spaced, so neighbouring icons overlap on the screen although their sheet cells do not.
constexpr std::array<int, kMenuColumns> kIconOnScreenX = {5, 74, 143};
constexpr std::array<int, kMenuRows> kIconOnScreenY = {27, 88, 130, 191};

// The base screen in a sheet.
constexpr TRect kBaseScreen = {0, 0, kScreenWidth, kScreenHeight};

// The selected icon of cell (c, r) in a sheet, and where the screen shows it.
TRect SelectedIconRect(TMenuCursor cell);
TRect SelectedIconOnScreen(TMenuCursor cell);
// The selected icons of all twelve cells in a sheet, row by row.
std::vector<TRect> SelectedIconCells();

// The page's screen picture, made white at the screen's size when it has nothing yet, as the
// first drawing on the page finds it.
TBitmap& ScreenForDrawing(TBitmap& screen);

// Draws the preview of sheet on screen: the sheet itself at (0, 0) (its own transparent colour,
// if the load recorded one, leaves screen pixels as they were), then the selected icon of the
// cursor cell at its place, transparent in transColor as CutCell makes it.
void DrawPreview(TBitmap& screen, const TBitmap& sheet, std::int32_t transColor, TMenuCursor cursor);

// A sheet whose base is the base picture (drawn with its transparent colour, if any, over white)
// and whose selected icons are the parts of the selection picture where the screen shows them.
// Same pixel format and palette as base.
std::unique_ptr<TBitmap> BuildOnePictureSheet(const TBitmap& base, const TBitmap& selection);

// Turning an A3012CA sheet into an A5403CA one photographs the A3012CA preview: its screen
// without the soft-key bar, enlarged, is the base; for each cell the cursor picture, enlarged, is
// the selected icon, with the cell's menu label from the screen enlarged over its lower part.
constexpr TRect kA3012CAScreenPhotographed = {0, 0, a3012ca::kScreenWidth, 147};
constexpr TRect kBasePhotographed = {0, 24, kScreenWidth, 264};
// The label under the small icon of cell (c, r) on the A3012CA screen, and where a selected
// icon shows it.
TRect A3012CALabelOnScreen(TMenuCursor cell);
TRect LabelInSheet(TMenuCursor cell);

// Makes cursor the A3012CA cursor picture of a cell (and leaves whatever else it moves there).
using TCursorPainter = std::function<void(TMenuCursor cell)>;

// The A5403CA sheet photographed from an A3012CA preview: screen is its picture, cursor the
// cursor picture that paintCursor redraws for each cell in turn, row by row. Same pixel format
// and palette as model; pixels no copy reaches stay white.
std::unique_ptr<TBitmap> PhotographA3012CAPreview(const TBitmap& model, const TBitmap& screen, const TBitmap& cursor,
                                                  const TCursorPainter& paintCursor);

// The same without a window: the preview of an A3012CA sheet with its transparent colour on
// background, and the cursor frame with each cell's big icon.
std::unique_ptr<TBitmap> ConvertA3012CASheet(const TBitmap& sheet, std::int32_t transColor, const TBitmap& background,
                                             const TBitmap& cursorFrame);

}  // namespace norvaldi::a5403ca
