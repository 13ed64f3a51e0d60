/*
 * Checks Crc32 against known check values and against zlib's crc32. It also checks the running
 * UpdateCrc32 form split across two parts, its handling of zero and negative lengths, and
 * AppendChunk's chunk layout.
 */
#include <zlib.h>

#include <random>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/stream.h"
#include "support/png_chunks.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi {
namespace {

using testing::Bytes;

std::uint32_t Crc32Of(std::string_view text) {
    return Crc32(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::int32_t>(text.size()));
}

TEST(Crc32, GivesTheKnownValues) {
    EXPECT_EQ(Crc32Of(""), 0x00000000u);
    EXPECT_EQ(Crc32Of("IEND"), 0xAE426082u);
    // The standard CRC-32 check value for these nine digits.
    EXPECT_EQ(Crc32Of("123456789"), 0xCBF43926u);
}

TEST(Crc32, AgreesWithZlibOnRandomData) {
    // A fixed seed gives the same data on every run.
    std::mt19937 random(20240611);
    // Sizes run from one byte to over 100,000, odd as well as even, so the two halves below can
    // differ in length.
    for (std::size_t size : {1u, 3u, 255u, 4096u, 100003u}) {
        Bytes data(size);
        for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
        auto zlibCrc = static_cast<std::uint32_t>(crc32(0L, data.data(), static_cast<uInt>(size)));
        EXPECT_EQ(Crc32(data.data(), static_cast<std::int32_t>(size)), zlibCrc) << size << " bytes";

        // The running form continues where a part left off.
        auto half = static_cast<std::int32_t>(size / 2);
        // The running form starts from all ones and is complemented at the end; for one byte the
        // first part is empty.
        std::uint32_t running = UpdateCrc32(0xFFFFFFFFu, data.data(), half);
        running = UpdateCrc32(running, data.data() + half, static_cast<std::int32_t>(size) - half);
        EXPECT_EQ(~running, zlibCrc) << size << " bytes in two parts";
    }
}

TEST(Crc32, ANonPositiveLengthLeavesTheRunningValue) {
    const std::uint8_t byte = 7;
    EXPECT_EQ(UpdateCrc32(0x12345678u, &byte, 0), 0x12345678u);
    EXPECT_EQ(UpdateCrc32(0x12345678u, &byte, -5), 0x12345678u);
}

TEST(AppendChunk, WritesLengthTypeDataAndCrcBigEndian) {
    TMemoryStream output;
    const std::uint8_t end[] = {'I', 'E', 'N', 'D'};
    // Length 0 gives twelve bytes, with the CRC taken over the type alone, 0xAE426082 as checked
    // above.
    AppendChunk(output, end, 0);
    const std::uint8_t text[] = {'t', 'E', 'X', 't', 'a', 0, 'b'};
    AppendChunk(output, text, 3);
    Bytes written(output.Memory(), output.Memory() + output.Size());
    EXPECT_EQ(written, testing::Concat({{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82},
                                        testing::Chunk("tEXt", {'a', 0, 'b'})}));
}

}  // namespace
}  // namespace norvaldi
