#pragma once

#include <array>
#include <cstdint>

#include "platform/color.h"
#include "platform/palette.h"

namespace norvaldi {

// Pixels of one row as raw values: the palette index for 1, 4 and 8 bits (the leftmost pixel in
// the high bits of a byte), the little-endian word for 15 and 16 bits, and the colour value
// 0x00BBGGRR for 24 (B, G, R) and 32 bits (B, G, R, x; x is written as 0). One switch per row
// picks the format, so no pixel pays for a call through a table.

// Reads the pixels at xs[0] .. xs[count - 1] of row.
void ReadRawPixels(const std::uint8_t* row, int bitCount, const int* xs, int count, std::uint32_t* raw);
// Writes raw[0 .. count) to the pixels from x on; a pixel whose keep flag is non-zero stays as it
// was (keep may be null).
void WriteRawPixels(std::uint8_t* row, int bitCount, int x, int count, const std::uint32_t* raw,
                    const std::uint8_t* keep);

// Raw values of one format to colour values; an index past the end of the palette reads as black.
class TPixelToColor {
public:
    TPixelToColor(int bitCount, const HPALETTE& palette);
    TColor operator()(std::uint32_t raw) const;

private:
    int bitCount_;
    std::array<TColor, kMaxPaletteEntries> paletteColors_{};
};

// The raw value of an RGB colour in one format: palette formats take the nearest of the entries
// that the format can index (NearestPaletteEntry), 15 and 16 bits truncate each channel.
std::uint32_t ColorToRawPixel(int bitCount, const HPALETTE& palette, TColor color);

// Colour values to raw values of one format, as ColorToRawPixel: palette formats take the nearest of the entries that
// the format can index (NearestPaletteEntry), remembered per colour since images repeat colours.
class TColorToPixel {
public:
    TColorToPixel(int bitCount, const HPALETTE& palette);
    std::uint32_t operator()(TColor color);

private:
    struct RememberedEntry {
        TColor color = clNone;
        std::uint32_t index = 0;
    };
    int bitCount_;
    HPALETTE palette_;
    std::array<RememberedEntry, 4096> remembered_{};
};

}  // namespace norvaldi
