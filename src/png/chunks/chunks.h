#pragma once

// PNG's chunk framing and one walk over the chunks of a PNG file held in memory. This part of
// the codec needs no decoder and no window: the tag rewriter, the ".sli" code and the command
// line walk chunks with it, and the streaming reader shares its constants.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace norvaldi {

// The extension of PNG file names, as written; names are compared in any case (HasExtension).
inline constexpr std::string_view kPngExtension = ".png";

// The PNG file signature.
inline constexpr std::array<std::uint8_t, 8> kPNGSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// A chunk: a 4-byte big-endian data length, a 4-byte type, the data, and a 4-byte big-endian
// CRC-32 of the type and the data.
inline constexpr std::size_t kPngChunkLengthSize = 4;
inline constexpr std::size_t kPngChunkTypeSize = 4;
inline constexpr std::size_t kPngChunkCrcSize = 4;
inline constexpr std::size_t kPngChunkOverhead = kPngChunkLengthSize + kPngChunkTypeSize + kPngChunkCrcSize;

// The IHDR chunk's data: width, height and five one-byte fields.
inline constexpr std::uint32_t kPngIhdrDataSize = 13;
inline constexpr std::size_t kPngIhdrBitDepthByte = 8;
inline constexpr std::size_t kPngIhdrColourTypeByte = 9;
inline constexpr std::size_t kPngIhdrCompressionByte = 10;
inline constexpr std::size_t kPngIhdrFilterByte = 11;
inline constexpr std::size_t kPngIhdrInterlaceByte = 12;
// The largest width or height a PNG file may give (2^31 - 1).
inline constexpr std::uint32_t kPngMaxDimension = 0x7FFFFFFF;

// The largest chunk data the tag rewriter takes (1 MiB), for a walk that wants its rule.
inline constexpr std::uint32_t kPngChunkLengthLimit = 0x100000;
// No limit: any length field is taken as long as the bytes hold the chunk.
inline constexpr std::uint32_t kPngNoChunkLengthLimit = 0xFFFFFFFF;

// A chunk type as the file stores it, read as a big-endian 32-bit value.
constexpr std::uint32_t ChunkTypeOf(const char (&name)[5]) {
    return std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24 |
           std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16 |
           std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8 | std::uint32_t{static_cast<std::uint8_t>(name[3])};
}

inline constexpr std::uint32_t kIHDR = ChunkTypeOf("IHDR");
inline constexpr std::uint32_t kPLTE = ChunkTypeOf("PLTE");
inline constexpr std::uint32_t kIDAT = ChunkTypeOf("IDAT");
inline constexpr std::uint32_t kIEND = ChunkTypeOf("IEND");
inline constexpr std::uint32_t ktRNS = ChunkTypeOf("tRNS");
inline constexpr std::uint32_t kbKGD = ChunkTypeOf("bKGD");
inline constexpr std::uint32_t kgAMA = ChunkTypeOf("gAMA");
inline constexpr std::uint32_t ksBIT = ChunkTypeOf("sBIT");
inline constexpr std::uint32_t kpHYs = ChunkTypeOf("pHYs");
inline constexpr std::uint32_t ktEXt = ChunkTypeOf("tEXt");
inline constexpr std::uint32_t ktIME = ChunkTypeOf("tIME");
inline constexpr std::uint32_t kcHRM = ChunkTypeOf("cHRM");
inline constexpr std::uint32_t kgIFg = ChunkTypeOf("gIFg");
inline constexpr std::uint32_t ktpNG = ChunkTypeOf("tpNG");

// Whether bytes start with the PNG signature.
bool HasPngSignature(std::span<const std::uint8_t> bytes);

// PNG's CRC-32 of bytes (zlib's crc32). A chunk's CRC is that of its type and data together.
std::uint32_t PngCrc32(std::span<const std::uint8_t> bytes);
// The CRC of a chunk whose type (as ChunkTypeOf gives it) and data lie apart.
std::uint32_t PngChunkCrc(std::uint32_t type, std::span<const std::uint8_t> data);

// One chunk whose type and data are complete. Its spans point into the bytes walked.
struct PngChunk {
    std::size_t offset;                         // of its length field, from the start of the bytes
    std::uint32_t type;                         // as ChunkTypeOf gives it
    std::span<const std::uint8_t> typeAndData;  // the bytes its CRC covers
    std::optional<std::uint32_t> storedCrc;     // the CRC field; nothing when the bytes end inside it

    std::uint32_t Length() const { return static_cast<std::uint32_t>(typeAndData.size() - kPngChunkTypeSize); }
    std::span<const std::uint8_t> Data() const { return typeAndData.subspan(kPngChunkTypeSize); }
    // The type's four characters, for messages.
    std::string_view TypeName() const { return {reinterpret_cast<const char*>(typeAndData.data()), kPngChunkTypeSize}; }
    std::size_t CrcOffset() const { return offset + kPngChunkLengthSize + typeAndData.size(); }
    // The offset just past its CRC field; where that field starts when the bytes end inside it.
    std::size_t End() const { return CrcOffset() + (storedCrc ? kPngChunkCrcSize : 0); }
    // Whether the CRC field is there and holds the CRC of the type and data.
    bool CrcMatches() const { return storedCrc && *storedCrc == PngCrc32(typeAndData); }
};

// Where a walk stands.
enum class PngWalkState {
    Walking,          // Next may give another chunk
    Finished,         // the chunks ended with the bytes: exactly, with fewer than 4 bytes left
                      // where a length field would start, or inside a chunk's CRC field
    NotPng,           // the bytes do not start with the PNG signature; no chunk is given
    ChunkTooLong,     // a length field is above the walk's limit
    EndsInsideChunk,  // a length field was read, but the chunk's type or data are incomplete
};

// The chunk a walk stopped at with ChunkTooLong or EndsInsideChunk.
struct PngChunkHeader {
    std::size_t offset;                 // of its length field
    std::uint32_t length;               // what the length field says
    std::optional<std::uint32_t> type;  // nothing when the bytes end inside the type
};

// Walks the chunks of a PNG file held whole in memory, in file order, without looking inside
// them: no chunk is required, none is special (IEND included: the walk goes on behind it),
// and CRCs are read but not checked (PngChunk::CrcMatches checks one). Nothing is read
// outside the bytes given, whatever their length fields say.
//
//     PngChunkWalker walker(bytes);
//     while (std::optional<PngChunk> chunk = walker.Next()) { ... }
//     switch (walker.State()) { ... }  // Finished, or why the walk stopped early
class PngChunkWalker {
public:
    // png starts with the signature; a chunk whose length field is above maxDataLength stops
    // the walk with ChunkTooLong before its type is looked at. The walker holds on to png.
    explicit PngChunkWalker(std::span<const std::uint8_t> png, std::uint32_t maxDataLength = kPngNoChunkLengthLimit);
    // The chunks given point into the bytes, so a temporary would leave them dangling.
    explicit PngChunkWalker(std::vector<std::uint8_t>&&, std::uint32_t = kPngNoChunkLengthLimit) = delete;

    // The next chunk, or nothing when the walk has ended (State then says how). A chunk whose
    // CRC field is cut short is still given, without its stored CRC, and is the last.
    std::optional<PngChunk> Next();

    PngWalkState State() const { return state_; }
    // The offset of the first byte not yet walked. When the walk has finished, the bytes from
    // here to the end (at most 3) are too few for a length field or a CRC field; when it
    // stopped early, the chunk it stopped at starts here.
    std::size_t Position() const { return position_; }
    // With ChunkTooLong or EndsInsideChunk: the chunk the walk stopped at; otherwise nothing.
    std::optional<PngChunkHeader> StoppedAt() const;

private:
    std::size_t BytesLeft() const { return png_.size() - position_; }
    std::optional<PngChunk> Stop(PngWalkState state);

    std::span<const std::uint8_t> png_;
    std::uint32_t maxDataLength_;
    std::size_t position_;
    PngWalkState state_;
};

}  // namespace norvaldi
