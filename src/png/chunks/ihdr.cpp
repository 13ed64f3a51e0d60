/*
 * Reads and checks the IHDR chunk's fields. ParsePngIhdr copies the 13 data bytes into a record,
 * and CheckPngIhdr tests each field against the colour type table and PNG's fixed methods.
 * ReadPngIhdr walks only the first chunk with a PngChunkWalker and refuses bytes whose first chunk
 * is not a complete 13-byte IHDR.
 */
#include "png/chunks/ihdr.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "png/chunks/chunks.h"

namespace norvaldi {

namespace {

// Each colour type with its allowed depths; the zeros that fill the array would match a bit depth
// of 0, so CheckPngIhdr refuses 0 separately (type 2 holds {8, 16, 0, 0, 0}).
struct ColourTypeDepths {
    std::uint8_t type;
    std::array<std::uint8_t, 5> depths;  // the bit depths PNG allows with it; 0 fills the rest
};

constexpr ColourTypeDepths kColourTypes[] = {
    {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}},
};

bool IsPngSide(std::uint32_t pixels) { return pixels != 0 && pixels <= kPngMaxDimension; }

}  // namespace

std::optional<PngIhdr> ParsePngIhdr(std::span<const std::uint8_t> data) {
    // Bytes past the first 13 are ignored.
    if (data.size() < kPngIhdrDataSize) return std::nullopt;
    return PngIhdr{
        .width = ReadMDword(data.data()),
        .height = ReadMDword(data.data() + 4),
        .bitDepth = data[kPngIhdrBitDepthByte],
        .colourType = data[kPngIhdrColourTypeByte],
        .compression = data[kPngIhdrCompressionByte],
        .filter = data[kPngIhdrFilterByte],
        .interlace = data[kPngIhdrInterlaceByte],
    };
}

PngIhdrFaults CheckPngIhdr(const PngIhdr& header) {
    // For an unknown type, known is the end iterator; the knownType test below runs first, so it
    // is never dereferenced.
    const auto known = std::ranges::find(kColourTypes, header.colourType, &ColourTypeDepths::type);
    const bool knownType = known != std::ranges::end(kColourTypes);
    PngIhdrFaults faults;
    faults.size = !IsPngSide(header.width) || !IsPngSide(header.height);
    faults.colourType = !knownType;
    faults.bitDepth =
        !knownType || header.bitDepth == 0 || std::ranges::find(known->depths, header.bitDepth) == known->depths.end();
    faults.compression = header.compression != 0;
    faults.filter = header.filter != 0;
    faults.interlace = header.interlace > 1;
    return faults;
}

PngIhdr ReadPngIhdr(std::span<const std::uint8_t> png) {
    PngChunkWalker walker(png);
    // A walker that found no signature already says NotPng before any Next.
    if (walker.State() == PngWalkState::NotPng) throw EInvalidGraphic("not a PNG file");
    // The header must be the first chunk; its CRC is not needed.
    const std::optional<PngChunk> first = walker.Next();
    const std::optional<PngChunkHeader> cut = walker.StoppedAt();
    // The type comes from the chunk given, else from the chunk the walk stopped at; it is nothing
    // when the bytes end inside the type or hold no chunk, and nothing never equals kIHDR.
    const std::optional<std::uint32_t> type = first ? first->type : cut ? cut->type : std::nullopt;
    if (type != kIHDR) throw EInvalidGraphic("the PNG file does not start with an IHDR chunk");
    // With no length limit only EndsInsideChunk can stop the walk, and a matching type with no
    // chunk means cut is set.
    const std::uint32_t length = first ? first->Length() : cut->length;
    if (length != kPngIhdrDataSize) {
        throw EInvalidGraphic("the PNG file's IHDR chunk is not " + std::to_string(kPngIhdrDataSize) + " bytes long");
    }
    if (!first) throw EInvalidGraphic("the PNG file ends inside its IHDR chunk");
    // Data is exactly 13 bytes here, so the parse cannot give nothing.
    return *ParsePngIhdr(first->Data());
}

}  // namespace norvaldi
