#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/bitmap.h"
#include "sheet/icon_sheet.h"

namespace norvaldi {

// The picture an icon tool page shows for a sheet, without the window: the same drawing, on the
// same embedded pictures, as the page makes after a load.

enum class TSheetFamily { A3012CA, A5403CA, A5503SA };

// The family a sheet of this size belongs to: the A3012CA and A5403CA sheet sizes and the three
// A5503SA ones; nothing for any other size.
std::optional<TSheetFamily> FamilyOfSheetSize(int width, int height);

// The family's name in lower case ("a3012ca" ...), and the family a name gives in any case.
std::string_view FamilyName(TSheetFamily family);
std::optional<TSheetFamily> FamilyFromName(std::string_view name);

// Where the family's page puts the cursor after loading a sheet of this size.
TMenuCursor CursorAfterLoad(TSheetFamily family, int sheetWidth, int sheetHeight);
// The grid the family's cursor moves over: 3 x 4 for A3012CA and A5403CA, 3 x 3 for A5503SA.
int CursorColumns(TSheetFamily family);
int CursorRows(TSheetFamily family);

struct TPagePreviewRequest {
    TSheetFamily family;
    TMenuCursor cursor;
    bool abstract = false;  // the A3012CA screen in the "Abstract" style instead of "Standard"
};

// Makes preview what the family's page shows of sheet (decoded with transColor as its
// transparent colour value) with the cursor at request.cursor: the A3012CA screen (132 x 163)
// with the cursor frame over it, the A5403CA screen (240 x 320) with the selected icon, or the
// A5503SA menu (240 x 258). The cursor must lie on the family's grid.
void DrawPagePreview(TBitmap& preview, const TBitmap& sheet, std::int32_t transColor,
                     const TPagePreviewRequest& request);

}  // namespace norvaldi
