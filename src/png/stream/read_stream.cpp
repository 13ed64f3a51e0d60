/*
 * Reads a bounded byte range of a stream through a 64 KiB buffer, or directly out of a memory
 * stream's memory, and counts the bytes handed out in Consumed so the stream can be put back just
 * past them. SetLoadStream must run first. Every read then checks CanConsume, which latches AtEnd
 * when the range would be overrun. FlushStream ends the load by repositioning the stream. For a
 * stream that is not read in place, the stream's position stays BufCount bytes past Cursor.
 * Progress stages measure either the bytes consumed or a count the caller passes.
 */
#include "png/stream/read_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace norvaldi {

namespace {
constexpr std::int64_t kMaxRange = std::numeric_limits<std::int32_t>::max();
// MacBinary puts a zero version byte at 0 and a zero filler byte at 74; a PNG starts with 0x89.
constexpr int kMacBinaryVersionOffset = 0;
constexpr int kMacBinaryFillerOffset = 74;
}  // namespace

void TZYLCustomReadStream::SetLoadStream(TStream& stream, std::int32_t size) {
    InStream = &stream;
    Consumed = 0;
    Aborted = false;
    AtEnd = false;
    BufCount = 0;
    Cursor = InBuffer.get();
    std::int64_t position = stream.Position();
    // A position beyond 32 bits cannot be stored in StartPos, so the reader starts already latched
    // at the end.
    if (position < 0 || position > kMaxRange) {
        // The range could not be addressed; the stream is left where it is.
        InStream = nullptr;
        StartPos = 0;
        DataSize = 0;
        AtEnd = true;
        return;
    }
    StartPos = static_cast<std::int32_t>(position);
    auto* memory = dynamic_cast<TMemoryStream*>(&stream);
    std::int64_t available = stream.Size() - position;
    std::int64_t wanted = size > 0 ? size : available;
    // Only a memory stream is clamped, since its bytes are addressed directly; another stream that
    // is too short raises its own read error.
    if (memory != nullptr) wanted = std::min(wanted, available);
    DataSize = static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 0, kMaxRange));
    if (DataSize <= 0) {
        AtEnd = true;
        return;
    }
    if (memory != nullptr) {
        InBuffer.reset();
        // The whole range is exposed at once, so BufCount stays equal to DataSize minus Consumed.
        // Any read that outruns BufCount therefore also fails CanConsume, and InBuffer is never
        // needed.
        Cursor = memory->Memory() + StartPos;
        BufCount = DataSize;
    } else {
        ReadBuf(0);
    }
    // The header check reads offsets 0 and 74, and a range over 128 bytes guarantees the buffer
    // holds them.
    if (SkipMacBinary && DataSize > kMacBinaryHeaderSize) SkipMacBinaryHeader();
}

void TZYLCustomReadStream::SkipMacBinaryHeader() {
    HasMacBinary = Cursor[kMacBinaryVersionOffset] == 0 && Cursor[kMacBinaryFillerOffset] == 0;
    // The skipped bytes count in Consumed, so FlushStream also leaves the stream past the header.
    if (HasMacBinary) Advance(kMacBinaryHeaderSize);
}

void TZYLCustomReadStream::FlushStream() {
    InBuffer.reset();
    Cursor = nullptr;
    BufCount = 0;
    // A later read refills from here, so the reader stays consistent after a flush.
    if (InStream != nullptr) InStream->SetPosition(std::int64_t{StartPos} + Consumed);
}

bool TZYLCustomReadStream::ReadBuf(std::int32_t keep) {
    if (!InBuffer) InBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(kInBufferSize);
    // The keep bytes were read but not consumed, so they count against the range. Example:
    // DataSize 100000, Consumed 65534 and keep 2 read min(65534, 34464) = 34464 bytes.
    std::int32_t n = std::max(0, std::min(kInBufferSize - keep, DataSize - Consumed - keep));
    InStream->ReadBuffer(InBuffer.get() + keep, n);
    BufCount = keep + n;
    Cursor = InBuffer.get();
    return true;
}

bool TZYLCustomReadStream::CanConsume(std::int64_t k) {
    if (AtEnd || Aborted) return false;
    if (Consumed + k > DataSize) {
        AtEnd = true;
        return false;
    }
    return true;
}

const std::uint8_t* TZYLCustomReadStream::TakeAfterRefill(std::int32_t k) {
    if (!CanConsume(k)) return nullptr;
    // The few bytes left go to the front so that the value does not straddle the refill.
    if (BufCount > 0) std::memmove(InBuffer.get(), Cursor, static_cast<std::size_t>(BufCount));
    ReadBuf(BufCount);
    const std::uint8_t* p = Cursor;
    Advance(k);
    return p;
}

void TZYLCustomReadStream::ReadSkipByte(std::int32_t n) {
    if (!CanConsume(n)) return;
    if (n <= 0) {
        Aborted = true;
        return;
    }
    if (n <= BufCount) {
        Advance(n);
        return;
    }
    Consumed += n;
    // The stream is already BufCount bytes past Cursor, so only the rest is sought; BufCount 0
    // makes the next read refill. A memory stream never gets here, because CanConsume rejects any
    // n beyond its BufCount.
    InStream->Seek(n - BufCount, TSeekOrigin::soCurrent);
    BufCount = 0;
}

void TZYLCustomReadStream::ReadByte(void* destination, std::int32_t n) {
    if (AtEnd || Aborted) return;
    if (n <= 0) {
        Aborted = true;
        return;
    }
    if (!CanConsume(n)) return;
    auto* out = static_cast<std::uint8_t*>(destination);
    std::int32_t head = std::min(n, BufCount);
    if (head > 0) {
        std::memcpy(out, Cursor, static_cast<std::size_t>(head));
        Advance(head);
        out += head;
    }
    std::int32_t rest = n - head;
    if (rest == 0) return;
    // A large block goes straight into the destination except its last buffer's worth.
    std::int32_t direct = rest >= kInBufferSize ? rest - kInBufferSize : 0;
    InStream->ReadBuffer(out, direct);
    Consumed += direct;
    out += direct;
    rest -= direct;
    ReadBuf(0);
    std::memcpy(out, Cursor, static_cast<std::size_t>(rest));
    Advance(rest);
}

void TZYLCustomReadStream::SetCallBackParam(std::int32_t mode, std::int32_t count, std::int32_t percent) {
    if (mode == 0) ProgressStart = Consumed;
    OpenStage(mode, mode == 0 ? DataSize : count, percent);
}

void TZYLCustomReadStream::DoCallBack(std::int32_t count) {
    std::int64_t value = 0;
    if (ProgressMode == 0) {
        // The bytes read since the stage began are divided by DataSize, the whole range, so a
        // stage that ends before the range does reports less than its share.
        value = StageValue(std::int64_t{Consumed} - ProgressStart);
    } else {
        // A count at or past the total gives exactly the share, so a count-measured stage never
        // reports past its end.
        value = count >= ProgressTotal ? ProgressShare : StageValue(count);
    }
    ReportStage(value);
}

}  // namespace norvaldi
