/*
 * Tests SaveTaggedSheet, which writes a sheet as a PNG file carrying a description chunk that tags
 * it with a kind. It returns that kind, or kResultStopped when the stop hook fires before tagging.
 * The tests parse the written chunks and load the image back through TZYLPNG. They also check that
 * a save failing part way leaves the earlier file in place and nothing else in the directory.
 */
#include "sheet/sheet_file.h"

#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/exceptions.h"
#include "png/image.h"
#include "support/child_process.h"
#include "support/png_chunks.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A sheet of scattered colours, so that its PNG file is larger than a few bytes.
void FillNoisySheet(TBitmap& sheet, int width, int height) {
    sheet.SetPixelFormat(pf24bit);
    sheet.SetSize(width, height);
    // A fixed seed gives the same noise on every run. Each byte is taken from bits 16 and up of
    // the next state of a linear congruential generator.
    std::uint32_t state = 7;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = sheet.ScanLine(y);
        for (int i = 0; i < 3 * width; ++i)
            row[i] = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 16);
    }
}

// KindOfDescriptionChunk takes the chunk's four type bytes followed by its data, so the two are
// joined here. It gives nothing for a chunk that is not a description.
std::optional<std::uint8_t> KindOfDescription(const testing::ParsedChunk& chunk) {
    Bytes typeAndData = testing::BytesOf(chunk.type);
    typeAndData.insert(typeAndData.end(), chunk.data.begin(), chunk.data.end());
    return KindOfDescriptionChunk(typeAndData);
}

TEST(SaveTaggedSheet, WritesTheSheetTaggedForTheKind) {
    TempDir dir;
    TBitmap sheet;
    FillNoisySheet(sheet, 162, 248);
    EXPECT_EQ(SaveTaggedSheet(sheet, dir.File("icons.png"), kKindA3012CA, clNone, ConvertHooks{}), kKindA3012CA);
    const Bytes saved = ReadBytes(dir.File("icons.png"));
    const auto chunks = testing::ParseChunks(saved);
    ASSERT_GT(chunks.size(), 2u);
    // The tag sits in chunk 1, straight after IHDR.
    EXPECT_EQ(KindOfDescription(chunks[1]), kKindA3012CA);
    TBitmap loaded;
    TZYLPNG png;
    png.SetImage(&loaded);
    png.LoadFromFile(dir.File("icons.png"));
    EXPECT_EQ(loaded.Width(), 162);
    // Comparing the last row, at 3 bytes per pixel, shows that the whole image was written.
    EXPECT_EQ(std::memcmp(loaded.ScanLine(247), sheet.ScanLine(247), 3 * 162), 0);
    // Only the saved file remains, with no temporary file beside it.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(SaveTaggedSheet, AStopBeforeTheTagsSavesTheSheetUntagged) {
    TempDir dir;
    TBitmap sheet;
    FillNoisySheet(sheet, 20, 20);
    ConvertHooks stopped;
    stopped.stopped = [] { return true; };
    EXPECT_EQ(SaveTaggedSheet(sheet, dir.File("icons.png"), kKindA3012CA, clNone, stopped), kResultStopped);
    const Bytes saved = ReadBytes(dir.File("icons.png"));
    const std::string types = testing::ChunkTypes(saved);
    // An untagged file holds only IHDR, the image data and IEND.
    EXPECT_TRUE(types.starts_with("IHDR") && types.ends_with("IDAT IEND")) << types;
    for (const auto& chunk : testing::ParseChunks(saved)) EXPECT_EQ(KindOfDescription(chunk), std::nullopt);
}

// The way a full disk stops a save: the file system takes no more after some bytes.
TEST(SaveTaggedSheet, ASaveFailingPartWayLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    const std::string file = dir.File("icons.png");
    const Bytes old(3000, 0x5A);
    WriteBytes(file, old);
    TBitmap sheet;
    FillNoisySheet(sheet, 162, 248);
    // The file size limit is set in a child process so that it does not bind the test itself. The
    // child returns 0 only if the save throws EWriteError. The noisy 162 by 248 sheet has about
    // 120,000 bytes of pixel data, far beyond the 4096-byte limit.
    const int status = testing::RunInChild([&] {
        testing::LimitFileSize(4096);
        try {
            SaveTaggedSheet(sheet, file, kKindA3012CA, clNone, ConvertHooks{});
        } catch (const EWriteError&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

}  // namespace
}  // namespace norvaldi
