/*
 * Tests the PNG chunk walker and the CRC helpers. Each walk case feeds a byte buffer and a length
 * limit to PngChunkWalker and collects the chunks from Next as text through Describe. It then
 * compares the state, position and stopping header that the walker reports once Next gives
 * nothing. The tests also check that chunk data points into the caller's buffer and that the
 * walker's position sits at each chunk's end as that chunk is returned.
 */
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "png/chunks/chunks.h"
#include "support/png_chunks.h"

namespace norvaldi {
namespace {

using namespace std::string_view_literals;

using testing::BigEndian32;
using testing::Bytes;
using testing::BytesOf;
using testing::Chunk;
using testing::ChunkPrefix;
using testing::ChunkWithCrc;
using testing::Concat;
using testing::Idat;
using testing::Iend;
using testing::Ihdr;
using testing::Png;

// Gives readable names so that a failed state comparison prints words instead of numbers.
std::string_view StateName(PngWalkState state) {
    switch (state) {
        case PngWalkState::Walking: return "Walking";
        case PngWalkState::Finished: return "Finished";
        case PngWalkState::NotPng: return "NotPng";
        case PngWalkState::ChunkTooLong: return "ChunkTooLong";
        case PngWalkState::EndsInsideChunk: return "EndsInsideChunk";
    }
    return "?";
}

// Spells a type stored big-endian as its four characters, first byte first.
std::string TypeName(std::uint32_t type) {
    const std::array<std::uint8_t, 4> bytes = {static_cast<std::uint8_t>(type >> 24),
                                               static_cast<std::uint8_t>(type >> 16),
                                               static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type)};
    return {bytes.begin(), bytes.end()};
}

// "IDAT 40 at 33", with ", wrong CRC" or ", no CRC" where that applies.
std::string Describe(const PngChunk& chunk) {
    std::string text =
        std::string(chunk.TypeName()) + " " + std::to_string(chunk.Length()) + " at " + std::to_string(chunk.offset);
    // A chunk without a stored CRC is one whose bytes ended inside or right before the CRC.
    if (!chunk.storedCrc) return text + ", no CRC";
    return chunk.CrcMatches() ? text : text + ", wrong CRC";
}

// "length 40 at 33, IDAT", or without the type when the bytes end inside it.
std::string Describe(const std::optional<PngChunkHeader>& header) {
    // A walk that did not stop on a header gives an empty text.
    if (!header) return "";
    std::string text = "length " + std::to_string(header->length) + " at " + std::to_string(header->offset);
    // The type is absent when the bytes end inside it.
    return header->type ? text + ", " + TypeName(*header->type) : text;
}

struct WalkCase {
    const char* name;
    Bytes bytes;
    std::uint32_t limit;
    std::vector<std::string> chunks;  // as Describe gives them
    PngWalkState state;
    std::size_t position;   // where the walk stands when it has ended
    std::string stoppedAt;  // as Describe gives it
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

constexpr std::uint32_t kNoLimit = kPngNoChunkLengthLimit;

// Offsets in Png({Ihdr, Idat(40), Iend}): the signature takes 8 bytes, the header chunk 25,
// the data chunk 52 and the end chunk 12.
const Bytes kIhdr = Ihdr(10, 10);
const Bytes kIdat = Idat(40);
const Bytes kWhole = Png({kIhdr, kIdat, Iend()});
const std::vector<std::string> kWholeChunks = {"IHDR 13 at 8", "IDAT 40 at 33", "IEND 0 at 85"};

// A wrong or short signature gives NotPng at position 0. A length over the limit stops the walk as
// soon as its 4 bytes are read, before the type; a length equal to the limit is walked. Fewer
// trailing bytes than a length field end the walk as finished.
std::vector<WalkCase> WalkCases() {
    const Bytes headerOnly = Png({kIhdr});
    // Worked from the offsets above: cutting IDAT after 6 bytes leaves its length and half its
    // type, so the stop names no type. After 47 bytes, 8 of header and 39 of data, the chunk is
    // unfinished. After 48 or 50 bytes the data is whole, so the chunk is given without its CRC
    // and the walk stands at 33 + 48 = 81, not counting any partial CRC bytes.
    return {
        {"Empty", {}, kNoLimit, {}, PngWalkState::NotPng, 0, ""},
        {"SignatureCutShort", ChunkPrefix(testing::kPngSignature, 7), kNoLimit, {}, PngWalkState::NotPng, 0, ""},
        {"AnotherSignature", Concat({BytesOf("\x89PNG\r\n\x1A\r"), kIhdr}), kNoLimit, {}, PngWalkState::NotPng, 0, ""},
        {"SignatureAlone", Png({}), kNoLimit, {}, PngWalkState::Finished, 8, ""},
        {"WholeFile", kWhole, kNoLimit, kWholeChunks, PngWalkState::Finished, 97, ""},
        {"WrongCrcIsReadNotJudged",
         Png({kIhdr, ChunkWithCrc("IDAT", Bytes(40, 0x5A), 7)}),
         kNoLimit,
         {"IHDR 13 at 8", "IDAT 40 at 33, wrong CRC"},
         PngWalkState::Finished,
         85,
         ""},
        {"ChunksBehindIendAreWalked",
         Concat({kWhole, Chunk("maTe", BytesOf("tail"))}),
         kNoLimit,
         {"IHDR 13 at 8", "IDAT 40 at 33", "IEND 0 at 85", "maTe 4 at 97"},
         PngWalkState::Finished,
         113,
         ""},
        {"FewerThanFourStrayBytesEndTheWalk", Concat({kWhole, {1, 2, 3}}), kNoLimit, kWholeChunks,
         PngWalkState::Finished, 97, ""},
        {"EndInsideAType",
         Concat({headerOnly, ChunkPrefix(kIdat, 6)}),
         kNoLimit,
         {"IHDR 13 at 8"},
         PngWalkState::EndsInsideChunk,
         33,
         "length 40 at 33"},
        {"EndInsideData",
         Concat({headerOnly, ChunkPrefix(kIdat, 47)}),
         kNoLimit,
         {"IHDR 13 at 8"},
         PngWalkState::EndsInsideChunk,
         33,
         "length 40 at 33, IDAT"},
        {"EndInsideACrcGivesTheChunkWithoutIt",
         Concat({headerOnly, ChunkPrefix(kIdat, 50)}),
         kNoLimit,
         {"IHDR 13 at 8", "IDAT 40 at 33, no CRC"},
         PngWalkState::Finished,
         81,
         ""},
        {"EndRightBeforeACrcGivesTheChunkWithoutIt",
         Concat({headerOnly, ChunkPrefix(kIdat, 48)}),
         kNoLimit,
         {"IHDR 13 at 8", "IDAT 40 at 33, no CRC"},
         PngWalkState::Finished,
         81,
         ""},
        {"ALengthFarBeyondTheBytesDoesNotWrap",
         Concat({headerOnly, BigEndian32(0xFFFFFFFF), BytesOf("IDAT"), {0}}),
         kNoLimit,
         {"IHDR 13 at 8"},
         PngWalkState::EndsInsideChunk,
         33,
         "length 4294967295 at 33, IDAT"},
        {"ALengthAtTheLimitIsWalked", kWhole, 40, kWholeChunks, PngWalkState::Finished, 97, ""},
        {"ALengthOverTheLimitStops",
         kWhole,
         39,
         {"IHDR 13 at 8"},
         PngWalkState::ChunkTooLong,
         33,
         "length 40 at 33, IDAT"},
        {"ALengthOverTheLimitStopsBeforeTheTypeIsThere",
         Concat({headerOnly, BigEndian32(41)}),
         40,
         {"IHDR 13 at 8"},
         PngWalkState::ChunkTooLong,
         33,
         "length 41 at 33"},
    };
}

class PngChunkWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(PngChunkWalk, GivesTheChunksAndWhyTheWalkEnded) {
    const WalkCase& c = GetParam();
    Bytes exact(c.bytes);  // a buffer of the exact size, so any read past it shows under ASan
    exact.shrink_to_fit();
    PngChunkWalker walker(exact, c.limit);
    std::vector<std::string> chunks;
    while (std::optional<PngChunk> chunk = walker.Next()) {
        chunks.push_back(Describe(*chunk));
        // The type and data are a view into the buffer that begins after the 4-byte length field,
        // not a copy.
        EXPECT_EQ(chunk->typeAndData.data(), exact.data() + chunk->offset + kPngChunkLengthSize) << chunks.back();
        // The walker already stands past the chunk when Next returns it, past the CRC too when one
        // is there.
        EXPECT_EQ(chunk->End(), walker.Position()) << chunks.back();
    }
    EXPECT_EQ(chunks, c.chunks);
    EXPECT_EQ(StateName(walker.State()), StateName(c.state));
    EXPECT_EQ(walker.Position(), c.position);
    EXPECT_EQ(Describe(walker.StoppedAt()), c.stoppedAt);
    EXPECT_FALSE(walker.Next()) << "a walk that has ended stays ended";
}

INSTANTIATE_TEST_SUITE_P(Bytes, PngChunkWalk, ::testing::ValuesIn(WalkCases()),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(PngChunkWalk, GivesTheDataAndTheStoredCrcOfAChunk) {
    const Bytes data = BytesOf("Title\0a title"sv);
    const Bytes png = Png({Chunk("tEXt", data)});
    PngChunkWalker walker(png);
    std::optional<PngChunk> chunk = walker.Next();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->type, ktEXt);
    EXPECT_EQ(Bytes(chunk->Data().begin(), chunk->Data().end()), data);
    EXPECT_EQ(chunk->storedCrc, testing::ChunkCrc("tEXt", data));
    // 8 signature bytes, then 4 bytes of length and 4 of type, then the data.
    EXPECT_EQ(chunk->CrcOffset(), 8u + 8u + data.size());
}

TEST(PngCrc32, GivesPngsValuesForContiguousAndSplitChunks) {
    auto crcOf = [](std::string_view text) { return PngCrc32(BytesOf(text)); };
    // An empty input gives 0, and 0xCBF43926 for the digits is the standard CRC-32 check value.
    EXPECT_EQ(crcOf(""), 0x00000000u);
    EXPECT_EQ(crcOf("IEND"), 0xAE426082u);
    EXPECT_EQ(crcOf("123456789"), 0xCBF43926u);
    // PngChunkCrc takes the type and the data separately, yet it must equal the CRC over them as
    // one run, since PNG computes it over the type and then the data.
    EXPECT_EQ(PngChunkCrc(kIEND, {}), 0xAE426082u);
    const Bytes data = BytesOf("Software\0norvaldi"sv);
    EXPECT_EQ(PngChunkCrc(ktEXt, data), testing::ChunkCrc("tEXt", data));
}

}  // namespace
}  // namespace norvaldi
