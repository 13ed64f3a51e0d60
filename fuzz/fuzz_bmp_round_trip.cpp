// Loads arbitrary bytes as a BMP file and hands every bitmap the loader accepts to the PNG
// writer, with settings taken from the last byte. A picture with pixels must read back from
// the PNG in the same colours; one without pixels must be refused before a byte is written.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "png/types.h"
#include "round_trip.h"

namespace {

using namespace norvaldi;
using namespace norvaldi::fuzz;

bool RefusedWithNothingWritten(TZYLPNG& png) {
    TMemoryStream written;
    try {
        png.SaveToStream(written);
    } catch (const EZYLPNG&) {
        return written.Size() == 0;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TBitmap bitmap;
    if (size == 0 || !LoadPicture(data, size, bitmap) || !HasFewPixels(bitmap)) return 0;
    TZYLPNG png;
    png.SetImage(&bitmap);
    if (bitmap.Empty()) {
        if (!RefusedWithNothingWritten(png)) std::abort();
        return 0;
    }
    TMemoryStream written;
    SaveWithSettings(png, data[size - 1], written);
    TZYLPNG back;
    if (!LoadPicture(written.Memory(), static_cast<std::size_t>(written.Size()), back)) std::abort();
    if (!SamePixels(bitmap, back.GetImage())) std::abort();
    return 0;
}
