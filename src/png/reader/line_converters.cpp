// The PNG reader's per-row routines: converters from PNG samples to the bitmap's layout,
// setters that store a converted row (whole or one Adam7 pass), and the palette alpha pass.
#include <cstring>

#include "png/reader/reader.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define NORVALDI_CONVERT_SSSE3 1
#else
#define NORVALDI_CONVERT_SSSE3 0
#endif

namespace norvaldi {

namespace {

// Grey or RGB samples of one or two bytes, optionally followed by alpha: keeps the high byte
// of each sample (the first in PNG order), writes colours as B, G, R and alpha as 255 - alpha.
template <int kColors, int kSampleBytes, bool kAlpha>
void ConvertSamples(const std::uint8_t* source, std::uint8_t* out, std::uint8_t* alpha, std::int32_t count) {
    constexpr int kStride = (kColors + (kAlpha ? 1 : 0)) * kSampleBytes;
    for (std::int32_t i = 0; i < count; ++i, source += kStride) {
        if constexpr (kColors == 1) {
            out[i] = source[0];
        } else {
            out[0] = source[2 * kSampleBytes];
            out[1] = source[kSampleBytes];
            out[2] = source[0];
            out += 3;
        }
        if constexpr (kAlpha) alpha[i] = static_cast<std::uint8_t>(255 - source[kColors * kSampleBytes]);
    }
}

#if NORVALDI_CONVERT_SSSE3

// Five 3-byte pixels a step, loaded and stored as 16 bytes. The 16th byte stored is the next
// pixel's red, which the next step (or the caller's scalar loop) puts right; the loop stops
// while more than 16 bytes remain in both rows. Returns the pixels done.
__attribute__((target("ssse3"))) std::int32_t SwapRedBlueShuffled(const std::uint8_t* source, std::uint8_t* out,
                                                                  std::int32_t count) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    std::int32_t i = 0;
    for (; i + 6 <= count; i += 5) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(pixels, order));
    }
    return i;
}

std::int32_t SwapRedBlueVectors(const std::uint8_t* source, std::uint8_t* out, std::int32_t count) {
    static const bool hasSSSE3 = __builtin_cpu_supports("ssse3");
    return hasSSSE3 ? SwapRedBlueShuffled(source, out, count) : 0;
}

#else

std::int32_t SwapRedBlueVectors(const std::uint8_t*, std::uint8_t*, std::int32_t) { return 0; }

#endif

// 8-bit RGB into B, G, R: vectors where the processor has them, bytes for the rest.
void SwapRedBlue(const std::uint8_t* source, std::uint8_t* out, std::int32_t count) {
    const std::int32_t done = SwapRedBlueVectors(source, out, count);
    ConvertSamples<3, 1, false>(source + 3 * done, out + 3 * done, nullptr, count - done);
}

// 8-bit RGB(A) into little-endian 5-6-5 values.
template <bool kAlpha>
void ConvertTo565(const std::uint8_t* source, std::uint8_t* out, std::uint8_t* alpha, std::int32_t count) {
    constexpr int kStride = kAlpha ? 4 : 3;
    for (std::int32_t i = 0; i < count; ++i, source += kStride, out += 2) {
        const unsigned value = (source[0] >> 3u) << 11u | (source[1] >> 2u) << 5u | source[2] >> 3u;
        out[0] = static_cast<std::uint8_t>(value);
        out[1] = static_cast<std::uint8_t>(value >> 8u);
        if constexpr (kAlpha) alpha[i] = static_cast<std::uint8_t>(255 - source[3]);
    }
}

// Pixel k of a pass goes to byte PixelStart + k * PixelStep, kBytes bytes per pixel.
template <int kBytes>
void ScatterBytes(std::uint8_t* destination, const std::uint8_t* source, std::int32_t count, std::int32_t start,
                  std::int32_t step) {
    std::uint8_t* out = destination + start;
    for (std::int32_t k = 0; k < count; ++k, out += step, source += kBytes) std::memcpy(out, source, kBytes);
}

// 255 - the tRNS alpha of each pixel's palette index in a 1-, 4- or 8-bit row.
template <int kBits>
void WritePaletteAlpha(const std::uint8_t* row, std::uint8_t* alpha, std::int32_t width,
                       const std::array<std::uint8_t, 256>& table) {
    constexpr int kPerByte = 8 / kBits;
    constexpr unsigned kMask = (1u << kBits) - 1;
    for (std::int32_t x = 0; x < width; ++x) {
        const int shift = (kPerByte - 1 - x % kPerByte) * kBits;
        const unsigned index = static_cast<unsigned>(row[x / kPerByte] >> shift) & kMask;
        alpha[x] = static_cast<std::uint8_t>(255 - table[index]);
    }
}

}  // namespace

const std::uint8_t* TZYLPNGReadStream::ConvertNone(std::uint8_t*) { return Info.CurLine + 1; }

const std::uint8_t* TZYLPNGReadStream::Change2to4(std::uint8_t* out) {
    const std::uint8_t* source = Info.CurLine + 1;
    const std::int32_t bytes = (PassWidth + 3) / 4;
    for (std::int32_t i = 0; i < bytes; ++i) {
        const unsigned p = source[i];
        out[2 * i] = static_cast<std::uint8_t>((p >> 6 & 3u) << 4 | (p >> 4 & 3u));
        out[2 * i + 1] = static_cast<std::uint8_t>((p >> 2 & 3u) << 4 | (p & 3u));
    }
    return out;
}

const std::uint8_t* TZYLPNGReadStream::ChangeGray16(std::uint8_t* out) {
    ConvertSamples<1, 2, false>(Info.CurLine + 1, out, AlphaLine, PassWidth);
    return out;
}

const std::uint8_t* TZYLPNGReadStream::ChangeGray16A(std::uint8_t* out) {
    ConvertSamples<1, 2, true>(Info.CurLine + 1, out, AlphaLine, PassWidth);
    return out;
}

const std::uint8_t* TZYLPNGReadStream::ChangeGray8A(std::uint8_t* out) {
    ConvertSamples<1, 1, true>(Info.CurLine + 1, out, AlphaLine, PassWidth);
    return out;
}

const std::uint8_t* TZYLPNGReadStream::RGBtoBGR24(std::uint8_t* out) {
    SwapRedBlue(Info.CurLine + 1, out, PassWidth);
    return out;
}

const std::uint8_t* TZYLPNGReadStream::RGBtoBGR48(std::uint8_t* out) {
    ConvertSamples<3, 2, false>(Info.CurLine + 1, out, AlphaLine, PassWidth);
    return out;
}

const std::uint8_t* TZYLPNGReadStream::RGBAtoBGRA32(std::uint8_t* out) {
    ConvertSamples<3, 1, true>(Info.CurLine + 1, out, AlphaLine, PassWidth);
    return out;
}

const std::uint8_t* TZYLPNGReadStream::RGBAtoBGRA64(std::uint8_t* out) {
    ConvertSamples<3, 2, true>(Info.CurLine + 1, out, AlphaLine, PassWidth);
    return out;
}

const std::uint8_t* TZYLPNGReadStream::RGBtoBGR16(std::uint8_t* out) {
    ConvertTo565<false>(Info.CurLine + 1, out, AlphaLine, PassWidth);
    return out;
}

const std::uint8_t* TZYLPNGReadStream::RGBAtoBGRA16(std::uint8_t* out) {
    ConvertTo565<true>(Info.CurLine + 1, out, AlphaLine, PassWidth);
    return out;
}

void TZYLPNGReadStream::SetPixels_Normal(std::uint8_t* destination, const std::uint8_t* source) {
    std::memcpy(destination, source, static_cast<std::size_t>(DIBLineSize));
}

void TZYLPNGReadStream::SetPixels_Normal_A(std::uint8_t* destination, const std::uint8_t* source) {
    std::memcpy(destination, source, static_cast<std::size_t>(PassWidth));
}

void TZYLPNGReadStream::SetPixels_Inter1(std::uint8_t* destination, const std::uint8_t* source) {
    std::int32_t position = PixelStart;
    for (std::int32_t k = 0; k < PassWidth; ++k, position += PixelStep) {
        const bool set = (source[k >> 3] & BitROr[static_cast<std::size_t>(k & 7)]) != 0;
        const auto mask = static_cast<std::uint8_t>(BitROr[static_cast<std::size_t>(position & 7)]);
        std::uint8_t& out = destination[position >> 3];
        out = static_cast<std::uint8_t>(set ? out | mask : out & ~mask);
    }
}

void TZYLPNGReadStream::SetPixels_Inter4(std::uint8_t* destination, const std::uint8_t* source) {
    std::int32_t position = PixelStart;
    for (std::int32_t k = 0; k < PassWidth; ++k, position += PixelStep) {
        const unsigned nibble = (k & 1) == 0 ? source[k >> 1] >> 4u : source[k >> 1] & 0x0Fu;
        std::uint8_t& out = destination[position >> 1];
        out = static_cast<std::uint8_t>((position & 1) == 0 ? (out & 0x0Fu) | nibble << 4u : (out & 0xF0u) | nibble);
    }
}

void TZYLPNGReadStream::SetPixels_Inter8(std::uint8_t* destination, const std::uint8_t* source) {
    ScatterBytes<1>(destination, source, PassWidth, PixelStart, PixelStep);
}

void TZYLPNGReadStream::SetPixels_Inter16(std::uint8_t* destination, const std::uint8_t* source) {
    ScatterBytes<2>(destination, source, PassWidth, PixelStart, PixelStep);
}

void TZYLPNGReadStream::SetPixels_Inter24(std::uint8_t* destination, const std::uint8_t* source) {
    ScatterBytes<3>(destination, source, PassWidth, PixelStart, PixelStep);
}

void TZYLPNGReadStream::SetPixels_InterA(std::uint8_t* destination, const std::uint8_t* source) {
    ScatterBytes<1>(destination, source, PassWidth, AlphaStart, AlphaStep);
}

void TZYLPNGReadStream::ConvertPAlpha() {
    const std::int32_t height = Bitmap->Height();
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = Bitmap->ScanLine(y);
        std::uint8_t* alpha = AlphaTarget->ScanLine(y);
        switch (BitCount) {
            case 1: WritePaletteAlpha<1>(row, alpha, Bitmap->Width(), AlphaTable); break;
            case 4: WritePaletteAlpha<4>(row, alpha, Bitmap->Width(), AlphaTable); break;
            case 8: WritePaletteAlpha<8>(row, alpha, Bitmap->Width(), AlphaTable); break;
            default: break;  // not a palette row
        }
    }
    HasAlpha = true;
}

}  // namespace norvaldi
