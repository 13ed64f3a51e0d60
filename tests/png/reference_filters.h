#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace norvaldi::testing {

// The PNG row filters written out byte by byte, exactly as the PNG standard states them, to
// check the codec's filters against (and to time them beside the codec's).

// The neighbours of byte i: left (a), up (b), upper left (c); a and c are 0 in the first pixel.
struct FilterNeighbours {
    int a;
    int b;
    int c;
};

inline int ReferencePaethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

// What filter type predicts for byte i, from its neighbours in the unfiltered rows.
inline int ReferencePrediction(std::uint8_t type, const FilterNeighbours& n) {
    switch (type) {
        case 1: return n.a;
        case 2: return n.b;
        case 3: return (n.a + n.b) / 2;
        case 4: return ReferencePaethPredictor(n.a, n.b, n.c);
        default: return 0;
    }
}

inline FilterNeighbours NeighboursOf(const std::uint8_t* raw, const std::uint8_t* prior, std::size_t i,
                                     std::size_t bpp) {
    return {i >= bpp ? raw[i - bpp] : 0, prior[i], i >= bpp ? prior[i - bpp] : 0};
}

// Unfilters n bytes of row in place; prior is the previous row, unfiltered.
inline void ReferenceUnfilter(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prior, std::size_t n,
                              std::size_t bpp) {
    for (std::size_t i = 0; i < n; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + ReferencePrediction(type, NeighboursOf(row, prior, i, bpp)));
}

// The filtered form of raw (n bytes) against prior, without the filter-type byte.
inline std::vector<std::uint8_t> ReferenceFilter(std::uint8_t type, const std::uint8_t* raw, const std::uint8_t* prior,
                                                 std::size_t n, std::size_t bpp) {
    std::vector<std::uint8_t> filtered(n);
    for (std::size_t i = 0; i < n; ++i)
        filtered[i] = static_cast<std::uint8_t>(raw[i] - ReferencePrediction(type, NeighboursOf(raw, prior, i, bpp)));
    return filtered;
}

}  // namespace norvaldi::testing
