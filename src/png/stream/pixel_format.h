#pragma once

#include <cstdint>

#include "platform/bitmap.h"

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

// Bits per pixel of a pixel format; the device format is stored as 24 bits, a custom one as 15.
constexpr std::int32_t ZYLBitCount(TPixelFormat format) {
    switch (format) {
        case pf1bit: return 1;
        case pf4bit: return 4;
        case pf8bit: return 8;
        case pf15bit: return 15;
        case pf16bit: return 16;
        case pf32bit: return 32;
        case pfCustom: return 15;
        case pf24bit:
        case pfDevice: break;
    }
    return 24;
}

}  // namespace norvaldi
