/*
 * Tests ReadPngPixelSize, which takes the width and height from the IHDR chunk that must follow
 * the PNG signature. Any other input makes it throw EInvalidGraphic with a message naming what is
 * wrong.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/exceptions.h"
#include "sli/png_pixel_size.h"
#include "support/png_chunks.h"

namespace norvaldi {
namespace {

using namespace testing;

TEST(PngPixelSize, ReadsWidthAndHeightFromTheHeaderChunk) {
    PngPixelSize size = ReadPngPixelSize(Png({Ihdr(480, 258), Idat(3), Iend()}));
    EXPECT_EQ(size.width, 480u);
    EXPECT_EQ(size.height, 258u);
    // Both numbers are read as full unsigned 32-bit big-endian values, including a height with its
    // top bit set.
    Bytes headerOnly = Png({Ihdr(0x01020304, 0xA0B0C0D0)});
    headerOnly.resize(headerOnly.size() - 4);  // the CRC is not needed
    size = ReadPngPixelSize(headerOnly);
    EXPECT_EQ(size.width, 0x01020304u);
    EXPECT_EQ(size.height, 0xA0B0C0D0u);
}

struct BadPngCase {
    const char* name;
    Bytes bytes;
    const char* message;
};

// gtest calls PrintTo to show a failing case by its name instead of its bytes.
void PrintTo(const BadPngCase& c, std::ostream* out) { *out << c.name; }

class PngPixelSizeRefusal : public ::testing::TestWithParam<BadPngCase> {};

TEST_P(PngPixelSizeRefusal, RefusesBytesThatDoNotStartWithASignatureAndAHeaderChunk) {
    const BadPngCase& c = GetParam();
    // A buffer of the exact size lets a read past its end show up under a memory checker.
    Bytes exact(c.bytes);
    exact.shrink_to_fit();
    try {
        ReadPngPixelSize(exact);
        ADD_FAILURE() << "not refused";
    } catch (const EInvalidGraphic& error) {
        EXPECT_STREQ(error.what(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PngPixelSizeRefusal,
    ::testing::Values(
        BadPngCase{"Empty", {}, "not a PNG file"},
        BadPngCase{"Gif", BytesOf("GIF89a\x01\x00\x01\x00"), "not a PNG file"},
        BadPngCase{"SignatureCutShort", ChunkPrefix(kPngSignature, 7), "not a PNG file"},
        BadPngCase{"SignatureOnly", kPngSignature, "the PNG file does not start with an IHDR chunk"},
        BadPngCase{"DataChunkFirst", Png({Idat(13), Ihdr(480, 258)}), "the PNG file does not start with an IHDR chunk"},
        BadPngCase{"HeaderOfTwelveBytes", Png({Chunk("IHDR", Bytes(12, 1))}),
                   "the PNG file's IHDR chunk is not 13 bytes long"},
        BadPngCase{"HeaderCutInsideTheHeight", ChunkPrefix(Png({Ihdr(480, 258)}), 8 + 8 + 6),
                   "the PNG file ends inside its IHDR chunk"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace norvaldi
