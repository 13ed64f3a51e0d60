#pragma once

#include "platform/bitmap.h"
#include "platform/stream.h"

namespace norvaldi {

// The BMP file form of a bitmap. ReadBmpFile reads from the stream's position into a new, empty
// bitmap and raises EInvalidGraphic for anything it cannot take; WriteBmpFile writes bottom-up rows.
void ReadBmpFile(TStream& stream, TBitmap& bitmap);
void WriteBmpFile(TStream& stream, const TBitmap& bitmap);

}  // namespace norvaldi
