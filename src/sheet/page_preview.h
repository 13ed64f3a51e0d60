#pragma once

#include <cstdint>

#include "platform/bitmap.h"
#include "sheet/icon_sheet.h"
#include "sheet/sheet_families.h"

namespace norvaldi {

// The picture an icon tool page shows for a sheet, without the window: the same drawing, on the
// same embedded pictures, as the page makes after a load.

// Where the family's page puts the cursor after loading a sheet of this size.
TMenuCursor CursorAfterLoad(TSheetFamily family, int sheetWidth, int sheetHeight);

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
