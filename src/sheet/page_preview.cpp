/*
 * Draws, for each sheet family, the picture its page shows of a sheet. DrawPagePreview dispatches
 * on request.family to one drawing path, and CursorAfterLoad picks the cursor a page starts with.
 * A3012CA pages are composed here from the embedded background and cursor-frame pictures; the
 * A5403CA and A5503SA drawing is handed to their family code.
 */
#include "sheet/page_preview.h"

#include "sheet/a5403ca_sheet.h"
#include "sheet/a5503sa_sheet.h"
#include "sheet/embedded_pictures.h"

namespace norvaldi {

namespace {

void DrawA3012CAPage(TBitmap& preview, const TBitmap& sheet, std::int32_t transColor,
                     const TPagePreviewRequest& request) {
    TBitmap background;
    TBitmap cursorFrame;
    (request.abstract ? LoadAbstractScreen : LoadStandardScreen)(background);
    LoadCursorFrame(cursorFrame);
    a3012ca::DrawPreviewWithCursor(preview, background, cursorFrame, sheet, transColor, request.cursor);
}

// The page draws on a picture that is white before the first sheet.
void DrawA5403CAPage(TBitmap& preview, const TBitmap& sheet, std::int32_t transColor,
                     const TPagePreviewRequest& request) {
    preview.Assign(nullptr);
    a5403ca::DrawPreview(a5403ca::ScreenForDrawing(preview), sheet, transColor, request.cursor);
}

}  // namespace

TMenuCursor CursorAfterLoad(TSheetFamily family, int sheetWidth, int sheetHeight) {
    // Only A5503SA starts elsewhere, depending on the sheet's size; every other family starts on
    // the centre cell.
    if (family == TSheetFamily::A5503SA) return a5503sa::CursorAfterLoad(sheetWidth, sheetHeight);
    return kCursorAfterLoad;
}

void DrawPagePreview(TBitmap& preview, const TBitmap& sheet, std::int32_t transColor,
                     const TPagePreviewRequest& request) {
    // A family outside these three cases leaves preview as it was.
    switch (request.family) {
        case TSheetFamily::A3012CA: DrawA3012CAPage(preview, sheet, transColor, request); break;
        case TSheetFamily::A5403CA: DrawA5403CAPage(preview, sheet, transColor, request); break;
        case TSheetFamily::A5503SA: a5503sa::DrawMenuPreview(preview, sheet, request.cursor); break;
    }
}

}  // namespace norvaldi
