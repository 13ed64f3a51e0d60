/*
 * Checks the bytes AppendChunk writes for an empty IEND chunk and a three-byte tEXt chunk.
 */
#include <gtest/gtest.h>

#include "platform/stream.h"
#include "support/png_chunks.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi {
namespace {

using testing::Bytes;

TEST(AppendChunk, WritesLengthTypeDataAndCrcBigEndian) {
    TMemoryStream output;
    const std::uint8_t end[] = {'I', 'E', 'N', 'D'};
    // The buffer holds the type and then the data, and the count is the data's length, so 0 writes
    // only the length, the type and the CRC.
    AppendChunk(output, end, 0);
    const std::uint8_t text[] = {'t', 'E', 'X', 't', 'a', 0, 'b'};
    AppendChunk(output, text, 3);
    Bytes written(output.Memory(), output.Memory() + output.Size());
    EXPECT_EQ(written, testing::Concat({{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82},
                                        testing::Chunk("tEXt", {'a', 0, 'b'})}));
}

}  // namespace
}  // namespace norvaldi
