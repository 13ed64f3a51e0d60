/*
 * Checks that ReplaceFileAtomically and TAtomicFileStream replace a file whole or not at all.
 * Writes go to a temporary file whose name appears only on Commit. The tests check kept permission
 * bits, links, hard links, write and permission failures, and refused targets. Most end with
 * EntryCount to show that no temporary file is left beside the target. Cases that need an
 * unprivileged user, a file size limit or a umask run in a child process, so the test process
 * itself keeps its identity and limits.
 */
#include "platform/file_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error_text.h"
#include "platform/exceptions.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Passes the byte vector to ReplaceFileAtomically as a pointer and a 64-bit length.
void Replace(const std::string& fileName, const Bytes& bytes) {
    ReplaceFileAtomically(fileName, bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

TEST(ReplaceFileAtomically, ReplacesTheContentAndKeepsThePermissionBits) {
    TempDir dir;
    std::string file = dir.File("a.png");
    WriteBytes(file, Bytes(100, 7));
    ::chmod(file.c_str(), 0640);
    Replace(file, {1, 2, 3});
    EXPECT_EQ(ReadBytes(file), (Bytes{1, 2, 3}));
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // 0640 was set before the replace, and the new content must carry the same mode.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// 251 n characters plus ".png" make a 255-byte name; the replace must still work on it and leave
// one entry.
TEST(ReplaceFileAtomically, AFileWithTheLongestNameAllowedIsReplaced) {
    TempDir dir;
    std::string file = dir.File(std::string(255 - 4, 'n') + ".png");
    WriteBytes(file, {1});
    Replace(file, {2, 3});
    EXPECT_EQ(ReadBytes(file), (Bytes{2, 3}));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// The replace goes through the link: the link stays a link, and target.png gets the new bytes.
TEST(ReplaceFileAtomically, ALinkStaysALinkAndItsTargetIsReplaced) {
    TempDir dir;
    WriteBytes(dir.File("target.png"), {9});
    std::filesystem::create_symlink("target.png", dir.path() / "link.png");
    Replace(dir.File("link.png"), {4, 5});
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.png"));
    EXPECT_EQ(ReadBytes(dir.File("target.png")), (Bytes{4, 5}));
}

TEST(ReplaceFileAtomically, AFileTheUserMayNotWriteIsRefusedAndUntouched) {
    TempDir dir;
    std::string file = dir.File("locked.png");
    WriteBytes(file, {1, 2, 3});
    ::chmod(dir.path().c_str(), 0777);
    ::chmod(file.c_str(), 0444);
    if (!testing::UnprivilegedUserMay(dir.path(), W_OK | X_OK)) {
        GTEST_SKIP() << "the unprivileged user cannot reach the temporary folder " << dir.path().parent_path();
    }
    // The child returns 2 if it cannot drop root, 3 if the messages are wrong, 1 if nothing was
    // thrown, and 0 if the expected error was thrown with the right text.
    int status = testing::RunInChild([&] {
        if (!testing::BecomeUnprivileged()) return 2;
        try {
            Replace(file, {7, 7});
        } catch (const EFCreateError& e) {
            const bool said = ErrorText(e, Language::Japanese) == "ファイル " + file + " を作成できません" &&
                              ErrorText(e, Language::English) == file + ": cannot create file: Permission denied";
            return said ? 0 : 3;
        }
        return 1;
    });
    ASSERT_NE(status, 2) << "cannot drop root's privileges here";
    EXPECT_EQ(status, 0);
    // The parent reads the file after the child has finished, so the check sees what the refused
    // replace left behind.
    EXPECT_EQ(ReadBytes(file), (Bytes{1, 2, 3}));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(ReplaceFileAtomically, AWriteFailingPartWayLeavesTheOriginalAndNoTemporaryFile) {
    TempDir dir;
    std::string file = dir.File("big.png");
    Bytes original(3000, 0xAB);
    WriteBytes(file, original);
    int status = testing::RunInChild([&] {
        // The 1024-byte limit applies only inside the child; the 3000-byte original already exists
        // and is only read, and the 5000-byte replacement cannot be written in full.
        testing::LimitFileSize(1024);
        try {
            Replace(file, Bytes(5000, 0xCD));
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

TEST(ReplaceFileAtomically, AFolderTheUserMayNotWriteRefusesTheReplaceAndLeavesTheFile) {
    TempDir dir;
    std::string file = dir.File("sheet.png");
    WriteBytes(file, {1, 2, 3});
    ::chmod(file.c_str(), 0666);  // the file itself may be written, only no new name may be made beside it
    ::chmod(dir.path().c_str(), 0555);
    // The folder is put back to 0755 before skipping, so it is not left read-only.
    if (!testing::UnprivilegedUserMay(dir.path(), X_OK)) {
        ::chmod(dir.path().c_str(), 0755);
        GTEST_SKIP() << "the unprivileged user cannot reach the temporary folder " << dir.path().parent_path();
    }
    const int status = testing::RunInChild([&] {
        if (!testing::BecomeUnprivileged()) return 2;
        try {
            Replace(file, {7, 7});
        } catch (const EFCreateError&) {
            return 0;
        }
        return 1;
    });
    ::chmod(dir.path().c_str(), 0755);
    ASSERT_NE(status, 2) << "cannot drop root's privileges here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(file), (Bytes{1, 2, 3}));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// --- the stream that replaces a file whole ---

TEST(AtomicFileStream, PiecesOfEverySizeArriveInOrder) {
    // Small pieces fill the stream's buffer; pieces as large as the buffer go straight through.
    const std::vector<std::size_t> pieces = {1, 7, 65535, 2, 65536, 200000, 3, 131072, 1};
    // The pieces add up to 462157 bytes.
    Bytes expected(std::accumulate(pieces.begin(), pieces.end(), std::size_t{0}));
    // i * 7 alone would repeat every 256 bytes; adding i / 251 makes the pattern differ at other
    // offsets, so a piece written at a wrong position shows up as a mismatch.
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    TempDir dir;
    const std::string file = dir.File("out.bmp");
    {
        // The stream lives in its own block, so it is destroyed before the file is read back.
        TAtomicFileStream stream(file);
        std::size_t at = 0;
        for (std::size_t piece : pieces) {
            stream.WriteBuffer(expected.data() + at, static_cast<std::int64_t>(piece));
            at += piece;
        }
        EXPECT_FALSE(std::filesystem::exists(file)) << "the name appears only on commit";
        stream.Commit();
    }
    EXPECT_EQ(ReadBytes(file), expected);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(AtomicFileStream, WithoutCommitTheOldFileStaysAndNothingIsLeftBehind) {
    TempDir dir;
    WriteBytes(dir.File("old.png"), {1, 2, 3});
    {
        TAtomicFileStream replaced(dir.File("old.png"));
        replaced.WriteBuffer(Bytes(100000, 9).data(), 100000);
        // Neither stream is committed, so leaving the block must keep old.png's bytes and leave
        // new.png uncreated.
        TAtomicFileStream created(dir.File("new.png"));
        created.WriteBuffer(Bytes(10, 9).data(), 10);
    }
    EXPECT_EQ(ReadBytes(dir.File("old.png")), (Bytes{1, 2, 3}));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(AtomicFileStream, ANewFileGetsThePermissionBitsOfAPlainCreate) {
    TempDir dir;
    const std::string file = dir.File("new.png");
    // The umask is set only in the child; 0666 masked by 027 gives the 0640 that the parent
    // checks.
    const int status = testing::RunInChild([&] {
        ::umask(027);
        TAtomicFileStream stream(file);
        stream.WriteBuffer("x", 1);
        stream.Commit();
        return 0;
    });
    ASSERT_EQ(status, 0);
    struct stat made {};
    ASSERT_EQ(::stat(file.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0640u);
}

// A device, a FIFO, a folder, a dangling link and a path through a missing folder must each throw
// EFCreateError from the constructor.
TEST(AtomicFileStream, ADeviceAPipeAFolderAndADanglingLinkAreRefused) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0644), 0);
    std::filesystem::create_directory(dir.path() / "folder");
    std::filesystem::create_symlink("gone.png", dir.path() / "dangling.png");
    for (const std::string& name : {std::string("/dev/null"), dir.File("pipe"), dir.File("folder"),
                                    dir.File("dangling.png"), dir.File("no-such-folder/a.png")}) {
        EXPECT_THROW(TAtomicFileStream{name}, EFCreateError) << name;
    }
    // The three entries are the FIFO, the folder and the dangling link that the test made itself.
    EXPECT_EQ(dir.EntryCount(), 3u) << "no temporary file";
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "dangling.png"));
}

// The rename gives the name a new file: another name of the old file keeps the old bytes.
TEST(AtomicFileStream, AnotherHardLinkKeepsTheOldContent) {
    TempDir dir;
    WriteBytes(dir.File("a.png"), {1, 2});
    std::filesystem::create_hard_link(dir.path() / "a.png", dir.path() / "b.png");
    Replace(dir.File("a.png"), {3, 4});
    EXPECT_EQ(ReadBytes(dir.File("a.png")), (Bytes{3, 4}));
    EXPECT_EQ(ReadBytes(dir.File("b.png")), (Bytes{1, 2}));
}

// A rename that fails at the end (here the target became a folder that is not empty) is an
// error, and the new file goes with it.
TEST(AtomicFileStream, AFailedRenameIsAWriteErrorAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string file = dir.File("sheet.png");
    WriteBytes(file, {1, 2, 3});
    TAtomicFileStream stream(file);
    stream.WriteBuffer("new", 3);
    // Between writing and committing, the target is replaced by a folder that is not empty, so the
    // rename in Commit cannot succeed.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    WriteBytes(file + "/inside", {4});
    EXPECT_THROW(stream.Commit(), EWriteError);
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_EQ(ReadBytes(file + "/inside"), (Bytes{4}));
    // The one remaining entry is the sheet.png folder.
    EXPECT_EQ(dir.EntryCount(), 1u) << "no temporary file";
}

}  // namespace
}  // namespace norvaldi
