/*
 * Tests the .sli reader. FindEmbeddedPng checks that a file starts with "SANYO-DLDATA" and reads a
 * block length at offset 48, then one more where that length points. It returns the offset of the
 * PNG that follows the next 8-byte block header, and EmbeddedPngBytes returns that PNG's bytes,
 * cut after its IEND chunk. Damaged files are refused with ESliFileError, which carries a damage
 * kind, a length and an offset. IconSliFile, a 1326-byte sample, is the base most cases change.
 */
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sli/sli_reader.h"
#include "support/sli_files.h"

namespace norvaldi {
namespace {

using namespace testing;

// In the sample, the 12-byte title block at 48 and the 24-byte DLIH block at 60 end at 84, and the
// 8-byte DLID header then puts the PNG at 92.
constexpr std::size_t kIconPngOffset = 92;
constexpr std::size_t kTitleLengthOffset = 48;
// Each length counts its whole block, itself included. The sample's title block is 4 length bytes,
// 4 tag bytes and the 4-byte title, 12 in all, so the DLIH block starts at 48 + 12 = 60.
constexpr std::size_t kDlihLengthOffset = 60;  // in icon.sli, whose title has 4 bytes

void Overwrite(Bytes& file, std::size_t offset, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}

// The message FindEmbeddedPng refuses the file with, or nothing when it finds the PNG. The
// file sits in a buffer of its exact size, so a read past its end shows under AddressSanitizer.
std::optional<std::string> Refusal(const Bytes& file) {
    std::vector<std::uint8_t> exact(file);
    exact.shrink_to_fit();
    try {
        FindEmbeddedPng(exact);
        return std::nullopt;
    } catch (const ESliFileError& error) {
        return error.what();
    }
}

TEST(SliReader, FindsThePngOfTheIconFileAfterItsHeaderTitleAndArrangement) {
    Bytes file = IconSliFile();
    EXPECT_TRUE(HasSliMagic(file));
    EXPECT_EQ(FindEmbeddedPng(file), kIconPngOffset);
    std::span<const std::uint8_t> png = EmbeddedPngBytes(file);
    EXPECT_EQ(Bytes(png.begin(), png.end()), IconSheetPng());
}

TEST(SliReader, LooksAtNothingButTheMagicAndTheTwoLengthsItFollows) {
    Bytes file = IconSliFile();
    Overwrite(file, 12, Bytes(36, 0xEE));                            // DLDH block and maker name
    Overwrite(file, 56, BytesOf("ICON"));                            // title
    Overwrite(file, 64, BytesOf("XXXX-ICD999"));                     // DLIH tag and icon data kind
    Overwrite(file, 80, {9, 9, 9, 9});                               // arrangement bytes and the value after
    Overwrite(file, 84, Concat({BigEndian32(7), BytesOf("dlid")}));  // DLID length and tag
    // Even the title's tag can change without moving the PNG.
    Overwrite(file, 52, BytesOf("titl"));
    EXPECT_EQ(FindEmbeddedPng(file), kIconPngOffset);
}

TEST(SliReader, FollowsBlockLengthsThatDifferFromTheWrittenOnes) {
    // A 12-byte title and a DLIH block with 6 bytes more data than written.
    Bytes icon = IconSliFile();
    Bytes header(icon.begin(), icon.begin() + 48);
    Bytes png = Png({Ihdr(480, 172), Idat(3), Iend()});
    Bytes file = Concat({header, BigEndian32(20), BytesOf("TITLtwelve bytes"), BigEndian32(30), BytesOf("DLIH"),
                         Bytes(22, 0), BigEndian32(0), BytesOf("DLID"), png});
    // The 48 header bytes, the 20-byte title block, the 30-byte DLIH block and the 8 bytes of DLID
    // length and tag put the PNG at 106.
    EXPECT_EQ(FindEmbeddedPng(file), 48u + 20 + 30 + 8);
}

constexpr std::uint32_t kIconSliSize = 1326;

struct LengthCase {
    const char* name;
    std::size_t lengthOffset;  // the length that is changed
    std::uint32_t length;
    std::optional<std::size_t> pngOffset;  // nothing: refused
    const char* refusal;
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

class SliReaderLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SliReaderLength, RefusesLengthsThatLeadOutsideTheFileWithoutReadingBeyondIt) {
    const LengthCase& c = GetParam();
    Bytes file = IconSliFile();
    // The cases' lengths are worked out from this size.
    ASSERT_EQ(file.size(), kIconSliSize);
    Overwrite(file, c.lengthOffset, BigEndian32(c.length));
    std::optional<std::string> refusal = Refusal(file);
    if (c.pngOffset) {
        EXPECT_EQ(refusal, std::nullopt);
        EXPECT_EQ(FindEmbeddedPng(file), *c.pngOffset);
    } else {
        ASSERT_NE(refusal, std::nullopt);
        // rfind from position 0 can only match at the start, so this checks the message's prefix.
        EXPECT_EQ(refusal->rfind("damaged .sli file: ", 0), 0u) << *refusal;
        EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
    }
}

// A title length of 1278 would put the second length at 48 + 1278 = 1326, the file's end. A DLIH
// length of 1257 puts the DLID header at 1317 and the PNG at 1325, leaving it one byte.
INSTANTIATE_TEST_SUITE_P(
    Lengths, SliReaderLength,
    ::testing::Values(
        LengthCase{"TitleLengthAllOnes", kTitleLengthOffset, 0xFFFFFFFF, {}, "4294967295 at offset 48 points outside"},
        // 48 + 0xFFFFFFFC wraps around to 44 in 32-bit arithmetic.
        LengthCase{"TitleLengthWrapsToTheHeader", kTitleLengthOffset, 0xFFFFFFFC, {}, "points outside"},
        LengthCase{"TitleLengthOneByteBeyondTheEnd", kTitleLengthOffset, kIconSliSize - 48 + 1, {}, "points outside"},
        LengthCase{"TitleLengthToTheEnd",
                   kTitleLengthOffset,
                   kIconSliSize - 48,
                   {},
                   "ends inside the block length at offset 1326"},
        LengthCase{"TitleLengthToACutLength",
                   kTitleLengthOffset,
                   kIconSliSize - 48 - 2,
                   {},
                   "ends inside the block length at offset 1324"},
        LengthCase{"DlihLengthAllOnes", kDlihLengthOffset, 0xFFFFFFFF, {}, "at offset 60 points outside"},
        LengthCase{"DlihLengthWrapsToTheHeader", kDlihLengthOffset, 0xFFFFFFF0, {}, "points outside"},
        LengthCase{"DlihLengthOneByteBeyondTheEnd", kDlihLengthOffset, kIconSliSize - 60 + 1, {}, "points outside"},
        LengthCase{"DlihLengthToTheEnd", kDlihLengthOffset, kIconSliSize - 60, {}, "no PNG follows"},
        LengthCase{"DlihLengthToADlidHeaderAtTheEnd", kDlihLengthOffset, kIconSliSize - 60 - 8, {}, "no PNG follows"},
        LengthCase{"DlihLengthLeavingOnePngByte", kDlihLengthOffset, kIconSliSize - 60 - 9, kIconSliSize - 1, ""},
        // Zero lengths go nowhere; only two are followed, so they cannot make the reader loop.
        LengthCase{"TitleLengthZero", kTitleLengthOffset, 0, 48 + 8, ""},
        LengthCase{"DlihLengthZero", kDlihLengthOffset, 0, 60 + 8, ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SliReader, RefusesAFileCutShortBeforeItsPng) {
    // Each size ends before the first PNG byte at 92: in the header, in a block, or in the DLID
    // header.
    for (std::size_t size : {12, 47, 48, 51, 59, 63, 88, 92}) {
        Bytes file = IconSliFile();
        file.resize(size);
        std::optional<std::string> refusal = Refusal(file);
        ASSERT_NE(refusal, std::nullopt) << size;
        EXPECT_EQ(refusal->rfind("damaged .sli file: ", 0), 0u) << *refusal;
    }
    Bytes onePngByte = IconSliFile();
    // One byte past the DLID header is enough for the PNG's offset to be returned.
    onePngByte.resize(93);
    EXPECT_EQ(FindEmbeddedPng(onePngByte), kIconPngOffset);
}

// A window words the refusal itself: the damage and its numbers must say what the message does.
TEST(SliReader, ARefusalCarriesItsDamageWithTheLengthAndOffsetConcerned) {
    // Length and offset are 0 where the damage has no number to report, as for a missing magic or
    // a missing sheet.
    auto withLength = [](std::size_t offset, std::uint32_t length) {
        Bytes file = IconSliFile();
        Overwrite(file, offset, BigEndian32(length));
        return file;
    };
    auto cutTo = [](std::size_t size) {
        Bytes file = IconSliFile();
        file.resize(size);
        return file;
    };
    struct Case {
        const char* name;
        Bytes file;
        SliDamage damage;
        std::uint64_t length;
        std::uint64_t offset;
    };
    const Case cases[] = {
        {"NoMagic", IconSheetPng(), SliDamage::NoMagic, 0, 0},
        {"CutInTheHeader", cutTo(40), SliDamage::EndsInHeader, 0, 0},
        {"LengthOutside", withLength(kTitleLengthOffset, 0xFFFF), SliDamage::LengthOutside, 0xFFFF, 48},
        {"CutInALength", withLength(kTitleLengthOffset, kIconSliSize - 48 - 2), SliDamage::EndsInBlockLength, 0, 1324},
        {"NoSheet", withLength(kDlihLengthOffset, kIconSliSize - 60), SliDamage::NoSheet, 0, 0},
    };
    for (const Case& c : cases) {
        try {
            FindEmbeddedPng(c.file);
            ADD_FAILURE() << c.name << " was read";
        } catch (const ESliFileError& error) {
            EXPECT_EQ(error.Damage(), c.damage) << c.name;
            EXPECT_EQ(error.Length(), c.length) << c.name;
            EXPECT_EQ(error.Offset(), c.offset) << c.name;
        }
    }
}

TEST(SliReader, RefusesAFileWithoutTheMagic) {
    Bytes lowerCase = IconSliFile();
    Overwrite(lowerCase, 0, BytesOf("sanyo-dldata"));
    // The magic must match exactly and in case. An empty file, the magic less its last character,
    // the lower-case magic, a bare PNG and 100 zero bytes are all refused.
    for (const Bytes& file : {Bytes(), BytesOf("SANYO-DLDAT"), lowerCase, IconSheetPng(), Bytes(100, 0)}) {
        EXPECT_FALSE(HasSliMagic(file));
        std::optional<std::string> refusal = Refusal(file);
        ASSERT_NE(refusal, std::nullopt);
        EXPECT_EQ(*refusal, "not an .sli file: it does not start with \"SANYO-DLDATA\"");
    }
}

struct EmbeddedPngCase {
    const char* name;
    Bytes embedded;         // everything after the DLID tag
    std::size_t pngLength;  // how much of it is the PNG
};

void PrintTo(const EmbeddedPngCase& c, std::ostream* out) { *out << c.name; }

class SliReaderEmbeddedPng : public ::testing::TestWithParam<EmbeddedPngCase> {};

TEST_P(SliReaderEmbeddedPng, EndsThePngWithItsIendChunkOrElseTakesTheRestOfTheFile) {
    const EmbeddedPngCase& c = GetParam();
    // Each case's bytes follow the DLID tag. The buffer is cut to its exact size so that any read
    // past the end is caught.
    Bytes file = SliFile("t", 2, 1, c.embedded);
    file.shrink_to_fit();
    std::span<const std::uint8_t> png = EmbeddedPngBytes(file);
    EXPECT_EQ(Bytes(png.begin(), png.end()),
              Bytes(c.embedded.begin(), c.embedded.begin() + static_cast<std::ptrdiff_t>(c.pngLength)));
}

const Bytes kSmallPng = Png({Ihdr(480, 258), Idat(10), Iend()});
const Bytes kPngWithoutIend = Png({Ihdr(480, 258), Idat(10)});

// Without a complete IEND chunk the PNG runs to the file's end. A chunk whose length reaches past
// the end is not taken as the end even when its type is IEND, so that case keeps all 12 extra
// bytes. Input shorter than a signature, or not a PNG at all, is returned whole.
INSTANTIATE_TEST_SUITE_P(
    Tails, SliReaderEmbeddedPng,
    ::testing::Values(
        EmbeddedPngCase{"EndsAtIend", kSmallPng, kSmallPng.size()},
        EmbeddedPngCase{"TrailingBytesAfterIend", Concat({kSmallPng, BytesOf("trailing bytes")}), kSmallPng.size()},
        EmbeddedPngCase{"ChunksAfterIend", Concat({kSmallPng, Idat(4), Iend()}), kSmallPng.size()},
        EmbeddedPngCase{"NoIend", kPngWithoutIend, kPngWithoutIend.size()},
        EmbeddedPngCase{"NoIendAndAPartialChunkHeader", Concat({kPngWithoutIend, {0, 0}}), kPngWithoutIend.size() + 2},
        EmbeddedPngCase{"ChunkLengthRunsOffTheEnd",
                        Concat({kPngWithoutIend, BigEndian32(0xFFFFFFF0), BytesOf("IEND"), Bytes(4, 0)}),
                        kPngWithoutIend.size() + 12},
        EmbeddedPngCase{"IendCutShort", Concat({kPngWithoutIend, ChunkPrefix(Iend(), 11)}),
                        kPngWithoutIend.size() + 11},
        EmbeddedPngCase{"ShorterThanASignature", Bytes{0x89, 'P', 'N'}, 3},
        EmbeddedPngCase{"NotAPng", BytesOf("GIF89a, not a PNG at all"), 24}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace norvaldi
