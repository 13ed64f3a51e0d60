/*
 * Tests TBufferedReadStream over a TMemoryStream whose byte n holds n, so every byte read shows
 * its own position. One test mixes small and large reads with forward skips through a 16-byte
 * buffer; the other checks the starting position, absolute seeks and the end.
 */
#include "platform/buffered_stream.h"

#include <numeric>

#include <gtest/gtest.h>

namespace norvaldi {
namespace {

using Bytes = std::vector<std::uint8_t>;

TMemoryStream& Filled(TMemoryStream& stream, std::size_t size) {
    Bytes bytes(size);
    // iota on uint8_t wraps after 255; the 240- and 100-byte sources stay below that, so values
    // equal positions.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(size));
    stream.SetPosition(0);
    return stream;
}

// Reads the source in steps through a small buffer, skipping between reads, and checks every
// byte against its position: buffer refills, direct large reads and skips must all agree.
TEST(BufferedReadStream, ReadsAndSkipsLikeTheSourceItself) {
    struct Step {
        std::int64_t read;
        std::int64_t skip;
    };
    // Traced, positions run 3, 10, 30, 61, 75, 140, 142, then a skip reaches 242, past the
    // 240-byte end, so the final 16-byte read returns 0; the 20- and 64-byte reads exceed the
    // buffer.
    const Step steps[] = {{3, 0}, {5, 2}, {20, 0}, {1, 30}, {7, 7}, {64, 1}, {2, 100}, {16, 0}};
    TMemoryStream source;
    Filled(source, 240);
    TBufferedReadStream stream(source, 16);
    std::int64_t expected = 0;
    for (const Step& step : steps) {
        Bytes out(static_cast<std::size_t>(step.read));
        std::int64_t n = stream.Read(out.data(), step.read);
        // Bytes left before the end, clamped to 0 once a skip has passed it.
        std::int64_t available = std::max<std::int64_t>(0, std::min(step.read, 240 - expected));
        ASSERT_EQ(n, available) << "at " << expected;
        for (std::int64_t i = 0; i < n; ++i) EXPECT_EQ(out[i], static_cast<std::uint8_t>(expected + i));
        expected += n;
        EXPECT_EQ(stream.Position(), expected);
        stream.Seek(step.skip, TSeekOrigin::soCurrent);
        expected += step.skip;
    }
}

TEST(BufferedReadStream, StartsAtTheSourcesPositionAndSeeksAbsolutely) {
    TMemoryStream source;
    Filled(source, 100);
    source.SetPosition(10);
    // The buffered stream begins at the source's current position, 10, not at 0.
    TBufferedReadStream stream(source, 8);
    std::uint8_t byte = 0;
    ASSERT_EQ(stream.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 10);
    stream.SetPosition(50);
    ASSERT_EQ(stream.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 50);
    // Seeking 0 from soEnd returns the source size, and a read there yields 0 bytes.
    EXPECT_EQ(stream.Seek(0, TSeekOrigin::soEnd), 100);
    EXPECT_EQ(stream.Read(&byte, 1), 0);
}

}  // namespace
}  // namespace norvaldi
