#pragma once

#include <cstddef>
#include <cstdint>

namespace norvaldi {

// The Adler-32 checksum of n more bytes, carrying on from adler (1 for none yet), as zlib's
// adler32 computes it; sums 16 bytes a step where the processor has vectors.
//
// The reader checks the stream with this instead of leaving it to zlib because it pays:
// codec_bench times it at about a fifth of zlib's adler32 over the same image data (0.32
// against 1.7 ms over the 6 MB of its 2-megapixel photograph), which saves 2 to 6% of the
// reader's time on that photograph, 7 to 8% on its 1-megapixel palette image and 5 to 6% over
// PngSuite. Should those figures drop to nothing, zlib's check is the simpler choice.
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t n);

}  // namespace norvaldi
