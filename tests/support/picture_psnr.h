#pragma once

#include <cmath>
#include <limits>

#include "platform/bitmap.h"

namespace norvaldi::testing {

// Peak signal-to-noise ratio of picture against reference over the R, G and B samples, in dB;
// infinity for equal pictures. Both must have the same size.
inline double Psnr(TBitmap& picture, TBitmap& reference) {
    double squares = 0;
    for (int y = 0; y < reference.Height(); ++y) {
        for (int x = 0; x < reference.Width(); ++x) {
            const TColor a = picture.Canvas().Pixel(x, y);
            const TColor b = reference.Canvas().Pixel(x, y);
            const double r = GetRValue(a) - GetRValue(b);
            const double g = GetGValue(a) - GetGValue(b);
            const double bl = GetBValue(a) - GetBValue(b);
            squares += r * r + g * g + bl * bl;
        }
    }
    const double samples = 3.0 * reference.Width() * reference.Height();
    if (squares == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 * samples / squares);
}

}  // namespace norvaldi::testing
