#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "platform/bitmap.h"
#include "platform/color.h"

namespace norvaldi {

// Sheets put together from one picture per cell, as an icon designer draws them.

// A picture and the sheet cell it fills. The picture is the caller's.
struct TCellPicture {
    const TBitmap* picture;
    TRect cell;
};

// A white 24-bit sheet of width x height with every picture copied into its cell; a picture of
// another size than its cell is scaled to it by repeating or dropping pixels, as the icon tool's
// stretched copies are.
std::unique_ptr<TBitmap> ComposeSheet(int width, int height, std::span<const TCellPicture> pictures);

// The palette form of a sheet: its colours and, when they fit a palette, the sheet in 8 bits.
struct TPaletteSheet {
    std::size_t colourCount = 0;
    std::unique_ptr<TBitmap> sheet;  // null when the colours number more than 256
};

// An 8-bit copy of sheet whose palette holds exactly the colours it needs: those of leading
// first, in that order (so that a transparent colour can be entry 0 even where no pixel has
// it), then the sheet's own in the order they first appear, row by row. Every pixel keeps its
// colour.
TPaletteSheet ToPaletteSheet(const TBitmap& sheet, std::span<const TColor> leading);

}  // namespace norvaldi
