#include "sli/png_pixel_size.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "platform/exceptions.h"

namespace norvaldi {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// The header must be the first chunk: its length and type follow the signature at once.
constexpr std::size_t kIhdrTypeOffset = 12;
constexpr std::size_t kIhdrDataOffset = 16;
constexpr std::uint32_t kIhdrDataSize = 13;  // width, height and five one-byte fields

}  // namespace

PngPixelSize ReadPngPixelSize(std::span<const std::uint8_t> png) {
    if (png.size() < kPngSignature.size() || !std::equal(kPngSignature.begin(), kPngSignature.end(), png.begin())) {
        throw EInvalidGraphic("not a PNG file");
    }
    if (png.size() < kIhdrDataOffset || std::memcmp(png.data() + kIhdrTypeOffset, "IHDR", 4) != 0) {
        throw EInvalidGraphic("the PNG file does not start with an IHDR chunk");
    }
    if (ReadMDword(png.data() + kPngSignature.size()) != kIhdrDataSize) {
        throw EInvalidGraphic("the PNG file's IHDR chunk is not " + std::to_string(kIhdrDataSize) + " bytes long");
    }
    if (png.size() < kIhdrDataOffset + kIhdrDataSize) throw EInvalidGraphic("the PNG file ends inside its IHDR chunk");
    return {ReadMDword(png.data() + kIhdrDataOffset), ReadMDword(png.data() + kIhdrDataOffset + 4)};
}

}  // namespace norvaldi
