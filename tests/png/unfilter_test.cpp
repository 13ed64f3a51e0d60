#include "png/rows/unfilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "reference_filters.h"

namespace norvaldi {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ReferenceUnfilter;

// Row lengths in pixels: a single pixel, odd widths, and widths on both sides of the 16-byte
// blocks the vector loops work in.
constexpr std::size_t kPixelCounts[] = {1, 2, 3, 5, 7, 15, 16, 17, 31, 33, 64, 101, 257};

// Uniform bytes, and bytes from a few values near 0, 128 and 255, which make the Paeth
// distances tie and the sums wrap.
enum class Content { Uniform, FewValues };

Bytes RandomBytes(std::mt19937& random, std::size_t n, Content content) {
    static constexpr std::uint8_t kFew[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
    Bytes bytes(n);
    for (std::uint8_t& byte : bytes)
        byte = content == Content::Uniform ? static_cast<std::uint8_t>(random()) : kFew[random() % std::size(kFew)];
    return bytes;
}

// Rows in allocations of exactly their length, so that a read or write past the end shows
// under the address sanitizer.
std::unique_ptr<std::uint8_t[]> ExactCopy(const Bytes& bytes) {
    auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return copy;
}

using UnfilterCase = std::tuple<int, std::size_t, UnfilterInstructions>;

class UnfilterRowAgainstReference : public ::testing::TestWithParam<UnfilterCase> {};

TEST_P(UnfilterRowAgainstReference, MatchesTheStandardsDefinitionForEveryLength) {
    const auto type = static_cast<std::uint8_t>(std::get<0>(GetParam()));
    const std::size_t bpp = std::get<1>(GetParam());
    const UnfilterInstructions instructions = std::get<2>(GetParam());
    std::mt19937 random(static_cast<unsigned>(type * 100 + bpp));
    for (Content content : {Content::Uniform, Content::FewValues}) {
        for (std::size_t pixels : kPixelCounts) {
            // A whole number of pixels, and one byte more, which a broken record could ask for.
            for (std::size_t n : {pixels * bpp, pixels * bpp + 1}) {
                const Bytes row = RandomBytes(random, n, content);
                const Bytes prior = RandomBytes(random, n, content);
                Bytes expected = row;
                ReferenceUnfilter(type, expected.data(), prior.data(), n, bpp);
                auto actual = ExactCopy(row);
                auto exactPrior = ExactCopy(prior);
                ASSERT_TRUE(UnfilterRowWith(instructions, type, actual.get(), exactPrior.get(), n, bpp));
                ASSERT_EQ(Bytes(actual.get(), actual.get() + n), expected)
                    << "n " << n << (content == Content::Uniform ? " uniform" : " few values");
                ASSERT_EQ(Bytes(exactPrior.get(), exactPrior.get() + n), prior) << "prior row changed";
            }
        }
    }
}

std::string FilterCaseName(const ::testing::TestParamInfo<UnfilterCase>& info) {
    static const char* const kNames[] = {"None", "Sub", "Up", "Average", "Paeth"};
    const char* instructions = std::get<2>(info.param) == UnfilterInstructions::Newest ? "_Newest" : "_Sse2";
    return std::string(kNames[std::get<0>(info.param)]) + "_Bpp" + std::to_string(std::get<1>(info.param)) +
           instructions;
}

// 1 to 8 are the pixel sizes of PNG; 5 and 12 run the loops for sizes known only at run time.
// Each runs with the newest instructions the processor has and with SSE2 alone.
INSTANTIATE_TEST_SUITE_P(
    FilterTypesAndPixelSizes, UnfilterRowAgainstReference,
    ::testing::Combine(::testing::Range(0, 5), ::testing::Values<std::size_t>(1, 2, 3, 4, 6, 8, 5, 12),
                       ::testing::Values(UnfilterInstructions::Newest, UnfilterInstructions::Sse2)),
    FilterCaseName);

TEST(UnfilterRow, FirstRowOfAPassFiltersAgainstZeros) {
    // With a zero prior row, Up leaves the bytes as they are and Paeth and Average act as Sub
    // and as Sub with half the left byte.
    const Bytes row = {10, 20, 30, 40, 250, 10, 5, 6};
    const Bytes zeros(row.size(), 0);
    struct Case {
        std::uint8_t type;
        Bytes expected;
    };
    const Case cases[] = {
        {kRowFilterUp, row},
        {kRowFilterSub, {10, 20, 30, 40, 4, 30, 35, 46}},
        {kRowFilterPaeth, {10, 20, 30, 40, 4, 30, 35, 46}},
        {kRowFilterAverage, {10, 20, 30, 40, 255, 20, 20, 26}},
    };
    for (const Case& c : cases) {
        Bytes actual = row;
        ASSERT_TRUE(UnfilterRow(c.type, actual.data(), zeros.data(), actual.size(), 4));
        EXPECT_EQ(actual, c.expected) << "type " << int{c.type};
    }
}

TEST(UnfilterRow, AnUnknownFilterTypeIsRefusedAndLeavesTheRowAlone) {
    const Bytes row = {1, 2, 3, 4, 5, 6};
    const Bytes prior = {9, 9, 9, 9, 9, 9};
    for (int type : {5, 6, 127, 255}) {
        Bytes actual = row;
        EXPECT_FALSE(UnfilterRow(static_cast<std::uint8_t>(type), actual.data(), prior.data(), actual.size(), 3))
            << type;
        EXPECT_EQ(actual, row) << type;
    }
}

TEST(UnfilterRow, APixelSizeOfZeroCountsAsOneByte) {
    Bytes row = {1, 1, 1, 1};
    const Bytes prior(row.size(), 0);
    ASSERT_TRUE(UnfilterRow(kRowFilterSub, row.data(), prior.data(), row.size(), 0));
    EXPECT_EQ(row, (Bytes{1, 2, 3, 4}));
}

}  // namespace
}  // namespace norvaldi
