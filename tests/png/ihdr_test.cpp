/*
 * Tests reading a PNG's IHDR header: ReadPngIhdr takes the bytes of a whole file and reports
 * errors as EInvalidGraphic with a fixed message, ParsePngIhdr takes a 13-byte chunk payload and
 * returns nothing when it is too short, and CheckPngIhdr flags each field whose value PNG does not
 * allow. The files and payloads come from chunk-building helpers, so every case spells out the
 * header values it needs.
 */
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/exceptions.h"
#include "png/chunks/ihdr.h"
#include "support/png_chunks.h"

namespace norvaldi {
namespace {

using namespace testing;

TEST(ReadPngIhdr, ReadsWidthAndHeightFromTheHeaderChunk) {
    PngIhdr size = ReadPngIhdr(Png({Ihdr(480, 258), Idat(3), Iend()}));
    EXPECT_EQ(size.width, 480u);
    EXPECT_EQ(size.height, 258u);
    // Each byte of these sides differs, so a mistake in byte order or in which field is read would
    // change the result; the sides are read without being range-checked.
    Bytes headerOnly = Png({Ihdr(0x01020304, 0xA0B0C0D0)});
    headerOnly.resize(headerOnly.size() - 4);  // the CRC is not needed
    size = ReadPngIhdr(headerOnly);
    EXPECT_EQ(size.width, 0x01020304u);
    EXPECT_EQ(size.height, 0xA0B0C0D0u);
}

TEST(ParsePngIhdr, GivesEveryFieldAsTheFileStoresIt) {
    const std::optional<PngIhdr> header =
        ParsePngIhdr(PNGHeaderData(PNGHeader{0x01020304, 0xA0B0C0D0, 16, 6, 1, 2, 3}));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 0x01020304u);
    EXPECT_EQ(header->height, 0xA0B0C0D0u);
    EXPECT_EQ(header->bitDepth, 16);
    EXPECT_EQ(header->colourType, 6);
    EXPECT_EQ(header->compression, 1);
    EXPECT_EQ(header->filter, 2);
    EXPECT_EQ(header->interlace, 3);
}

TEST(ParsePngIhdr, NeedsThirteenBytesAndReadsOnlyThose) {
    const Bytes data = PNGHeaderData(PNGHeader{7, 9, 8, 2, 0, 0, 1});
    // Both an empty payload and one of 12 bytes give no header.
    EXPECT_FALSE(ParsePngIhdr({}));
    EXPECT_FALSE(ParsePngIhdr(ChunkPrefix(data, 12)));
    Bytes longer = data;
    longer.push_back(0xFF);
    // A byte past the thirteenth is ignored.
    const std::optional<PngIhdr> header = ParsePngIhdr(longer);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 7u);
    EXPECT_EQ(header->height, 9u);
    EXPECT_EQ(header->interlace, 1);
}

// Which faults CheckPngIhdr finds: s size, c colour type, d bit depth, m compression, f filter,
// i interlace; "" for a header PNG has.
struct IhdrCheckCase {
    const char* name;
    PNGHeader header;
    const char* faults;
};

// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const IhdrCheckCase& c, std::ostream* out) { *out << c.name; }

// The letters are always added in the order s, c, d, m, f, i, so each expected string must follow
// that order.
std::string FaultLetters(const PngIhdrFaults& faults) {
    std::string letters;
    if (faults.size) letters += 's';
    if (faults.colourType) letters += 'c';
    if (faults.bitDepth) letters += 'd';
    if (faults.compression) letters += 'm';
    if (faults.filter) letters += 'f';
    if (faults.interlace) letters += 'i';
    return letters;
}

class PngIhdrCheck : public ::testing::TestWithParam<IhdrCheckCase> {};

TEST_P(PngIhdrCheck, NamesEveryFieldPngDoesNotHave) {
    const IhdrCheckCase& c = GetParam();
    const std::optional<PngIhdr> header = ParsePngIhdr(PNGHeaderData(c.header));
    ASSERT_TRUE(header);
    const PngIhdrFaults faults = CheckPngIhdr(*header);
    EXPECT_EQ(FaultLetters(faults), c.faults);
    // Any must be true exactly when at least one fault letter is expected.
    EXPECT_EQ(faults.Any(), *c.faults != '\0');
}

// Sides must be 1 to 0x7FFFFFFF, so 0, 0x80000000 and 0xFFFFFFFF are size faults. An unknown
// colour type such as 1 or 8 also flags the depth, because no depth is allowed for it. A depth
// that a known type does not allow flags only d.
INSTANTIATE_TEST_SUITE_P(
    Headers, PngIhdrCheck,
    ::testing::Values(
        IhdrCheckCase{"Grey1", {1, 1, 1, 0, 0, 0, 0}, ""}, IhdrCheckCase{"Grey16", {1, 1, 16, 0, 0, 0, 0}, ""},
        IhdrCheckCase{"Rgb8Adam7", {480, 258, 8, 2, 0, 0, 1}, ""}, IhdrCheckCase{"Palette4", {3, 2, 4, 3, 0, 0, 0}, ""},
        IhdrCheckCase{"GreyAlpha16", {2, 2, 16, 4, 0, 0, 0}, ""},
        IhdrCheckCase{"RgbAlpha8LargestSides", {0x7FFFFFFF, 0x7FFFFFFF, 8, 6, 0, 0, 0}, ""},
        IhdrCheckCase{"ZeroWidth", {0, 2, 8, 2, 0, 0, 0}, "s"}, IhdrCheckCase{"ZeroHeight", {2, 0, 8, 2, 0, 0, 0}, "s"},
        IhdrCheckCase{"WidthPast2To31", {0x80000000, 2, 8, 2, 0, 0, 0}, "s"},
        IhdrCheckCase{"HeightPast2To31", {2, 0xFFFFFFFF, 8, 2, 0, 0, 0}, "s"},
        IhdrCheckCase{"ColourType1", {2, 2, 8, 1, 0, 0, 0}, "cd"},
        IhdrCheckCase{"ColourType8", {2, 2, 8, 8, 0, 0, 0}, "cd"}, IhdrCheckCase{"Rgb4", {2, 2, 4, 2, 0, 0, 0}, "d"},
        IhdrCheckCase{"Palette16", {2, 2, 16, 3, 0, 0, 0}, "d"},
        IhdrCheckCase{"GreyDepth0", {2, 2, 0, 0, 0, 0, 0}, "d"},
        IhdrCheckCase{"GreyAlpha0", {2, 2, 0, 4, 0, 0, 0}, "d"}, IhdrCheckCase{"Grey3", {2, 2, 3, 0, 0, 0, 0}, "d"},
        IhdrCheckCase{"Compression1", {2, 2, 8, 2, 1, 0, 0}, "m"}, IhdrCheckCase{"Filter1", {2, 2, 8, 2, 0, 1, 0}, "f"},
        IhdrCheckCase{"Interlace2", {2, 2, 8, 2, 0, 0, 2}, "i"},
        IhdrCheckCase{"EverythingWrong", {0, 0, 7, 7, 9, 9, 9}, "scdmfi"}),
    [](const auto& test) { return std::string(test.param.name); });

struct BadPngCase {
    const char* name;
    Bytes bytes;
    const char* message;
};

void PrintTo(const BadPngCase& c, std::ostream* out) { *out << c.name; }

class ReadPngIhdrRefusal : public ::testing::TestWithParam<BadPngCase> {};

TEST_P(ReadPngIhdrRefusal, RefusesBytesThatDoNotStartWithASignatureAndAHeaderChunk) {
    const BadPngCase& c = GetParam();
    Bytes exact(c.bytes);
    // Asks for no spare capacity past the last byte, so a read beyond the data would fall outside
    // the allocation.
    exact.shrink_to_fit();
    try {
        ReadPngIhdr(exact);
        // Reached only when nothing was thrown. An exception of another type leaves the test and
        // fails it as well.
        ADD_FAILURE() << "not refused";
    } catch (const EInvalidGraphic& error) {
        EXPECT_STREQ(error.what(), c.message);
    }
}

// 7 bytes of signature are not yet a PNG, while the full signature with no chunk after it fails on
// the header instead. The last case keeps 8 signature bytes, 8 bytes of chunk length and type and
// 6 payload bytes, which ends two bytes into the height.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadPngIhdrRefusal,
    ::testing::Values(BadPngCase{"Empty", {}, "not a PNG file"},
                      BadPngCase{"Gif", BytesOf("GIF89a\x01\x00\x01\x00"), "not a PNG file"},
                      BadPngCase{"SignatureCutShort", ChunkPrefix(kPngSignature, 7), "not a PNG file"},
                      BadPngCase{"SignatureOnly", kPngSignature, "the PNG file does not start with an IHDR chunk"},
                      BadPngCase{"DataChunkFirst", Png({Idat(13), Ihdr(480, 258)}),
                                 "the PNG file does not start with an IHDR chunk"},
                      BadPngCase{"HeaderOfTwelveBytes", Png({Chunk("IHDR", Bytes(12, 1))}),
                                 "the PNG file's IHDR chunk is not 13 bytes long"},
                      BadPngCase{"HeaderCutInsideTheHeight", ChunkPrefix(Png({Ihdr(480, 258)}), 8 + 8 + 6),
                                 "the PNG file ends inside its IHDR chunk"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace norvaldi
