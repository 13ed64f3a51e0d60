/*
 * Checks GetLineSize, the byte length of one bitmap row padded to a multiple of four, and -1 where
 * the width or bit count is negative or the size exceeds 32 bits.
 */
#include "platform/pixel_format.h"

#include <gtest/gtest.h>

namespace norvaldi {
namespace {

struct LineSizeCase {
    std::int32_t width;
    std::int32_t bits;
    std::int32_t bytes;
};

TEST(GetLineSize, PadsRowsToFourBytesAndRefusesRowsThatDoNotFit) {
    // For 33 one-bit pixels, 33 bits round up to two 32-bit words, so 8 bytes.
    const LineSizeCase cases[] = {
        {1, 1, 4},
        {4, 8, 4},
        {5, 8, 8},
        {3, 24, 12},
        {10, 4, 8},
        {0, 24, 0},
        {9, 1, 4},
        {33, 1, 8},
        {100'000'000, 24, 300'000'000},  // the product passes 2^31 and must not wrap
        {0x7FFFFFF0, 1, 0x10000000},
        {0x7FFFFFFF, 32, -1},  // 8 GiB: no 32-bit row size
        {-1, 8, -1},
        {8, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetLineSize(c.width, c.bits), c.bytes) << c.width << " x " << c.bits;
    }
}

}  // namespace
}  // namespace norvaldi
