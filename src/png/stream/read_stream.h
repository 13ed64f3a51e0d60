#pragma once

#include <cstdint>
#include <memory>

#include "platform/byte_order.h"
#include "platform/stream.h"
#include "png/stream/progress.h"

namespace norvaldi {

// A buffered reader of a fixed range of a stream. Running past the range never raises: it
// latches AtEnd and every later read returns 0. A memory stream is read in place. Only the
// source stream's own read error (a stream shorter than the range) passes through.
class TZYLCustomReadStream : public TZYLProgressStages {
public:
    static constexpr std::int32_t kInBufferSize = 65536;
    static constexpr std::int32_t kMacBinaryHeaderSize = 128;

    std::int32_t ProgressStart = 0;            // Consumed when a byte-measured stage began
    std::int32_t DataSize = 0;                 // bytes in the range being read
    std::int32_t Consumed = 0;                 // bytes handed out or skipped, counted from StartPos
    const std::uint8_t* Cursor = nullptr;      // next unread byte
    std::unique_ptr<std::uint8_t[]> InBuffer;  // none while a memory stream is read in place
    std::int32_t BufCount = 0;                 // bytes available at Cursor
    std::int32_t StartPos = 0;                 // the stream's position when reading began
    bool AtEnd = false;                        // a read asked for bytes beyond DataSize
    bool SkipMacBinary = false;                // look for a 128-byte MacBinary header
    bool HasMacBinary = false;                 // one was found and skipped
    TStream* InStream = nullptr;               // not owned

    // Prepares a read of size bytes from the stream's position (0 or less: up to its end).
    // A memory stream's range is clamped to its end, so it is never read outside its memory;
    // a stream whose position does not fit in 32 bits gives an empty range.
    void SetLoadStream(TStream& stream, std::int32_t size);
    // Frees InBuffer and leaves the stream right after the consumed bytes.
    void FlushStream();
    // Refills InBuffer after the keep bytes already moved to its start; always true.
    bool ReadBuf(std::int32_t keep);

    // Skips n bytes; n of 0 or less (nothing to skip) sets Aborted.
    void ReadSkipByte(std::int32_t n);
    // Copies n bytes to destination; n of 0 or less sets Aborted.
    void ReadByte(void* destination, std::int32_t n);

    std::uint8_t Read1Byte() {
        const std::uint8_t* p = Take(1);
        return p != nullptr ? p[0] : 0;
    }
    std::uint16_t ReadMWord() {
        const std::uint8_t* p = Take(2);
        return p != nullptr ? norvaldi::ReadMWord(p) : 0;
    }
    std::uint32_t ReadMDword() {
        const std::uint8_t* p = Take(4);
        return p != nullptr ? norvaldi::ReadMDword(p) : 0;
    }
    std::uint16_t ReadWord() {
        const std::uint8_t* p = Take(2);
        return p != nullptr ? static_cast<std::uint16_t>(p[1] << 8 | p[0]) : 0;
    }
    std::uint32_t ReadDWord() {
        const std::uint8_t* p = Take(4);
        return p != nullptr ? std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]
                            : 0;
    }

    // Opens a stage measured by bytes consumed (mode 0, over DataSize) or by count.
    void SetCallBackParam(std::int32_t mode, std::int32_t count, std::int32_t percent);
    void DoCallBack(std::int32_t count);

private:
    // k bytes at the cursor, consumed; nullptr (and nothing consumed) when they cannot be had.
    const std::uint8_t* Take(std::int32_t k) {
        if (BufCount < k || AtEnd || Aborted) return TakeAfterRefill(k);
        const std::uint8_t* p = Cursor;
        Advance(k);
        return p;
    }
    const std::uint8_t* TakeAfterRefill(std::int32_t k);
    // The guard every read starts with: false when the reader latched or k bytes would run
    // past the range (which latches AtEnd).
    bool CanConsume(std::int64_t k);
    void Advance(std::int32_t k) {
        Cursor += k;
        Consumed += k;
        BufCount -= k;
    }
    void SkipMacBinaryHeader();
};

}  // namespace norvaldi
