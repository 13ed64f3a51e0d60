#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/color.h"

namespace norvaldi::cli {

// Saves the sheet tagged with kind as the icon tool saves sheets (WriteTaggedSheet) and prints
// the tag's log line; true when the file was tagged. "-" writes it to standard output and the
// log line to standard error.
bool SaveAndTagSheet(TBitmap& sheet, const std::string& path, std::uint8_t kind, TColor transColor = clNone);

// Prints the tag's log line of a saved sheet as SaveAndTagSheet does; true when it was tagged.
bool ReportSheetTagging(std::uint8_t result, const std::string& path);

}  // namespace norvaldi::cli
