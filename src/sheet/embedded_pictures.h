#pragma once
#include "platform/bitmap.h"
namespace norvaldi {
// The pictures the icon tool carries, as 24-bit bitmaps. They live beside the sheets, not in
// the window, so that the command-line tool draws the same A3012CA preview.
void LoadStandardScreen(TBitmap& bitmap);  // 132 x 163, "Standard"
void LoadAbstractScreen(TBitmap& bitmap);  // 132 x 163, "Abstract"
void LoadCursorFrame(TBitmap& bitmap);     // 58 x 55
}  // namespace norvaldi
