#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/stream.h"

namespace norvaldi::cli {

// Encodes a sheet as the icon tool saves sheets: at level 9, without interlacing, with
// transColor as its transparent colour value (-1: none).
void EncodeSheet(TBitmap& sheet, TMemoryStream& encoded, TColor transColor = clNone);

// Saves the sheet as EncodeSheet makes it and tags it with kind, as the icon tool's sheet saving
// does, and prints the tag's log line; true when the file was tagged. "-" writes it to standard
// output and the log line to standard error.
bool SaveAndTagSheet(TBitmap& sheet, const std::string& path, std::uint8_t kind, TColor transColor = clNone);

}  // namespace norvaldi::cli
