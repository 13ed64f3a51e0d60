#pragma once

// The codec's glue to zlib: one compressed stream, inflated on demand for the reader or
// deflated into IDAT-sized buffers for the writer. PNG rows are the business of rows/rows.h.

#include <zlib.h>

#include <cstdint>
#include <memory>

#include "platform/bitmap.h"

// The decoder checks the stream's Adler-32 itself and turns zlib's check off with
// inflateValidate, which came with zlib 1.2.9.
#if !defined(ZLIB_VERNUM) || ZLIB_VERNUM < 0x1290
#error "norvaldi needs zlib 1.2.9 or later"
#endif

namespace norvaldi {

struct TZYLZLIBInfo;

// Supplies the inflater with input (or, when compressing, takes a full output buffer): 0 to go
// on, anything else to stop.
using TZYLZLIBBufferEvent = std::int32_t (*)(TZYLZLIBInfo& info);

// Every result the glue gives; callers test for a negative one. zlib's codes keep zlib's
// values. A supply routine's own negative answer is passed on as it is, and so is any non-zero
// answer of the encoder's buffer routine.
enum TZYLZLIBResult : std::int32_t {
    zrOK = Z_OK,
    zrStreamEnd = Z_STREAM_END,      // decoding: the stream ended with the last byte asked for
    zrFailed = -1,                   // no buffer or engine could be made; zlib could not finish
    zrStreamError = Z_STREAM_ERROR,  // no running engine
    zrDataError = Z_DATA_ERROR,      // corrupt data, a stream ending too early, a preset dictionary
    zrMemError = Z_MEM_ERROR,
    zrBufError = Z_BUF_ERROR,  // the supply gave no input
    zrStopped = -10,           // there is no OnBuffer, or decoding's stopped with a positive answer
};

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
    // Decoding checks the stream's Adler-32 itself, faster than zlib's check (adler32.h).
    std::uint32_t Check = 1;      // of the bytes inflated so far
    std::uint32_t LastInput = 0;  // the last four bytes inflate took, the latest in the low byte
    // Decoding ahead (ZLIBDecodeAhead): bytes inflated beyond those asked for so far.
    std::unique_ptr<std::uint8_t[]> Ahead;
    std::int32_t AheadStart = 0;   // the next byte to hand out
    std::int32_t AheadEnd = 0;     // the end of the bytes inflated
    std::int32_t AheadResult = 0;  // how inflating ahead stopped: 0, Z_STREAM_END or a failure
};

// Makes zlib take its memory through the glue's own routines (from the heap).
void SetZLIBAllocator(TZYLZLIBInfo& info);

// ---- decoding --------------------------------------------------------------------------------

// Compressed input is read in blocks of this size.
constexpr std::int32_t kZLIBDecodeBufferSize = 32768;

// Allocates Buffer (kZLIBDecodeBufferSize bytes) and starts the inflater (zlib format, default
// window), after releasing whatever the record still held. zrOK, or zrFailed.
std::int32_t ZLIBDecodeInit(TZYLZLIBInfo& info);

// Inflates exactly count bytes into destination, asking OnBuffer whenever the input is used
// up; OnBuffer sets Stream.next_in and Stream.avail_in. Returns zrOK or zrStreamEnd (the stream
// ended with the last of these bytes) on success; on failure a negative value: OnBuffer's own
// negative answer (zrStopped for a positive one or none), zlib's error, zrDataError when the
// stream ends before count bytes or asks for a preset dictionary (which PNG has none of),
// zrBufError when OnBuffer supplied nothing, zrStreamError without a running inflater. A
// failure zlib meets after the last byte asked for, in input it already holds, comes with it.
std::int32_t ZLIBDecode(TZYLZLIBInfo& info, std::uint8_t* destination, std::int32_t count);

// ZLIBDecode with the same bytes and results call by call, but inflating up to
// kZLIBDecodeAheadSize bytes at once and keeping those not asked for yet for the next call:
// long calls keep inflate on its fast path. Input is still asked for only while the bytes asked
// for are not there. One difference: once the input is used up, bytes zlib can still give from
// what it holds come out before OnBuffer is asked again, so a supply that fails may fail a call
// later than it would under ZLIBDecode.
std::int32_t ZLIBDecodeAhead(TZYLZLIBInfo& info, std::uint8_t* destination, std::int32_t count);
constexpr std::int32_t kZLIBDecodeAheadSize = 65536;

// Resets the inflater for a new stream and drops any input left. zlib's result.
std::int32_t ZLIBDecodeFlush(TZYLZLIBInfo& info);

// Releases Buffer and ends the inflater; harmless when they are already gone (zrOK then).
std::int32_t ZLIBDecodeFinish(TZYLZLIBInfo& info);

// ---- encoding --------------------------------------------------------------------------------
// The output buffer is one IDAT chunk's data: OnBuffer takes each full buffer, and the rest
// once the stream ends.

// Buffer sizes outside 1..262143 become this.
constexpr std::int32_t kZLIBEncodeBufferSize = 32768;

// Allocates a Buffer of size bytes and starts the deflater at level (-1: zlib's default),
// after releasing whatever the record still held. zrOK, or zrFailed.
std::int32_t ZLIBEncodeInit(TZYLZLIBInfo& info, std::int32_t level, std::int32_t size);

// Compresses length bytes, handing every full buffer to OnBuffer. zrOK; zlib's negative error;
// OnBuffer's non-zero answer; zrStreamError without a running deflater.
std::int32_t ZLIBEncode(TZYLZLIBInfo& info, const std::uint8_t* data, std::int32_t length);

// Ends the stream: hands the remaining output to OnBuffer and resets the deflater. The last
// OnBuffer answer (zrOK when there was no call), OnBuffer's non-zero answer as soon as it comes,
// or zrFailed on a zlib error or without a running deflater.
std::int32_t ZLIBEncodeFlush(TZYLZLIBInfo& info);

// Releases Buffer and ends the deflater; zlib's result, zrOK when there was none.
std::int32_t ZLIBEncodeFinish(TZYLZLIBInfo& info);

}  // namespace norvaldi
