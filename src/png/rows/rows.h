#pragma once

// PNG rows on their way through the compressed stream: the row record the reader and the
// writer share, and the row routines on either side of the zlib glue.

#include <cstdint>

#include "png/zlib/zlib_glue.h"

namespace norvaldi {

// One PNG row on its way through the compressed stream. The row buffers belong to the reader
// or writer that fills the record; they live for the whole image.
struct TZYLPNGInfo {
    TZYLZLIBInfo ZLib;
    std::int32_t LineSize = 0;          // bytes of the row including its filter-type byte
    std::uint8_t* CurLine = nullptr;    // the row being decoded, filter type in byte 0
    std::uint8_t* PrevLine = nullptr;   // previous row of the same pass, unfiltered; byte 0 unused
    std::int32_t PixelBits = 0;         // bits per PNG pixel, alpha included
    std::int32_t FilterType = 0;        // encoding: the filter to apply (low byte)
    std::int32_t SourceBits = 0;        // encoding: bits per source pixel
    std::uint8_t* OutLine = nullptr;    // encoding: the chosen filtered row, filter byte first
    std::uint8_t* TrialLine = nullptr;  // encoding: a second filtered row for trying filters
    std::uint32_t* Counts = nullptr;    // encoding: 256 byte-value counters for the adaptive filter
};

// Inflates LineSize bytes into CurLine and reverses the row's filter against PrevLine. zrOK, or
// negative: the zlib glue's failure, zrFailed for a filter type above 4, zrStreamError for a
// record without rows.
std::int32_t png_read_line(TZYLPNGInfo& info);

// Filters CurLine against PrevLine into OutLine (filter byte first) as FilterType asks.
void png_filter_line(TZYLPNGInfo& info);

// How well a filtered row of LineSize bytes (filter byte included) is likely to compress:
// -1 for a flat row, which ends the adaptive choice; otherwise higher is better.
std::int32_t png_line_score(TZYLPNGInfo& info, const std::uint8_t* row);

// Filters the current row and compresses it. ZLIBEncode's result.
std::int32_t png_write_line(TZYLPNGInfo& info);

}  // namespace norvaldi
