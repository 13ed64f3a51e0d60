/*
 * Builds the two synthetic benchmark images and writes any BenchImage to disk as a PNG through
 * libpng. PhotoLike and PaletteImage fill their pixels from fixed-seed generators, so each run
 * produces the same bytes. WritePng builds a table of row pointers into the image's packed pixel
 * buffer and passes it to WritePngRows. WritePngRows holds the setjmp, so a libpng error becomes a
 * false return, and WritePng then destroys the libpng structures and closes the file in either
 * case.
 */
#include "bench_images.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <random>

namespace norvaldi::bench {

namespace {

// Only trivially destructible locals from setjmp on: libpng leaves by longjmp.
bool WritePngRows(png_structp png, png_infop info, std::FILE* out, const BenchImage& image, png_bytepp rows) {
    // When libpng reports an error it longjmps back here with a nonzero value, and the function
    // returns false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, out);
    // Bit depth is 8 for both colour types, so a row is width x 3 bytes for RGB or width bytes for
    // palette, which is what RowBytes yields for a packed buffer.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 image.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // An RGB image has an empty palette, so no PLTE chunk is written for it.
    if (!image.palette.empty()) png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

BenchImage PhotoLike() {
    BenchImage image{"photo_2mp_rgb", 1920, 1080, PNG_COLOR_TYPE_RGB, {}, {}};
    // With seed 7 the noise sequence, and so the file, is the same every run.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 3.0);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Shade stays within 0..1: a sine along x, bent by a cosine of y, gives slow curved
            // bands.
            const double shade = 0.5 + 0.5 * std::sin(x * 0.004 + std::cos(y * 0.006) * 2.0);
            // Inside a radius of 300 around (1200, 500) the disc term is 0.35, so the red base
            // there is 200 * shade + 14.
            const double disc = std::hypot(x - 1200.0, y - 500.0) < 300.0 ? 0.35 : 0.0;
            const double base[3] = {200 * shade + 40 * disc, 160 * shade + 90 * disc, 120 * (1 - shade) + 60};
            for (int c = 0; c < 3; ++c) {
                // Clamping before the cast makes noise near 0 or 255 saturate rather than wrap.
                const double v = std::clamp(base[c] + noise(random), 0.0, 255.0);
                image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3 + c] = static_cast<std::uint8_t>(v);
            }
        }
    }
    return image;
}

BenchImage PaletteImage() {
    constexpr int kSide = 1024;
    BenchImage image{"palette_1mp", kSide, kSide, PNG_COLOR_TYPE_PALETTE, std::vector<png_color>(256), {}};
    for (int i = 0; i < 256; ++i) {
        image.palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)};
    }
    std::mt19937 random(11);
    image.pixels.resize(static_cast<std::size_t>(kSide) * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Checkerboard of 64-pixel squares: even squares step the index along the diagonal,
            // e.g. (16, 8) gives 24 / 8 = 3; odd squares follow x * y, e.g. (64, 128) gives 8192 /
            // 4096 = 2.
            int index = (x / 64 + y / 64) % 2 == 0 ? (x + y) / 8 : (x * y / 4096);
            // About one pixel in eight gets its index raised by one, which is the dithering.
            if (random() % 8 == 0) index += 1;
            image.pixels[static_cast<std::size_t>(y) * kSide + x] = static_cast<std::uint8_t>(index);
        }
    }
    return image;
}

bool WritePng(const std::string& fileName, const BenchImage& image) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    auto* pixels = const_cast<png_bytep>(image.pixels.data());  // libpng only reads the rows
    // RowBytes is pixels.size() / height, so consecutive rows sit back to back with no padding.
    for (int y = 0; y < image.height; ++y) rows[y] = pixels + static_cast<std::size_t>(y) * image.RowBytes();
    std::FILE* out = std::fopen(fileName.c_str(), "wb");
    // The file is opened before any libpng struct exists, so this early return has nothing to
    // free.
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool written = WritePngRows(png, info, out, image, rows.data());
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return written;
}

}  // namespace norvaldi::bench
