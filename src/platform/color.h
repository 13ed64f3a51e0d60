#pragma once

#include <cstdint>

namespace norvaldi {

// A colour value: 0x00BBGGRR (red in the low byte); -1 for none; 0x01000000 + i names
// palette entry i.
using TColor = std::int32_t;

constexpr TColor clNone = -1;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor kPaletteIndexFlag = 0x01000000;

constexpr TColor RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return TColor{red} | (TColor{green} << 8) | (TColor{blue} << 16);
}
constexpr std::uint8_t GetRValue(TColor color) { return static_cast<std::uint8_t>(color); }
constexpr std::uint8_t GetGValue(TColor color) { return static_cast<std::uint8_t>(color >> 8); }
constexpr std::uint8_t GetBValue(TColor color) { return static_cast<std::uint8_t>(color >> 16); }

constexpr TColor PaletteIndex(std::uint8_t index) { return kPaletteIndexFlag + index; }
constexpr bool IsPaletteIndex(TColor color) { return color != clNone && (color & kPaletteIndexFlag) != 0; }

}  // namespace norvaldi
