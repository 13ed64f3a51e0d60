/*
 * Palettes are immutable entry lists shared through handles. The helpers copy entries out, find
 * the entry nearest to a colour, and convert between palette entries (red first) and colour-table
 * entries (blue first), with tables of at most 256 entries.
 */
#include "platform/palette.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace norvaldi {

HPALETTE CreatePalette(const TPaletteEntry* entries, int count) {
    if (entries == nullptr || count < 1 || count > kMaxPaletteEntries) return nullptr;
    // The entries are copied, so the caller's array may go away afterwards.
    return std::make_shared<const TPaletteObject>(std::vector<TPaletteEntry>(entries, entries + count));
}

int GetPaletteEntries(const HPALETTE& palette, int start, int count, TPaletteEntry* entries) {
    if (!palette || start < 0 || count <= 0) return 0;
    int size = static_cast<int>(palette->Entries().size());
    if (start >= size) return 0;
    // Only what the palette holds from start on is copied: with 16 entries, start 10 and count 8,
    // 6 are copied.
    int n = std::min(count, size - start);
    std::copy_n(palette->Entries().begin() + start, n, entries);
    return n;
}

int NearestPaletteEntry(const TPaletteEntry* entries, int count, TColor color) {
    const int red = GetRValue(color);
    const int green = GetGValue(color);
    const int blue = GetBValue(color);
    int best = 0;
    int bestDistance = 0x1000000;  // above any real distance: the first entry always takes its place
    for (int i = 0; i < count; ++i) {
        int distance = std::abs(entries[i].peRed - red) + std::abs(entries[i].peGreen - green) +
                       std::abs(entries[i].peBlue - blue);
        // No entry can come nearer, so the scan stops at the first exact match.
        if (distance == 0) return i;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::int32_t GetNearestPaletteIndex(const HPALETTE& palette, TColor color) {
    // The entries are first copied into a local table of the largest palette size; the null handle
    // copies nothing and so yields -1.
    std::array<TPaletteEntry, kMaxPaletteEntries> entries{};
    int count = GetPaletteEntries(palette, 0, kMaxPaletteEntries, entries.data());
    if (count <= 0) return -1;
    return NearestPaletteEntry(entries.data(), count, color);
}

std::int32_t GetPaletteColor(const HPALETTE& palette, std::int32_t index) {
    TPaletteEntry entry{};
    // A negative or too large index copies no entry and gives -1.
    if (GetPaletteEntries(palette, index, 1, &entry) == 0) return -1;
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

HPALETTE CreatePaletteHandle(const TZYLPalRGB* table, std::int32_t count) {
    if (table == nullptr || count < 1 || count > kMaxPaletteEntries) return nullptr;
    std::array<TPaletteEntry, kMaxPaletteEntries> entries{};
    // The channel order turns from blue-first to red-first, and the flags become 0.
    for (int k = 0; k < count; ++k) entries[k] = TPaletteEntry{table[k].Red, table[k].Green, table[k].Blue, 0};
    return CreatePalette(entries.data(), count);
}

std::int32_t GetPaletteColorTable(const HPALETTE& palette, TZYLPalRGB* table) {
    std::array<TPaletteEntry, kMaxPaletteEntries> entries{};
    int count = GetPaletteEntries(palette, 0, kMaxPaletteEntries, entries.data());
    // A null handle copies nothing and returns 0, leaving table as it was.
    for (int k = 0; k < count; ++k) table[k] = TZYLPalRGB{entries[k].peBlue, entries[k].peGreen, entries[k].peRed, 0};
    return count;
}

std::int32_t CreateGrayScalePalette(TZYLPalRGB* table, std::int32_t bits) {
    int count = bits == 1 ? 2 : bits == 2 ? 4 : bits == 4 ? 16 : kColorTableEntries;
    // 4 bits gives 16 levels and a step of 255 / 15 = 17, so the levels run 0, 17, ..., 255; other
    // depths give a step of 1 and every value from 0 to 255.
    int step = 255 / (count - 1);
    for (int k = 0; k < count; ++k) {
        auto level = static_cast<std::uint8_t>(k * step);
        table[k] = TZYLPalRGB{level, level, level, 0};
    }
    return count;
}

}  // namespace norvaldi
