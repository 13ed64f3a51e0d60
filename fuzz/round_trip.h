// What the round-trip targets share: the writer's settings taken from one input byte, the
// reading of what was written, and the comparison of colours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/graphic.h"
#include "platform/stream.h"
#include "png/image.h"

namespace norvaldi::fuzz {

// Round trips of larger pictures spend the run on deflate instead of on the codec's paths.
constexpr std::int64_t kMaxRoundTripPixels = 1 << 14;

inline bool HasFewPixels(const TBitmap& bitmap) {
    return std::int64_t{bitmap.Width()} * bitmap.Height() <= kMaxRoundTripPixels;
}

// Loads a file's bytes into a picture (a PNG image, a bitmap); false when its reader refuses them.
inline bool LoadPicture(const std::uint8_t* data, std::size_t size, TGraphic& picture) {
    TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    stream.SetPosition(0);
    try {
        picture.LoadFromStream(stream);
    } catch (const EInvalidGraphic&) {
        return false;
    }
    return true;
}

// Filter, interlace and compression level from the bits of settings.
inline void SaveWithSettings(TZYLPNG& png, std::uint8_t settings, TMemoryStream& out) {
    png.Filter = static_cast<TZYLPNGFilterType>(settings % 6);
    png.Interlace = (settings & 0x08) != 0 ? gptAdam7 : gptNone;
    png.CompressionLevel = (settings >> 4) % 10;
    png.SaveToStream(out);
}

inline bool SamePixels(TBitmap& a, TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Canvas().Pixel(x, y) != b.Canvas().Pixel(x, y)) return false;
    return true;
}

}  // namespace norvaldi::fuzz
