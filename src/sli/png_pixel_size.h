#pragma once

#include <cstdint>
#include <span>

namespace norvaldi {

struct PngPixelSize {
    std::uint32_t width;
    std::uint32_t height;
};

// The width and height in a PNG file's header chunk, read from the raw bytes without decoding
// the picture. Raises EInvalidGraphic when the bytes do not start with the PNG signature
// followed by an IHDR chunk that holds both values.
PngPixelSize ReadPngPixelSize(std::span<const std::uint8_t> png);

}  // namespace norvaldi
