/*
 * Checks TZYLCustomWriteStream against a TRecordingStream, whose Writes holds the size of each
 * write it receives and whose Bytes() holds everything written, in order. Small writes collect in
 * a buffer capped at 65,535 bytes, which goes out when the next write would overflow it or on
 * FlushStream. Blocks of 65,520 bytes or more go to the stream directly, after any buffered bytes.
 * A length of zero or less stops the writer for good, and short writes or a missing target raise
 * EWriteError.
 */
#include "png/stream/write_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/exceptions.h"
#include "recording_stream.h"

namespace norvaldi {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Sizes = std::vector<std::int64_t>;
using testing::PatternBytes;
using testing::TRecordingStream;

TEST(WriteStream, WritesIntegersInBothByteOrders) {
    TRecordingStream stream;
    TZYLCustomWriteStream writer;
    writer.SetWriteStream(stream);
    writer.Write1Byte(0xFE);
    writer.WriteWord(0x0102);
    writer.WriteMWord(0x0304);
    writer.WriteDWord(0x05060708);
    writer.WriteMDWord(0x090A0B0C);
    EXPECT_TRUE(stream.Bytes().empty()) << "small writes wait in the buffer";
    writer.FlushStream();
    // WriteWord and WriteDWord put the low byte first, and WriteMWord and WriteMDWord put the high
    // byte first, so 0x0102 becomes 02 01 while 0x0304 stays 03 04. The sizes 1+2+2+4+4 give the
    // 13 bytes.
    EXPECT_EQ(stream.Bytes(), (Bytes{0xFE, 0x02, 0x01, 0x03, 0x04, 0x08, 0x07, 0x06, 0x05, 0x09, 0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(writer.Written, 13);
    EXPECT_EQ(writer.BufCount, 0);
}

TEST(WriteStream, TheBufferNeverHoldsMoreThan65535Bytes) {
    TRecordingStream stream;
    TZYLCustomWriteStream writer;
    writer.SetWriteStream(stream);
    Bytes block = PatternBytes(65'533);
    writer.WriteByte(block.data(), 65'000);  // below the direct size: buffered
    writer.WriteByte(block.data() + 65'000, 533);
    writer.WriteWord(0xBBAA);  // 65,535 bytes: still buffered
    EXPECT_TRUE(stream.Writes.empty());
    // The buffer holds 65,533 + 2 = 65,535 bytes, and one more would reach 65,536, so the full
    // buffer goes out as a single write and 0xCC starts a new one. Written ends at 65,535 + 1 + 4
    // = 65,540.
    writer.Write1Byte(0xCC);  // would make 65,536: the buffer goes first
    EXPECT_EQ(stream.Writes, (Sizes{65'535}));
    writer.WriteMDWord(0x11223344);
    writer.FlushStream();
    Bytes expected = block;
    expected.insert(expected.end(), {0xAA, 0xBB, 0xCC, 0x11, 0x22, 0x33, 0x44});
    EXPECT_TRUE(stream.Bytes() == expected);
    EXPECT_EQ(writer.Written, 65'540);
}

TEST(WriteStream, BlocksOf65520BytesOrMoreGoStraightToTheStream) {
    struct Case {
        std::int32_t buffered;  // bytes written before the block
        std::int32_t size;
        Sizes writesBeforeFlush;
    };
    // With 3 bytes buffered, 3 + 65,519 = 65,522 still fits. With 20 buffered, 20 + 65,519 =
    // 65,539 would pass 65,535, so the 20 bytes go out alone and the block waits in the buffer
    // until the flush.
    const Case cases[] = {
        {3, 65'520, {3, 65'520}},   {0, 65'520, {65'520}},
        {3, 200'000, {3, 200'000}}, {3, 65'519, {}},  // fits: 65,522 bytes buffered
        {20, 65'519, {20}},                           // would fill the buffer: flushed first, then buffered
    };
    for (const auto& c : cases) {
        TRecordingStream stream;
        TZYLCustomWriteStream writer;
        writer.SetWriteStream(stream);
        Bytes lead = PatternBytes(static_cast<std::size_t>(c.buffered));
        if (c.buffered > 0) writer.WriteByte(lead.data(), c.buffered);
        Bytes block = PatternBytes(static_cast<std::size_t>(c.size) + 9);
        block.erase(block.begin(), block.begin() + 9);
        writer.WriteByte(block.data(), c.size);
        EXPECT_EQ(stream.Writes, c.writesBeforeFlush) << c.buffered << " + " << c.size;
        writer.FlushStream();
        Bytes expected = lead;
        expected.insert(expected.end(), block.begin(), block.end());
        EXPECT_TRUE(stream.Bytes() == expected) << c.buffered << " + " << c.size;
        EXPECT_EQ(writer.Written, c.buffered + c.size);
    }
}

TEST(WriteStream, ALengthOfZeroOrLessStopsEveryLaterWrite) {
    // Zero, minus one and INT32_MIN each set Aborted, even with a null pointer. After that nothing
    // reaches the stream, not even the byte buffered before the stop or a 70,000-byte direct
    // block, and Written stays 0.
    for (std::int32_t n : {0, -1, INT32_MIN}) {
        TRecordingStream stream;
        TZYLCustomWriteStream writer;
        writer.SetWriteStream(stream);
        writer.Write1Byte(1);
        writer.WriteByte(nullptr, n);
        EXPECT_TRUE(writer.Aborted) << n;
        Bytes big(70'000);
        writer.WriteByte(big.data(), 70'000);
        writer.WriteMDWord(0x01020304);
        writer.SetWriteStream(stream);  // does not clear the stop
        writer.Write1Byte(2);
        writer.FlushStream();
        EXPECT_TRUE(stream.Bytes().empty()) << n;
        EXPECT_EQ(writer.Written, 0) << n;
    }
}

TEST(WriteStream, AShortWriteRaisesTheStreamsWriteError) {
    struct Case {
        const char* name;
        std::int32_t size;
    };
    for (const Case& c : {Case{"buffered", 100}, Case{"direct", 70'000}}) {
        TRecordingStream stream;
        // A WriteLimit of 50 leaves both the flushed 100-byte buffer and the direct 70,000-byte
        // block short. The throw check wraps both calls because the buffered case fails only at
        // the flush.
        stream.WriteLimit = 50;
        TZYLCustomWriteStream writer;
        writer.SetWriteStream(stream);
        Bytes block(static_cast<std::size_t>(c.size));
        EXPECT_THROW(
            {
                writer.WriteByte(block.data(), c.size);
                writer.FlushStream();
            },
            EWriteError)
            << c.name;
    }
}

TEST(WriteStream, WritingWithoutATargetRaisesTheWriteError) {
    // With no SetWriteStream call the byte is still buffered without error, and the failure shows
    // only at FlushStream.
    TZYLCustomWriteStream writer;
    writer.Write1Byte(1);
    EXPECT_THROW(writer.FlushStream(), EWriteError);
}

}  // namespace
}  // namespace norvaldi
