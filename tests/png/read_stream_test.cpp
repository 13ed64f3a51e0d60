/*
 * Tests TZYLCustomReadStream, which hands out bytes, skips and integers in both byte orders from a
 * range of a TStream and tracks Consumed, AtEnd and Aborted. The parameterized suite runs each
 * shared behaviour twice: over a TMemoryStream, which the reader reads in place, and over a
 * TRecordingStream, which it reads through its buffer. The buffered-only tests check integers that
 * straddle the buffer end, large blocks that bypass the buffer, reads that never go past the
 * range, 32-bit range limits and read errors, using the read sizes the recording stream logs.
 * Every test calls SetLoadStream before reading, and FlushStream leaves the stream right after the
 * consumed bytes.
 */
#include "png/stream/read_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "recording_stream.h"

namespace norvaldi {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::PatternBytes;
using testing::TRecordingStream;

// Most behaviours must not depend on whether the source is read in place or through the buffer.
enum class Source { Memory, Buffered };

// Gives the two instances readable suffixes, so a failure names the source it ran on.
std::string SourceName(const ::testing::TestParamInfo<Source>& info) {
    return info.param == Source::Memory ? "Memory" : "Buffered";
}

// The memory stream is rewound after Write because Write leaves its position at the end; Open then
// moves it to the position a case asks for.
std::unique_ptr<TStream> MakeStream(Source source, const Bytes& bytes) {
    if (source == Source::Buffered) return std::make_unique<TRecordingStream>(bytes);
    auto memory = std::make_unique<TMemoryStream>();
    memory->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    memory->SetPosition(0);
    return memory;
}

// The fixture owns the stream, so it stays alive for as long as reader_ reads from it within a
// test.
class ReadStreamOnEitherSource : public ::testing::TestWithParam<Source> {
protected:
    // The position may lie past the end of the bytes; one empty-range case relies on that.
    TStream& Open(const Bytes& bytes, std::int64_t position = 0) {
        stream_ = MakeStream(GetParam(), bytes);
        stream_->SetPosition(position);
        return *stream_;
    }
    std::unique_ptr<TStream> stream_;
    TZYLCustomReadStream reader_;
};

INSTANTIATE_TEST_SUITE_P(Sources, ReadStreamOnEitherSource, ::testing::Values(Source::Memory, Source::Buffered),
                         SourceName);

// Bytes 0 to 3 read big-endian give 0x12345678, bytes 4 to 7 little-endian give 0xF0DEBC9A; the
// last byte ends the range exactly, and AtEnd stays false because no read asked for more than was
// there.
TEST_P(ReadStreamOnEitherSource, ReadsIntegersInBothByteOrders) {
    reader_.SetLoadStream(Open({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x02, 0x03, 0x04, 0xFE}), 0);
    EXPECT_EQ(reader_.ReadMDword(), 0x12345678u);
    EXPECT_EQ(reader_.ReadDWord(), 0xF0DEBC9Au);
    EXPECT_EQ(reader_.ReadMWord(), 0x0102u);
    EXPECT_EQ(reader_.ReadWord(), 0x0403u);
    EXPECT_EQ(reader_.Read1Byte(), 0xFEu);
    EXPECT_EQ(reader_.Consumed, 13);
    EXPECT_FALSE(reader_.AtEnd);
}

// With 3 bytes left, a dword gives 0 and consumes none of them; AtEnd then stays set, so even a
// single byte that is still there reads as 0.
TEST_P(ReadStreamOnEitherSource, ADwordWithThreeBytesLeftGivesZeroAndLatchesAtEnd) {
    reader_.SetLoadStream(Open({1, 2, 3, 4, 5, 6, 7}), 0);
    EXPECT_EQ(reader_.ReadMDword(), 0x01020304u);
    EXPECT_EQ(reader_.ReadMDword(), 0u);
    EXPECT_TRUE(reader_.AtEnd);
    EXPECT_EQ(reader_.Consumed, 4);
    EXPECT_EQ(reader_.Read1Byte(), 0u) << "AtEnd stays latched although bytes are left";
    EXPECT_EQ(reader_.Consumed, 4);
}

// Three ways to start with nothing to read; SkipMacBinary is on to check that the header test does
// not read an empty range, and a refused ReadByte leaves its destination as it was (0xAA).
TEST_P(ReadStreamOnEitherSource, AnEmptyRangeIsAtEndAtOnce) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::int64_t position;
    };
    const Case cases[] = {{"empty stream", {}, 0}, {"at the end", {1, 2, 3}, 3}, {"past the end", {1, 2, 3}, 10}};
    for (const auto& c : cases) {
        TZYLCustomReadStream reader;
        reader.SkipMacBinary = true;
        reader.SetLoadStream(Open(c.bytes, c.position), 0);
        EXPECT_TRUE(reader.AtEnd) << c.name;
        EXPECT_EQ(reader.Read1Byte(), 0u) << c.name;
        EXPECT_EQ(reader.ReadMWord(), 0u) << c.name;
        std::uint8_t byte = 0xAA;
        reader.ReadByte(&byte, 1);
        EXPECT_EQ(byte, 0xAA) << c.name;
        EXPECT_EQ(reader.Consumed, 0) << c.name;
    }
}

// Position 20 with size 10 makes StartPos 20 and DataSize 10, so the eleventh byte reads as 0
// although the stream has 70 more.
TEST_P(ReadStreamOnEitherSource, AnExplicitSizeEndsTheRange) {
    Bytes bytes = PatternBytes(100);
    reader_.SetLoadStream(Open(bytes, 20), 10);
    EXPECT_EQ(reader_.StartPos, 20);
    EXPECT_EQ(reader_.DataSize, 10);
    Bytes got(10);
    reader_.ReadByte(got.data(), 10);
    EXPECT_EQ(got, Bytes(bytes.begin() + 20, bytes.begin() + 30));
    EXPECT_EQ(reader_.Read1Byte(), 0u);
    EXPECT_TRUE(reader_.AtEnd);
}

// byte0 and byte74 are written at offsets 0 and 74, option sets SkipMacBinary, and skipped is the
// expected HasMacBinary.
struct MacBinaryCase {
    const char* name;
    std::size_t size;
    std::uint8_t byte0;
    std::uint8_t byte74;
    bool option;
    bool skipped;
};

TEST_P(ReadStreamOnEitherSource, SkipsAMacBinaryHeaderOnlyInFrontOfMoreThan128Bytes) {
    const MacBinaryCase cases[] = {
        {"129 bytes, 0 and 74 zero", 129, 0, 0, true, true},
        {"exactly 128 bytes", 128, 0, 0, true, false},
        {"a PNG signature", 200, 0x89, 0, true, false},
        {"byte 74 not zero", 200, 0, 1, true, false},
        {"option off", 200, 0, 0, false, false},
    };
    // Byte 127 (0x5A) is the header's last byte and byte 128 (0xA5) the first after it, so the
    // first Read1Byte shows whether exactly 128 bytes were skipped.
    for (const auto& c : cases) {
        Bytes bytes(c.size, 0);
        bytes[0] = c.byte0;
        bytes[74] = c.byte74;
        bytes[127] = 0x5A;
        if (c.size > 128) bytes[128] = 0xA5;
        TZYLCustomReadStream reader;
        reader.SkipMacBinary = c.option;
        reader.SetLoadStream(Open(bytes), 0);
        EXPECT_EQ(reader.HasMacBinary, c.skipped) << c.name;
        EXPECT_EQ(reader.Consumed, c.skipped ? 128 : 0) << c.name;
        EXPECT_EQ(reader.Read1Byte(), c.skipped ? 0xA5 : c.byte0) << c.name;
    }
}

// 200,000 bytes span several bufferfuls. Consumed runs 10, 11, 150,011, 150,012, then 49,988 more
// reach 200,000 exactly, which is not yet AtEnd; only the skip of 1 past it sets AtEnd and
// consumes nothing.
TEST_P(ReadStreamOnEitherSource, SkipsWithinAndBeyondTheBuffer) {
    Bytes bytes = PatternBytes(200'000);
    reader_.SetLoadStream(Open(bytes), 0);
    reader_.ReadSkipByte(10);
    EXPECT_EQ(reader_.Read1Byte(), bytes[10]);
    reader_.ReadSkipByte(150'000);
    EXPECT_EQ(reader_.Consumed, 150'011);
    EXPECT_EQ(reader_.Read1Byte(), bytes[150'011]);
    reader_.ReadSkipByte(49'988);  // to the end of the range
    EXPECT_FALSE(reader_.AtEnd);
    reader_.ReadSkipByte(1);
    EXPECT_TRUE(reader_.AtEnd);
    EXPECT_EQ(reader_.Consumed, 200'000);
}

// Each case reads one byte first, so Consumed 1 shows the zero or negative length consumed
// nothing; these set Aborted, not AtEnd, and a stopped reader then gives 0.
TEST_P(ReadStreamOnEitherSource, LengthsOfZeroOrLessAskToStopAndConsumeNothing) {
    struct Case {
        const char* name;
        void (*read)(TZYLCustomReadStream&);
    };
    const Case cases[] = {
        {"ReadByte 0", [](TZYLCustomReadStream& r) { r.ReadByte(nullptr, 0); }},
        {"ReadByte -1", [](TZYLCustomReadStream& r) { r.ReadByte(nullptr, -1); }},
        {"ReadSkipByte 0", [](TZYLCustomReadStream& r) { r.ReadSkipByte(0); }},
        {"ReadSkipByte -5", [](TZYLCustomReadStream& r) { r.ReadSkipByte(-5); }},
        {"ReadSkipByte minimum", [](TZYLCustomReadStream& r) { r.ReadSkipByte(INT32_MIN); }},
    };
    for (const auto& c : cases) {
        TZYLCustomReadStream reader;
        reader.SetLoadStream(Open({1, 2, 3, 4, 5, 6}), 0);
        reader.Read1Byte();
        c.read(reader);
        EXPECT_TRUE(reader.Aborted) << c.name;
        EXPECT_FALSE(reader.AtEnd) << c.name;
        EXPECT_EQ(reader.Consumed, 1) << c.name;
        EXPECT_EQ(reader.Read1Byte(), 0u) << c.name << ": a stopped reader hands out nothing";
    }
}

// 15 bytes are left, so a skip of INT32_MAX does not fit: it sets AtEnd without Aborted and skips
// nothing, leaving Consumed at 1.
TEST_P(ReadStreamOnEitherSource, ALengthPastTheRangeNeverOverflows) {
    reader_.SetLoadStream(Open(PatternBytes(16)), 0);
    reader_.Read1Byte();
    reader_.ReadSkipByte(INT32_MAX);
    EXPECT_TRUE(reader_.AtEnd);
    EXPECT_FALSE(reader_.Aborted);
    EXPECT_EQ(reader_.Consumed, 1);
}

// The pattern's byte 7 is not zero, so the MacBinary check skips nothing. 70,000 skipped plus a
// 2-byte word makes 70,002 consumed, and the flush puts the stream at 7 + 70,002.
TEST_P(ReadStreamOnEitherSource, FlushStreamLeavesTheStreamAfterTheConsumedBytes) {
    Bytes bytes = PatternBytes(100'000);
    TStream& stream = Open(bytes, 7);
    reader_.SkipMacBinary = true;  // byte 7 of the pattern is not zero: nothing is skipped
    reader_.SetLoadStream(stream, 0);
    reader_.ReadSkipByte(70'000);
    reader_.ReadMWord();
    reader_.FlushStream();
    EXPECT_EQ(stream.Position(), 7 + 70'002);
    EXPECT_EQ(reader_.Read1Byte(), bytes[7 + 70'002]) << "a read after the flush goes on from there";
}

// --- buffered sources only ----------------------------------------------------------------

struct StraddleCase {
    const char* name;
    int size;
    bool bigEndian;
};

// Picks the reader method the case names.
std::uint32_t ReadValue(TZYLCustomReadStream& reader, const StraddleCase& c) {
    if (c.size == 2) return c.bigEndian ? reader.ReadMWord() : reader.ReadWord();
    return c.bigEndian ? reader.ReadMDword() : reader.ReadDWord();
}

// Builds the value from the bytes on its own. Big-endian puts byte i at shift 8 * (size - 1 - i),
// so the four bytes 01 02 03 04 give 0x01020304.
std::uint32_t Expected(const Bytes& bytes, std::size_t at, const StraddleCase& c) {
    std::uint32_t value = 0;
    for (int i = 0; i < c.size; ++i) {
        std::uint32_t byte = bytes[at + static_cast<std::size_t>(i)];
        value |= byte << (8 * (c.bigEndian ? c.size - 1 - i : i));
    }
    return value;
}

TEST(ReadStreamBuffer, IntegersThatStraddleTheBufferEndReadAsAnywhereElse) {
    const StraddleCase cases[] = {
        {"ReadMWord", 2, true}, {"ReadWord", 2, false}, {"ReadMDword", 4, true}, {"ReadDWord", 4, false}};
    Bytes bytes = PatternBytes(70'000);
    for (const auto& c : cases) {
        // before is how many bytes of the value are still in the buffer. Skipping kInBufferSize -
        // before leaves BufCount equal to before, so the read has to refill in the middle of the
        // value; a dword with before 3 takes its last byte from the next fill.
        for (int before = 1; before < c.size; ++before) {  // bytes of the value still in the buffer
            std::int32_t at = TZYLCustomReadStream::kInBufferSize - before;
            TRecordingStream stream(bytes);
            TZYLCustomReadStream reader;
            reader.SetLoadStream(stream, 0);
            reader.ReadSkipByte(at);
            ASSERT_EQ(reader.BufCount, before);
            EXPECT_EQ(ReadValue(reader, c), Expected(bytes, static_cast<std::size_t>(at), c))
                << c.name << " " << before;
            EXPECT_EQ(reader.Consumed, at + c.size);
            EXPECT_EQ(reader.Read1Byte(), bytes[static_cast<std::size_t>(at + c.size)]) << c.name;
            // The position right after the one extra byte shows the flush gives back the bytes
            // read ahead into the buffer.
            reader.FlushStream();
            EXPECT_EQ(stream.Position(), at + c.size + 1) << "the stream stands right after what was read";
        }
    }
}

// direct is the size of the first stream read after the lead. For lead 100 and 200,000 bytes, the
// 65,436 bytes left in the buffer are copied, the last 65,536 go through the buffer, and the
// 69,028 between them are read straight into the destination.
TEST(ReadStreamBuffer, LargeBlocksGoStraightToTheDestinationExceptTheirLastBufferfull) {
    struct Case {
        std::int32_t lead;  // bytes read before the block
        std::int32_t size;
        std::int64_t direct;  // the read that bypasses the buffer, 0 for none
    };
    const Case cases[] = {
        {0, 65'536, 0},
        {5, 65'535, 0},
        {5, 65'536, 0},
        {5, 65'537, 0},
        {5, 65'536 + 65'531 + 1, 1},
        {100, 200'000, 200'000 - 65'436 - 65'536},
        {0, 300'000, 300'000 - 65'536 - 65'536},
    };
    Bytes bytes = PatternBytes(400'000);
    for (const auto& c : cases) {
        TRecordingStream stream(bytes);
        TZYLCustomReadStream reader;
        reader.SetLoadStream(stream, 0);
        if (c.lead > 0) reader.ReadSkipByte(c.lead);
        // The log is cleared so only reads done for the block are checked.
        stream.Reads.clear();
        Bytes got(static_cast<std::size_t>(c.size));
        reader.ReadByte(got.data(), c.size);
        auto from = bytes.begin() + c.lead;
        EXPECT_TRUE(got == Bytes(from, from + c.size)) << c.lead << " + " << c.size;
        EXPECT_EQ(reader.Consumed, c.lead + c.size);
        EXPECT_EQ(reader.Read1Byte(), bytes[static_cast<std::size_t>(c.lead + c.size)]);
        if (c.direct > 0) {
            ASSERT_FALSE(stream.Reads.empty());
            EXPECT_EQ(stream.Reads.front(), c.direct) << c.lead << " + " << c.size;
        }
        // Every read other than the direct one is at most one bufferful.
        for (std::int64_t n : stream.Reads) EXPECT_LE(n, std::max<std::int64_t>(c.direct, 65'536));
    }
}

// Whatever the buffer holds, the stream is never read past the range asked for, and once the
// reader is done it stands right after the bytes handed out or skipped.
TEST(ReadStreamBuffer, ReadsNothingPastItsRangeAndLeavesTheStreamAfterWhatItConsumed) {
    // Start 3 with a range of 100,000 inside 150,000 bytes leaves bytes past the range that the
    // reader must never request.
    constexpr std::int64_t kStart = 3;
    constexpr std::int32_t kRange = 100'000;
    const Bytes bytes = PatternBytes(150'000);
    TRecordingStream stream(bytes);
    stream.SetPosition(kStart);
    TZYLCustomReadStream reader;
    reader.SetLoadStream(stream, kRange);
    std::int64_t consumed = 0;
    // Sums every read size logged since the start, so any read ahead past the range shows.
    auto expectWithinRange = [&](const char* step) {
        EXPECT_LE(stream.Position(), kStart + kRange) << step;
        std::int64_t requested = 0;
        for (std::int64_t n : stream.Reads) requested += n;
        EXPECT_LE(requested, kRange) << step;
    };
    auto bigEndianAt = [&](std::int64_t at) {
        std::uint32_t value = 0;
        for (std::int64_t i = 0; i < 4; ++i) value = (value << 8) | bytes[static_cast<std::size_t>(at + i)];
        return value;
    };

    expectWithinRange("start");
    // The first dword ends at byte 65,534 of the range; the second covers bytes 65,534 to 65,537
    // and crosses the 65,536 mark where the first fill ends, which forces the refill.
    reader.ReadSkipByte(65'530);
    consumed += 65'530;
    EXPECT_EQ(static_cast<std::uint32_t>(reader.ReadMDword()), bigEndianAt(kStart + consumed));
    consumed += 4;
    expectWithinRange("skip and dword");
    EXPECT_EQ(static_cast<std::uint32_t>(reader.ReadMDword()), bigEndianAt(kStart + consumed));
    consumed += 4;
    expectWithinRange("refill");
    Bytes block(30'000);
    reader.ReadByte(block.data(), 30'000);
    const auto from = bytes.begin() + kStart + consumed;
    EXPECT_TRUE(block == Bytes(from, from + 30'000));
    consumed += 30'000;
    expectWithinRange("block");
    reader.ReadSkipByte(4'000);
    consumed += 4'000;
    expectWithinRange("skip to near the range's end");
    // The consumed bytes sum to 65,530 + 4 + 4 + 30,000 + 4,000 = 99,538, so the stream must stand
    // at 99,541.
    reader.FlushStream();
    EXPECT_EQ(stream.Position(), kStart + consumed);
}

TEST(ReadStreamBuffer, RangesBeyond32BitsAreCutOrRefused) {
    struct Case {
        const char* name;
        std::int64_t position;
        std::int32_t dataSize;
        bool atEnd;
    };
    const Case cases[] = {
        {"a range of 3 GB is cut to the largest 32-bit size", 0, INT32_MAX, false},
        {"a start past 2 GiB cannot be addressed", std::int64_t{1} << 31, 0, true},
    };
    // The zero tail makes the stream 3,000,000,000 bytes long. From 0 the range is cut to
    // INT32_MAX; a start at 2^31 leaves the reader at end, and DataSize is 0.
    for (const auto& c : cases) {
        TRecordingStream stream;
        stream.ZeroTail = 3'000'000'000;
        stream.SetPosition(c.position);
        TZYLCustomReadStream reader;
        reader.SetLoadStream(stream, 0);
        EXPECT_EQ(reader.DataSize, c.dataSize) << c.name;
        EXPECT_EQ(reader.AtEnd, c.atEnd) << c.name;
        reader.FlushStream();
        EXPECT_EQ(stream.Position(), c.position) << c.name << ": nothing was consumed";
    }
}

// The range claims 120,000 bytes but the stream has 100,000. After 65,536 are skipped, the next
// fill needs bytes past the stream's end, and the stream's EReadError comes out of Read1Byte.
TEST(ReadStreamBuffer, AShortStreamRaisesItsReadError) {
    TRecordingStream stream(PatternBytes(100'000));
    TZYLCustomReadStream reader;
    reader.SetLoadStream(stream, 120'000);
    reader.ReadSkipByte(65'536);
    EXPECT_THROW(reader.Read1Byte(), EReadError);
}

// An empty subclass checks that in-place reading is chosen for classes derived from TMemoryStream
// too.
class TDerivedMemoryStream : public TMemoryStream {};

TEST(ReadStreamMemory, IsReadInPlaceWithoutABufferAlsoThroughADerivedClass) {
    TMemoryStream plain;
    TDerivedMemoryStream derived;
    Bytes bytes = PatternBytes(100);
    TRecordingStream buffered(bytes);
    for (TMemoryStream* stream : {&plain, static_cast<TMemoryStream*>(&derived)}) {
        stream->Write(bytes.data(), 100);
        stream->SetPosition(30);
        TZYLCustomReadStream reader;
        // The first load fills the reader's buffer; after the second, InBuffer false and Cursor
        // pointing into the stream's own memory at position 30, with BufCount 70 bytes left, show
        // that buffer is no longer used.
        reader.SetLoadStream(buffered, 0);  // a buffer from an earlier load is not used
        reader.SetLoadStream(*stream, 0);
        EXPECT_EQ(reader.Cursor, stream->Memory() + 30);
        EXPECT_FALSE(reader.InBuffer);
        EXPECT_EQ(reader.BufCount, 70);
        EXPECT_EQ(reader.ReadMDword(), ReadMDword(bytes.data() + 30));
    }
}

TEST(ReadStreamMemory, AnExplicitSizePastTheEndIsClampedToTheEnd) {
    struct Case {
        std::int64_t position;
        std::int32_t size;
        std::int32_t dataSize;
    };
    // Position 40 with size 100 is clamped to the 10 bytes left, and a start at or past the end of
    // the 50 bytes gives a range of 0.
    const Case cases[] = {{40, 100, 10}, {0, 50, 50}, {0, INT32_MAX, 50}, {50, 1, 0}, {60, 5, 0}};
    Bytes bytes = PatternBytes(50);
    for (const auto& c : cases) {
        TMemoryStream stream;
        stream.Write(bytes.data(), 50);
        stream.SetPosition(c.position);
        TZYLCustomReadStream reader;
        reader.SetLoadStream(stream, c.size);
        EXPECT_EQ(reader.DataSize, c.dataSize) << c.position << " " << c.size;
        EXPECT_EQ(reader.AtEnd, c.dataSize == 0);
        Bytes got(static_cast<std::size_t>(c.dataSize) + 1, 0);
        // Asking for one byte more than the range holds is refused as a whole: nothing is copied,
        // Consumed stays 0 and AtEnd is set.
        reader.ReadByte(got.data(), c.dataSize + 1);  // one past the memory: refused, nothing read
        EXPECT_TRUE(reader.AtEnd);
        EXPECT_EQ(reader.Consumed, 0);
    }
}

}  // namespace
}  // namespace norvaldi
