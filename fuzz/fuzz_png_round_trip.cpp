// Decodes arbitrary bytes with the PNG image object and, when that gives a picture, writes it
// again with settings taken from the last byte and reads the result back: the colours (and
// the alpha of true-colour pictures) must come back unchanged. The writer must take whatever
// the reader made, the reader whatever the writer made.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "claimed_pixels.h"
#include "round_trip.h"

namespace {

using namespace norvaldi;
using namespace norvaldi::fuzz;

bool Decode(const std::uint8_t* data, std::size_t size, TZYLPNG& png) {
    return LoadPicture(data, size, png) && !png.Empty() && HasFewPixels(png.GetImage());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (LargestClaimedPixels(data, size) > kMaxRoundTripPixels) return 0;
    TZYLPNG first;
    if (!Decode(data, size, first)) return 0;
    TMemoryStream written;
    SaveWithSettings(first, data[size - 1], written);
    TZYLPNG second;
    if (!Decode(written.Memory(), static_cast<std::size_t>(written.Size()), second)) std::abort();
    if (!SamePixels(first.GetImage(), second.GetImage())) std::abort();
    const bool trueColour = first.GetImage().PixelFormat() == pf24bit;
    if (trueColour && first.HasAlpha && !SamePixels(first.GetAlphaBitmap(), second.GetAlphaBitmap())) std::abort();
    return 0;
}
