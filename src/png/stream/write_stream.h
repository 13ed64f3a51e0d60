#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/byte_order.h"
#include "platform/stream.h"
#include "png/stream/progress.h"

namespace norvaldi {

// A buffered writer. Once Aborted is set every write is ignored; the target stream's write
// error (a short write) passes through.
class TZYLCustomWriteStream : public TZYLProgressStages {
public:
    static constexpr std::int32_t kOutBufferSize = 65536;
    // Blocks this large skip the buffer: copying them first would only cost time.
    static constexpr std::int32_t kDirectWriteSize = 0xFFF0;

    TZYLCustomWriteStream();

    std::int32_t BufCount = 0;  // bytes waiting in OutBuffer
    std::int32_t Written = 0;   // bytes already passed to OutStream (stops at the int32 maximum)
    std::unique_ptr<std::uint8_t[]> OutBuffer;
    std::uint8_t* Cursor = nullptr;  // next free byte in OutBuffer
    TStream* OutStream = nullptr;    // not owned
    std::string ProgressMessage;     // message of every progress event; empty

    void SetWriteStream(TStream& stream);
    // Passes the buffered bytes to the stream; with no stream set, raises EWriteError.
    void WriteBuf();
    void FlushStream();

    // Writes n bytes; n of 0 or less (nothing to write) sets Aborted.
    void WriteByte(const void* source, std::int32_t n);
    void Write1Byte(std::uint8_t value) {
        if (std::uint8_t* p = Reserve(1)) p[0] = value;
    }
    void WriteWord(std::uint16_t value) {
        if (std::uint8_t* p = Reserve(2)) StoreLittleEndian(p, value, 2);
    }
    void WriteMWord(std::uint16_t value) {
        if (std::uint8_t* p = Reserve(2)) std::ranges::copy(MWordBytes(value), p);
    }
    void WriteDWord(std::uint32_t value) {
        if (std::uint8_t* p = Reserve(4)) StoreLittleEndian(p, value, 4);
    }
    void WriteMDWord(std::uint32_t value) {
        if (std::uint8_t* p = Reserve(4)) std::ranges::copy(MDwordBytes(value), p);
    }

    // The writer's stages are always measured by the count passed to DoCallBack.
    void SetCallBackParam(std::int32_t mode, std::int32_t count, std::int32_t percent);
    // No clamp at the total: a count beyond it reports beyond the stage.
    void DoCallBack(std::int32_t count);

private:
    // Room for k bytes at the cursor, taken; nullptr once Aborted.
    std::uint8_t* Reserve(std::int32_t k) {
        if (Aborted) return nullptr;
        if (BufCount + k >= kOutBufferSize) WriteBuf();
        std::uint8_t* p = Cursor;
        Cursor += k;
        BufCount += k;
        return p;
    }
    static void StoreLittleEndian(std::uint8_t* p, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void AddWritten(std::int32_t n);
};

}  // namespace norvaldi
