#include "platform/zeroed_memory.h"

#include <cstddef>

#include <gtest/gtest.h>

#include "support/peak_memory.h"

namespace norvaldi {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Small blocks come from the heap, large ones from the kernel; both must read zero, copy deeply
// and keep every byte, the odd sizes around the page boundaries included.
TEST(ZeroedMemory, ReadsZeroAndCopiesDeeplyAtEverySize) {
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{4095}, 4 * kMiB - 1, 4 * kMiB, 4 * kMiB + 1, 9 * kMiB + 3}) {
        ZeroedMemory block(size);
        ASSERT_EQ(block.Size(), size);
        const std::size_t places[] = {0, size / 2, size - 1};
        for (const std::size_t at : places) EXPECT_EQ(block.Data()[at], 0) << size << " at " << at;
        for (const std::size_t at : places) block.Data()[at] = 0x5A;
        const ZeroedMemory copy(block);
        block.Data()[size - 1] = 0x11;
        for (const std::size_t at : places) EXPECT_EQ(copy.Data()[at], 0x5A) << size << " at " << at;
        if (size > 2) {
            EXPECT_EQ(copy.Data()[1], 0) << size;
        }
    }
}

// A header may claim a picture far larger than its data: the claim costs address space, and
// memory only where bytes are written.
TEST(ZeroedMemory, TakesMemoryOnlyWhereWritten) {
    if (!testing::kMemoryIsThePrograms) GTEST_SKIP() << "the sanitizer's shadow memory counts as the program's";
    const long before = testing::ProcessMemoryKiB("VmRSS");
    ZeroedMemory block(1024 * kMiB);
    for (std::size_t at = 0; at < block.Size(); at += 256 * kMiB) block.Data()[at] = 1;
    const long grown = testing::ProcessMemoryKiB("VmRSS") - before;
    // Four bytes written: at most a huge page each, not the gigabyte.
    EXPECT_LT(grown, 4 * 2 * 1024 + 1024);
}

}  // namespace
}  // namespace norvaldi
