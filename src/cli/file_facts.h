#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "sli/sli_format.h"

namespace norvaldi::cli {

// What a PNG file's header and text chunks say, read without decoding its picture.
struct PngFacts {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bitDepth = 0;
    std::uint8_t colourType = 0;
    bool interlaced = false;
    std::optional<std::uint8_t> kind;  // the handset kind its Description chunk names
    bool copyright = false;            // a Copyright text chunk is there
};

// What an .sli file's header says besides its sheet.
struct SliFacts {
    std::string title;  // UTF-8, from the Shift-JIS bytes
    SliArrangement arrangement;
};

struct FileFacts {
    std::optional<SliFacts> sli;  // for an .sli file
    PngFacts png;                 // the file itself, or the sheet inside the .sli file
};

// The facts of a PNG or .sli file. Raises EInvalidGraphic (ESliFileError for the container)
// with the reason when the file is damaged: not a PNG, a header chunk missing or not PNG's, a
// chunk cut short or with a wrong CRC, no image data or no end chunk. The stream errors of a
// file that cannot be read pass through. "-" reads standard input.
FileFacts ReadFileFacts(const std::string& path);

// The facts of the sheet an .sli file holds (EmbeddedPngBytes). Raises EInvalidGraphic with
// "the sheet inside: " and the reason when it is damaged, as ReadFileFacts does.
PngFacts ReadSheetFacts(std::span<const std::uint8_t> sheet);

}  // namespace norvaldi::cli
