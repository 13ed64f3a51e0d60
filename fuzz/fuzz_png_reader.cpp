// Feeds arbitrary bytes to the PNG reader as a whole file, once into a bitmap with an alpha
// bitmap and once without. Any outcome but a crash or a read outside a buffer is fine: the
// reader reports every bad file as EZYLPNG, an EInvalidGraphic.

#include <cstddef>
#include <cstdint>

#include "claimed_pixels.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "png/reader/reader.h"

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
// exploring the reader, and pass the fuzzer's allocation limit; their size checks are covered
// by the reader's own tests.
constexpr std::uint64_t kMaxFuzzedPixels = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (fuzz::LargestClaimedPixels(data, size) > kMaxFuzzedPixels) return 0;
    Load(data, size, true);
    Load(data, size, false);
    return 0;
}
