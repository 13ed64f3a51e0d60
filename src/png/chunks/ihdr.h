#pragma once

// The IHDR chunk: its 13 data bytes as a record, what PNG allows in them, and the header of a
// PNG file held in memory. The tag rewriter, the ".sli" code, the command line's info and the
// decoder read headers with these; each decides itself which faults it refuses and says so in
// its own words.

#include <cstdint>
#include <optional>
#include <span>

namespace norvaldi {

// The IHDR chunk's fields, as the file stores them.
struct PngIhdr {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bitDepth = 0;
    std::uint8_t colourType = 0;
    std::uint8_t compression = 0;
    std::uint8_t filter = 0;
    std::uint8_t interlace = 0;
};

// The fields of the first kPngIhdrDataSize bytes of data; nothing when data is shorter.
std::optional<PngIhdr> ParsePngIhdr(std::span<const std::uint8_t> data);

// What a header gives that PNG does not have, field by field.
struct PngIhdrFaults {
    bool size = false;         // a width or height of 0 or above kPngMaxDimension
    bool colourType = false;   // a colour type other than 0, 2, 3, 4 and 6
    bool bitDepth = false;     // a bit depth the colour type does not have (set with an unknown type too)
    bool compression = false;  // a compression method other than 0
    bool filter = false;       // a filter method other than 0
    bool interlace = false;    // an interlace method other than 0 and 1

    bool Any() const { return size || colourType || bitDepth || compression || filter || interlace; }
};

PngIhdrFaults CheckPngIhdr(const PngIhdr& header);

// The header of a PNG file held whole in memory, unchecked; its CRC is not needed. Raises
// EInvalidGraphic when the bytes do not start with the PNG signature followed by an IHDR chunk
// of kPngIhdrDataSize bytes.
PngIhdr ReadPngIhdr(std::span<const std::uint8_t> png);

}  // namespace norvaldi
