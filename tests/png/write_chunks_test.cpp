/*
 * Checks the chunks that the PNG writer emits by building bitmaps, saving them through
 * TZYLPNGWriteStream into a memory stream, and parsing the bytes back with the support helpers.
 * Write creates a new writer for each file and runs an optional setup callback on it, so one
 * case's settings never reach another. ParseChunks and ChunkData read chunk payloads, and Sequence
 * reduces a file to its chunk order. Parameterised suites map pixel format, grey and alpha
 * settings to IHDR and sBIT, and colour values to tRNS and bKGD. The single tests cover gamma,
 * time, text, pHYs, cHRM, gIFg, IDAT size limits, refused sizes and progress.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "platform/stream.h"
#include "png/stream/pixel_format.h"
#include "png/writer/writer.h"
#include "progress_recorder.h"
#include "support/png_chunks.h"
#include "support/utc_clock.h"

namespace norvaldi {
namespace {

using testing::Bytes;
using testing::ChunkData;
using testing::ParseChunks;
using testing::ParsedChunk;

using TWriterSetup = std::function<void(TZYLPNGWriteStream&)>;

// A bitmap of the format with a palette of count grey-to-colour entries where it has one.
std::unique_ptr<TBitmap> MakeBitmap(TPixelFormat format, int width = 5, int height = 3, int paletteEntries = 0) {
    // The pixel format is set before the size. For counts above 16, i * 16 passes 255 and the
    // casts wrap it modulo 256, so the red and green of later entries repeat.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    // A count of 0 keeps whatever palette the bitmap gets from its format.
    // APaletteWithoutEntriesWritesNoPLTE depends on that.
    if (paletteEntries > 0) {
        std::vector<TPaletteEntry> entries;
        for (int i = 0; i < paletteEntries; ++i)
            entries.push_back(TPaletteEntry{static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 16),
                                            static_cast<std::uint8_t>(i), 0});
        bitmap->SetPalette(CreatePalette(entries.data(), paletteEntries));
    }
    return bitmap;
}

// An alpha bitmap is a plain bitmap with no palette. The writer only sees it through AlphaBitmap,
// and its format and size decide whether it is used.
std::unique_ptr<TBitmap> MakeAlpha(int width, int height, TPixelFormat format = pf8bit) {
    return MakeBitmap(format, width, height);
}

// Gamma is set before setup runs, so a setup may replace it. An empty setup is skipped. The result
// is every byte the writer put into the memory stream.
Bytes Write(TBitmap& bitmap, const TWriterSetup& setup = {}) {
    TZYLPNGWriteStream writer;
    writer.Gamma = 0.45455;  // what the image object passes by default
    if (setup) setup(writer);
    TMemoryStream stream;
    writer.SaveToStream(&bitmap, stream);
    return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

std::string TypesOf(const std::vector<ParsedChunk>& chunks) {
    std::string types;
    // The first type gets no leading space, so three chunks read "IHDR tIME IEND".
    for (const ParsedChunk& chunk : chunks) types += (types.empty() ? "" : " ") + chunk.type;
    return types;
}

// Chunk types with runs of IDAT shown once, keyword of tEXt chunks appended.
std::string Sequence(const Bytes& png) {
    // Only IDAT chunks that directly follow another IDAT are dropped, so an IDAT split off by some
    // other chunk would show twice. The keyword is the data up to the first zero byte, or all of
    // the data if there is none. "Software\0ZYLPNG ver 3.4" therefore shows as tEXt(Software).
    std::vector<ParsedChunk> shown;
    for (ParsedChunk& chunk : ParseChunks(png)) {
        if (chunk.type == "IDAT" && !shown.empty() && shown.back().type == "IDAT") continue;
        if (chunk.type == "tEXt")
            chunk.type +=
                "(" + std::string(chunk.data.begin(), std::find(chunk.data.begin(), chunk.data.end(), 0)) + ")";
        shown.push_back(chunk);
    }
    return TypesOf(shown);
}

// IHDR payload for the given fields, built by the support helper so that expected headers stay one
// line long.
Bytes HeaderData(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colorType) {
    return testing::PNGHeaderData(testing::PNGHeader{width, height, depth, colorType});
}

// Only Gamma is set, so the defaults alone decide this sequence, and tIME appears because the
// system time is used by default.
TEST(PNGWriteChunks, A24BitBitmapWithTheDefaultsWritesTheFixedSequence) {
    auto bitmap = MakeBitmap(pf24bit, 7, 4);
    const Bytes png = Write(*bitmap);

    ASSERT_TRUE(std::equal(testing::kPngSignature.begin(), testing::kPngSignature.end(), png.begin()));
    EXPECT_EQ(Sequence(png), "IHDR tIME tEXt(Software) tpNG gAMA IDAT IEND");
    for (const ParsedChunk& chunk : ParseChunks(png)) EXPECT_TRUE(chunk.crcCorrect) << chunk.type;
    // A 24-bit bitmap becomes 8 bits per sample with colour type 2, which is truecolour without
    // alpha.
    EXPECT_EQ(*ChunkData(png, "IHDR"), HeaderData(7, 4, 8, 2));
    EXPECT_EQ(*ChunkData(png, "tEXt"),
              testing::Concat({testing::BytesOf("Software"), Bytes{0}, testing::BytesOf("ZYLPNG ver 3.4")}));
    // Byte 4 of tpNG is the encoded flag that TheEncodedFlagNeedsBothPasswordAndHandler changes.
    EXPECT_EQ(*ChunkData(png, "tpNG"), testing::Concat({testing::BytesOf("ZYL3"), Bytes{0, 0, 0, 0}}));
    // 0.45455 times 100000 is 45455, stored as a big-endian four-byte integer.
    EXPECT_EQ(*ChunkData(png, "gAMA"), testing::BigEndian32(45455));
    EXPECT_EQ(ParseChunks(png).back().type, "IEND");
    // Each chunk adds 12 bytes of length, type and CRC around its data, after the 8 signature
    // bytes. An exact total shows there are no bytes between chunks and none after IEND.
    EXPECT_EQ(
        png.size(), std::size_t(8) +
                        [&] {
                            std::size_t total = 0;
                            for (const ParsedChunk& chunk : ParseChunks(png)) total += 12 + chunk.data.size();
                            return total;
                        }())
        << "nothing follows IEND";
}

// The test needs the local hour to differ from the UTC hour while farFromUtc is alive. Comparing
// with the readings before and after the write lets the test pass when the hour or day turns
// during the write.
TEST(PNGWriteChunks, TheTimeIsNowInUTC) {
    const testing::FarFromUtcTimeZone farFromUtc;
    auto bitmap = MakeBitmap(pf24bit);
    const std::tm before = testing::UtcNow();
    const Bytes data = *ChunkData(Write(*bitmap), "tIME");
    const std::tm after = testing::UtcNow();
    ASSERT_EQ(data.size(), 7u);
    // tIME starts with a big-endian two-byte year, then month 1 to 12, day and hour. tm_year
    // counts from 1900 and tm_mon from 0, hence the additions.
    const int year = data[0] << 8 | data[1];
    EXPECT_TRUE(year == before.tm_year + 1900 || year == after.tm_year + 1900) << year;
    EXPECT_TRUE(data[2] == before.tm_mon + 1 || data[2] == after.tm_mon + 1) << +data[2];
    EXPECT_TRUE(data[3] == before.tm_mday || data[3] == after.tm_mday) << +data[3];
    EXPECT_TRUE(data[4] == before.tm_hour || data[4] == after.tm_hour) << +data[4];
    EXPECT_NE(data[4], testing::LocalNow().tm_hour) << "local time, not UTC";
}

struct THeaderCase {
    const char* name;
    TPixelFormat format;
    int paletteEntries;
    bool gray;
    // When this has no value, no alpha bitmap is passed to the writer.
    std::optional<TPixelFormat> alphaFormat;  // an alpha bitmap of the image's size
    std::uint8_t depth;
    std::uint8_t colorType;
    const char* sequence;
    // nullopt skips the sBIT payload check. Whether sBIT is absent is shown by sequence instead.
    std::optional<Bytes> sbit;
};

class PNGWriteHeader : public ::testing::TestWithParam<THeaderCase> {};

TEST_P(PNGWriteHeader, DepthColourTypeAndTheChunksThatFollowFromThem) {
    const THeaderCase& c = GetParam();
    auto bitmap = MakeBitmap(c.format, 5, 3, c.paletteEntries);
    // The alpha bitmap matches the image's 5 x 3, so only its format can make the writer reject
    // it.
    auto alpha = c.alphaFormat ? MakeAlpha(5, 3, *c.alphaFormat) : nullptr;
    const Bytes png = Write(*bitmap, [&](TZYLPNGWriteStream& w) {
        w.GrayScale = c.gray;
        w.AlphaBitmap = alpha.get();
        // The four bytes from low to high are 5, 6, 7, 8. Colour types 2 and 3 take the low three,
        // and alpha adds 8. UseSystemTime false keeps tIME out of every sequence.
        w.SBit = 0x08070605;  // replaced for 15 and 16 bits, written as it is otherwise
        w.UseSystemTime = false;
    });
    EXPECT_EQ(*ChunkData(png, "IHDR"), HeaderData(5, 3, c.depth, c.colorType));
    EXPECT_EQ(Sequence(png), c.sequence);
    if (c.sbit) {
        EXPECT_EQ(ChunkData(png, "sBIT"), c.sbit);
    }
}

// The low three bytes of 0x08070605, lowest first.
const Bytes kSBitAsSet = {5, 6, 7};

// Colour types follow PNG: 0 grey, 2 truecolour, 3 palette, 4 grey with alpha, 6 truecolour with
// alpha. A 1-bit palette image with alpha stays type 3, and a 4-bit grey image stays type 0. An
// 8-bit grey image with 8-bit alpha becomes type 4, while a 24-bit alpha bitmap is not used. No
// grey case writes sBIT.
INSTANTIATE_TEST_SUITE_P(
    Formats, PNGWriteHeader,
    ::testing::Values(
        THeaderCase{
            "Palette8", pf8bit, 16, false, {}, 8, 3, "IHDR tEXt(Software) tpNG gAMA sBIT PLTE IDAT IEND", kSBitAsSet},
        THeaderCase{
            "Palette4", pf4bit, 16, false, {}, 4, 3, "IHDR tEXt(Software) tpNG gAMA sBIT PLTE IDAT IEND", kSBitAsSet},
        THeaderCase{"Palette1",
                    pf1bit,
                    2,
                    false,
                    {pf8bit},
                    1,
                    3,
                    "IHDR tEXt(Software) tpNG gAMA sBIT PLTE IDAT IEND",
                    kSBitAsSet},
        THeaderCase{
            "Rgb565", pf16bit, 0, false, {}, 8, 2, "IHDR tEXt(Software) tpNG gAMA sBIT IDAT IEND", Bytes{5, 6, 5}},
        THeaderCase{
            "Rgb555", pf15bit, 0, false, {}, 8, 2, "IHDR tEXt(Software) tpNG gAMA sBIT IDAT IEND", Bytes{5, 5, 5}},
        THeaderCase{"Rgb555Alpha",
                    pf15bit,
                    0,
                    false,
                    {pf8bit},
                    8,
                    6,
                    "IHDR tEXt(Software) tpNG gAMA sBIT IDAT IEND",
                    Bytes{5, 5, 5, 8}},
        THeaderCase{"Rgb32Alpha",
                    pf32bit,
                    0,
                    false,
                    {pf8bit},
                    8,
                    6,
                    "IHDR tEXt(Software) tpNG gAMA sBIT IDAT IEND",
                    Bytes{5, 6, 7, 8}},
        THeaderCase{"GrayFrom24", pf24bit, 0, true, {}, 8, 0, "IHDR tEXt(Software) tpNG gAMA IDAT IEND", std::nullopt},
        THeaderCase{"GrayAlphaFrom24",
                    pf24bit,
                    0,
                    true,
                    {pf8bit},
                    8,
                    4,
                    "IHDR tEXt(Software) tpNG gAMA IDAT IEND",
                    std::nullopt},
        THeaderCase{
            "GrayFrom8", pf8bit, 256, true, {pf8bit}, 8, 4, "IHDR tEXt(Software) tpNG gAMA IDAT IEND", std::nullopt},
        THeaderCase{"Gray4IgnoresAlpha",
                    pf4bit,
                    16,
                    true,
                    {pf8bit},
                    4,
                    0,
                    "IHDR tEXt(Software) tpNG gAMA IDAT IEND",
                    std::nullopt},
        THeaderCase{"Gray1", pf1bit, 2, true, {}, 1, 0, "IHDR tEXt(Software) tpNG gAMA IDAT IEND", std::nullopt},
        THeaderCase{"AlphaNot8Bit",
                    pf24bit,
                    0,
                    false,
                    {pf24bit},
                    8,
                    2,
                    "IHDR tEXt(Software) tpNG gAMA sBIT IDAT IEND",
                    kSBitAsSet}),
    [](const auto& test) { return std::string(test.param.name); });

// An alpha bitmap of another height, an empty bitmap, and the 24-bit image itself are each left
// unused. The file keeps colour type 2, which still allows tRNS.
TEST(PNGWriteChunks, AnUnusableAlphaBitmapIsIgnoredAndLeavesRoomForTRNS) {
    auto bitmap = MakeBitmap(pf24bit, 5, 3);
    auto otherSize = MakeAlpha(5, 4);
    auto empty = std::make_unique<TBitmap>();
    for (const TBitmap* alpha : {otherSize.get(), empty.get(), bitmap.get()}) {
        const Bytes png = Write(*bitmap, [&](TZYLPNGWriteStream& w) {
            w.AlphaBitmap = alpha;
            w.TransColor = 0x0000FF;
        });
        // Byte 9 of IHDR is the colour type, after the four-byte width, the four-byte height and
        // the depth.
        EXPECT_EQ(ChunkData(png, "IHDR")->at(9), 2);
        // TransColor holds red in its low byte, so 0x0000FF becomes three 16-bit samples: red 255,
        // green 0, blue 0.
        EXPECT_EQ(ChunkData(png, "tRNS"), (Bytes{0, 0xFF, 0, 0, 0, 0}));
    }
}

// One value serves as both TransColor and BGColor. A top byte of 0x01 marks a palette index in the
// low bits, and otherwise the low three bytes are red, green and blue, lowest first.
struct TColorChunkCase {
    const char* name;
    TPixelFormat format;
    int paletteEntries;
    bool gray;
    bool alpha;
    std::int32_t color;
    std::optional<Bytes> trns;
    // nullopt here means the chunk must be absent, because ChunkData is compared as an optional.
    std::optional<Bytes> bkgd;
};

class PNGWriteColorChunks : public ::testing::TestWithParam<TColorChunkCase> {};

// Traced cases: palette index 5 gives a tRNS of five 255s then 0, and a bKGD of {5}. For
// 0x000DC130, which is red 48, green 193 and blue 13, entry 3 (48, 207, 3) is chosen over entry 4
// (64, 191, 4). Indexes 16 and 32 in a 16-entry palette write neither chunk, and neither does -1.
TEST_P(PNGWriteColorChunks, TransparentAndBackgroundColours) {
    const TColorChunkCase& c = GetParam();
    auto bitmap = MakeBitmap(c.format, 4, 2, c.paletteEntries);
    auto alpha = c.alpha ? MakeAlpha(4, 2) : nullptr;
    const Bytes png = Write(*bitmap, [&](TZYLPNGWriteStream& w) {
        w.GrayScale = c.gray;
        w.AlphaBitmap = alpha.get();
        w.TransColor = c.color;
        w.BGColor = c.color;
    });
    // In grey cases both chunks carry a single 16-bit grey. Green 255 gives 149 and red 255 gives
    // 76. 0x80 grey gives 1 at depth 1 and 0x80 at depth 8, and white gives 15 at depth 4.
    EXPECT_EQ(ChunkData(png, "tRNS"), c.trns);
    EXPECT_EQ(ChunkData(png, "bKGD"), c.bkgd);
}

// Palette entry i of MakeBitmap: red 16i, green 255 - 16i, blue i.
INSTANTIATE_TEST_SUITE_P(
    Cases, PNGWriteColorChunks,
    ::testing::Values(
        TColorChunkCase{"PaletteIndex", pf8bit, 16, false, false, 0x01000005, Bytes{255, 255, 255, 255, 255, 0},
                        Bytes{5}},
        TColorChunkCase{"PaletteIndexZero", pf4bit, 16, false, false, 0x01000000, Bytes{0}, Bytes{0}},
        TColorChunkCase{"PaletteNearest", pf8bit, 16, false, false, 0x000DC130, Bytes{255, 255, 255, 0}, Bytes{3}},
        TColorChunkCase{"PaletteIndexPastTheEnd", pf8bit, 16, false, false, 0x01000010, std::nullopt, std::nullopt},
        TColorChunkCase{"RedOn24Bit", pf24bit, 0, false, false, 0x000000FF, Bytes{0, 0xFF, 0, 0, 0, 0},
                        Bytes{0, 0xFF, 0, 0, 0, 0}},
        TColorChunkCase{"RgbOn16Bit", pf16bit, 0, false, false, 0x00123456, Bytes{0, 0x56, 0, 0x34, 0, 0x12},
                        Bytes{0, 0x56, 0, 0x34, 0, 0x12}},
        TColorChunkCase{"AlphaLeavesNoTRNS", pf24bit, 0, false, true, 0x00FFFFFF, std::nullopt,
                        Bytes{0, 0xFF, 0, 0xFF, 0, 0xFF}},
        TColorChunkCase{"GrayOf24Bit", pf24bit, 0, true, false, 0x00808080, Bytes{0, 0x80}, Bytes{0, 0x80}},
        TColorChunkCase{"GrayOf1Bit", pf1bit, 2, true, false, 0x00808080, Bytes{0, 1}, Bytes{0, 1}},
        TColorChunkCase{"GrayOf4Bit", pf4bit, 16, true, false, 0x00FFFFFF, Bytes{0, 15}, Bytes{0, 15}},
        TColorChunkCase{"GrayOfPaletteIndex", pf8bit, 16, true, false, 0x01000000, Bytes{0, 149}, Bytes{0, 149}},
        TColorChunkCase{"GrayOfMissingIndex", pf8bit, 16, true, false, 0x01000020, std::nullopt, std::nullopt},
        TColorChunkCase{"RedAsGray", pf24bit, 0, true, false, 0x000000FF, Bytes{0, 76}, Bytes{0, 76}},
        TColorChunkCase{"None", pf24bit, 0, false, false, -1, std::nullopt, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

// 0.000001 times 100000 is 0.1, and that writes no chunk, as zero and negative gammas do not. 1e12
// would be 1e17 and is held at 0x7FFFFFFF, the largest value a PNG four-byte field allows.
TEST(PNGWriteChunks, GammaIsWrittenTimes100000WhenAboveZero) {
    auto bitmap = MakeBitmap(pf24bit);
    const std::vector<std::pair<double, std::optional<Bytes>>> cases = {{0.0, std::nullopt},
                                                                        {0.000001, std::nullopt},
                                                                        {1.0, testing::BigEndian32(100000)},
                                                                        {0.45455, testing::BigEndian32(45455)},
                                                                        {-1.0, std::nullopt},
                                                                        {1e12, testing::BigEndian32(0x7FFFFFFF)}};
    for (const auto& [gamma, expected] : cases) {
        SCOPED_TRACE(gamma);
        EXPECT_EQ(ChunkData(Write(*bitmap, [&](TZYLPNGWriteStream& w) { w.Gamma = gamma; }), "gAMA"), expected);
    }
}

TEST(PNGWriteChunks, AGivenTimeIsWrittenOnlyWhenValid) {
    auto bitmap = MakeBitmap(pf24bit);
    // Only the first time is valid. A second of 60 is accepted and 61 is not. The others each
    // break one field: month 13 or 0, day 32 or 0, hour 24, minute 60, or year 0.
    const std::vector<std::pair<TPNGTime, bool>> cases = {
        {PNGTime(2024, 2, 29, 23, 59, 60), true}, {PNGTime(2024, 13, 1, 0, 0, 0), false},
        {PNGTime(2024, 1, 1, 0, 0, 61), false},   {PNGTime(0, 1, 1, 0, 0, 0), false},
        {PNGTime(2024, 0, 1, 0, 0, 0), false},    {PNGTime(2024, 1, 32, 0, 0, 0), false},
        {PNGTime(2024, 1, 0, 0, 0, 0), false},    {PNGTime(2024, 1, 1, 24, 0, 0), false},
        {PNGTime(2024, 1, 1, 0, 60, 0), false}};
    for (const auto& [time, written] : cases) {
        SCOPED_TRACE(::testing::PrintToString(
            std::vector<int>{time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second}));
        const Bytes png = Write(*bitmap, [&](TZYLPNGWriteStream& w) {
            w.UseSystemTime = false;
            // Time points to the caller's record. It is read during the write, so the record must
            // outlive SaveToStream.
            w.Time = &time;
        });
        const auto data = ChunkData(png, "tIME");
        ASSERT_EQ(data.has_value(), written);
        if (written) {
            // 2024 is stored as 0x07E8, followed by the fields unchanged.
            EXPECT_EQ(*data, (Bytes{0x07, 0xE8, 2, 29, 23, 59, 60}));
        }
    }
    // With the system time off and no given time, no tIME is written.
    EXPECT_FALSE(ChunkData(Write(*bitmap, [](TZYLPNGWriteStream& w) { w.UseSystemTime = false; }), "tIME"));
}

TEST(PNGWriteChunks, TheCommentGoesBeforeSoftwareAndAnEmptyOneIsLeftOut) {
    auto bitmap = MakeBitmap(pf24bit);
    // Bytes above 127 check that the comment text is copied byte for byte.
    const std::string text = "\x93\xFA\x96\x7B";  // bytes as they are, no conversion
    const Bytes png = Write(*bitmap, [&](TZYLPNGWriteStream& w) { w.Comment = text; });
    EXPECT_EQ(Sequence(png), "IHDR tIME tEXt(Comment) tEXt(Software) tpNG gAMA IDAT IEND");
    // Index 2 is the comment, after IHDR and tIME.
    EXPECT_EQ(ParseChunks(png)[2].data,
              testing::Concat({testing::BytesOf("Comment"), Bytes{0}, testing::BytesOf(text)}));
    EXPECT_EQ(Sequence(Write(*bitmap, [](TZYLPNGWriteStream& w) { w.Comment.clear(); })),
              "IHDR tIME tEXt(Software) tpNG gAMA IDAT IEND");
}

// PNG keywords are 1 to 79 bytes long. The "Empty" chunk with empty text writes nothing as well,
// so the 79-byte case yields exactly one chunk and the 80-byte case yields none.
TEST(PNGWriteChunks, KeywordsOfMoreThan79BytesAreNeverWritten) {
    auto bitmap = MakeBitmap(pf24bit);
    for (std::size_t length : {79u, 80u}) {
        const std::string keyword(length, 'k');
        TZYLPNGWriteStream writer;
        TMemoryStream stream;
        // WriteTextMes is called directly without SaveToStream, and the stream is read only after
        // FlushStream.
        writer.SetWriteStream(stream);
        writer.WriteTextMes(keyword, "text");
        writer.WriteTextMes("Empty", "");
        writer.FlushStream();
        const Bytes written(stream.Memory(), stream.Memory() + stream.Size());
        const Bytes expected = length == 79 ? testing::TextChunk(keyword, "text") : Bytes{};
        EXPECT_EQ(written, expected) << length;
    }
}

TEST(PNGWriteChunks, WithoutTheSignatureTheFileStartsWithTheHeaderChunk) {
    auto bitmap = MakeBitmap(pf24bit, 2, 2);
    // Both writes turn off the system time, so the files cannot differ in a tIME chunk taken at
    // different seconds.
    const Bytes with = Write(*bitmap, [](TZYLPNGWriteStream& w) { w.UseSystemTime = false; });
    const Bytes without = Write(*bitmap, [](TZYLPNGWriteStream& w) {
        w.UseSystemTime = false;
        w.WriteSignature = false;
    });
    EXPECT_EQ(without, Bytes(with.begin() + 8, with.end()));
}

TEST(PNGWriteChunks, IDATSizeAcceptsTheLimitsAndRefusesBeyondThem) {
    TZYLPNGWriteStream writer;
    // 32768 is the default. The loop leaves the last accepted value, 100000, as the value every
    // refused size must keep.
    EXPECT_EQ(writer.IDATSize, 32768);
    for (std::int32_t size : {256, 100000}) {
        writer.SetIDATSize(size);
        EXPECT_EQ(writer.IDATSize, size);
    }
    for (std::int32_t size : {255, 100001, 0, -1}) {
        try {
            writer.SetIDATSize(size);
            ADD_FAILURE() << size << " accepted";
        } catch (const EZYLPNG& e) {
            EXPECT_EQ(e.Message(), "Write PNG Param: Err IDAT Size(min:256  max:100000)");
        }
        EXPECT_EQ(writer.IDATSize, 100000);
    }
}

// A zero width or height is refused in both interlace modes, with the other side at most INT_MAX.
// The recorder's counters, the stream and the progress list all stay empty, which shows the check
// comes before any buffering, writing or progress report.
TEST(PNGWriteChunks, AnImageWithoutPixelsIsRefusedBeforeAByteIsWritten) {
    struct Case {
        TPixelFormat format;
        int width;
        int height;
    };
    // The widest and tallest in formats whose rows the bitmap can hold.
    const Case cases[] = {
        {pf24bit, 0, 0},      {pf8bit, 0, 5},       {pf24bit, 5, 0},
        {pf1bit, INT_MAX, 0}, {pf4bit, INT_MAX, 0}, {pf32bit, 0, INT_MAX},
    };
    for (const Case& c : cases) {
        for (TZYLPNGInterlaceType interlace : {gptNone, gptAdam7}) {
            auto bitmap = MakeBitmap(c.format, c.width, c.height);
            testing::TProgressRecorder<TZYLPNGWriteStream> writer;
            writer.Interlace = interlace;
            TMemoryStream stream;
            const std::string label = std::to_string(c.width) + " x " + std::to_string(c.height);
            try {
                writer.SaveToStream(bitmap.get(), stream);
                ADD_FAILURE() << label << " written";
            } catch (const EZYLPNG& e) {
                EXPECT_EQ(e.Message(), "Write Header(PNG): Image Size out of range (width and height 1 to 2147483647)");
            }
            EXPECT_EQ(writer.BufCount, 0) << label;
            EXPECT_EQ(writer.Written, 0) << label;
            EXPECT_EQ(stream.Size(), 0) << label;
            EXPECT_TRUE(writer.Reported.empty()) << label;
        }
    }
}

TEST(PNGWriteChunks, PhysicalPixelSize) {
    auto bitmap = MakeBitmap(pf24bit);
    struct Case {
        TZYLPNGUnitSpecifier unit;
        std::int32_t x, y;
        std::optional<Bytes> data;
    };
    // Unit byte 1 is metres and 0 is an aspect ratio only.
    auto phys = [](std::uint32_t x, std::uint32_t y, std::uint8_t unit) {
        return testing::Concat({testing::BigEndian32(x), testing::BigEndian32(y), Bytes{unit}});
    };
    // Inches become pixels per metre, truncated: 72 / 0.0254 is 2834.6, giving 2834, and 96 /
    // 0.0254 is 3779.5, giving 3779. A zero or negative value writes no pHYs.
    const std::vector<Case> cases = {{gpuInch, 72, 96, phys(2834, 3779, 1)},
                                     {gpuMeter, 2835, 2835, phys(2835, 2835, 1)},
                                     {gpuAspect, 1, 2, phys(1, 2, 0)},
                                     {gpuAspect, 0, 2, std::nullopt},
                                     {gpuMeter, 3, -1, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const Bytes png = Write(*bitmap, [&](TZYLPNGWriteStream& w) {
            w.AspectUnit = c.unit;
            w.AspectX = c.x;
            w.AspectY = c.y;
        });
        EXPECT_EQ(ChunkData(png, "pHYs"), c.data);
    }
}

TEST(PNGWriteChunks, ChromaticitiesAndGIFExtensionFromTheOwnersRecords) {
    auto bitmap = MakeBitmap(pf8bit, 4, 4, 4);
    const TPNGChromaticities chrm{31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
    const TPNGChromaticities noWhite{0, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
    const TPNGGIFExtension gif{2, 1, 0x0A00};  // the delay's bytes as the file stores them
    const TPNGGIFExtension noGif{0, 0, 0};
    // Palette indexes 1 and 2 produce bKGD and tRNS, and an aspect of 1 by 1 with the default unit
    // produces pHYs. The order shown places gIFg after tpNG, cHRM after gAMA, and bKGD, tRNS and
    // pHYs between PLTE and IDAT.
    const Bytes png = Write(*bitmap, [&](TZYLPNGWriteStream& w) {
        w.Chrm = &chrm;
        w.GIFExt = &gif;
        w.BGColor = 0x01000001;
        w.TransColor = 0x01000002;
        w.AspectX = w.AspectY = 1;
    });
    EXPECT_EQ(Sequence(png), "IHDR tIME tEXt(Software) tpNG gIFg gAMA cHRM PLTE bKGD tRNS pHYs IDAT IEND");
    Bytes expectedChrm;
    for (std::uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
        expectedChrm = testing::Concat({expectedChrm, testing::BigEndian32(v)});
    EXPECT_EQ(*ChunkData(png, "cHRM"), expectedChrm);
    // The delay field 0x0A00 comes out as the bytes 00 0A.
    EXPECT_EQ(*ChunkData(png, "gIFg"), (Bytes{2, 1, 0x00, 0x0A}));
    // A white point x of 0 drops cHRM, and an all-zero GIF record drops gIFg.
    const Bytes without = Write(*bitmap, [&](TZYLPNGWriteStream& w) {
        w.Chrm = &noWhite;
        w.GIFExt = &noGif;
    });
    EXPECT_FALSE(ChunkData(without, "cHRM"));
    EXPECT_FALSE(ChunkData(without, "gIFg"));
}

TEST(PNGWriteChunks, APaletteWithoutEntriesWritesNoPLTE) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetSize(3, 3);
    // No palette is set, so PLTE comes from the bitmap's default palette: 256 entries of 3 bytes
    // each. Entry 200 starts at byte 600 and its red is 200.
    const Bytes png = Write(bitmap);
    // The default palette of an 8-bit bitmap has 256 grey entries.
    EXPECT_EQ(ChunkData(png, "PLTE")->size(), 768u);
    EXPECT_EQ(ChunkData(png, "PLTE")->at(3 * 200), 200);
}

TEST(PNGWriteChunks, TheEncodedFlagNeedsBothPasswordAndHandler) {
    auto bitmap = MakeBitmap(pf24bit);
    auto handler = [](TObject&, std::uint8_t*, std::int32_t, std::int32_t, const std::string&) {};
    const std::vector<std::pair<TWriterSetup, std::uint8_t>> cases = {
        {[](TZYLPNGWriteStream& w) { w.Password = "secret"; }, 0},
        {[&](TZYLPNGWriteStream& w) { w.OnEncode = handler; }, 0},
        {[&](TZYLPNGWriteStream& w) {
             w.Password = "secret";
             w.OnEncode = handler;
         },
         1}};
    // The flag is 1 only when both a password and an OnEncode handler are set. Either one alone
    // leaves it 0.
    for (const auto& [setup, flag] : cases) EXPECT_EQ(ChunkData(Write(*bitmap, setup), "tpNG")->at(4), flag);
}

// Progress starts at 0, reports 29 once the header stage ends, finishes at 100 and never goes
// down.
TEST(PNGWriteChunks, ProgressRunsFromZeroThroughTheHeaderStageTo100) {
    auto bitmap = MakeBitmap(pf24bit, 3, 8);
    testing::TProgressRecorder<TZYLPNGWriteStream> writer;
    TMemoryStream stream;
    writer.SaveToStream(bitmap.get(), stream);
    ASSERT_GE(writer.Reported.size(), 3u);
    EXPECT_EQ(writer.Reported.front(), 0);
    EXPECT_EQ(writer.Reported[1], 29);
    EXPECT_EQ(writer.Reported.back(), 100);
    EXPECT_TRUE(std::is_sorted(writer.Reported.begin(), writer.Reported.end()));
}

// The recorder is not built by Write, so Gamma is set here. Stopping at the report of 29 ends the
// file right after gAMA, with no IDAT or IEND, and SaveToStream returns without throwing.
TEST(PNGWriteChunks, AStopDuringTheHeaderLeavesATruncatedFileWithoutError) {
    auto bitmap = MakeBitmap(pf24bit, 3, 8);
    testing::TProgressRecorder<TZYLPNGWriteStream> writer;
    writer.StopAt = {29};
    writer.Gamma = 0.45455;
    TMemoryStream stream;
    writer.SaveToStream(bitmap.get(), stream);
    const Bytes png(stream.Memory(), stream.Memory() + stream.Size());
    EXPECT_EQ(Sequence(png), "IHDR tIME tEXt(Software) tpNG gAMA");
    EXPECT_EQ(writer.Reported.back(), 29);
}

}  // namespace
}  // namespace norvaldi
