/*
 * Row sizes, grey ramps and conversion between TZYLPalRGB colour tables and palette handles, with
 * nearest-colour lookup by the shared canvas rule.
 */
#include "png/palette_utils.h"

#include <limits>

namespace norvaldi {

std::int32_t GetLineSize(std::int32_t width, std::int32_t bits) {
    if (width < 0 || bits < 0) return -1;
    // The 64-bit product cannot overflow; width 10 at 1 bit gives (10 + 7) / 8 = 2, padded to 4;
    // width 3 at 24 bits gives 79 / 8 = 9, padded to 12.
    std::int64_t bytes = ((std::int64_t{width} * bits + 7) / 8 + 3) & ~std::int64_t{3};
    if (bytes > std::numeric_limits<std::int32_t>::max()) return -1;
    return static_cast<std::int32_t>(bytes);
}

std::int32_t CreateGrayScalePalette(TZYLPalRGB* table, std::int32_t bits) {
    // Any bit count other than 1, 2 or 4 gives 256 entries, and table must have room for count of
    // them.
    int count = bits == 1 ? 2 : bits == 2 ? 4 : bits == 4 ? 16 : kColorTableEntries;
    // 255 divides evenly by 1, 3, 15 and 255, so the steps 255, 85, 17 and 1 end exactly at 255.
    int step = 255 / (count - 1);
    for (int k = 0; k < count; ++k) {
        auto level = static_cast<std::uint8_t>(k * step);
        table[k] = TZYLPalRGB{level, level, level, 0};
    }
    return count;
}

HPALETTE CreatePaletteHandle(const TZYLPalRGB* table, std::int32_t count) {
    if (table == nullptr || count < 1 || count > kMaxPaletteEntries) return nullptr;
    std::array<TPaletteEntry, kMaxPaletteEntries> entries{};
    // Entries past count stay zero and are not passed to CreatePalette.
    for (int k = 0; k < count; ++k) entries[k] = TPaletteEntry{table[k].Red, table[k].Green, table[k].Blue, 0};
    return CreatePalette(entries.data(), count);
}

std::int32_t GetPaletteColor(const HPALETTE& palette, std::int32_t index) {
    TPaletteEntry entry{};
    if (GetPaletteEntries(palette, index, 1, &entry) == 0) return -1;
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

std::int32_t GetPaletteColorTable(const HPALETTE& palette, TZYLPalRGB* table) {
    std::array<TPaletteEntry, kMaxPaletteEntries> entries{};
    int count = GetPaletteEntries(palette, 0, kMaxPaletteEntries, entries.data());
    // Entries come back red first and are stored blue first, as TZYLPalRGB orders them; a failed
    // read returns 0 and writes nothing.
    for (int k = 0; k < count; ++k) table[k] = TZYLPalRGB{entries[k].peBlue, entries[k].peGreen, entries[k].peRed, 0};
    return count;
}

std::int32_t GetNearestPaletteEntryIndex(const TPaletteEntry* entries, TColor color, std::int32_t count) {
    // The canvas maps colours into palette bitmaps by the same rule; it has one home.
    return NearestPaletteEntry(entries, count, color);
}

std::int32_t GetNearestPaletteIndex(const HPALETTE& palette, TColor color) {
    std::array<TPaletteEntry, kMaxPaletteEntries> entries{};
    int count = GetPaletteEntries(palette, 0, kMaxPaletteEntries, entries.data());
    // A palette that gives no entries returns -1 before the search, which would give 0.
    if (count <= 0) return -1;
    return GetNearestPaletteEntryIndex(entries.data(), color, count);
}

}  // namespace norvaldi
