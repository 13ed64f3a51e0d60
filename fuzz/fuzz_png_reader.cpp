// Feeds arbitrary bytes to the PNG reader as a whole file, once into a bitmap with an alpha
// bitmap and once without. Any outcome but a crash or a read outside a buffer is fine: the
// reader reports every bad file as EZYLPNG, an EInvalidGraphic.

#include <cstddef>
#include <cstdint>

#include "platform/bitmap.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "png/png_read_stream.h"

namespace {

using namespace norvaldi;

void Load(const std::uint8_t* data, std::size_t size, bool withAlpha) {
    TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<std::int64_t>(size));
    stream.SetPosition(0);
    TBitmap bitmap;
    TBitmap alpha;
    TZYLPNGReadStream reader;
    if (withAlpha) reader.AlphaBitmap = &alpha;
    try {
        reader.LoadFromStream(&bitmap, stream, 0);
    } catch (const EInvalidGraphic&) {
    }
}

// Images whose header asks for millions of pixels spend the run filling bitmaps instead of
// exploring the reader; their size checks are covered by the reader's own tests.
bool AsksForAHugeImage(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint64_t kMaxFuzzedPixels = 1u << 20;
    if (size < 24) return false;
    std::uint64_t pixels = std::uint64_t{ReadMDword(data + 16)} * ReadMDword(data + 20);
    return pixels > kMaxFuzzedPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (AsksForAHugeImage(data, size)) return 0;
    Load(data, size, true);
    Load(data, size, false);
    return 0;
}
