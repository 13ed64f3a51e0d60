/*
 * Tests the .sli writer. It must reproduce a reference icon file byte for byte, count the title in
 * bytes when it sizes blocks, and place each sheet layout's arrangement bytes after the icon data
 * kind. The file also checks which sheet sizes get arrangement bytes, and that titles are Shift
 * JIS base names of file names. Most comparisons lean on the SliFile fixture, which the first test
 * checks against the reference file.
 */
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/stream.h"
#include "sli/sli_writer.h"
#include "support/sli_files.h"

namespace norvaldi {
namespace {

using namespace testing;

Bytes WrittenSliFile(std::string_view title, SliArrangement arrangement, const Bytes& png) {
    TMemoryStream output;
    WriteSliFile(output, title, arrangement, png);
    // The whole memory stream, from its start to its size, becomes the returned bytes.
    return Bytes(output.Memory(), output.Memory() + output.Size());
}

// Views the bytes as characters without copying, so bytes must outlive the view.
std::string_view TextOf(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

TEST(SliWriter, WritesTheIconFileOfA1234BytePngByteForByte) {
    Bytes png = IconSheetPng();
    ASSERT_EQ(png.size(), kIconSheetSize);
    ASSERT_EQ(IconSliFile().size(), 1326u);
    EXPECT_EQ(WrittenSliFile("icon", {2, 1}, png), IconSliFile());
    EXPECT_EQ(SliFile("icon", 2, 1, png), IconSliFile());  // the fixture the other tests build on agrees
}

struct TitleCase {
    const char* name;
    Bytes title;
    std::size_t dlihOffset;
};

void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.name; }

class SliWriterTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(SliWriterTitle, CountsTheTitleInBytesForTheBlockLengths) {
    const TitleCase& c = GetParam();
    Bytes png = Png({Ihdr(320, 86), Idat(5), Iend()});
    Bytes file = WrittenSliFile(TextOf(c.title), {1, 0}, png);
    EXPECT_EQ(file, SliFile(TextOf(c.title), 1, 0, png));
    // 88 bytes do not depend on the title or the PNG. For "pic" and this 62-byte PNG (8 signature,
    // 25 IHDR, 17 IDAT, 12 IEND) the file is 88 + 3 + 62 = 153 bytes.
    ASSERT_EQ(file.size(), 88 + c.title.size() + png.size());
    // Bytes 48 to 51 hold, big-endian, the distance from offset 48 to the DLIH block. That
    // distance is 8 with an empty title and grows by one for each title byte, so "pic" gives 11.
    EXPECT_EQ(Bytes(file.begin() + 48, file.begin() + 52), BigEndian32(static_cast<std::uint32_t>(c.dlihOffset - 48)));
    EXPECT_EQ(std::memcmp(file.data() + c.dlihOffset + 4, "DLIH", 4), 0);
}

INSTANTIATE_TEST_SUITE_P(Titles, SliWriterTitle,
                         ::testing::Values(TitleCase{"Empty", {}, 56}, TitleCase{"Ascii", BytesOf("pic"), 59},
                                           TitleCase{"ShiftJis", kIconTitleShiftJis, 64}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SliWriter, WritesEachSheetLayoutsArrangementBytesAfterTheIconDataKind) {
    for (const SliSheetLayout& layout : kSliSheetLayouts) {
        Bytes file = WrittenSliFile("a", layout.arrangement, IconSheetPng());
        // Bytes 65 to 80 hold the 12-byte tag, then the two arrangement bytes, then two zeros.
        EXPECT_EQ(Bytes(file.begin() + 65, file.begin() + 81),
                  Concat({BytesOf("SANYO-ICD001"), {layout.arrangement.first, layout.arrangement.second, 0, 0}}))
            << layout.icons;
    }
}

struct SheetSizeCase {
    std::uint32_t width;
    std::uint32_t height;
    std::optional<SliArrangement> arrangement;
};

TEST(SliArrangementTable, GivesBytesForTheThreeSheetSizesAndNothingForAnyOther) {
    // Only the three exact sizes map to arrangement bytes. Transposed, mixed, off-by-one and zero
    // sizes give none.
    const SheetSizeCase cases[] = {
        {320, 86, SliArrangement{1, 0}}, {480, 172, SliArrangement{2, 2}}, {480, 258, SliArrangement{2, 1}},
        {86, 320, std::nullopt},         {258, 480, std::nullopt},         {480, 86, std::nullopt},
        {320, 172, std::nullopt},        {480, 257, std::nullopt},         {0, 0, std::nullopt},
    };
    for (const SheetSizeCase& c : cases) {
        EXPECT_EQ(ArrangementForSheetSize(c.width, c.height), c.arrangement) << c.width << " x " << c.height;
    }
}

struct FileNameCase {
    const char* fileName;
    Bytes title;
};

TEST(SliTitle, IsTheShiftJisBaseNameWithoutTheLastExtension) {
    // Folders are dropped and only the last extension goes, whatever its case. A name that is only
    // an extension gives an empty title, and a character without a Shift JIS form becomes '?'.
    const FileNameCase cases[] = {
        {"icon.sli", BytesOf("icon")},
        {"/home/user/sheets.v2/icon.sli", BytesOf("icon")},
        {"icon.png.sli", BytesOf("icon.png")},
        {"icon", BytesOf("icon")},
        {".sli", {}},
        {"folder/.sli", {}},
        {"アイコン.sli", kIconTitleShiftJis},
        {"フォルダ/アイコン.SLI", kIconTitleShiftJis},
        {"€uro.sli", BytesOf("?uro")},
    };
    for (const FileNameCase& c : cases) {
        std::string title = SliTitleForFileName(c.fileName);
        EXPECT_EQ(Bytes(title.begin(), title.end()), c.title) << c.fileName;
    }
}

}  // namespace
}  // namespace norvaldi
