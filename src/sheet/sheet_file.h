#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/stream.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi {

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

}  // namespace norvaldi
