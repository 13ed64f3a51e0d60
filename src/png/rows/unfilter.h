#pragma once

#include <cstddef>
#include <cstdint>

#include "png/rows/row_filter.h"

namespace norvaldi {

// Reverses row filter `type` in place on the n pixel bytes of row (the filter byte not
// included), against prior, the same bytes of the previous row already unfiltered (all zero
// for the first row of a pass). bpp is the bytes of one complete pixel, 1 for pixels of less
// than a byte. Only row[0..n) and prior[0..n) are touched. False, with the row unchanged, for a
// type above 4.
bool UnfilterRow(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prior, std::size_t n, std::size_t bpp);

// The vector instructions unfiltering may use: UnfilterRow takes the newest the processor has;
// tests name each set, so that every path runs on a machine that has them all.
enum class UnfilterInstructions : std::uint8_t { Newest, Sse2 };
bool UnfilterRowWith(UnfilterInstructions instructions, std::uint8_t type, std::uint8_t* row, const std::uint8_t* prior,
                     std::size_t n, std::size_t bpp);

}  // namespace norvaldi
