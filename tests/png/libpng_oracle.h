#pragma once

// libpng as the reference decoder of the codec's tests: every image comes out as 8-bit RGBA,
// reduced the way the codec reduces it, so that the two can be compared pixel by pixel.

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvaldi::testing {

using Rgba = std::array<std::uint8_t, 4>;

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // rows top-down

    const Rgba& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    Rgba& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// What libpng makes of a file: the pixels and the header and ancillary values the codec's
// results are checked against.
struct LibpngImage {
    RgbaImage image;
    int colorType = 0;
    int bitDepth = 0;
    int interlace = 0;
    std::optional<png_color_8> significantBits;  // sBIT
    std::optional<png_color_16> background;      // bKGD
    std::optional<png_fixed_point> gamma;        // gAMA, times 100,000
};

namespace libpng_detail {

struct ReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    ~ReadState() {
        if (png) png_destroy_read_struct(&png, &info, nullptr);
        if (file) std::fclose(file);
    }
};

inline void QuietWarning(png_structp, png_const_charp) {}

// Palettes expand with their tRNS into alpha; grey and RGB keep tRNS aside, because the codec
// turns it into a colour key on the 8-bit samples, not into alpha. 16-bit samples keep their
// high byte (strip, not scale).
inline void SetReductions(png_structp png, int colorType, int bitDepth) {
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
}

// Only trivially destructible locals here: libpng leaves by longjmp.
inline bool ReadHeaderAndSetReductions(ReadState& state, LibpngImage& out) {
    if (setjmp(png_jmpbuf(state.png))) return false;
    png_init_io(state.png, state.file);
    // The codec never checks CRCs; the reference must not refuse what the codec takes.
    png_set_crc_action(state.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_benign_errors(state.png, 1);
    png_read_info(state.png, state.info);
    out.image.width = static_cast<int>(png_get_image_width(state.png, state.info));
    out.image.height = static_cast<int>(png_get_image_height(state.png, state.info));
    out.colorType = png_get_color_type(state.png, state.info);
    out.bitDepth = png_get_bit_depth(state.png, state.info);
    out.interlace = png_get_interlace_type(state.png, state.info);
    png_color_8p sbit = nullptr;
    if (png_get_sBIT(state.png, state.info, &sbit) != 0) out.significantBits = *sbit;
    png_color_16p background = nullptr;
    if (png_get_bKGD(state.png, state.info, &background) != 0) out.background = *background;
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(state.png, state.info, &gamma) != 0) out.gamma = gamma;
    SetReductions(state.png, out.colorType, out.bitDepth);
    png_read_update_info(state.png, state.info);
    return png_get_rowbytes(state.png, state.info) == static_cast<png_size_t>(out.image.width) * 4;
}

inline bool ReadRows(ReadState& state, png_bytepp rows) {
    if (setjmp(png_jmpbuf(state.png))) return false;
    png_read_image(state.png, rows);
    png_read_end(state.png, nullptr);
    return true;
}

// Samples of the grey or RGB tRNS colour as the decoded 8-bit image holds them.
inline std::optional<Rgba> ColorKey(ReadState& state, const LibpngImage& out) {
    png_bytep alphas = nullptr;
    int count = 0;
    png_color_16p key = nullptr;
    if (out.colorType != PNG_COLOR_TYPE_GRAY && out.colorType != PNG_COLOR_TYPE_RGB) return std::nullopt;
    if (png_get_tRNS(state.png, state.info, &alphas, &count, &key) == 0 || key == nullptr) return std::nullopt;
    auto to8 = [&](png_uint_16 v) {
        if (out.bitDepth == 16) return static_cast<std::uint8_t>(v >> 8);
        if (out.bitDepth < 8) return static_cast<std::uint8_t>(v * 255 / ((1 << out.bitDepth) - 1));
        return static_cast<std::uint8_t>(v);
    };
    if (out.colorType == PNG_COLOR_TYPE_GRAY) return Rgba{to8(key->gray), to8(key->gray), to8(key->gray), 0};
    return Rgba{to8(key->red), to8(key->green), to8(key->blue), 0};
}

}  // namespace libpng_detail

// Decodes a file with libpng; nothing when libpng refuses it.
inline std::optional<LibpngImage> DecodeWithLibpng(const std::string& fileName) {
    using namespace libpng_detail;
    ReadState state;
    state.file = std::fopen(fileName.c_str(), "rb");
    if (!state.file) return std::nullopt;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, QuietWarning);
    if (!state.png) return std::nullopt;
    state.info = png_create_info_struct(state.png);
    if (!state.info) return std::nullopt;
    LibpngImage out;
    if (!ReadHeaderAndSetReductions(state, out)) return std::nullopt;
    out.image.pixels.resize(static_cast<std::size_t>(out.image.width) * out.image.height);
    std::vector<png_bytep> rows(static_cast<std::size_t>(out.image.height));
    for (int y = 0; y < out.image.height; ++y) rows[y] = reinterpret_cast<png_bytep>(&out.image.At(0, y));
    if (!ReadRows(state, rows.data())) return std::nullopt;
    if (std::optional<Rgba> key = ColorKey(state, out)) {
        for (Rgba& pixel : out.image.pixels) {
            bool keyed = pixel[0] == (*key)[0] && pixel[1] == (*key)[1] && pixel[2] == (*key)[2];
            pixel[3] = keyed ? 0 : 255;
        }
    }
    return out;
}

}  // namespace norvaldi::testing
