#include <ostream>

#include <gtest/gtest.h>

#include "tagger/conversion.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi {
namespace {

using namespace testing;

struct KindCase {
    std::uint8_t kind;
    const char* logLabel;
    const char* description;  // nullptr: the kind has no Description chunk
    // The data length of the Description chunk is 11 keyword bytes, a zero and the text, so 15
    // text bytes give 27 and 8 give 20.
    std::size_t descriptionLength;
};

// Indexed by kind minus one in the detection test, so the order must follow the kind numbers.
const KindCase kKindCases[] = {
    {1, "[ICN3012]", "-ICNA3012CA-a02", 27}, {2, "[ICN5302]", "-ICNA5302CA-a02", 27},
    {3, "[ICN5401]", "-ICNA5401CA-a02", 27}, {4, "[ICNW21H]", "-ICNW21H-a02", 24},
    {5, "[ICN5403]", "-ICNA5403CA-a02", 27}, {6, "[ICN5406]", "-ICNA5406CA-a02", 27},
    {7, "[ICN5407]", "-ICNA5407CA-a02", 27}, {8, "[ICNW22H]", "-ICNW22H-a02", 24},
    {9, "[ICNW31H]", "-ICNW31H-a02", 24},    {10, "[FRAME]", "KDFRAMAU", 20},
    {11, "[STAMP]", "KDSTMPAU", 20},         {12, "[PNG]", nullptr, 0},
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << "kind " << int{c.kind}; }

// An image whose size detection would call a stamp, so that only the asked kind shows.
Bytes TaggedInput() {
    // Text chunks sit before and after the IDAT, and a conversion drops both.
    return Png({Ihdr(10, 10), TextChunk("Comment", "old"), Idat(30), TextChunk("Title", "x"), Iend()});
}

// The file a conversion of TaggedInput should leave.
Bytes TaggedOutput(const KindCase& kind, bool copyright) {
    Bytes inserted = kind.description ? DescriptionChunk(kind.description) : Bytes();
    return Png({Ihdr(10, 10), inserted, copyright ? CopyrightChunk() : Bytes(), SoftwareChunk(), Idat(30), Iend()});
}

class ConvertFileKind : public ::testing::TestWithParam<std::tuple<KindCase, bool>> {};

TEST_P(ConvertFileKind, InsertsTheKindsChunksRightAfterIhdrAndDropsTheText) {
    auto [kind, copyright] = GetParam();
    Conversion converted = ConvertBytes(TaggedInput(), kind.kind, CopyrightHooks(copyright));
    EXPECT_EQ(converted.result, kind.kind);
    EXPECT_EQ(ConvertLogLine(converted.result, "dir/a b.png"), std::string(kind.logLabel) + "dir/a b.png");
    EXPECT_TRUE(SameBytes(converted.file, TaggedOutput(kind, copyright)));

    std::vector<ParsedChunk> chunks = ParseChunks(converted.file);
    std::size_t at = 1;  // behind IHDR
    if (kind.description) {
        EXPECT_EQ(chunks.at(at++).data.size(), kind.descriptionLength);
    }
    if (copyright) {
        EXPECT_EQ(chunks.at(at++).data.size(), 10u);
    }
    EXPECT_EQ(chunks.at(at).data.size(), 17u);
}

TEST_P(ConvertFileKind, ConvertingAgainGivesIdenticalBytes) {
    auto [kind, copyright] = GetParam();
    Conversion once = ConvertBytes(TaggedInput(), kind.kind, CopyrightHooks(copyright));
    // The second run meets the text chunks the first inserted and must give the same bytes.
    Conversion twice = ConvertBytes(once.file, kind.kind, CopyrightHooks(copyright));
    EXPECT_EQ(twice.result, kind.kind);
    EXPECT_TRUE(SameBytes(twice.file, once.file));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ConvertFileKind,
                         ::testing::Combine(::testing::ValuesIn(kKindCases), ::testing::Bool()),
                         [](const auto& instance) {
                             return "Kind" + std::to_string(std::get<0>(instance.param).kind) +
                                    (std::get<1>(instance.param) ? "WithCopyright" : "");
                         });

struct DetectionCase {
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t asked;
    std::uint8_t expected;
};

// 162 x 248 and one more on either side gives kind 1, while one less width or one more height
// gives 11. 240 x 320 and its half, 120 x 160, give 10, while 320 x 240 and 240 x 321 give 11. An
// asked kind 5 stays 5 at any size.
const DetectionCase kDetectionCases[] = {
    {519, 371, 0, 6},  {240, 320, 0, 10}, {162, 248, 0, 1},  {162, 247, 0, 1},  {163, 248, 0, 1},  {163, 247, 0, 1},
    {247, 163, 0, 11}, {120, 160, 0, 10}, {240, 321, 0, 11}, {320, 240, 0, 11}, {161, 248, 0, 11}, {162, 249, 0, 11},
    {0, 0, 0, 11},     {519, 371, 5, 5},  {240, 320, 5, 5},  {10, 10, 5, 5},
};

void PrintTo(const DetectionCase& c, std::ostream* out) {
    *out << c.width << " x " << c.height << " asked " << int{c.asked};
}

class ConvertFileDetection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(ConvertFileDetection, TheSizeDecidesTheKindOnlyWhenAutoIsAsked) {
    const DetectionCase& c = GetParam();
    // Every expected kind here has a Description chunk, so kind.description is never null.
    const KindCase& kind = kKindCases[c.expected - 1];
    Conversion converted = ConvertBytes(Png({Ihdr(c.width, c.height), Iend()}), c.asked);
    EXPECT_EQ(converted.result, c.expected);
    EXPECT_TRUE(SameBytes(converted.file,
                          Png({Ihdr(c.width, c.height), DescriptionChunk(kind.description), SoftwareChunk(), Iend()})));
}

// Names an instance such as 162x248Kind0.
INSTANTIATE_TEST_SUITE_P(Sizes, ConvertFileDetection, ::testing::ValuesIn(kDetectionCases), [](const auto& instance) {
    return std::to_string(instance.param.width) + "x" + std::to_string(instance.param.height) + "Kind" +
           std::to_string(instance.param.asked);
});

}  // namespace
}  // namespace norvaldi
