#pragma once

// A decoded bitmap (and its alpha) as 8-bit RGBA, for comparison with the reference decoder.

#include <array>
#include <cstdint>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/palette.h"
#include "png/libpng_oracle.h"

namespace norvaldi::testing {

// The top bits of each channel that a pixel format keeps: 5-6-5 for 16 bits, all otherwise.
inline Rgba KeptBits(TPixelFormat format) {
    if (format == pf16bit) return {0xF8, 0xFC, 0xF8, 0xFF};
    if (format == pf15bit) return {0xF8, 0xF8, 0xF8, 0xFF};
    return {0xFF, 0xFF, 0xFF, 0xFF};
}

// The palette index of pixel x in a 1-, 4- or 8-bit row.
inline int PaletteIndexAt(const std::uint8_t* row, TPixelFormat format, int x) {
    switch (format) {
        case pf1bit: return row[x / 8] >> (7 - x % 8) & 1;
        case pf4bit: return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
        default: return row[x];
    }
}

inline bool IsPaletteFormat(TPixelFormat format) { return format == pf1bit || format == pf4bit || format == pf8bit; }

// The RGB of pixel x of a 15-, 16- or 24-bit row, each channel's bits at the top.
inline Rgba DirectColorAt(const std::uint8_t* row, TPixelFormat format, int x) {
    if (format == pf16bit || format == pf15bit) {
        unsigned v = row[2 * x] | row[2 * x + 1] << 8;
        unsigned greenBits = format == pf16bit ? 6 : 5;
        unsigned redShift = 5 + greenBits;
        return {static_cast<std::uint8_t>((v >> redShift) << 3),
                static_cast<std::uint8_t>(((v >> 5) & ((1u << greenBits) - 1)) << (8 - greenBits)),
                static_cast<std::uint8_t>((v & 31) << 3), 255};
    }
    return {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255};
}

// The pixels of a load: colours through the bitmap's palette (an index past its end reads as
// black); alpha as 255 - the alpha bitmap's value when there is one, else 0 for the pixels of
// the transparent colour (a palette index or an RGB colour) and 255 for the others.
inline RgbaImage RgbaOfLoad(const TBitmap& bitmap, const TBitmap* alpha, TColor transColor) {
    RgbaImage out{bitmap.Width(), bitmap.Height(), {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    const TPixelFormat format = bitmap.PixelFormat();
    std::array<TPaletteEntry, kMaxPaletteEntries> palette{};
    const int paletteCount = GetPaletteEntries(bitmap.Palette(), 0, kMaxPaletteEntries, palette.data());
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < out.width; ++x) {
            Rgba& pixel = out.At(x, y);
            int index = -1;
            if (IsPaletteFormat(format)) {
                index = PaletteIndexAt(row, format, x);
                const TPaletteEntry entry = index < paletteCount ? palette[index] : TPaletteEntry{};
                pixel = {entry.peRed, entry.peGreen, entry.peBlue, 255};
            } else {
                pixel = DirectColorAt(row, format, x);
            }
            if (alpha) {
                pixel[3] = static_cast<std::uint8_t>(255 - alpha->ScanLine(y)[x]);
            } else if (IsPaletteIndex(transColor)) {
                pixel[3] = index == (transColor & 0xFF) ? 0 : 255;
            } else if (transColor != clNone) {
                pixel[3] = RGB(pixel[0], pixel[1], pixel[2]) == transColor ? 0 : 255;
            }
        }
    }
    return out;
}

// Equal in size and, pixel by pixel, in the bits kept; names the first difference.
inline ::testing::AssertionResult SameRgba(const RgbaImage& expected, const RgbaImage& actual, Rgba kept) {
    if (expected.width != actual.width || expected.height != actual.height) {
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                             << expected.width << "x" << expected.height;
    }
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const Rgba& e = expected.At(x, y);
            const Rgba& a = actual.At(x, y);
            bool same = true;
            for (int c = 0; c < 4; ++c) same = same && (e[c] & kept[c]) == (a[c] & kept[c]);
            if (same) continue;
            if (differing++ == 0) {
                first << "first at (" << x << ", " << y << "): RGBA " << int{a[0]} << "," << int{a[1]} << ","
                      << int{a[2]} << "," << int{a[3]} << ", expected " << int{e[0]} << "," << int{e[1]} << ","
                      << int{e[2]} << "," << int{e[3]};
            }
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ; " << first.str();
}

}  // namespace norvaldi::testing
