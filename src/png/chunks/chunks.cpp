/*
 * Checks the PNG signature, computes PNG CRC-32 values with zlib, and walks a PNG's chunks one at
 * a time. PngChunkWalker starts just after the signature, or in the NotPng state when the
 * signature is missing. Each call to Next reads a chunk's length, type and data, records the
 * stored CRC when its bytes are present, and moves past the chunk. A bad length or a cut-short
 * chunk sets a stop state, and StoppedAt then reports the header of the chunk where the walk
 * stopped.
 */
#include "png/chunks/chunks.h"

#include <zlib.h>

#include <algorithm>

#include "platform/byte_order.h"

namespace norvaldi {

namespace {

std::uint32_t UpdatePngCrc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    // zlib takes a null buffer as a request for the initial value, so empty spans pass nothing.
    if (bytes.empty()) return crc;
    return static_cast<std::uint32_t>(crc32_z(crc, bytes.data(), bytes.size()));
}

}  // namespace

bool HasPngSignature(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kPNGSignature.size() &&
           std::equal(kPNGSignature.begin(), kPNGSignature.end(), bytes.begin());
}

std::uint32_t PngCrc32(std::span<const std::uint8_t> bytes) { return UpdatePngCrc32(0, bytes); }

// The chunk CRC covers the four type bytes and then the data, so the CRC of the type bytes is the
// starting value for the data.
std::uint32_t PngChunkCrc(std::uint32_t type, std::span<const std::uint8_t> data) {
    const std::array<std::uint8_t, 4> typeBytes = MDwordBytes(type);
    return UpdatePngCrc32(PngCrc32(typeBytes), data);
}

PngChunkWalker::PngChunkWalker(std::span<const std::uint8_t> png, std::uint32_t maxDataLength)
    : png_(png),
      maxDataLength_(maxDataLength),
      position_(HasPngSignature(png) ? kPNGSignature.size() : 0),
      state_(HasPngSignature(png) ? PngWalkState::Walking : PngWalkState::NotPng) {}

std::optional<PngChunk> PngChunkWalker::Next() {
    if (state_ != PngWalkState::Walking) return std::nullopt;
    if (BytesLeft() < kPngChunkLengthSize) return Stop(PngWalkState::Finished);
    const std::uint32_t length = ReadMDword(png_.data() + position_);
    if (length > maxDataLength_) return Stop(PngWalkState::ChunkTooLong);
    // Compared with what is left, so that no length can wrap a sum around.
    const std::size_t typeAndDataLeft = BytesLeft() - kPngChunkLengthSize;
    // For example, with 10 bytes left after the length field, a chunk with 7 bytes of data needs 4
    // type bytes plus 7 data bytes, which is 11. Since 10 − 4 = 6 is less than 7, the walk stops
    // with EndsInsideChunk.
    if (typeAndDataLeft < kPngChunkTypeSize || typeAndDataLeft - kPngChunkTypeSize < length) {
        return Stop(PngWalkState::EndsInsideChunk);
    }
    PngChunk chunk{position_, ReadMDword(png_.data() + position_ + kPngChunkLengthSize),
                   png_.subspan(position_ + kPngChunkLengthSize, kPngChunkTypeSize + std::size_t{length}),
                   std::nullopt};
    const std::size_t crcOffset = chunk.CrcOffset();
    if (png_.size() - crcOffset < kPngChunkCrcSize) {
        // Every byte of data is there: the chunk is given, and nothing can follow it.
        position_ = crcOffset;
        state_ = PngWalkState::Finished;
        return chunk;
    }
    chunk.storedCrc = ReadMDword(png_.data() + crcOffset);
    position_ = chunk.End();
    return chunk;
}

std::optional<PngChunk> PngChunkWalker::Stop(PngWalkState state) {
    state_ = state;
    return std::nullopt;
}

std::optional<PngChunkHeader> PngChunkWalker::StoppedAt() const {
    if (state_ != PngWalkState::ChunkTooLong && state_ != PngWalkState::EndsInsideChunk) return std::nullopt;
    // The position is left at the failing chunk's length field, so its length can always be read
    // here. Its type is read only when at least 8 bytes remain.
    PngChunkHeader header{position_, ReadMDword(png_.data() + position_), std::nullopt};
    if (BytesLeft() >= kPngChunkLengthSize + kPngChunkTypeSize) {
        header.type = ReadMDword(png_.data() + position_ + kPngChunkLengthSize);
    }
    return header;
}

}  // namespace norvaldi
