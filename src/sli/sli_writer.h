#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/stream.h"
#include "sli/sli_format.h"

namespace norvaldi {

// Writes a complete .sli file to output: the fixed header, title (Shift-JIS bytes, written as
// they stand), the arrangement bytes and the PNG file's bytes unchanged. Raises EConvertError
// when the title or the PNG is too large for a block length, before anything is written.
void WriteSliFile(TStream& output, std::string_view title, SliArrangement arrangement,
                  std::span<const std::uint8_t> png);

// The title a .sli file saved under this name carries: the file name without its folder and
// its last extension, in Shift-JIS ("アイコン.sli" gives the 8 bytes of "アイコン", ".sli" none).
std::string SliTitleForFileName(std::string_view sliFileName);

}  // namespace norvaldi
