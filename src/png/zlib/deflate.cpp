// The encoding half of the zlib glue: rows go in, full IDAT-sized buffers come out.
#include <cstdint>
#include <new>

#include "png/zlib/zlib_engine.h"
#include "png/zlib/zlib_glue.h"

namespace norvaldi {
namespace {

// Sizes outside 1..262143 fall back to kZLIBEncodeBufferSize: 0 or 300000 give 32768, while 8192
// stays 8192.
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
    // Without an OnBuffer the filled bytes are dropped, because ResetOutput still runs, and
    // zrStopped makes the caller stop.
    const std::int32_t result = info.OnBuffer != nullptr ? info.OnBuffer(info) : zrStopped;
    ResetOutput(info);
    return result;
}

bool OutputFull(const TZYLZLIBInfo& info) { return info.Stream.avail_out == 0; }

}  // namespace

std::int32_t ZLIBEncodeInit(TZYLZLIBInfo& info, std::int32_t level, std::int32_t size) {
    // A record that still holds an inflater is cleared here too, since EndZLIBEngine ends
    // whichever engine runs.
    if (info.Buffer || info.Engine != TZYLZLIBEngine::None) ZLIBEncodeFinish(info);
    size = EncodeBufferSize(size);
    info.Buffer.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
    if (!info.Buffer) return zrFailed;
    info.BufferSize = size;
    ResetOutput(info);
    info.Stream.next_in = Z_NULL;
    info.Stream.avail_in = 0;
    // This must come before deflateInit, which takes its state through zalloc.
    SetZLIBAllocator(info);
    // On failure Buffer stays allocated and Engine stays None, so a later Init or Finish releases
    // it.
    if (deflateInit(&info.Stream, level) != Z_OK) return zrFailed;
    info.Engine = TZYLZLIBEngine::Deflater;
    return zrOK;
}

std::int32_t ZLIBEncode(TZYLZLIBInfo& info, const std::uint8_t* data, std::int32_t length) {
    if (info.Engine != TZYLZLIBEngine::Deflater) return zrStreamError;
    if (length <= 0) return zrOK;
    // zlib does not write through next_in; its interface just lacks the const.
    info.Stream.next_in = const_cast<Bytef*>(data);
    info.Stream.avail_in = static_cast<uInt>(length);
    while (info.Stream.avail_in > 0) {
        const int result = deflate(&info.Stream, Z_NO_FLUSH);
        if (result < 0) return result;
        // Only a completely full buffer is handed over, so every chunk but the stream's last holds
        // exactly BufferSize bytes.
        if (OutputFull(info)) {
            const std::int32_t stop = EmitOutput(info);
            if (stop != 0) return stop;
        }
    }
    return zrOK;
}

std::int32_t ZLIBEncodeFlush(TZYLZLIBInfo& info) {
    if (info.Engine != TZYLZLIBEngine::Deflater) return zrFailed;
    // Z_FINISH is repeated until deflate reports the end; each time it fills the buffer, the
    // buffer is handed over and emptied.
    for (;;) {
        const int result = deflate(&info.Stream, Z_FINISH);
        if (result < 0) return zrFailed;
        if (result == Z_STREAM_END) break;
        if (OutputFull(info)) {
            const std::int32_t stop = EmitOutput(info);
            if (stop != 0) return stop;
        }
    }
    std::int32_t last = zrOK;
    // This also sends a buffer left exactly full when deflate reported the end, since the loop
    // breaks before emitting it.
    if (info.Stream.avail_out < static_cast<uInt>(info.BufferSize)) last = EmitOutput(info);
    // The buffer and engine stay, so the next ZLIBEncode begins a fresh zlib stream.
    deflateReset(&info.Stream);
    return last;
}

std::int32_t ZLIBEncodeFinish(TZYLZLIBInfo& info) {
    ReleaseZLIBBuffers(info);
    // zlib keeps no pointer into the released Buffer.
    info.Stream.next_out = Z_NULL;
    info.Stream.avail_out = 0;
    return EndZLIBEngine(info);
}

}  // namespace norvaldi
