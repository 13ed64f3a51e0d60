// Decodes arbitrary bytes with the PNG image object and, when that gives a picture, writes it
// again with settings taken from the first byte and reads the result back: the colours (and
// the alpha of true-colour pictures) must come back unchanged. The writer must take whatever
// the reader made, the reader whatever the writer made.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/bitmap.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "png/zyl_png.h"

namespace {

using namespace norvaldi;

// Round trips of larger pictures spend the run on deflate instead of on the codec's paths.
constexpr std::int64_t kMaxRoundTripPixels = 1 << 14;

bool Decode(const std::uint8_t* data, std::size_t size, TZYLPNG& png) {
    TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    stream.SetPosition(0);
    try {
        png.LoadFromStream(stream);
    } catch (const EInvalidGraphic&) {
        return false;
    }
    return !png.Empty() && std::int64_t{png.Width()} * png.Height() <= kMaxRoundTripPixels;
}

void Encode(TZYLPNG& png, std::uint8_t settings, TMemoryStream& out) {
    png.Filter = static_cast<TZYLPNGFilterType>(settings % 6);
    png.Interlace = (settings & 0x08) != 0 ? gptAdam7 : gptNone;
    png.CompressionLevel = (settings >> 4) % 10;
    png.SaveToStream(out);
}

bool SamePixels(TBitmap& a, TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Canvas().Pixel(x, y) != b.Canvas().Pixel(x, y)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 24 || std::uint64_t{ReadMDword(data + 16)} * ReadMDword(data + 20) > kMaxRoundTripPixels) return 0;
    TZYLPNG first;
    if (!Decode(data, size, first)) return 0;
    TMemoryStream written;
    Encode(first, data[size - 1], written);
    TZYLPNG second;
    if (!Decode(written.Memory(), static_cast<std::size_t>(written.Size()), second)) std::abort();
    if (!SamePixels(first.GetImage(), second.GetImage())) std::abort();
    const bool trueColour = first.GetImage().PixelFormat() == pf24bit;
    if (trueColour && first.HasAlpha && !SamePixels(first.GetAlphaBitmap(), second.GetAlphaBitmap())) std::abort();
    return 0;
}
