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

}  // namespace norvaldi
