#pragma once

#include <memory>

#include "platform/bitmap.h"
#include "platform/color.h"

namespace norvaldi {

// Reducing a full-colour sheet to a palette of a few colours.
//
// The palette comes from a median cut of the sheet's colours (each box split where the two
// halves' squared error is least), refined by k-means until the error stops falling; both
// weigh every colour by its number of pixels and measure plain RGB distance, which is what
// PSNR measures. Pixels then take their nearest entry, or with dithering, Floyd-Steinberg
// error diffusion in serpentine order. The result depends on the pixels alone: the same sheet
// gives the same bytes every time.

struct TColourReduction {
    int colours = 256;           // the most palette entries, the transparent one included: 2..256
    TColor transColor = clNone;  // kept exact as entry 0, used by its pixels alone
    bool dither = false;
};

// An 8-bit copy of a 24-bit sheet with at most reduction.colours palette entries, each used by
// some pixel (but for the transparent colour's, which is entry 0 whenever there is one).
// Pixels of the transparent colour keep it; no other pixel takes it.
std::unique_ptr<TBitmap> ReduceColours(const TBitmap& sheet, const TColourReduction& reduction);

}  // namespace norvaldi
