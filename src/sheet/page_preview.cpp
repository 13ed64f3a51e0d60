#include "sheet/page_preview.h"

#include <array>

#include "platform/path.h"
#include "sheet/a5403ca_sheet.h"
#include "sheet/a5503sa_sheet.h"
#include "sheet/embedded_pictures.h"

namespace norvaldi {

namespace {

struct TFamilyInfo {
    TSheetFamily family;
    std::string_view name;
    int cursorColumns;
    int cursorRows;
};

constexpr std::array<TFamilyInfo, 3> kFamilies = {{
    {TSheetFamily::A3012CA, "a3012ca", kMenuColumns, kMenuRows},
    {TSheetFamily::A5403CA, "a5403ca", kMenuColumns, kMenuRows},
    {TSheetFamily::A5503SA, "a5503sa", a5503sa::kGridColumns, a5503sa::kGridRows},
}};

const TFamilyInfo& InfoOf(TSheetFamily family) { return kFamilies[static_cast<std::size_t>(family)]; }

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

std::optional<TSheetFamily> FamilyOfSheetSize(int width, int height) {
    if (width == a3012ca::kSheetWidth && height == a3012ca::kSheetHeight) return TSheetFamily::A3012CA;
    if (width == a5403ca::kSheetWidth && height == a5403ca::kSheetHeight) return TSheetFamily::A5403CA;
    if (!a5503sa::MenuPicturesOfSheet(width, height).empty()) return TSheetFamily::A5503SA;
    return std::nullopt;
}

std::string_view FamilyName(TSheetFamily family) { return InfoOf(family).name; }

std::optional<TSheetFamily> FamilyFromName(std::string_view name) {
    const std::string lower = LowerCase(name);
    for (const TFamilyInfo& info : kFamilies) {
        if (info.name == lower) return info.family;
    }
    return std::nullopt;
}

TMenuCursor CursorAfterLoad(TSheetFamily family, int sheetWidth, int sheetHeight) {
    if (family == TSheetFamily::A5503SA) return a5503sa::CursorAfterLoad(sheetWidth, sheetHeight);
    return kCursorAfterLoad;
}

int CursorColumns(TSheetFamily family) { return InfoOf(family).cursorColumns; }

int CursorRows(TSheetFamily family) { return InfoOf(family).cursorRows; }

void DrawPagePreview(TBitmap& preview, const TBitmap& sheet, std::int32_t transColor,
                     const TPagePreviewRequest& request) {
    switch (request.family) {
        case TSheetFamily::A3012CA: DrawA3012CAPage(preview, sheet, transColor, request); break;
        case TSheetFamily::A5403CA: DrawA5403CAPage(preview, sheet, transColor, request); break;
        case TSheetFamily::A5503SA: a5503sa::DrawMenuPreview(preview, sheet, request.cursor); break;
    }
}

}  // namespace norvaldi
