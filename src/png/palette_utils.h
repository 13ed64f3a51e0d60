#pragma once

#include <array>
#include <cstdint>

#include "platform/color.h"
#include "platform/palette.h"

namespace norvaldi {

// One entry of a device-independent bitmap's colour table, in the order the table stores it.
struct TZYLPalRGB {
    std::uint8_t Blue;
    std::uint8_t Green;
    std::uint8_t Red;
    std::uint8_t Reserved;
};
static_assert(sizeof(TZYLPalRGB) == 4, "colour tables are read and written as 4-byte entries");

constexpr int kColorTableEntries = 256;

// Mask of pixel i of a byte in a 1-bit row, most significant bit first.
inline constexpr std::array<std::uint32_t, 8> BitROr = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// abs256tbl[(x - y) & 0x1FF] is |x - y| for two bytes x and y, found without a branch.
inline constexpr std::array<std::uint8_t, 512> abs256tbl = [] {
    std::array<std::uint8_t, 512> table{};
    for (int i = 0; i < 512; ++i) table[i] = static_cast<std::uint8_t>(i <= 256 ? i & 0xFF : 512 - i);
    return table;
}();

// Bytes of one bitmap row of width pixels, padded to a multiple of 4; -1 when the width or
// the bit count is negative or the row would not fit in 32 bits, so a caller refuses the size.
std::int32_t GetLineSize(std::int32_t width, std::int32_t bits);

// Writes an evenly spaced grey ramp from 0 to 255 for the bit depth (2, 4 or 16 levels for 1, 2
// and 4 bits, 256 otherwise) into table; returns the number of entries.
std::int32_t CreateGrayScalePalette(TZYLPalRGB* table, std::int32_t bits);

// A new palette from count (1..256) table entries; the null handle for any other count.
HPALETTE CreatePaletteHandle(const TZYLPalRGB* table, std::int32_t count);

// Colour value (0x00BBGGRR) of entry index, or -1 when the palette has no such entry.
std::int32_t GetPaletteColor(const HPALETTE& palette, std::int32_t index);

// Copies up to 256 entries into table (room for 256); returns how many.
std::int32_t GetPaletteColorTable(const HPALETTE& palette, TZYLPalRGB* table);

// Index of the entry nearest to color by the sum of the channel differences: an exact match
// ends the search, and among equally near entries the first wins. 0 when count is 0 or less.
std::int32_t GetNearestPaletteEntryIndex(const TPaletteEntry* entries, TColor color, std::int32_t count);

// GetNearestPaletteEntryIndex over the palette's entries; -1 for a palette without entries.
std::int32_t GetNearestPaletteIndex(const HPALETTE& palette, TColor color);

}  // namespace norvaldi
