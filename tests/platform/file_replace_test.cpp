#include "platform/file_replace.h"

#include <sys/stat.h>

#include <filesystem>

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
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(ReplaceFileAtomically, AFileWithTheLongestNameAllowedIsReplaced) {
    TempDir dir;
    std::string file = dir.File(std::string(255 - 4, 'n') + ".png");
    WriteBytes(file, {1});
    Replace(file, {2, 3});
    EXPECT_EQ(ReadBytes(file), (Bytes{2, 3}));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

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
    EXPECT_EQ(ReadBytes(file), (Bytes{1, 2, 3}));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(ReplaceFileAtomically, AWriteFailingPartWayLeavesTheOriginalAndNoTemporaryFile) {
    TempDir dir;
    std::string file = dir.File("big.png");
    Bytes original(3000, 0xAB);
    WriteBytes(file, original);
    int status = testing::RunInChild([&] {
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

}  // namespace
}  // namespace norvaldi
