/*
 * Moves a menu cursor over a grid of icon cells, cuts cells out of a sheet, and builds and
 * previews sheets in the a3012ca layout. Small icons lie in a grid at the sheet's top-left, and
 * big icons in a grid from row 100 down; the OnScreen functions give where each icon shows on the
 * background screen. DrawPreviewWithCursor stacks the background, the small icons, then the cursor
 * frame holding the chosen cell's big icon. BuildOnePictureSheet goes the other way, copying icons
 * from pictures laid out like that screen into a new white sheet.
 */
#include "sheet/icon_sheet.h"

#include "platform/palette.h"

namespace norvaldi {

// Left and right wrap in reading order; up and down wrap by column. For example, on a 3 x 4 grid,
// Left at (0,2) gives (2,1), and Left at (0,0) gives (2,3). Any other key leaves the cursor
// unchanged.
TMenuCursor MoveCursorOnGrid(TMenuCursor cursor, int key, int columns, int rows) {
    const int lastCol = columns - 1;
    const int lastRow = rows - 1;
    // The bindings refer into the copy, so the switch edits cursor itself and the return hands
    // back the moved copy.
    auto& [col, row] = cursor;
    switch (key) {
        case VK_LEFT:
            if (col > 0) {
                --col;
            } else {
                col = lastCol;
                row = row > 0 ? row - 1 : lastRow;
            }
            break;
        case VK_UP:
            if (row > 0) {
                --row;
            } else {
                row = lastRow;
                col = col > 0 ? col - 1 : lastCol;
            }
            break;
        case VK_RIGHT:
            if (col < lastCol) {
                ++col;
            } else {
                col = 0;
                row = row < lastRow ? row + 1 : 0;
            }
            break;
        case VK_DOWN:
            if (row < lastRow) {
                ++row;
            } else {
                row = 0;
                col = col < lastCol ? col + 1 : 0;
            }
            break;
        default: break;
    }
    return cursor;
}

TMenuCursor MoveCursor(TMenuCursor cursor, int key) { return MoveCursorOnGrid(cursor, key, kMenuColumns, kMenuRows); }

std::unique_ptr<TBitmap> CutCell(const TBitmap& sheet, const TRect& rect, std::int32_t transColor) {
    auto cell = std::make_unique<TBitmap>();
    cell->SetWidth(rect.Width());
    cell->SetHeight(rect.Height());
    cell->Canvas().CopyRect(TRect{0, 0, rect.Width(), rect.Height()}, sheet, rect);
    // A palette-index value picks the sheet's palette entry by its low 24 bits, and that entry's
    // colour becomes the cell's transparent colour; an RGB value is used as it stands.
    if (transColor != clNone) {
        cell->SetTransparent(true);
        cell->SetTransparentColor(IsPaletteIndex(transColor) ? GetPaletteColor(sheet.Palette(), transColor & 0xFFFFFF)
                                                             : transColor);
    }
    return cell;
}

std::unique_ptr<TBitmap> WhiteSheetLike(const TBitmap& model, int width, int height) {
    auto sheet = std::make_unique<TBitmap>();
    // Whatever Assign brings over from model stays, but the fill covers the whole new size with
    // white.
    sheet->Assign(&model);
    sheet->SetWidth(width);
    sheet->SetHeight(height);
    sheet->Canvas().BrushColor = clWhite;
    sheet->Canvas().FillRect(TRect{0, 0, width, height});
    return sheet;
}

namespace a3012ca {

namespace {
constexpr int kSmallWidth = 38;
constexpr int kSmallHeight = 25;
constexpr int kBigWidth = 54;
constexpr int kBigHeight = 37;
constexpr int kBigTop = 100;

TRect At(int left, int top, int width, int height) { return TRect{left, top, left + width, top + height}; }

// One rectangle for each entry of kMenuCells, in that order, from the given function.
std::vector<TRect> CellsOf(TRect (*rectOf)(int c, int r)) {
    std::vector<TRect> cells;
    cells.reserve(std::size(kMenuCells));
    for (const TMenuCursor cell : kMenuCells) cells.push_back(rectOf(cell.Col, cell.Row));
    return cells;
}
}  // namespace

// Cell (2,1) gives Left 76, Top 25, Right 114, Bottom 50.
TRect SmallIconRect(int c, int r) { return At(kSmallWidth * c, kSmallHeight * r, kSmallWidth, kSmallHeight); }

// Cell (1,2) gives Left 54, Top 174, Right 108, Bottom 211.
TRect BigIconRect(int c, int r) { return At(kBigWidth * c, kBigTop + kBigHeight * r, kBigWidth, kBigHeight); }

std::vector<TRect> SmallIconCells() { return CellsOf(SmallIconRect); }

std::vector<TRect> BigIconCells() { return CellsOf(BigIconRect); }

// On the screen, small icons step 40 across and 36 down from x 7. The steps are larger than the 38
// x 25 cells, which leaves gaps of 2 and 11 pixels.
TRect SmallIconOnScreen(int c, int r) { return At(40 * c + 7, 36 * r, kSmallWidth, kSmallHeight); }

// The big icon lies in the cursor frame's icon area, at the frame's place for this column and row.
// That is where DrawCursorIcon puts it.
TRect BigIconOnScreen(int c, int r) {
    return At(kCursorX[c] + kCursorIconArea.Left, kCursorY[r] + kCursorIconArea.Top, kBigWidth, kBigHeight);
}

int CursorLeftOnScreen(TMenuCursor cell) { return kCursorX[static_cast<std::size_t>(cell.Col)]; }

int CursorTopOnScreen(TMenuCursor cell) { return kCursorY[static_cast<std::size_t>(cell.Row)]; }

// Starting from the background on every call clears earlier drawings. Each icon is cut with its
// transparent colour set, so Draw can let the background show through.
void DrawPreviewScreen(TBitmap& screen, const TBitmap& background, const TBitmap& sheet, std::int32_t transColor) {
    screen.Assign(&background);
    for (int r = 0; r < kMenuRows; ++r) {
        for (int c = 0; c < kMenuColumns; ++c) {
            const std::unique_ptr<TBitmap> icon = CutCell(sheet, SmallIconRect(c, r), transColor);
            const TRect place = SmallIconOnScreen(c, r);
            screen.Canvas().Draw(place.Left, place.Top, *icon);
        }
    }
}

void DrawCursorIcon(TBitmap& cursor, const TBitmap& sheet, std::int32_t transColor, TMenuCursor cell) {
    const std::unique_ptr<TBitmap> icon = CutCell(sheet, BigIconRect(cell.Col, cell.Row), transColor);
    // The area is whitened first, so the icon's transparent pixels show white rather than what the
    // frame held there.
    cursor.Canvas().BrushColor = clWhite;
    cursor.Canvas().FillRect(kCursorIconArea);
    cursor.Canvas().Draw(kCursorIconArea.Left, kCursorIconArea.Top, *icon);
}

void DrawPreviewWithCursor(TBitmap& screen, const TBitmap& background, const TBitmap& cursorFrame, const TBitmap& sheet,
                           std::int32_t transColor, TMenuCursor cell) {
    DrawPreviewScreen(screen, background, sheet, transColor);
    // The frame is drawn on a copy, so cursorFrame stays unchanged for the next call.
    TBitmap cursor;
    cursor.Assign(&cursorFrame);
    DrawCursorIcon(cursor, sheet, transColor, cell);
    screen.Canvas().Draw(CursorLeftOnScreen(cell), CursorTopOnScreen(cell), cursor);
}

// The new sheet takes small's format. Each icon is read back from its on-screen place in small or
// big and written to its cell.
std::unique_ptr<TBitmap> BuildOnePictureSheet(const TBitmap& small, const TBitmap& big) {
    std::unique_ptr<TBitmap> sheet = WhiteSheetLike(small, kSheetWidth, kSheetHeight);
    for (int r = 0; r < kMenuRows; ++r) {
        for (int c = 0; c < kMenuColumns; ++c) {
            sheet->Canvas().CopyRect(SmallIconRect(c, r), small, SmallIconOnScreen(c, r));
            sheet->Canvas().CopyRect(BigIconRect(c, r), big, BigIconOnScreen(c, r));
        }
    }
    return sheet;
}

}  // namespace a3012ca

}  // namespace norvaldi
