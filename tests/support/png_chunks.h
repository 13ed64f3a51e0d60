#pragma once

#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvaldi::testing {

// Builds PNG byte strings chunk by chunk, with CRCs from zlib so that they do not depend on
// the code under test, and reads them back for checks.

using Bytes = std::vector<std::uint8_t>;

inline const Bytes kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

inline Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes BigEndian32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline std::uint32_t ChunkCrc(std::string_view type, const Bytes& data) {
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type.data()), static_cast<uInt>(type.size()));
    // zlib answers a null buffer with the initial value, so empty data must not pass one.
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    return static_cast<std::uint32_t>(crc);
}

// A chunk with the given CRC (a wrong one, for tests that want one).
inline Bytes ChunkWithCrc(std::string_view type, const Bytes& data, std::uint32_t crc) {
    return Concat({BigEndian32(static_cast<std::uint32_t>(data.size())), BytesOf(type), data, BigEndian32(crc)});
}

inline Bytes Chunk(std::string_view type, const Bytes& data) { return ChunkWithCrc(type, data, ChunkCrc(type, data)); }

// A chunk cut short: only its first count bytes.
inline Bytes ChunkPrefix(const Bytes& chunk, std::size_t count) {
    return Bytes(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
}

// The fields of an IHDR chunk, each as the file stores it.
struct PNGHeader {
    std::uint32_t Width = 1;
    std::uint32_t Height = 1;
    std::uint8_t Depth = 8;
    std::uint8_t ColorType = 0;
    std::uint8_t Compression = 0;
    std::uint8_t Filter = 0;
    std::uint8_t Interlace = 0;
};

inline Bytes PNGHeaderData(const PNGHeader& h) {
    return Concat(
        {BigEndian32(h.Width), BigEndian32(h.Height), {h.Depth, h.ColorType, h.Compression, h.Filter, h.Interlace}});
}

// IHDR data of an 8-bit truecolour image (deflate, adaptive filtering).
inline Bytes IhdrData(std::uint32_t width, std::uint32_t height, std::uint8_t interlace = 0) {
    return PNGHeaderData(PNGHeader{width, height, 8, 2, 0, 0, interlace});
}

inline Bytes Ihdr(std::uint32_t width, std::uint32_t height, std::uint8_t interlace = 0) {
    return Chunk("IHDR", IhdrData(width, height, interlace));
}

// A tEXt chunk: keyword, a zero byte, the text.
inline Bytes TextChunk(std::string_view keyword, std::string_view text) {
    return Chunk("tEXt", Concat({BytesOf(keyword), {0}, BytesOf(text)}));
}

inline Bytes Idat(std::size_t size, std::uint8_t fill = 0x5A) { return Chunk("IDAT", Bytes(size, fill)); }

inline Bytes Iend() { return Chunk("IEND", {}); }

// The signature followed by the chunks.
inline Bytes Png(std::initializer_list<Bytes> chunks) {
    Bytes all = kPngSignature;
    for (const Bytes& chunk : chunks) all.insert(all.end(), chunk.begin(), chunk.end());
    return all;
}

struct ParsedChunk {
    std::string type;
    Bytes data;
    bool crcCorrect;
};

// The complete chunks behind the signature, in order; stops at the first incomplete one.
inline std::vector<ParsedChunk> ParseChunks(const Bytes& png) {
    std::vector<ParsedChunk> chunks;
    std::size_t at = kPngSignature.size();
    auto read32 = [&](std::size_t offset) {
        return (std::uint32_t{png[offset]} << 24) | (std::uint32_t{png[offset + 1]} << 16) |
               (std::uint32_t{png[offset + 2]} << 8) | std::uint32_t{png[offset + 3]};
    };
    while (at + 12 <= png.size()) {
        std::size_t length = read32(at);
        if (length > png.size() - at - 12) break;
        ParsedChunk chunk;
        chunk.type.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                          png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        auto data = png.begin() + static_cast<std::ptrdiff_t>(at + 8);
        chunk.data.assign(data, data + static_cast<std::ptrdiff_t>(length));
        chunk.crcCorrect = read32(at + 8 + length) == ChunkCrc(chunk.type, chunk.data);
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

// The first chunk of the type; null when there is none.
inline const ParsedChunk* FindChunk(const std::vector<ParsedChunk>& chunks, std::string_view type) {
    for (const ParsedChunk& chunk : chunks)
        if (chunk.type == type) return &chunk;
    return nullptr;
}

// The data of the first chunk of the type; none when the file has no such chunk.
inline std::optional<Bytes> ChunkData(const Bytes& png, std::string_view type) {
    const std::vector<ParsedChunk> chunks = ParseChunks(png);
    const ParsedChunk* chunk = FindChunk(chunks, type);
    if (chunk == nullptr) return std::nullopt;
    return chunk->data;
}

// The data of all IDAT chunks joined in file order: the image's compressed stream.
inline Bytes ImageData(const std::vector<ParsedChunk>& chunks) {
    Bytes stream;
    for (const ParsedChunk& chunk : chunks)
        if (chunk.type == "IDAT") stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    return stream;
}

inline Bytes ImageData(const Bytes& png) { return ImageData(ParseChunks(png)); }

// The chunk types in order, "IHDR tEXt IDAT IEND", for readable failure messages.
inline std::string ChunkTypes(const Bytes& png) {
    std::string types;
    for (const ParsedChunk& chunk : ParseChunks(png)) types += (types.empty() ? "" : " ") + chunk.type;
    return types;
}

// The text of the first tEXt chunk with the keyword, "" when there is none: the Description
// chunk tells which kind of handset picture a file is tagged as.
inline std::string TextChunkText(const Bytes& png, std::string_view keyword) {
    for (const ParsedChunk& chunk : ParseChunks(png)) {
        const std::string data(chunk.data.begin(), chunk.data.end());
        if (chunk.type == "tEXt" && data.size() > keyword.size() && data.starts_with(keyword) &&
            data[keyword.size()] == '\0')
            return data.substr(keyword.size() + 1);
    }
    return "";
}

}  // namespace norvaldi::testing
