#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>

#include "platform/bitmap.h"

namespace norvaldi {

struct TZYLZLIBInfo;

// Supplies the inflater with input (or, when compressing, takes a full output buffer): 0 to go
// on, anything else to stop.
using TZYLZLIBBufferEvent = std::int32_t (*)(TZYLZLIBInfo& info);

// Which zlib engine a record has started, so that ending it never calls the other one's end.
enum class TZYLZLIBEngine : std::uint8_t { None, Inflater, Deflater };

// All state of one compressed stream. zlib keeps a pointer back to Stream inside its own
// state, so a record stays where it was made: it can be neither copied nor moved. An engine
// still running when the record goes is ended then.
struct TZYLZLIBInfo {
    TZYLZLIBInfo() = default;
    TZYLZLIBInfo(const TZYLZLIBInfo&) = delete;
    TZYLZLIBInfo& operator=(const TZYLZLIBInfo&) = delete;
    ~TZYLZLIBInfo();

    TObject* Owner = nullptr;                // what OnBuffer works for; not owned
    z_stream Stream{};                       // zlib's state, input and output pointers and counts
    std::unique_ptr<std::uint8_t[]> Buffer;  // compressed input (decoding) or output (encoding)
    std::int32_t BufferSize = 0;             // bytes of Buffer; 0 while there is none
    TZYLZLIBBufferEvent OnBuffer = nullptr;  // refills Buffer when the inflater has no input left
    TZYLZLIBEngine Engine = TZYLZLIBEngine::None;
    // Decoding checks the stream's Adler-32 itself: zlib's own check goes a byte at a time.
    std::uint32_t Check = 1;      // of the bytes inflated so far
    std::uint32_t LastInput = 0;  // the last four bytes inflate took, the latest in the low byte
    // Decoding ahead (ZLIBDecodeAhead): bytes inflated beyond those asked for so far.
    std::unique_ptr<std::uint8_t[]> Ahead;
    std::int32_t AheadStart = 0;   // the next byte to hand out
    std::int32_t AheadEnd = 0;     // the end of the bytes inflated
    std::int32_t AheadResult = 0;  // how inflating ahead stopped: 0, Z_STREAM_END or a failure
};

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

// Compressed input is read in blocks of this size.
constexpr std::int32_t kZLIBDecodeBufferSize = 32768;

// Results of the glue besides zlib's own codes, which it passes on (Z_OK 0, Z_STREAM_END 1,
// Z_STREAM_ERROR -2, Z_DATA_ERROR -3, Z_MEM_ERROR -4, Z_BUF_ERROR -5).
constexpr std::int32_t kZLIBFailed = -1;  // no buffer or no inflater; an unknown filter type
// OnBuffer stopped with a positive value (or there is none): callers test for a negative result.
constexpr std::int32_t kZLIBStopped = -1;

// Makes zlib take its memory through the glue's own routines (from the heap).
void SetZLIBAllocator(TZYLZLIBInfo& info);

// Allocates Buffer (kZLIBDecodeBufferSize bytes) and starts the inflater (zlib format, default
// window), after releasing whatever the record still held. 0, or kZLIBFailed.
std::int32_t ZLIBDecodeInit(TZYLZLIBInfo& info);

// Inflates exactly count bytes into destination, asking OnBuffer whenever the input is used
// up; OnBuffer sets Stream.next_in and Stream.avail_in. Returns 0 or Z_STREAM_END (the stream
// ended with the last of these bytes) on success; on failure a negative value: OnBuffer's own
// negative result (kZLIBStopped for a positive one), zlib's error, Z_DATA_ERROR when the stream
// ends before count bytes or asks for a preset dictionary (which PNG has none of), Z_BUF_ERROR
// when OnBuffer supplied nothing, Z_STREAM_ERROR without a running inflater.
std::int32_t ZLIBDecode(TZYLZLIBInfo& info, std::uint8_t* destination, std::int32_t count);

// ZLIBDecode with the same results, but inflating up to kZLIBDecodeAheadSize bytes a call and
// keeping those not asked for yet for the next call: long calls keep inflate on its fast path.
// Input is still asked for only while the bytes asked for are not there, and a failure comes
// with the bytes it would have come with. One difference: once the input is used up, bytes
// zlib can still give from what it holds come out before OnBuffer is asked again.
std::int32_t ZLIBDecodeAhead(TZYLZLIBInfo& info, std::uint8_t* destination, std::int32_t count);
constexpr std::int32_t kZLIBDecodeAheadSize = 65536;

// Resets the inflater for a new stream and drops any input left. zlib's result.
std::int32_t ZLIBDecodeFlush(TZYLZLIBInfo& info);

// Releases Buffer and ends the inflater; harmless when they are already gone (0 then).
std::int32_t ZLIBDecodeFinish(TZYLZLIBInfo& info);

// Inflates LineSize bytes into CurLine and reverses the row's filter against PrevLine. 0, or
// negative: ZLIBDecode's failure, kZLIBFailed for a filter type above 4, Z_STREAM_ERROR for a
// record without rows.
std::int32_t png_read_line(TZYLPNGInfo& info);

// Encoding. The output buffer is one IDAT chunk's data: OnBuffer takes each full buffer, and
// the rest once the stream ends.

// Buffer sizes outside 1..262143 become this.
constexpr std::int32_t kZLIBEncodeBufferSize = 32768;

// Allocates a Buffer of size bytes and starts the deflater at level (-1: zlib's default),
// after releasing whatever the record still held. 0, or kZLIBFailed.
std::int32_t ZLIBEncodeInit(TZYLZLIBInfo& info, std::int32_t level, std::int32_t size);

// Compresses length bytes, handing every full buffer to OnBuffer. 0; zlib's negative error;
// OnBuffer's non-zero result; Z_STREAM_ERROR without a running deflater.
std::int32_t ZLIBEncode(TZYLZLIBInfo& info, const std::uint8_t* data, std::int32_t length);

// Ends the stream: hands the remaining output to OnBuffer and resets the deflater. The last
// OnBuffer result (0 when there was no call), OnBuffer's non-zero result as soon as it comes,
// or kZLIBFailed on a zlib error or without a running deflater.
std::int32_t ZLIBEncodeFlush(TZYLZLIBInfo& info);

// Releases Buffer and ends the deflater; zlib's result, 0 when there was none.
std::int32_t ZLIBEncodeFinish(TZYLZLIBInfo& info);

// Filters CurLine against PrevLine into OutLine (filter byte first) as FilterType asks.
void png_filter_line(TZYLPNGInfo& info);

// How well a filtered row of LineSize bytes (filter byte included) is likely to compress:
// -1 for a flat row, which ends the adaptive choice; otherwise higher is better.
std::int32_t png_line_score(TZYLPNGInfo& info, const std::uint8_t* row);

// Filters the current row and compresses it. ZLIBEncode's result.
std::int32_t png_write_line(TZYLPNGInfo& info);

}  // namespace norvaldi
