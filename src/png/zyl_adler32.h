#pragma once

#include <cstddef>
#include <cstdint>

namespace norvaldi {

// The Adler-32 checksum of n more bytes, carrying on from adler (1 for none yet), as zlib's
// adler32 computes it; sums 16 bytes a step where the processor has vectors.
//
// The reader checks the stream with this instead of leaving it to zlib because it pays:
// codec_bench times it at about a quarter of zlib's adler32 over the same image data, which
// saves 1.8% of the reader's time on its 2-megapixel photograph, 7% on its 1-megapixel
// palette image and 5.6% over PngSuite. Should those figures drop to nothing, zlib's check
// (and dropping the reader's) is the simpler choice.
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t n);

}  // namespace norvaldi
