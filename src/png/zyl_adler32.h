#pragma once

#include <cstddef>
#include <cstdint>

namespace norvaldi {

// The Adler-32 checksum of n more bytes, carrying on from adler (1 for none yet), as zlib's
// adler32 computes it; sums 16 bytes a step where the processor has vectors.
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t n);

}  // namespace norvaldi
