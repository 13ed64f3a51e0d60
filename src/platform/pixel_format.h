#pragma once

#include <cstdint>
#include <limits>

#include "platform/bitmap.h"
#include "platform/color.h"

namespace norvaldi {

// How each pixel format is laid out and how its channels map to 8-bit RGB.

// Bits one pixel takes in memory: pfDevice is laid out as pf24bit and pfCustom as pf15bit.
constexpr int StoredBitCount(TPixelFormat format) {
    switch (format) {
        case pf1bit: return 1;
        case pf4bit: return 4;
        case pf8bit: return 8;
        case pf15bit:
        case pfCustom: return 15;
        case pf16bit: return 16;
        case pf32bit: return 32;
        case pf24bit:
        case pfDevice: break;
    }
    return 24;
}

constexpr bool IsPaletteBitCount(int bitCount) { return bitCount <= 8; }

// Bytes of one row of width pixels, padded to a multiple of 4. 15 bits take 16.
constexpr std::int64_t RowBytes(std::int64_t width, int bitCount) {
    const int bits = bitCount == 15 ? 16 : bitCount;
    return (width * bits + 31) / 32 * 4;
}

// RowBytes for a size read from a file: -1 when the width or the bit count is negative or the
// row would not fit in 32 bits, so that a caller refuses the size.
constexpr std::int32_t GetLineSize(std::int32_t width, std::int32_t bits) {
    if (width < 0 || bits < 0) return -1;
    const std::int64_t bytes = RowBytes(width, bits);
    return bytes > std::numeric_limits<std::int32_t>::max() ? -1 : static_cast<std::int32_t>(bytes);
}

// Bytes per pixel of the formats of 8 bits and more.
constexpr int PixelBytes(int bitCount) { return (bitCount + 7) / 8; }

// A channel of 5 or 6 bits widens to 8 by repeating its top bits in the new low bits, so that
// 0 stays 0 and the largest value becomes 255.
constexpr std::uint8_t Expand5(unsigned value) { return static_cast<std::uint8_t>((value << 3) | (value >> 2)); }
constexpr std::uint8_t Expand6(unsigned value) { return static_cast<std::uint8_t>((value << 2) | (value >> 4)); }

// 15 bits: x-R5-G5-B5 from the top bit down; 16 bits: R5-G6-B5. Narrowing truncates each channel.
constexpr std::uint16_t Pack555(TColor color) {
    return static_cast<std::uint16_t>(((GetRValue(color) >> 3) << 10) | ((GetGValue(color) >> 3) << 5) |
                                      (GetBValue(color) >> 3));
}
constexpr std::uint16_t Pack565(TColor color) {
    return static_cast<std::uint16_t>(((GetRValue(color) >> 3) << 11) | ((GetGValue(color) >> 2) << 5) |
                                      (GetBValue(color) >> 3));
}
constexpr TColor Unpack555(unsigned value) {
    return RGB(Expand5((value >> 10) & 0x1F), Expand5((value >> 5) & 0x1F), Expand5(value & 0x1F));
}
constexpr TColor Unpack565(unsigned value) {
    return RGB(Expand5((value >> 11) & 0x1F), Expand6((value >> 5) & 0x3F), Expand5(value & 0x1F));
}

}  // namespace norvaldi
