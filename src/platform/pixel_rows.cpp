/*
 * Moves pixels between packed rows and raw values, and between raw values and colours.
 * ReadRawPixels gathers pixels at chosen columns and WriteRawPixels stores a run of them.
 * TPixelToColor turns raw values into 0x00BBGGRR colours, and TColorToPixel does the reverse,
 * caching its palette lookups. Raw values are palette indices at 8 bits and below, packed words at
 * 15 and 16 bits, and colour values at 24 and 32 bits.
 */
#include "platform/pixel_rows.h"

#include <algorithm>

#include "platform/pixel_format.h"

namespace norvaldi {

namespace {

std::uint32_t ReadWord(const std::uint8_t* p) { return p[0] | (std::uint32_t{p[1]} << 8); }

TColor ReadBgr(const std::uint8_t* p) { return RGB(p[2], p[1], p[0]); }

void WriteBgr(std::uint8_t* p, std::uint32_t color) {
    p[0] = GetBValue(static_cast<TColor>(color));
    p[1] = GetGValue(static_cast<TColor>(color));
    p[2] = GetRValue(static_cast<TColor>(color));
}

void WriteBits(std::uint8_t& byte, unsigned shift, unsigned mask, std::uint32_t value) {
    byte = static_cast<std::uint8_t>((byte & ~(mask << shift)) | ((value & mask) << shift));
}

}  // namespace

void ReadRawPixels(const std::uint8_t* row, int bitCount, const int* xs, int count, std::uint32_t* raw) {
    switch (bitCount) {
        case 1:
            // The leftmost pixel is the byte's top bit: x = 10 reads byte 1, bit 5.
            for (int i = 0; i < count; ++i) raw[i] = (row[xs[i] >> 3] >> (7 - (xs[i] & 7))) & 1u;
            break;
        case 4:
            // Even columns sit in the high nibble and odd ones in the low nibble.
            for (int i = 0; i < count; ++i) raw[i] = (row[xs[i] >> 1] >> ((xs[i] & 1) ? 0 : 4)) & 0xFu;
            break;
        case 8:
            for (int i = 0; i < count; ++i) raw[i] = row[xs[i]];
            break;
        case 15:
        case 16:
            for (int i = 0; i < count; ++i) raw[i] = ReadWord(row + 2 * xs[i]);
            break;
        case 24:
            // Bytes stored as blue, green, red become a colour value with red in the lowest byte.
            for (int i = 0; i < count; ++i) raw[i] = static_cast<std::uint32_t>(ReadBgr(row + 3 * xs[i]));
            break;
        default:
            // Any other bit count is read as 4 bytes per pixel, and the fourth byte is ignored.
            for (int i = 0; i < count; ++i) raw[i] = static_cast<std::uint32_t>(ReadBgr(row + 4 * xs[i]));
            break;
    }
}

void WriteRawPixels(std::uint8_t* row, int bitCount, int x, int count, const std::uint32_t* raw,
                    const std::uint8_t* keep) {
    auto each = [&](auto write) {
        for (int i = 0; i < count; ++i)
            if (keep == nullptr || keep[i] == 0) write(x + i, raw[i]);
    };
    switch (bitCount) {
        case 1:
            each([&](int at, std::uint32_t v) { WriteBits(row[at >> 3], 7u - static_cast<unsigned>(at & 7), 1u, v); });
            break;
        case 4: each([&](int at, std::uint32_t v) { WriteBits(row[at >> 1], (at & 1) ? 0u : 4u, 0xFu, v); }); break;
        case 8: each([&](int at, std::uint32_t v) { row[at] = static_cast<std::uint8_t>(v); }); break;
        case 15:
        case 16:
            each([&](int at, std::uint32_t v) {
                row[2 * at] = static_cast<std::uint8_t>(v);
                row[2 * at + 1] = static_cast<std::uint8_t>(v >> 8);
            });
            break;
        case 24: each([&](int at, std::uint32_t v) { WriteBgr(row + 3 * at, v); }); break;
        default:
            each([&](int at, std::uint32_t v) {
                WriteBgr(row + 4 * at, v);
                // A written 32-bit pixel loses whatever its fourth byte held before.
                row[4 * at + 3] = 0;
            });
            break;
    }
}

TPixelToColor::TPixelToColor(int bitCount, const HPALETTE& palette) : bitCount_(bitCount) {
    if (!palette) return;
    const auto& entries = palette->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        paletteColors_[i] = RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
}

TColor TPixelToColor::operator()(std::uint32_t raw) const {
    switch (bitCount_) {
        case 1:
        case 4:
        // Only the low 8 bits of the raw value select the entry.
        case 8: return paletteColors_[raw & 0xFF];
        case 15: return Unpack555(raw);
        case 16: return Unpack565(raw);
        default: return static_cast<TColor>(raw);
    }
}

std::uint32_t ColorToRawPixel(int bitCount, const HPALETTE& palette, TColor color) {
    switch (bitCount) {
        case 15: return Pack555(color);
        case 16: return Pack565(color);
        case 24:
        case 32: return static_cast<std::uint32_t>(color & 0xFFFFFF);
        default: break;
    }
    // Without a palette, every colour maps to index 0.
    if (!palette) return 0;
    // Only the first 2^bitCount entries are searched, so the index fits in the pixel: a 4-bit
    // format with a 256-entry palette searches 16.
    const int count = std::min(static_cast<int>(palette->Entries().size()), 1 << bitCount);
    return static_cast<std::uint32_t>(NearestPaletteEntry(palette->Entries().data(), count, color));
}

TColorToPixel::TColorToPixel(int bitCount, const HPALETTE& palette) : bitCount_(bitCount), palette_(palette) {}

std::uint32_t TColorToPixel::operator()(TColor color) {
    if (!IsPaletteBitCount(bitCount_)) return ColorToRawPixel(bitCount_, palette_, color);
    const auto key = static_cast<std::uint32_t>(color & 0xFFFFFF);
    // The multiply spreads the colours, and the shift keeps the top 12 bits of the 32-bit product,
    // so a slot index runs from 0 to 4095; two colours that share a slot keep replacing each
    // other.
    RememberedEntry& slot = remembered_[(key * 2654435761u) >> 20];
    // A miss runs the nearest-entry search once and remembers the result for the next identical
    // colour.
    if (slot.color != static_cast<TColor>(key)) {
        slot.color = static_cast<TColor>(key);
        slot.index = ColorToRawPixel(bitCount_, palette_, slot.color);
    }
    return slot.index;
}

}  // namespace norvaldi
