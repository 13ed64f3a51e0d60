/*
 * Reads a PNG's width and height from its first chunk with the chunk walker, and never decodes the
 * picture.
 */
#include "sli/png_pixel_size.h"

#include <string>

#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "png/chunks/chunks.h"

namespace norvaldi {

PngPixelSize ReadPngPixelSize(std::span<const std::uint8_t> png) {
    PngChunkWalker walker(png);
    if (walker.State() == PngWalkState::NotPng) throw EInvalidGraphic("not a PNG file");
    // The header must be the first chunk; its CRC is not needed.
    const std::optional<PngChunk> first = walker.Next();
    const std::optional<PngChunkHeader> cut = walker.StoppedAt();
    // The type is taken from the whole chunk or, when the walker stopped inside it, from the
    // header it stopped at.
    const std::optional<std::uint32_t> type = first ? first->type : cut ? cut->type : std::nullopt;
    if (type != kIHDR) throw EInvalidGraphic("the PNG file does not start with an IHDR chunk");
    // Because the length is known even for a cut chunk, a wrong type or length is reported ahead
    // of the truncation.
    const std::uint32_t length = first ? first->Length() : cut->length;
    if (length != kPngIhdrDataSize) {
        throw EInvalidGraphic("the PNG file's IHDR chunk is not " + std::to_string(kPngIhdrDataSize) + " bytes long");
    }
    // The data is read only once the whole chunk is present.
    if (!first) throw EInvalidGraphic("the PNG file ends inside its IHDR chunk");
    const std::uint8_t* data = first->Data().data();
    // The width and the height are the first two big-endian words of the IHDR data.
    return {ReadMDword(data), ReadMDword(data + 4)};
}

}  // namespace norvaldi
