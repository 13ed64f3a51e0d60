#include "platform/stream.h"

#include <gtest/gtest.h>

#include "platform/exceptions.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using testing::Bytes;
using testing::TempDir;

TEST(MemoryStream, ReadsWhatWasWrittenAndStopsAtTheEnd) {
    TMemoryStream stream;
    const std::uint8_t data[] = {1, 2, 3, 4, 5};
    stream.WriteBuffer(data, 5);
    EXPECT_EQ(stream.Size(), 5);
    stream.SetPosition(3);
    std::uint8_t out[4] = {};
    EXPECT_EQ(stream.Read(out, 4), 2);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(stream.Read(out, 4), 0);
    stream.SetPosition(4);
    EXPECT_THROW(stream.ReadBuffer(out, 2), EReadError);
}

TEST(MemoryStream, WritingPastTheEndGrowsWithZeros) {
    TMemoryStream stream;
    stream.Seek(3, TSeekOrigin::soBeginning);
    const std::uint8_t byte = 9;
    stream.WriteBuffer(&byte, 1);
    ASSERT_EQ(stream.Size(), 4);
    EXPECT_EQ(stream.Memory()[0], 0);
    EXPECT_EQ(stream.Memory()[3], 9);
}

TEST(FileStream, SaveAndLoadRoundTrip) {
    TempDir dir;
    TMemoryStream out;
    const std::uint8_t data[] = {0x89, 'P', 'N', 'G'};
    out.WriteBuffer(data, 4);
    out.SaveToFile(dir.File("a.bin"));
    TMemoryStream in;
    in.LoadFromFile(dir.File("a.bin"));
    ASSERT_EQ(in.Size(), 4);
    EXPECT_EQ(Bytes(in.Memory(), in.Memory() + 4), Bytes(data, data + 4));
}

TEST(FileStream, OpenErrorsNameTheFile) {
    TempDir dir;
    try {
        TFileStream stream(dir.File("missing.png"), fmOpenRead | fmShareDenyWrite);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.png"), std::string::npos);
    }
    EXPECT_THROW(TFileStream(dir.File("no/such/folder.png"), fmCreate), EFCreateError);
    try {
        TFileStream stream(dir.File("no/x.png"), fmCreate);
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "ファイル " + dir.File("no/x.png") + " を作成できません");
    }
}

TEST(FileStream, AFolderCannotBeOpenedAsAFile) {
    TempDir dir;
    EXPECT_THROW(TFileStream(dir.path().string(), fmOpenRead | fmShareDenyWrite), EFOpenError);
}

TEST(FileStream, DenyWriteReadersShareButKeepWritersOut) {
    TempDir dir;
    testing::WriteBytes(dir.File("f"), {1, 2, 3});
    TFileStream reader(dir.File("f"), fmOpenRead | fmShareDenyWrite);
    EXPECT_NO_THROW(TFileStream(dir.File("f"), fmOpenRead | fmShareDenyWrite));
    EXPECT_THROW(TFileStream(dir.File("f"), fmOpenWrite | fmShareExclusive), EFOpenError);
    EXPECT_THROW(TFileStream(dir.File("f"), fmCreate), EFCreateError);
}

TEST(FileStream, AWriterKeepsDenyWriteReadersOut) {
    TempDir dir;
    testing::WriteBytes(dir.File("f"), {1, 2, 3});
    TFileStream writer(dir.File("f"), fmOpenReadWrite | fmShareExclusive);
    EXPECT_THROW(TFileStream(dir.File("f"), fmOpenRead | fmShareDenyWrite), EFOpenError);
    EXPECT_NO_THROW(TFileStream(dir.File("f"), fmOpenRead | fmShareDenyNone));
}

}  // namespace
}  // namespace norvaldi
