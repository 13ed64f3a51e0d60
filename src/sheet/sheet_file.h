#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/stream.h"
#include "sheet/sheet_composition.h"
#include "sheet/sheet_families.h"

namespace norvaldi {

// The files sheets are saved as, made in memory so that each is written once.

// Encodes a sheet as the icon tool saves sheets: at level 9, without interlacing, with
// transColor as its transparent colour value (-1: none).
void EncodeSheet(TBitmap& sheet, TMemoryStream& encoded, TColor transColor = clNone);

// The sheet encoded and tagged with kind, as the tag rewriter would rewrite the saved file;
// returns the rewriter's result. Like the rewriter, keeps the encoded file as it is when it
// cannot be rewritten.
std::uint8_t EncodeTaggedSheet(TBitmap& sheet, std::uint8_t kind, TColor transColor, TMemoryStream& file);

// The file a composed sheet of family is saved as under fileName: a tagged PNG for a family
// saved so (returning the tag result); for A5503SA an .sli file titled by fileName when its
// name ends in .sli, else the sheet as a PNG file, untagged (returning nothing).
std::optional<std::uint8_t> EncodeSheetFile(const TComposedSheet& composed, const TSheetFamilyInfo& family,
                                            const std::string& fileName, TMemoryStream& file);

// Saves a composed sheet as EncodeSheetFile makes it, written so that the file is never seen
// half-written; returns what EncodeSheetFile returned. Raises the file errors.
std::optional<std::uint8_t> SaveSheetFile(const TComposedSheet& composed, const TSheetFamilyInfo& family,
                                          const std::string& fileName);

}  // namespace norvaldi
