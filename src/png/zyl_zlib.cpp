#include "png/zyl_zlib.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "png/png_unfilter.h"
#include "png/zyl_adler32.h"

namespace norvaldi {
namespace {

voidpf ZLIBAlloc(voidpf, uInt items, uInt size) {
    if (size != 0 && items > SIZE_MAX / size) return Z_NULL;
    return std::malloc(std::size_t{items} * size);
}

void ZLIBFree(voidpf, voidpf address) { std::free(address); }

// Ends whichever engine runs; zlib's result, 0 when none does.
std::int32_t EndEngine(TZYLZLIBInfo& info) {
    const TZYLZLIBEngine engine = info.Engine;
    info.Engine = TZYLZLIBEngine::None;
    switch (engine) {
        case TZYLZLIBEngine::Inflater: return inflateEnd(&info.Stream);
        case TZYLZLIBEngine::Deflater: return deflateEnd(&info.Stream);
        case TZYLZLIBEngine::None: break;
    }
    return Z_OK;
}

void ReleaseBuffer(TZYLZLIBInfo& info) {
    info.Buffer.reset();
    info.BufferSize = 0;
    info.Ahead.reset();
}

void DropInput(TZYLZLIBInfo& info) {
    info.Stream.next_in = info.Buffer.get();
    info.Stream.avail_in = 0;
}

// A new stream: zlib leaves the Adler-32 to the glue, which starts it afresh, and nothing is
// inflated ahead yet.
void RestartStream(TZYLZLIBInfo& info) {
    inflateValidate(&info.Stream, 0);
    info.Check = 1;
    info.LastInput = 0;
    info.AheadStart = 0;
    info.AheadEnd = 0;
    info.AheadResult = 0;
}

// Adds what one inflate call took and gave, from input and output on, to the record's check.
// The stream ends with its checksum, so at the end LastInput holds it.
void TrackCheck(TZYLZLIBInfo& info, const Bytef* input, const Bytef* output) {
    const auto taken = static_cast<std::size_t>(info.Stream.next_in - input);
    for (std::size_t i = taken > 4 ? taken - 4 : 0; i < taken; ++i) info.LastInput = info.LastInput << 8 | input[i];
    info.Check = Adler32(info.Check, output, static_cast<std::size_t>(info.Stream.next_out - output));
}

// Asks OnBuffer for input: 0 to go on, else a negative code to stop with.
std::int32_t RefillInput(TZYLZLIBInfo& info) {
    if (info.OnBuffer == nullptr) return kZLIBStopped;
    const std::int32_t result = info.OnBuffer(info);
    if (result == 0) return 0;
    return result < 0 ? result : kZLIBStopped;
}

// One inflate call under the glue's check: a stream ending on a wrong checksum is a
// Z_DATA_ERROR, as zlib's own check would make it.
int InflateChecked(TZYLZLIBInfo& info) {
    const Bytef* input = info.Stream.next_in;
    const Bytef* output = info.Stream.next_out;
    const int result = inflate(&info.Stream, Z_NO_FLUSH);
    TrackCheck(info, input, output);
    return result == Z_STREAM_END && info.Check != info.LastInput ? Z_DATA_ERROR : result;
}

// inflate's answer as ZLIBDecode reports it while output is still wanted: 0 to go on, else
// negative. A stream that ended, or that wants a dictionary, cannot make further progress.
std::int32_t InflateStep(TZYLZLIBInfo& info) {
    const int result = InflateChecked(info);
    if (result == Z_OK) return 0;
    if (result == Z_STREAM_END) return info.Stream.avail_out == 0 ? Z_STREAM_END : Z_DATA_ERROR;
    return result < 0 ? result : Z_DATA_ERROR;
}

// Inflates once into the emptied ahead buffer, after asking for input when there is none.
// 0 with AheadResult telling how inflate ended, or OnBuffer's failure.
std::int32_t InflateAhead(TZYLZLIBInfo& info) {
    if (info.Stream.avail_in == 0) {
        const std::int32_t result = RefillInput(info);
        if (result != 0) return result;
    }
    info.Stream.next_out = info.Ahead.get();
    info.Stream.avail_out = static_cast<uInt>(kZLIBDecodeAheadSize);
    const int result = InflateChecked(info);
    info.AheadStart = 0;
    info.AheadEnd = static_cast<std::int32_t>(info.Stream.next_out - info.Ahead.get());
    info.Stream.next_out = Z_NULL;
    info.Stream.avail_out = 0;
    // A preset dictionary, which PNG has none of, fails like ZLIBDecode fails it.
    const bool known = result == Z_OK || result == Z_STREAM_END || result < 0;
    info.AheadResult = known ? result : Z_DATA_ERROR;
    return 0;
}

// Hands out how inflating ahead ended, once: in the call where inflating row by row would
// have met it. A later call inflates again, as row by row would, and zlib repeats its answer.
std::int32_t TakeAheadResult(TZYLZLIBInfo& info) { return std::exchange(info.AheadResult, 0); }

// Whether inflating exactly up to the end of the bytes inflated ahead would have met how it
// ended in the same call. zlib goes on decoding after the last byte asked for, but checks a
// match's distance only once it has room to copy, so that failure waits for the next call.
bool MetWithTheLastByte(const TZYLZLIBInfo& info) {
    static constexpr char kDistanceTooFarBack[] = "invalid distance too far back";
    return info.AheadResult != Z_DATA_ERROR || info.Stream.msg == nullptr ||
           std::strcmp(info.Stream.msg, kDistanceTooFarBack) != 0;
}

}  // namespace

TZYLZLIBInfo::~TZYLZLIBInfo() { EndEngine(*this); }

void SetZLIBAllocator(TZYLZLIBInfo& info) {
    info.Stream.zalloc = ZLIBAlloc;
    info.Stream.zfree = ZLIBFree;
    info.Stream.opaque = Z_NULL;
}

std::int32_t ZLIBDecodeInit(TZYLZLIBInfo& info) {
    if (info.Buffer || info.Engine != TZYLZLIBEngine::None) ZLIBDecodeFinish(info);
    info.Buffer.reset(new (std::nothrow) std::uint8_t[kZLIBDecodeBufferSize]);
    if (!info.Buffer) return kZLIBFailed;
    DropInput(info);
    SetZLIBAllocator(info);
    info.BufferSize = kZLIBDecodeBufferSize;
    if (inflateInit(&info.Stream) != Z_OK) return kZLIBFailed;
    info.Engine = TZYLZLIBEngine::Inflater;
    RestartStream(info);
    return 0;
}

std::int32_t ZLIBDecode(TZYLZLIBInfo& info, std::uint8_t* destination, std::int32_t count) {
    if (info.Engine != TZYLZLIBEngine::Inflater) return Z_STREAM_ERROR;
    if (count <= 0) return 0;
    info.Stream.next_out = destination;
    info.Stream.avail_out = static_cast<uInt>(count);
    std::int32_t result = 0;
    while (info.Stream.avail_out > 0) {
        if (info.Stream.avail_in == 0) {
            result = RefillInput(info);
            if (result != 0) break;
        }
        result = InflateStep(info);
        if (result < 0) break;
    }
    // zlib keeps no pointer into the caller's row after the call.
    info.Stream.next_out = Z_NULL;
    info.Stream.avail_out = 0;
    return result;
}

std::int32_t ZLIBDecodeAhead(TZYLZLIBInfo& info, std::uint8_t* destination, std::int32_t count) {
    if (info.Engine != TZYLZLIBEngine::Inflater) return Z_STREAM_ERROR;
    if (!info.Ahead) info.Ahead.reset(new (std::nothrow) std::uint8_t[kZLIBDecodeAheadSize]);
    if (!info.Ahead) return ZLIBDecode(info, destination, count);
    for (std::int32_t done = 0; done < count;) {
        if (info.AheadStart == info.AheadEnd) {
            if (info.AheadResult != 0) {
                const std::int32_t result = TakeAheadResult(info);
                return result == Z_STREAM_END ? Z_DATA_ERROR : result;  // ended before the bytes asked for
            }
            const std::int32_t result = InflateAhead(info);
            if (result != 0) return result;
            continue;
        }
        const std::int32_t n = std::min(info.AheadEnd - info.AheadStart, count - done);
        std::memcpy(destination + done, info.Ahead.get() + info.AheadStart, static_cast<std::size_t>(n));
        info.AheadStart += n;
        done += n;
    }
    const bool endMet = count > 0 && info.AheadStart == info.AheadEnd && MetWithTheLastByte(info);
    return endMet ? TakeAheadResult(info) : 0;
}

std::int32_t ZLIBDecodeFlush(TZYLZLIBInfo& info) {
    if (info.Engine != TZYLZLIBEngine::Inflater) return Z_STREAM_ERROR;
    const std::int32_t result = inflateReset(&info.Stream);
    DropInput(info);
    RestartStream(info);
    return result;
}

std::int32_t ZLIBDecodeFinish(TZYLZLIBInfo& info) {
    ReleaseBuffer(info);
    DropInput(info);
    return EndEngine(info);
}

std::int32_t png_read_line(TZYLPNGInfo& info) {
    if (info.LineSize < 1 || info.CurLine == nullptr || info.PrevLine == nullptr) return Z_STREAM_ERROR;
    const std::int32_t result = ZLIBDecodeAhead(info.ZLib, info.CurLine, info.LineSize);
    if (result < 0) return result;
    // Pixels of less than a byte filter against the previous byte.
    const std::int64_t pixelBytes = std::max<std::int64_t>((std::int64_t{info.PixelBits} + 7) / 8, 1);
    const bool known = UnfilterRow(info.CurLine[0], info.CurLine + 1, info.PrevLine + 1,
                                   static_cast<std::size_t>(info.LineSize - 1), static_cast<std::size_t>(pixelBytes));
    return known ? 0 : kZLIBFailed;
}

namespace {

std::int32_t EncodeBufferSize(std::int32_t size) {
    constexpr std::int32_t kLargest = 262143;
    return size > 0 && size <= kLargest ? size : kZLIBEncodeBufferSize;
}

void ResetOutput(TZYLZLIBInfo& info) {
    info.Stream.next_out = info.Buffer.get();
    info.Stream.avail_out = static_cast<uInt>(info.BufferSize);
}

// Hands the filled part of Buffer to OnBuffer and makes the whole buffer free again.
std::int32_t EmitOutput(TZYLZLIBInfo& info) {
    const std::int32_t result = info.OnBuffer != nullptr ? info.OnBuffer(info) : kZLIBStopped;
    ResetOutput(info);
    return result;
}

bool OutputFull(const TZYLZLIBInfo& info) { return info.Stream.avail_out == 0; }

}  // namespace

std::int32_t ZLIBEncodeInit(TZYLZLIBInfo& info, std::int32_t level, std::int32_t size) {
    if (info.Buffer || info.Engine != TZYLZLIBEngine::None) ZLIBEncodeFinish(info);
    size = EncodeBufferSize(size);
    info.Buffer.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
    if (!info.Buffer) return kZLIBFailed;
    info.BufferSize = size;
    ResetOutput(info);
    info.Stream.next_in = Z_NULL;
    info.Stream.avail_in = 0;
    SetZLIBAllocator(info);
    if (deflateInit(&info.Stream, level) != Z_OK) return kZLIBFailed;
    info.Engine = TZYLZLIBEngine::Deflater;
    return 0;
}

std::int32_t ZLIBEncode(TZYLZLIBInfo& info, const std::uint8_t* data, std::int32_t length) {
    if (info.Engine != TZYLZLIBEngine::Deflater) return Z_STREAM_ERROR;
    if (length <= 0) return 0;
    // zlib does not write through next_in; its interface just lacks the const.
    info.Stream.next_in = const_cast<Bytef*>(data);
    info.Stream.avail_in = static_cast<uInt>(length);
    while (info.Stream.avail_in > 0) {
        const int result = deflate(&info.Stream, Z_NO_FLUSH);
        if (result < 0) return result;
        if (OutputFull(info)) {
            const std::int32_t stop = EmitOutput(info);
            if (stop != 0) return stop;
        }
    }
    return 0;
}

std::int32_t ZLIBEncodeFlush(TZYLZLIBInfo& info) {
    if (info.Engine != TZYLZLIBEngine::Deflater) return kZLIBFailed;
    for (;;) {
        const int result = deflate(&info.Stream, Z_FINISH);
        if (result < 0) return kZLIBFailed;
        if (result == Z_STREAM_END) break;
        if (OutputFull(info)) {
            const std::int32_t stop = EmitOutput(info);
            if (stop != 0) return stop;
        }
    }
    std::int32_t last = 0;
    if (info.Stream.avail_out < static_cast<uInt>(info.BufferSize)) last = EmitOutput(info);
    deflateReset(&info.Stream);
    return last;
}

std::int32_t ZLIBEncodeFinish(TZYLZLIBInfo& info) {
    ReleaseBuffer(info);
    info.Stream.next_out = Z_NULL;
    info.Stream.avail_out = 0;
    return EndEngine(info);
}

}  // namespace norvaldi
