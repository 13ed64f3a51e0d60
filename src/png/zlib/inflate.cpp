// The decoding half of the zlib glue: exactly the bytes asked for, from input a supply routine
// hands over on demand.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "png/zlib/adler32.h"
#include "png/zlib/zlib_engine.h"
#include "png/zlib/zlib_glue.h"

namespace norvaldi {
namespace {

// The farthest back a deflate match reaches, and the window inflateInit keeps by default.
constexpr uLong kDeflateWindow = 32768;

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
    info.AheadResult = zrOK;
}

// Adds what one inflate call took and gave, from input and output on, to the record's check.
// The stream ends with its checksum, so at the end LastInput holds it.
void TrackCheck(TZYLZLIBInfo& info, const Bytef* input, const Bytef* output) {
    const auto taken = static_cast<std::size_t>(info.Stream.next_in - input);
    for (std::size_t i = taken > 4 ? taken - 4 : 0; i < taken; ++i) info.LastInput = info.LastInput << 8 | input[i];
    info.Check = Adler32(info.Check, output, static_cast<std::size_t>(info.Stream.next_out - output));
}

// Asks OnBuffer for input: zrOK to go on, else a negative result to stop with.
std::int32_t RefillInput(TZYLZLIBInfo& info) {
    if (info.OnBuffer == nullptr) return zrStopped;
    const std::int32_t result = info.OnBuffer(info);
    if (result == 0) return zrOK;
    return result < 0 ? result : zrStopped;
}

// One inflate call under the glue's check: a stream ending on a wrong checksum is a data
// error, as zlib's own check would make it.
int InflateChecked(TZYLZLIBInfo& info) {
    const Bytef* input = info.Stream.next_in;
    const Bytef* output = info.Stream.next_out;
    const int result = inflate(&info.Stream, Z_NO_FLUSH);
    TrackCheck(info, input, output);
    return result == Z_STREAM_END && info.Check != info.LastInput ? zrDataError : result;
}

// inflate's answer as ZLIBDecode reports it while output is still wanted: zrOK to go on, else
// negative. A stream that ended, or that wants a dictionary, cannot make further progress.
std::int32_t InflateStep(TZYLZLIBInfo& info) {
    const int result = InflateChecked(info);
    if (result == Z_OK) return zrOK;
    if (result == Z_STREAM_END) return info.Stream.avail_out == 0 ? zrStreamEnd : zrDataError;
    return result < 0 ? result : zrDataError;
}

// Inflates once into the emptied ahead buffer, after asking for input when there is none.
// zrOK with AheadResult telling how inflate ended, or OnBuffer's failure.
std::int32_t InflateAhead(TZYLZLIBInfo& info) {
    if (info.Stream.avail_in == 0) {
        const std::int32_t result = RefillInput(info);
        if (result != zrOK) return result;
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
    info.AheadResult = known ? result : zrDataError;
    return zrOK;
}

// Hands out how inflating ahead ended, once: in the call that takes the last byte inflated
// before it, where inflating call by call would have met it. A later call inflates again, as
// call by call would, and zlib repeats its answer.
std::int32_t TakeAheadResult(TZYLZLIBInfo& info) { return std::exchange(info.AheadResult, zrOK); }

// Whether inflating ahead gives every result in the call ZLIBDecode gives it in. zlib meets a
// failure with the last byte before it whatever room it has, save one: it checks a match's
// distance only once it has room to copy, so a match that reaches back before the stream's
// start and begins right after a call's last byte fails the next call. No match reaches back
// further than the window, so that failure can only come within the stream's first window.
bool AheadKeepsTheResults(const TZYLZLIBInfo& info) { return info.Stream.total_out >= kDeflateWindow; }

}  // namespace

std::int32_t ZLIBDecodeInit(TZYLZLIBInfo& info) {
    if (info.Buffer || info.Engine != TZYLZLIBEngine::None) ZLIBDecodeFinish(info);
    info.Buffer.reset(new (std::nothrow) std::uint8_t[kZLIBDecodeBufferSize]);
    if (!info.Buffer) return zrFailed;
    DropInput(info);
    SetZLIBAllocator(info);
    info.BufferSize = kZLIBDecodeBufferSize;
    if (inflateInit(&info.Stream) != Z_OK) return zrFailed;
    info.Engine = TZYLZLIBEngine::Inflater;
    RestartStream(info);
    return zrOK;
}

std::int32_t ZLIBDecode(TZYLZLIBInfo& info, std::uint8_t* destination, std::int32_t count) {
    if (info.Engine != TZYLZLIBEngine::Inflater) return zrStreamError;
    if (count <= 0) return zrOK;
    info.Stream.next_out = destination;
    info.Stream.avail_out = static_cast<uInt>(count);
    std::int32_t result = zrOK;
    while (info.Stream.avail_out > 0) {
        if (info.Stream.avail_in == 0) {
            result = RefillInput(info);
            if (result != zrOK) break;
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
    if (info.Engine != TZYLZLIBEngine::Inflater) return zrStreamError;
    if (!AheadKeepsTheResults(info)) return ZLIBDecode(info, destination, count);
    if (!info.Ahead) info.Ahead.reset(new (std::nothrow) std::uint8_t[kZLIBDecodeAheadSize]);
    if (!info.Ahead) return ZLIBDecode(info, destination, count);
    for (std::int32_t done = 0; done < count;) {
        if (info.AheadStart == info.AheadEnd) {
            if (info.AheadResult != zrOK) {
                const std::int32_t result = TakeAheadResult(info);
                return result == zrStreamEnd ? zrDataError : result;  // ended before the bytes asked for
            }
            const std::int32_t result = InflateAhead(info);
            if (result != zrOK) return result;
            continue;
        }
        const std::int32_t n = std::min(info.AheadEnd - info.AheadStart, count - done);
        std::memcpy(destination + done, info.Ahead.get() + info.AheadStart, static_cast<std::size_t>(n));
        info.AheadStart += n;
        done += n;
    }
    const bool tookTheLastByte = count > 0 && info.AheadStart == info.AheadEnd;
    return tookTheLastByte ? TakeAheadResult(info) : zrOK;
}

std::int32_t ZLIBDecodeFlush(TZYLZLIBInfo& info) {
    if (info.Engine != TZYLZLIBEngine::Inflater) return zrStreamError;
    const std::int32_t result = inflateReset(&info.Stream);
    DropInput(info);
    RestartStream(info);
    return result;
}

std::int32_t ZLIBDecodeFinish(TZYLZLIBInfo& info) {
    ReleaseZLIBBuffers(info);
    DropInput(info);
    return EndZLIBEngine(info);
}

}  // namespace norvaldi
