#include "png/zyl_zlib.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "png/png_unfilter.h"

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
}

void DropInput(TZYLZLIBInfo& info) {
    info.Stream.next_in = info.Buffer.get();
    info.Stream.avail_in = 0;
}

// Asks OnBuffer for input: 0 to go on, else a negative code to stop with.
std::int32_t RefillInput(TZYLZLIBInfo& info) {
    if (info.OnBuffer == nullptr) return kZLIBStopped;
    const std::int32_t result = info.OnBuffer(info);
    if (result == 0) return 0;
    return result < 0 ? result : kZLIBStopped;
}

// inflate's answer as ZLIBDecode reports it while output is still wanted: 0 to go on, else
// negative. A stream that ended, or that wants a dictionary, cannot make further progress.
std::int32_t InflateStep(TZYLZLIBInfo& info) {
    const int result = inflate(&info.Stream, Z_NO_FLUSH);
    if (result == Z_OK) return 0;
    if (result == Z_STREAM_END) return info.Stream.avail_out == 0 ? Z_STREAM_END : Z_DATA_ERROR;
    return result < 0 ? result : Z_DATA_ERROR;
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

std::int32_t ZLIBDecodeFlush(TZYLZLIBInfo& info) {
    if (info.Engine != TZYLZLIBEngine::Inflater) return Z_STREAM_ERROR;
    const std::int32_t result = inflateReset(&info.Stream);
    DropInput(info);
    return result;
}

std::int32_t ZLIBDecodeFinish(TZYLZLIBInfo& info) {
    ReleaseBuffer(info);
    DropInput(info);
    return EndEngine(info);
}

std::int32_t png_read_line(TZYLPNGInfo& info) {
    if (info.LineSize < 1 || info.CurLine == nullptr || info.PrevLine == nullptr) return Z_STREAM_ERROR;
    const std::int32_t result = ZLIBDecode(info.ZLib, info.CurLine, info.LineSize);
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
