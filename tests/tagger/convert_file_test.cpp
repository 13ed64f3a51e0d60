#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/error_text.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "support/child_process.h"
#include "tagger/conversion.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi {
namespace {

using namespace testing;

Bytes SmallPng() { return Png({Ihdr(10, 10), TextChunk("Title", "a"), Idat(40), Iend()}); }

TEST(ConvertFile, WhatIsNoRegularFileGives13WithoutBeingRead) {
    // A pipe's open would wait for a writer and a device such as /dev/zero never ends, so
    // neither may be opened; a folder listed as PNG files may hold either under a .png name.
    TempDir dir;
    const std::string pipe = dir.File("pipe.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string device = dir.File("zero.png");
    std::filesystem::create_symlink("/dev/zero", device);
    // The folder itself, a missing name, the pipe and the link to the device all give 13.
    for (const std::string& path : {dir.path().string(), dir.File("missing.png"), pipe, device})
        EXPECT_EQ(ConvertFile(path, kKindAuto, {}), 13) << path;
    // Only the pipe and the link remain, so the conversion left no file behind.
    EXPECT_EQ(dir.EntryCount(), 2u);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST(ConvertFile, ALinkToAPngFileRewritesTheFileItNames) {
    TempDir dir;
    const std::string file = dir.File("sheet.png");
    WriteBytes(file, SmallPng());
    const std::string link = dir.File("link.png");
    std::filesystem::create_symlink(file, link);
    // A 10 x 10 image with the automatic kind converts as a stamp; the link stays a link while its
    // target changes.
    EXPECT_EQ(ConvertFile(link, kKindAuto, {}), kKindStamp);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(ReadBytes(file), SmallPng());
}

TEST(ConvertFile, AFileAnotherProgramWritesGives13AndStaysUntouched) {
    TempDir dir;
    std::string file = dir.File("busy.png");
    WriteBytes(file, SmallPng());
    // Held open with exclusive sharing for the whole conversion, so the converter cannot open the
    // file.
    TFileStream writer(file, fmOpenReadWrite | fmShareExclusive);
    EXPECT_EQ(ConvertFile(file, kKindAuto, {}), 13);
    EXPECT_EQ(ReadBytes(file), SmallPng());
}

TEST(ConvertFile, AFileTheUserMayNotWriteRaisesTheCreateErrorAndStaysUntouched) {
    TempDir dir;
    std::string file = dir.File("locked.png");
    WriteBytes(file, SmallPng());
    ::chmod(dir.path().c_str(), 0777);
    ::chmod(file.c_str(), 0444);
    // The folder was opened to everyone and the file made read-only above; if the unprivileged
    // user still cannot reach the folder, the check would prove nothing.
    if (!UnprivilegedUserMay(dir.path(), W_OK | X_OK)) {
        GTEST_SKIP() << "the unprivileged user cannot reach the temporary folder " << dir.path().parent_path();
    }
    // The lambda returns 2 when privileges cannot be dropped, 3 when the error texts differ, 1
    // when no exception came and 0 when all matched.
    int status = RunInChild([&] {
        if (!BecomeUnprivileged()) return 2;
        try {
            ConvertFile(file, kKindAuto, {});
        } catch (const EFCreateError& e) {
            const bool said = ErrorText(e, Language::Japanese) == "ファイル " + file + " を作成できません" &&
                              ErrorText(e, Language::English) == file + ": cannot create file: Permission denied";
            return said ? 0 : 3;
        }
        return 1;
    });
    ASSERT_NE(status, 2) << "cannot drop root's privileges here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(file), SmallPng());
    // One entry means no temporary file is left after the failed create.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(ConvertFile, AWriteFailingPartWayRaisesTheWriteErrorAndLeavesTheOriginalAlone) {
    TempDir dir;
    std::string file = dir.File("big.png");
    const Bytes original = Png({Ihdr(10, 10), Idat(5000), Iend()});
    WriteBytes(file, original);
    int status = RunInChild([&] {
        // The 5,000-byte IDAT makes the rewritten file grow past 1,024 bytes, so a write fails
        // part way.
        LimitFileSize(1024);
        try {
            ConvertFile(file, kKindAuto, {});
        } catch (const EWriteError& e) {
            const bool said = ErrorText(e, Language::Japanese) == "ストリームへの書き込みエラー" &&
                              ErrorText(e, Language::English) == file + ": write error: File too large";
            return said ? 0 : 3;
        }
        return 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(file), original);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(ConvertFile, ProcessesMessagesOnceAfterEveryChunkTextChunksIncluded) {
    int calls = 0;
    ConvertHooks hooks{{}, {}, [&] { ++calls; }};
    Conversion converted =
        ConvertBytes(Png({Ihdr(10, 10), TextChunk("Title", "a"), Idat(40), TextChunk("Author", "b"), Idat(40), Iend()}),
                     kKindPlainPng, hooks);
    EXPECT_EQ(converted.result, kKindPlainPng);
    // Six calls match the input's chunks: IHDR, two tEXt, two IDAT and IEND. The inserted Software
    // chunk adds no call.
    EXPECT_EQ(calls, 6);
}

TEST(ConvertFile, AsksForTheCopyrightAtEveryIhdr) {
    bool answers[] = {true, false};
    int asked = 0;
    ConvertHooks hooks{[&] { return answers[asked++ % 2]; }, {}, {}};
    Conversion converted = ConvertBytes(Png({Ihdr(10, 10), Idat(40), Ihdr(10, 10), Iend()}), kKindPlainPng, hooks);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(SameBytes(converted.file, Png({Ihdr(10, 10), CopyrightChunk(), SoftwareChunk(), Idat(40), Ihdr(10, 10),
                                               SoftwareChunk(), Iend()})));
}

// A stop request arrives the way the window makes one: a click handled while messages are
// processed after a chunk; 0 means it was made before the conversion began.
class ConvertFileStop : public ::testing::TestWithParam<int> {};

TEST_P(ConvertFileStop, GivesStoppedAndLeavesTheFileUntouched) {
    const int chunksBeforeStop = GetParam();
    bool stopped = chunksBeforeStop == 0;
    int chunks = 0;
    // Once stopped is set, the || skips the count, so chunks stays at the stop point. Checking it
    // shows the conversion got as far as the stop; with 4 the stop falls after the second IDAT and
    // before IEND.
    ConvertHooks hooks{{}, [&] { return stopped; }, [&] { stopped = stopped || ++chunks == chunksBeforeStop; }};
    const Bytes input = Png({Ihdr(10, 10), TextChunk("Title", "a"), Idat(40), Idat(40), Iend()});
    Conversion converted = ConvertBytes(input, kKindAuto, hooks);
    EXPECT_EQ(converted.result, kResultStopped);
    EXPECT_EQ(converted.file, input);
    EXPECT_EQ(chunks, chunksBeforeStop);
}

// 0 stops before the first chunk; the input has five chunks, so 4 stops before the last one.
INSTANTIATE_TEST_SUITE_P(AfterChunks, ConvertFileStop, ::testing::Values(0, 1, 2, 4));

TEST(ConvertFile, AStopRequestAfterTheLastChunkStillWritesTheFinishedFile) {
    int chunks = 0;
    // The input has two chunks, so the stop query turns true only once IEND is done, and the
    // result must match a conversion without hooks.
    ConvertHooks hooks{{}, [&] { return chunks == 2; }, [&] { ++chunks; }};
    Conversion converted = ConvertBytes(Png({Ihdr(10, 10), Iend()}), kKindPlainPng, hooks);
    Conversion finished = ConvertBytes(Png({Ihdr(10, 10), Iend()}), kKindPlainPng);
    EXPECT_EQ(converted.result, kKindPlainPng);
    EXPECT_EQ(converted.file, finished.file);
}

TEST(ConvertFile, AKindOutsideTheTableIsRefusedBeforeTheFileIsRead) {
    TMemoryStream output;
    // The throw comes before anything reaches the output stream.
    EXPECT_THROW(RewriteTags(SmallPng(), output, kKindCount, {}), std::invalid_argument);
    EXPECT_EQ(output.Size(), 0);
}

}  // namespace
}  // namespace norvaldi
