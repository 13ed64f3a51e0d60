#include "png/rows/unfilter.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <smmintrin.h>
#define NORVALDI_UNFILTER_SSE2 1
#else
#define NORVALDI_UNFILTER_SSE2 0
#endif

namespace norvaldi {
namespace {

using Byte = std::uint8_t;

template <std::size_t N>
using PixelBytes = std::integral_constant<std::size_t, N>;

// Calls kernel with the pixel size as a compile-time constant for the sizes PNG has, so each
// gets a loop of its own; any other size runs the same code with the size known at run time.
template <typename Kernel>
void WithPixelBytes(std::size_t bpp, Kernel&& kernel) {
    switch (bpp) {
        case 1: return kernel(PixelBytes<1>{});
        case 2: return kernel(PixelBytes<2>{});
        case 3: return kernel(PixelBytes<3>{});
        case 4: return kernel(PixelBytes<4>{});
        case 6: return kernel(PixelBytes<6>{});
        case 8: return kernel(PixelBytes<8>{});
        default: return kernel(bpp);
    }
}

Byte AddBytes(unsigned x, unsigned y) { return static_cast<Byte>(x + y); }

// The scalar loops start at any byte, so they also finish what the vector loops leave over.
// Bytes of the first pixel have no left neighbour: left and upper-left count as 0 there.

template <typename Bpp>
void SubFrom(Byte* row, std::size_t begin, std::size_t n, Bpp bpp) {
    for (std::size_t i = std::max<std::size_t>(begin, bpp); i < n; ++i) row[i] = AddBytes(row[i], row[i - bpp]);
}

void UpFrom(Byte* row, const Byte* prior, std::size_t begin, std::size_t n) {
    for (std::size_t i = begin; i < n; ++i) row[i] = AddBytes(row[i], prior[i]);
}

template <typename Bpp>
void AverageFrom(Byte* row, const Byte* prior, std::size_t begin, std::size_t n, Bpp bpp) {
    std::size_t i = begin;
    for (; i < std::min<std::size_t>(bpp, n); ++i) row[i] = AddBytes(row[i], prior[i] >> 1);
    for (; i < n; ++i) row[i] = AddBytes(row[i], (unsigned{row[i - bpp]} + prior[i]) >> 1);
}

template <typename Bpp>
void PaethFrom(Byte* row, const Byte* prior, std::size_t begin, std::size_t n, Bpp bpp) {
    std::size_t i = begin;
    for (; i < std::min<std::size_t>(bpp, n); ++i) row[i] = AddBytes(row[i], prior[i]);
    for (; i < n; ++i) row[i] = AddBytes(row[i], PaethPredictor(row[i - bpp], prior[i], prior[i - bpp]));
}

template <typename Bpp>
void UnfilterScalarFrom(std::uint8_t type, Byte* row, const Byte* prior, std::size_t begin, std::size_t n, Bpp bpp) {
    switch (type) {
        case kRowFilterSub: return SubFrom(row, begin, n, bpp);
        case kRowFilterUp: return UpFrom(row, prior, begin, n);
        case kRowFilterAverage: return AverageFrom(row, prior, begin, n, bpp);
        case kRowFilterPaeth: return PaethFrom(row, prior, begin, n, bpp);
        default: return;
    }
}

#if NORVALDI_UNFILTER_SSE2

// Pixels of 3 to 8 bytes run one pixel per step in one register: the left neighbour is the
// pixel just finished, so the row cannot go wider than a pixel at a time, but every byte of
// the pixel is done at once. Smaller pixels gain nothing over the scalar loop.
template <typename Bpp>
struct UsesPixelVectors : std::false_type {};
template <std::size_t N>
struct UsesPixelVectors<PixelBytes<N>> : std::bool_constant<N >= 3 && N <= 8> {};

// Loads count bytes into the low lanes. 4 and 8 bytes are one access each; other counts go
// through a buffer, which costs a stalled load, so they are kept for the last pixel of a row.
template <std::size_t Count>
__m128i LoadBytes(const Byte* p) {
    if constexpr (Count == 4) {
        std::int32_t bytes = 0;
        std::memcpy(&bytes, p, 4);
        return _mm_cvtsi32_si128(bytes);
    } else if constexpr (Count == 8) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    } else {
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, p, Count);
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bytes));
    }
}

// Stores the low Bpp lanes, nothing past the pixel.
template <std::size_t Bpp>
void StorePixel(Byte* p, __m128i pixel) {
    if constexpr (Bpp <= 4) {
        const std::int32_t bytes = _mm_cvtsi128_si32(pixel);
        std::memcpy(p, &bytes, Bpp);
    } else {
        std::uint64_t bytes = 0;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&bytes), pixel);
        std::memcpy(p, &bytes, Bpp);
    }
}

// Runs step(i, load) for each whole pixel at byte i. A 3- or 6-byte pixel is loaded as 4 or
// 8 bytes while the row has room: the bytes past it ride along in lanes that are never
// stored, and as lanes do not mix they change nothing. Returns the bytes covered.
template <std::size_t Bpp, typename Step>
std::size_t ForEachPixel(std::size_t n, Step step) {
    constexpr std::size_t kWide = Bpp <= 4 ? 4 : 8;
    std::size_t i = 0;
    for (; i + kWide <= n; i += Bpp) step(i, LoadBytes<kWide>);
    for (; i + Bpp <= n; i += Bpp) step(i, LoadBytes<Bpp>);
    return i;
}

// Each returns how many bytes it unfiltered: whole pixels (or 16-byte blocks) only.

std::size_t UpBlocks(Byte* row, const Byte* prior, std::size_t n) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, b));
    }
    return i;
}

template <std::size_t Bpp>
std::size_t SubPixels(Byte* row, std::size_t n) {
    __m128i left = _mm_setzero_si128();
    return ForEachPixel<Bpp>(n, [&](std::size_t i, auto load) {
        left = _mm_add_epi8(load(row + i), left);
        StorePixel<Bpp>(row + i, left);
    });
}

template <std::size_t Bpp>
std::size_t AveragePixels(Byte* row, const Byte* prior, std::size_t n) {
    const __m128i ones = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    return ForEachPixel<Bpp>(n, [&](std::size_t i, auto load) {
        const __m128i up = load(prior + i);
        // pavgb rounds up; the filter wants the floor, which is one less where the sum is odd.
        const __m128i roundedUp = _mm_avg_epu8(left, up);
        const __m128i average = _mm_sub_epi8(roundedUp, _mm_and_si128(_mm_xor_si128(left, up), ones));
        left = _mm_add_epi8(load(row + i), average);
        StorePixel<Bpp>(row + i, left);
    });
}

// Lanes of 16 bits that hold a byte each: adding their low bytes wraps as the filters want and
// leaves the high bytes 0.
inline __m128i AddBytesOfLanes(__m128i x, __m128i y) { return _mm_add_epi8(x, y); }

__m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// (mask & ifSet) | (~mask & ifClear), lane by lane.
__m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// The predictor's differences need 10 bits, so the bytes are widened to 16-bit lanes.
template <std::size_t Bpp>
std::size_t PaethPixels(Byte* row, const Byte* prior, std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i left = zero;
    __m128i upperLeft = zero;
    return ForEachPixel<Bpp>(n, [&](std::size_t i, auto load) {
        const __m128i up = _mm_unpacklo_epi8(load(prior + i), zero);
        const __m128i x = _mm_unpacklo_epi8(load(row + i), zero);
        const __m128i p = _mm_sub_epi16(up, upperLeft);
        const __m128i q = _mm_sub_epi16(left, upperLeft);
        const __m128i pa = Abs16(p);
        const __m128i pb = Abs16(q);
        const __m128i pc = Abs16(_mm_add_epi16(p, q));
        const __m128i notLeft = _mm_or_si128(_mm_cmplt_epi16(pb, pa), _mm_cmplt_epi16(pc, pa));
        const __m128i upOrUpperLeft = Select(_mm_cmplt_epi16(pc, pb), upperLeft, up);
        const __m128i predictor = Select(notLeft, upOrUpperLeft, left);
        left = AddBytesOfLanes(x, predictor);
        StorePixel<Bpp>(row + i, _mm_packus_epi16(left, left));
        upperLeft = up;
    });
}

// The same predictor with SSSE3's absolute value and SSE4.1's blend, which shorten the chain
// from one pixel to the next by about a quarter.
template <std::size_t Bpp, std::size_t Load>
__attribute__((target("sse4.1"))) inline void PaethPixelBlended(Byte* pixel, const Byte* priorPixel, __m128i& left,
                                                                __m128i& upperLeft) {
    const __m128i up = _mm_cvtepu8_epi16(LoadBytes<Load>(priorPixel));
    const __m128i x = _mm_cvtepu8_epi16(LoadBytes<Load>(pixel));
    const __m128i p = _mm_sub_epi16(up, upperLeft);
    const __m128i q = _mm_sub_epi16(left, upperLeft);
    const __m128i pa = _mm_abs_epi16(p);
    const __m128i pb = _mm_abs_epi16(q);
    const __m128i pc = _mm_abs_epi16(_mm_add_epi16(p, q));
    const __m128i notLeft = _mm_or_si128(_mm_cmplt_epi16(pb, pa), _mm_cmplt_epi16(pc, pa));
    const __m128i upOrUpperLeft = _mm_blendv_epi8(up, upperLeft, _mm_cmplt_epi16(pc, pb));
    left = AddBytesOfLanes(x, _mm_blendv_epi8(left, upOrUpperLeft, notLeft));
    StorePixel<Bpp>(pixel, _mm_packus_epi16(left, left));
    upperLeft = up;
}

// ForEachPixel's loops, written out: a lambda would not take on the function's instruction set.
template <std::size_t Bpp>
__attribute__((target("sse4.1"))) std::size_t PaethPixelsBlended(Byte* row, const Byte* prior, std::size_t n) {
    constexpr std::size_t kWide = Bpp <= 4 ? 4 : 8;
    __m128i left = _mm_setzero_si128();
    __m128i upperLeft = left;
    std::size_t i = 0;
    for (; i + kWide <= n; i += Bpp) PaethPixelBlended<Bpp, kWide>(row + i, prior + i, left, upperLeft);
    for (; i + Bpp <= n; i += Bpp) PaethPixelBlended<Bpp, Bpp>(row + i, prior + i, left, upperLeft);
    return i;
}

bool ProcessorBlends() {
    static const bool blends = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    return blends;
}

// Bytes unfiltered with vectors; the scalar loop carries on from there.
template <typename Bpp>
std::size_t UnfilterVectors(std::uint8_t type, Byte* row, const Byte* prior, std::size_t n,
                            UnfilterInstructions instructions) {
    if (type == kRowFilterUp) return UpBlocks(row, prior, n);
    if constexpr (UsesPixelVectors<Bpp>::value) {
        switch (type) {
            case kRowFilterSub: return SubPixels<Bpp::value>(row, n);
            case kRowFilterAverage: return AveragePixels<Bpp::value>(row, prior, n);
            case kRowFilterPaeth:
                if (instructions == UnfilterInstructions::Newest && ProcessorBlends())
                    return PaethPixelsBlended<Bpp::value>(row, prior, n);
                return PaethPixels<Bpp::value>(row, prior, n);
            default: break;
        }
    }
    return 0;
}

#else

template <typename Bpp>
std::size_t UnfilterVectors(std::uint8_t, Byte*, const Byte*, std::size_t, UnfilterInstructions) {
    return 0;
}

#endif

}  // namespace

bool UnfilterRow(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::size_t bpp) {
    return UnfilterRowWith(UnfilterInstructions::Newest, type, row, prior, n, bpp);
}

bool UnfilterRowWith(UnfilterInstructions instructions, std::uint8_t type, std::uint8_t* row, const std::uint8_t* prior,
                     std::size_t n, std::size_t bpp) {
    if (type >= kRowFilterCount) return false;
    if (type == kRowFilterNone || n == 0) return true;
    WithPixelBytes(std::max<std::size_t>(bpp, 1), [&](auto pixelBytes) {
        const std::size_t done = UnfilterVectors<decltype(pixelBytes)>(type, row, prior, n, instructions);
        UnfilterScalarFrom(type, row, prior, done, n, pixelBytes);
    });
    return true;
}

}  // namespace norvaldi
