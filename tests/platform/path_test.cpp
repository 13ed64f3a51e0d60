/*
 * Checks the path helpers on slash-separated strings: the folder, name and extension of a path,
 * changing the extension, and lowercasing that touches only ASCII letters.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

namespace norvaldi {
namespace {

// One input path and the folder that ExtractFileDir should give for it.
struct FolderCase {
    const char* path;
    const char* folder;
};

TEST(Path, ExtractFileDirDropsTheLastSeparatorButKeepsTheRoot) {
    // A file at the root keeps "/" as its folder, a bare name gives an empty folder, and a
    // trailing separator loses only that separator.
    const FolderCase cases[] = {
        {"/home/user/a.png", "/home/user"},
        {"/a.png", "/"},
        {"a.png", ""},
        {"", ""},
        {"relative/dir/b.png", "relative/dir"},
        {"/home/user/", "/home/user"},
        {"dir//c.png", "dir//"},
        {"//c.png", "//"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractFileDir(c.path), c.folder) << c.path;
}

TEST(Path, FileNameAndExtensionLookOnlyAtTheLastComponent) {
    EXPECT_EQ(ExtractFileName("/a/b.c/icon.PNG"), "icon.PNG");
    EXPECT_EQ(ExtractFileName("icon"), "icon");
    EXPECT_EQ(ExtractFileName("/a/"), "");
    EXPECT_EQ(ExtractFileExt("/a/b.c/icon.PNG"), ".PNG");
    EXPECT_EQ(ExtractFileExt("/a/b.c/icon"), "");
    EXPECT_EQ(ExtractFileExt("archive.tar.gz"), ".gz");
    // A leading dot counts as the extension, so a hidden name is all extension.
    EXPECT_EQ(ExtractFileExt(".hidden"), ".hidden");
}

TEST(Path, ChangeFileExtReplacesOrAppends) {
    EXPECT_EQ(ChangeFileExt("/a/sheet.png", ".sli"), "/a/sheet.sli");
    EXPECT_EQ(ChangeFileExt("/a.d/sheet", ".sli"), "/a.d/sheet.sli");
    // An empty extension removes only the last one and appends nothing.
    EXPECT_EQ(ChangeFileExt("x.tar.gz", ""), "x.tar");
}

TEST(Path, LowerCaseTouchesOnlyAsciiLetters) {
    EXPECT_EQ(LowerCase("ICON.PNG"), "icon.png");
    EXPECT_EQ(LowerCase("アイコン.SLI"), "アイコン.sli");
}

}  // namespace
}  // namespace norvaldi
