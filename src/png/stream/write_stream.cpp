/*
 * Collects small writes in a 64 KiB buffer and hands them to the target stream in blocks. A large
 * block goes straight through after the buffer is emptied, so the output keeps the order of the
 * writes. Written counts only the bytes already given to the stream. SetWriteStream must come
 * first, and FlushStream writes out the tail.
 */
#include "png/stream/write_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/exceptions.h"

namespace norvaldi {

TZYLCustomWriteStream::TZYLCustomWriteStream()
    : OutBuffer(std::make_unique_for_overwrite<std::uint8_t[]>(kOutBufferSize)), Cursor(OutBuffer.get()) {
    // Writer stages are always measured by a count, matching SetCallBackParam.
    ProgressMode = 1;
}

void TZYLCustomWriteStream::SetWriteStream(TStream& stream) {
    OutStream = &stream;
    Cursor = OutBuffer.get();
    Written = 0;
    BufCount = 0;
}

void TZYLCustomWriteStream::WriteBuf() {
    if (BufCount == 0) return;
    if (OutStream == nullptr) throw EWriteError();
    OutStream->WriteBuffer(OutBuffer.get(), BufCount);
    // Counted only after WriteBuffer returns; if it raises, the buffered bytes stay where they
    // are.
    AddWritten(BufCount);
    BufCount = 0;
    Cursor = OutBuffer.get();
}

void TZYLCustomWriteStream::FlushStream() {
    if (BufCount != 0) WriteBuf();
}

void TZYLCustomWriteStream::WriteByte(const void* source, std::int32_t n) {
    if (Aborted) return;
    if (n <= 0) {
        Aborted = true;
        return;
    }
    if (n >= kDirectWriteSize) {
        // Emptying the buffer first keeps the buffered bytes ahead of this block in the output.
        WriteBuf();
        if (OutStream == nullptr) throw EWriteError();
        OutStream->WriteBuffer(source, n);
        AddWritten(n);
        return;
    }
    // Reserve flushes when BufCount + n would reach 65536, and n is below 0xFFF0 here, so it
    // always fits the emptied buffer. Example: BufCount 65000 and n 600 flush first, then copy to
    // the start.
    std::memcpy(Reserve(n), source, static_cast<std::size_t>(n));
}

void TZYLCustomWriteStream::AddWritten(std::int32_t n) {
    Written = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{Written} + n, std::numeric_limits<std::int32_t>::max()));
}

void TZYLCustomWriteStream::SetCallBackParam(std::int32_t /*mode*/, std::int32_t count, std::int32_t percent) {
    OpenStage(1, count, percent);
}

void TZYLCustomWriteStream::DoCallBack(std::int32_t count) { ReportStage(StageValue(count)); }

}  // namespace norvaldi
