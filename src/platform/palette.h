#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/color.h"

namespace norvaldi {

// A palette entry in the system palette's form: red, green, blue, flags.
struct TPaletteEntry {
    std::uint8_t peRed;
    std::uint8_t peGreen;
    std::uint8_t peBlue;
    std::uint8_t peFlags;
};

constexpr int kMaxPaletteEntries = 256;

// A palette of 1 to 256 entries. Handles share it; a bitmap given a handle keeps it alive.
class TPaletteObject {
public:
    explicit TPaletteObject(std::vector<TPaletteEntry> entries) : entries_(std::move(entries)) {}
    const std::vector<TPaletteEntry>& Entries() const { return entries_; }

private:
    std::vector<TPaletteEntry> entries_;
};

using HPALETTE = std::shared_ptr<const TPaletteObject>;

// A new palette from count entries; the null handle when count is not 1 to 256.
HPALETTE CreatePalette(const TPaletteEntry* entries, int count);

// Copies up to count entries from start on; the number copied (0 for the null handle, a
// start outside the palette or a count of 0 or less).
int GetPaletteEntries(const HPALETTE& palette, int start, int count, TPaletteEntry* entries);

// The index of the entry nearest to an RGB colour value (0x00BBGGRR): the distance is the sum of
// the absolute differences of red, green and blue; an exact match ends the search, and among
// equally near entries the first wins. 0 when count is 0 or less.
int NearestPaletteEntry(const TPaletteEntry* entries, int count, TColor color);

// The same search with the codec's order of arguments.
inline std::int32_t GetNearestPaletteEntryIndex(const TPaletteEntry* entries, TColor color, std::int32_t count) {
    return NearestPaletteEntry(entries, count, color);
}

// NearestPaletteEntry over the palette's entries; -1 for a palette without entries.
std::int32_t GetNearestPaletteIndex(const HPALETTE& palette, TColor color);

// Colour value (0x00BBGGRR) of entry index, or -1 when the palette has no such entry.
std::int32_t GetPaletteColor(const HPALETTE& palette, std::int32_t index);

// One entry of a device-independent bitmap's colour table, in the order the table stores it:
// the colour tables the PNG codec reads and writes palettes through.
struct TZYLPalRGB {
    std::uint8_t Blue;
    std::uint8_t Green;
    std::uint8_t Red;
    std::uint8_t Reserved;
};
static_assert(sizeof(TZYLPalRGB) == 4, "colour tables are read and written as 4-byte entries");

constexpr int kColorTableEntries = 256;

// A new palette from count (1..256) table entries; the null handle for any other count.
HPALETTE CreatePaletteHandle(const TZYLPalRGB* table, std::int32_t count);

// Copies up to 256 entries into table (room for 256); returns how many.
std::int32_t GetPaletteColorTable(const HPALETTE& palette, TZYLPalRGB* table);

// Writes an evenly spaced grey ramp from 0 to 255 for the bit depth (2, 4 or 16 levels for 1, 2
// and 4 bits, 256 otherwise) into table; returns the number of entries.
std::int32_t CreateGrayScalePalette(TZYLPalRGB* table, std::int32_t bits);

}  // namespace norvaldi
