#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "platform/bitmap.h"
#include "platform/color.h"

namespace norvaldi {

// Sheets put together from one picture per cell, as an icon designer draws them.

// A 24-bit sheet of width x height in the background colour, for PaintCell to fill.
std::unique_ptr<TBitmap> BlankSheet(int width, int height, TColor background = clWhite);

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
