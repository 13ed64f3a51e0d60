#pragma once

#include <cstdint>

#include "platform/bitmap.h"
#include "platform/pixel_format.h"

namespace norvaldi {

// The bitmap's pixel format for a bit count; anything unknown becomes 24 bits.
constexpr TPixelFormat ZYLPixelFormat(std::int32_t bitCount) {
    switch (bitCount) {
        case 1: return pf1bit;
        case 4: return pf4bit;
        case 8: return pf8bit;
        case 15: return pf15bit;
        case 16: return pf16bit;
        case 32: return pf32bit;
        default: return pf24bit;
    }
}

// Bits per pixel of a pixel format, as the bitmap stores it.
constexpr std::int32_t ZYLBitCount(TPixelFormat format) { return StoredBitCount(format); }

}  // namespace norvaldi
