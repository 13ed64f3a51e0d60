#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace norvaldi::testing {

// zlib's own stream of the data, made in one call: the reference the codec's streams are read
// from and compared with. Level 9 is the level the program writes its files at.
inline std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data, int level = Z_BEST_COMPRESSION) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> compressed(size);
    if (compress2(compressed.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK)
        throw std::runtime_error("zlib could not compress the test data");
    compressed.resize(size);
    return compressed;
}

// zlib's inflate of a whole stream, independent of the codec; nothing when the stream is broken,
// does not end, or is followed by more bytes.
inline std::optional<std::vector<std::uint8_t>> Inflate(const std::vector<std::uint8_t>& compressed) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 4096> block{};
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = block.data();
        stream.avail_out = static_cast<uInt>(block.size());
        result = inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), block.data(), block.data() + (block.size() - stream.avail_out));
    }
    const bool ended = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!ended) return std::nullopt;
    return out;
}

}  // namespace norvaldi::testing
