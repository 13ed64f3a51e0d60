/*
 * Maps an A5503SA sheet's size to the menu it shows and draws that menu. A size becomes an
 * arrangement, and the arrangement picks one of three picture tables. Each picture pairs a menu
 * position with the sheet cell of its normal picture. ShownCell uses the cursor to choose between
 * that cell and the one three columns right, and the preview copies each shown cell to its
 * position.
 */
#include "sheet/a5503sa_sheet.h"

#include <cstdint>
#include <optional>

namespace norvaldi::a5503sa {

namespace {

// The single icon stands at the centre, (1, 1), with its normal picture in the first cell, so its
// selected picture is cell (3, 0).
constexpr TMenuPicture kOneIconMenu[] = {{{1, 1}, {0, 0}}};

// Top, left, centre, right, bottom: the five normal pictures fill the sheet's first row and the
// first two cells of the second.
constexpr TMenuPicture kCrossMenu[] = {
    {{1, 0}, {0, 0}}, {{0, 1}, {1, 0}}, {{1, 1}, {2, 0}}, {{2, 1}, {0, 1}}, {{1, 2}, {1, 1}},
};

// Each position's normal picture is the cell at the same place.
constexpr TMenuPicture kGridMenu[] = {
    {{0, 0}, {0, 0}}, {{1, 0}, {1, 0}}, {{2, 0}, {2, 0}}, {{0, 1}, {0, 1}}, {{1, 1}, {1, 1}},
    {{2, 1}, {2, 1}}, {{0, 2}, {0, 2}}, {{1, 2}, {1, 2}}, {{2, 2}, {2, 2}},
};

struct TArrangementMenu {
    SliArrangement arrangement;
    std::span<const TMenuPicture> pictures;
};

// The sheet sizes themselves are the container's: a size is taken when it has arrangement bytes.
constexpr TArrangementMenu kArrangementMenus[] = {
    {kOneIconArrangement, kOneIconMenu},
    {{2, 2}, kCrossMenu},
    {{2, 1}, kGridMenu},
};

std::optional<SliArrangement> ArrangementOfSheet(int width, int height) {
    // Negative sizes would wrap to huge unsigned values; they count as no arrangement, which
    // matches no menu.
    if (width < 0 || height < 0) return std::nullopt;
    return ArrangementForSheetSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

}  // namespace

std::span<const TMenuPicture> MenuPicturesOfSheet(int width, int height) {
    const std::optional<SliArrangement> arrangement = ArrangementOfSheet(width, height);
    for (const TArrangementMenu& menu : kArrangementMenus) {
        // An empty optional equals no arrangement, so unknown sizes fall through to the empty
        // span.
        if (arrangement == menu.arrangement) return menu.pictures;
    }
    return {};
}

bool IsOneIconSheet(int width, int height) { return ArrangementOfSheet(width, height) == kOneIconArrangement; }

TRect CellRect(TMenuCursor cell) {
    const int left = kCellWidth * cell.Col;
    const int top = kCellHeight * cell.Row;
    return TRect{left, top, left + kCellWidth, top + kCellHeight};
}

TMenuCursor ShownCell(const TMenuPicture& picture, TMenuCursor cursor) {
    if (cursor != picture.position) return picture.normalCell;
    // For the cross's centre {(1, 1), (2, 0)} with the cursor at (1, 1) this gives (5, 0), whose
    // rect is {400, 0, 480, 86}.
    return TMenuCursor{picture.normalCell.Col + kSelectedColumnOffset, picture.normalCell.Row};
}

TMenuCursor MoveGridCursor(TMenuCursor cursor, int key) {
    return MoveCursorOnGrid(cursor, key, kGridColumns, kGridRows);
}

TMenuCursor FlipOneIconSwitch(TMenuCursor cursor) {
    constexpr TMenuCursor kSelectedShown = {1, 1};
    constexpr TMenuCursor kNormalShown = {0, 0};
    return cursor == kSelectedShown ? kNormalShown : kSelectedShown;
}

TMenuCursor CursorAfterKey(TMenuCursor cursor, int& key, int sheetWidth, int sheetHeight) {
    if (IsOneIconSheet(sheetWidth, sheetHeight)) {
        // Cleared whatever it was, as the one-icon switch takes no direction.
        key = 0;
        return FlipOneIconSwitch(cursor);
    }
    return MoveGridCursor(cursor, key);
}

TMenuCursor CursorAfterLoad(int sheetWidth, int sheetHeight) {
    int noKey = 0;
    // On a one-icon sheet a cursor of (1, 1) flips to (0, 0), off the icon's position, so the
    // normal picture shows.
    return CursorAfterKey(kCursorAfterLoad, noKey, sheetWidth, sheetHeight);
}

std::optional<SliSheetLayout> SheetLayoutForIconCount(std::size_t icons) {
    // The first layout in table order whose size yields that many pictures wins.
    for (const SliSheetLayout& layout : kSliSheetLayouts) {
        const int width = static_cast<int>(layout.width);
        const int height = static_cast<int>(layout.height);
        if (MenuPicturesOfSheet(width, height).size() == icons) return layout;
    }
    return std::nullopt;
}

std::vector<TRect> NormalPictureCells(int width, int height) {
    std::vector<TRect> cells;
    for (const TMenuPicture& picture : MenuPicturesOfSheet(width, height))
        cells.push_back(CellRect(picture.normalCell));
    return cells;
}

std::vector<TRect> SelectedPictureCells(int width, int height) {
    std::vector<TRect> cells;
    for (const TMenuPicture& picture : MenuPicturesOfSheet(width, height))
        cells.push_back(CellRect(ShownCell(picture, picture.position)));
    return cells;
}

void ClearMenuPreview(TBitmap& preview) {
    // Resized only when the size differs; the fill below whitens it in every case.
    if (preview.Width() != kPreviewWidth || preview.Height() != kPreviewHeight) {
        preview.SetSize(kPreviewWidth, kPreviewHeight);
    }
    preview.Canvas().BrushColor = clWhite;
    preview.Canvas().FillRect(TRect{0, 0, kPreviewWidth, kPreviewHeight});
}

void DrawMenuPreview(TBitmap& preview, const TBitmap& sheet, TMenuCursor cursor) {
    ClearMenuPreview(preview);
    for (const TMenuPicture& picture : MenuPicturesOfSheet(sheet.Width(), sheet.Height())) {
        // Both rects are 80 x 86, so the picture is copied without scaling.
        preview.Canvas().CopyRect(CellRect(picture.position), sheet, CellRect(ShownCell(picture, cursor)));
    }
}

}  // namespace norvaldi::a5503sa
