#include "platform/palette.h"

#include <algorithm>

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

}  // namespace norvaldi
