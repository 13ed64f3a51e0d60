#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace norvaldi::testing {

// A palette of count entries, each a colour of its own.
inline HPALETTE DistinctPalette(int count) {
    std::vector<TPaletteEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({static_cast<std::uint8_t>(i * 37 + 5), static_cast<std::uint8_t>(255 - i * 11),
                           static_cast<std::uint8_t>(i * 71 % 256), 0});
    return CreatePalette(entries.data(), count);
}

// The colours a bitmap of format can hold exactly: its palette's, or a spread of RGB colours.
inline std::vector<TColor> ExactColors(const TBitmap& bitmap) {
    std::vector<TColor> colors;
    if (const HPALETTE& palette = bitmap.Palette()) {
        for (const TPaletteEntry& e : palette->Entries()) colors.push_back(RGB(e.peRed, e.peGreen, e.peBlue));
        return colors;
    }
    for (int i = 0; i < 16; ++i)
        colors.push_back(RGB(static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 16),
                             static_cast<std::uint8_t>(i * 48 % 256)));
    return colors;
}

// A bitmap of format and size whose pixels cycle through the colours it can hold, starting at
// colour `shift`, so that neighbours differ; the colours are read back, so lossy formats hold them.
inline void FillPattern(TBitmap& bitmap, int shift = 0) {
    const std::vector<TColor> colors = ExactColors(bitmap);
    const int count = static_cast<int>(colors.size());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.Canvas().SetPixel(x, y, colors[static_cast<std::size_t>((x + 3 * y + shift) % count)]);
}

inline void MakeBitmap(TBitmap& bitmap, TPixelFormat format, int width, int height, HPALETTE palette = nullptr) {
    bitmap.SetPixelFormat(format);
    if (palette) bitmap.SetPalette(palette);
    bitmap.SetSize(width, height);
}

// Every pixel's colour, row by row.
inline std::vector<TColor> PixelsOf(TBitmap& bitmap) {
    std::vector<TColor> pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) pixels.push_back(bitmap.Canvas().Pixel(x, y));
    return pixels;
}

}  // namespace norvaldi::testing
