#include "platform/palette.h"

#include <algorithm>
#include <cstdlib>

namespace norvaldi {

HPALETTE CreatePalette(const TPaletteEntry* entries, int count) {
    if (entries == nullptr || count < 1 || count > kMaxPaletteEntries) return nullptr;
    return std::make_shared<const TPaletteObject>(std::vector<TPaletteEntry>(entries, entries + count));
}

int GetPaletteEntries(const HPALETTE& palette, int start, int count, TPaletteEntry* entries) {
    if (!palette || start < 0 || count <= 0) return 0;
    int size = static_cast<int>(palette->Entries().size());
    if (start >= size) return 0;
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
        if (distance == 0) return i;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace norvaldi
