#include "png/zlib/adler32.h"

#include <zlib.h>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#define NORVALDI_ADLER_SSE2 1
#else
#define NORVALDI_ADLER_SSE2 0
#endif

namespace norvaldi {
namespace {

#if NORVALDI_ADLER_SSE2

constexpr std::uint64_t kAdlerBase = 65521;
// Bytes summed between reductions: small enough that no 32-bit lane below overflows.
constexpr std::size_t kBlockBytes = 16384;

std::uint64_t LaneSum(__m128i v) {
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return std::uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
}

// Adds a block of whole 16-byte steps to the running sums a and b (both below kAdlerBase). Over
// the steps k, b grows by 16 a for every step, 16 times the byte sums of the steps before k,
// and each step's bytes weighted 16 down to 1; a grows by the byte sums.
void AddBlock(std::uint64_t& a, std::uint64_t& b, const std::uint8_t* data, std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    __m128i byteSums = zero;
    __m128i earlierSums = zero;
    __m128i weighted = zero;
    for (std::size_t i = 0; i < n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        earlierSums = _mm_add_epi32(earlierSums, byteSums);
        byteSums = _mm_add_epi32(byteSums, _mm_sad_epu8(bytes, zero));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), firstWeights));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), lastWeights));
    }
    b = (b + n * a + 16 * LaneSum(earlierSums) + LaneSum(weighted)) % kAdlerBase;
    a = (a + LaneSum(byteSums)) % kAdlerBase;
}

// The checksum over the whole 16-byte steps of the bytes; *done is the bytes taken.
std::uint32_t AdlerOfSteps(std::uint32_t adler, const std::uint8_t* data, std::size_t n, std::size_t& done) {
    std::uint64_t a = adler & 0xFFFF;
    std::uint64_t b = adler >> 16;
    done = 0;
    while (n - done >= 16) {
        const std::size_t block = std::min(n - done, kBlockBytes) & ~std::size_t{15};
        AddBlock(a, b, data + done, block);
        done += block;
    }
    return static_cast<std::uint32_t>(b << 16 | a);
}

#else

std::uint32_t AdlerOfSteps(std::uint32_t adler, const std::uint8_t*, std::size_t, std::size_t& done) {
    done = 0;
    return adler;
}

#endif

}  // namespace

std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t n) {
    std::size_t done = 0;
    adler = AdlerOfSteps(adler, data, n, done);
    // zlib restarts at 1 when handed a null pointer; nothing left leaves the sum as it is.
    if (done == n) return adler;
    return static_cast<std::uint32_t>(adler32_z(adler, data + done, n - done));
}

}  // namespace norvaldi
