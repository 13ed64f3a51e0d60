/*
 * Lays out the A5403CA sheet's selected icons and builds sheets from other pictures.
 * SelectedIconRect places a cell's icon in the grid right of the base screen, and
 * SelectedIconOnScreen gives where the handset shows it. The preview and the one-picture builder
 * copy between these two rects. The A3012CA conversion redraws its cursor picture for each cell
 * before copying it, and the cell's label, into the sheet.
 */
#include "sheet/a5403ca_sheet.h"

namespace norvaldi::a5403ca {

namespace {

// Each icon takes 93 pixels with its gap. With the area starting at 241, three columns end at 241
// + 2 * 93 + 92 = 519 and four rows at 3 * 93 + 92 = 371, the sheet's size.
constexpr int kIconStep = kIconSize + 1;
constexpr int kIconAreaLeft = kScreenWidth + 1;
// Inside a selected icon, the enlarged A3012CA label stands 3 pixels in from the sides and
// 3 above the bottom.
constexpr TRect kLabelInIcon = {3, 65, 89, 89};
constexpr int kA3012CALabelWidth = 39;
constexpr int kA3012CALabelHeight = 11;

TRect At(int left, int top, int width, int height) { return TRect{left, top, left + width, top + height}; }

TRect Offset(const TRect& rect, int dx, int dy) {
    return TRect{rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy};
}

TRect WholeOf(const TBitmap& bitmap) { return TRect{0, 0, bitmap.Width(), bitmap.Height()}; }

// Row by row, so that a conversion leaves the cursor on the last cell.
template <class TVisit>
void ForEachCell(TVisit visit) {
    for (const TMenuCursor cell : kMenuCells) visit(cell);
}

}  // namespace

TRect SelectedIconRect(TMenuCursor cell) {
    // Cell (2, 3), for example, gives {427, 279, 519, 371}, the sheet's bottom right corner.
    return At(kIconAreaLeft + kIconStep * cell.Col, kIconStep * cell.Row, kIconSize, kIconSize);
}

TRect SelectedIconOnScreen(TMenuCursor cell) {
    // The cell's column and row index the two position tables, so they must lie within 3 x 4.
    return At(kIconOnScreenX[cell.Col], kIconOnScreenY[cell.Row], kIconSize, kIconSize);
}

std::vector<TRect> SelectedIconCells() {
    std::vector<TRect> cells;
    ForEachCell([&](TMenuCursor cell) { cells.push_back(SelectedIconRect(cell)); });
    return cells;
}

TBitmap& ScreenForDrawing(TBitmap& screen) {
    // A picture already drawn on is returned unchanged; only an empty one is sized and whitened.
    if (screen.Empty()) {
        screen.SetSize(kScreenWidth, kScreenHeight);
        screen.Canvas().BrushColor = clWhite;
        screen.Canvas().FillRect(kBaseScreen);
    }
    return screen;
}

void DrawPreview(TBitmap& screen, const TBitmap& sheet, std::int32_t transColor, TMenuCursor cursor) {
    screen.Canvas().Draw(0, 0, sheet);
    const std::unique_ptr<TBitmap> icon = CutCell(sheet, SelectedIconRect(cursor), transColor);
    const TRect place = SelectedIconOnScreen(cursor);
    screen.Canvas().Draw(place.Left, place.Top, *icon);
}

std::unique_ptr<TBitmap> BuildOnePictureSheet(const TBitmap& base, const TBitmap& selection) {
    std::unique_ptr<TBitmap> sheet = WhiteSheetLike(base, kSheetWidth, kSheetHeight);
    // A wide base reaches into the icon area; the icons cover it but for the gaps between them.
    sheet->Canvas().Draw(0, 0, base);
    ForEachCell([&](TMenuCursor cell) {
        // The source rects overlap on the screen, but each copy takes its full 92 x 92 from
        // selection.
        sheet->Canvas().CopyRect(SelectedIconRect(cell), selection, SelectedIconOnScreen(cell));
    });
    return sheet;
}

TRect A3012CALabelOnScreen(TMenuCursor cell) {
    const TRect icon = a3012ca::SmallIconOnScreen(cell.Col, cell.Row);
    return At(icon.Left, icon.Bottom, kA3012CALabelWidth, kA3012CALabelHeight);
}

TRect LabelInSheet(TMenuCursor cell) {
    const TRect icon = SelectedIconRect(cell);
    return Offset(kLabelInIcon, icon.Left, icon.Top);
}

std::unique_ptr<TBitmap> PhotographA3012CAPreview(const TBitmap& model, const TBitmap& screen, const TBitmap& cursor,
                                                  const TCursorPainter& paintCursor) {
    std::unique_ptr<TBitmap> sheet = WhiteSheetLike(model, kSheetWidth, kSheetHeight);
    // The 147 rows of the A3012CA screen are stretched into rows 24 to 263 of the base; the rows
    // above and below stay white.
    sheet->Canvas().CopyRect(kBasePhotographed, screen, kA3012CAScreenPhotographed);
    ForEachCell([&](TMenuCursor cell) {
        // The cursor is painted first so that the copy takes this cell's picture. The label is
        // copied last so that it lies over the icon, and it is read from screen after painting.
        paintCursor(cell);
        sheet->Canvas().CopyRect(SelectedIconRect(cell), cursor, WholeOf(cursor));
        sheet->Canvas().CopyRect(LabelInSheet(cell), screen, A3012CALabelOnScreen(cell));
    });
    return sheet;
}

std::unique_ptr<TBitmap> ConvertA3012CASheet(const TBitmap& sheet, std::int32_t transColor, const TBitmap& background,
                                             const TBitmap& cursorFrame) {
    TBitmap screen;
    a3012ca::DrawPreviewScreen(screen, background, sheet, transColor);
    TBitmap cursor;
    // The painter draws on this copy, never on cursorFrame.
    cursor.Assign(&cursorFrame);
    return PhotographA3012CAPreview(
        sheet, screen, cursor, [&](TMenuCursor cell) { a3012ca::DrawCursorIcon(cursor, sheet, transColor, cell); });
}

}  // namespace norvaldi::a5403ca
