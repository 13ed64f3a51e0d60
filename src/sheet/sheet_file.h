#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/stream.h"
#include "sheet/sheet_composition.h"
#include "sheet/sheet_families.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi {

// The one way sheets are saved, by the icon tool's pages, its composer and the command line.

// Encodes a sheet as sheets are saved: at level 9, without interlacing, with transColor as its
// transparent colour value (clNone: none).
void EncodeSheet(TBitmap& sheet, TStream& encoded, TColor transColor = clNone);

// Writes the sheet as EncodeSheet makes it, tagged with kind as the tag rewriter would tag the
// saved file, so that the file is written once; returns the rewriter's result. A sheet the
// rewriter could not tag (a stop among them) is written as it was encoded, untagged.
std::uint8_t WriteTaggedSheet(TBitmap& sheet, TStream& output, std::uint8_t kind, TColor transColor,
                              const ConvertHooks& hooks);

// Saves the sheet as WriteTaggedSheet writes it into the file, replacing it whole or not at all
// (TAtomicFileStream); returns the rewriter's result.
std::uint8_t SaveTaggedSheet(TBitmap& sheet, const std::string& fileName, std::uint8_t kind, TColor transColor,
                             const ConvertHooks& hooks);

// Writes the file a composed sheet of family is saved as under fileName: a tagged PNG for a
// family saved so (returning the tag result); for A5503SA an .sli file titled by fileName when
// its name ends in .sli, else the sheet as a PNG file, untagged (returning nothing).
std::optional<std::uint8_t> WriteSheetFile(const TComposedSheet& composed, const TSheetFamilyInfo& family,
                                           const std::string& fileName, TStream& file);

// Saves a composed sheet as WriteSheetFile writes it, whole or not at all; returns what
// WriteSheetFile returned. Raises the file errors.
std::optional<std::uint8_t> SaveSheetFile(const TComposedSheet& composed, const TSheetFamilyInfo& family,
                                          const std::string& fileName);

}  // namespace norvaldi
