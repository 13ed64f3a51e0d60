#pragma once

// The large images the codec benchmark works on when it is given no files.

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace norvaldi::bench {

struct BenchImage {
    std::string name;
    int width = 0;
    int height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;  // RGB (3 bytes a pixel) or palette (1 byte)
    std::vector<png_color> palette;
    std::vector<std::uint8_t> pixels;  // rows top-down, no padding

    std::size_t RowBytes() const { return pixels.size() / static_cast<std::size_t>(height); }
};

// Smooth light falling over shapes, with sensor noise: what a photograph compresses like.
BenchImage PhotoLike();
// A 256-colour picture: flat regions, gradients by palette steps and some dithering.
BenchImage PaletteImage();

// Writes the image with libpng at its default compression and filter choice.
bool WritePng(const std::string& fileName, const BenchImage& image);

}  // namespace norvaldi::bench
