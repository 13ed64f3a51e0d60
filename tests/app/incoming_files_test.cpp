/*
 * Tests SortIncomingFiles, which sorts the paths the program receives into list entries, one icon
 * file for the icon tool, and folders that hold no PNG files. Each test builds real files, folders
 * and a named pipe in its own temporary directory, then compares the fields of the returned
 * TIncomingFiles. A .sli name in any letter case marks a path as an icon file, and so does
 * icon-file content under another name. The last icon file wins and earlier ones are dropped. A
 * .png name is listed without being read, and a folder is replaced by the PNG files directly
 * inside it, sorted by name.
 */
#include "app/incoming_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/png_chunks.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using testing::BytesOf;

// Gives each test a fresh temporary directory; Write and Folder return full paths inside it, so
// expectations compare exact strings.
class IncomingFilesTest : public ::testing::Test {
protected:
    // Content defaults to empty, which is enough wherever only the name decides the outcome.
    std::string Write(const std::string& name, const std::string& content = "") {
        testing::WriteBytes(dir.File(name), BytesOf(content));
        return dir.File(name);
    }
    // create_directories also makes missing parents, so a nested name such as "icons/deeper.png"
    // can be made in one call.
    std::string Folder(const std::string& name) {
        std::filesystem::create_directories(dir.File(name));
        return dir.File(name);
    }

    testing::TempDir dir;
};

TEST_F(IncomingFilesTest, IconFilesGoToTheIconToolTheLastOneWinningAndTheRestToTheList) {
    // Content that marks a file as an icon file when read, so a path whose name is neither .png
    // nor .sli still reaches the icon tool.
    const std::string iconMagic = "SANYO-DLDATA and the rest";
    const std::string a = Write("a.png");
    const std::string first = Write("first.sli");
    const std::string notes = Write("notes.txt", "text");
    const std::string upper = Write("SECOND.SLI");
    const std::string unnamed = Write("download", iconMagic);
    const std::string pngNamed = Write("named.png", iconMagic);  // a PNG name is taken at its word, unread
    // Neither missing path is created: missing.png is still listed, and missing.sli is still
    // chosen as the icon file by its name alone.
    const std::string missingPng = dir.File("missing.png");
    const std::string missingSli = dir.File("missing.sli");
    const std::string pipe = dir.File("pipe");  // read to see whether it is an icon file, it would never answer
    // The {pipe, a} case expects the FIFO back as a plain list entry; it passes without hanging
    // only if the FIFO is never opened for reading.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // One row per call: the paths given, the ListEntries expected in order, and the expected
    // IconFile or nullopt.
    struct Case {
        std::vector<std::string> paths;
        std::vector<std::string> listEntries;
        std::optional<std::string> iconFile;
    };
    // Duplicates stay in place; "SECOND.SLI" shows an upper-case extension counts and the later
    // icon file replaces first.sli; a relative name and "-" pass through unchanged.
    const Case cases[] = {
        {{}, {}, std::nullopt},
        {{a, notes, a}, {a, notes, a}, std::nullopt},
        {{first, a}, {a}, first},
        {{first, a, upper, notes}, {a, notes}, upper},
        {{a, unnamed}, {a}, unnamed},
        {{pngNamed}, {pngNamed}, std::nullopt},
        {{missingPng, missingSli}, {missingPng}, missingSli},  // loading it reports what is wrong
        {{"relative.png", "-"}, {"relative.png", "-"}, std::nullopt},
        {{pipe, a}, {pipe, a}, std::nullopt},
    };
    // The path count in the failure message is the only label each case gets.
    for (const Case& c : cases) {
        const TIncomingFiles incoming = SortIncomingFiles(c.paths);
        EXPECT_EQ(incoming.ListEntries, c.listEntries) << c.paths.size() << " paths";
        EXPECT_EQ(incoming.IconFile, c.iconFile) << c.paths.size() << " paths";
    }
}

TEST_F(IncomingFilesTest, AFolderGivesThePngFilesDirectlyInsideItSortedByName) {
    const std::string icons = Folder("icons");
    for (const char* name : {"b.png", "A.PNG", "a.png", "c.sli", "notes.txt", "10.png", "2.png"}) {
        testing::WriteBytes(icons + "/" + name, BytesOf("x"));
    }
    // inner.png sits below this subfolder and must not appear, so the expansion covers one level
    // only.
    Folder("icons/deeper.png");  // a folder, however it is named
    testing::WriteBytes(icons + "/deeper.png/inner.png", BytesOf("x"));
    Folder("empty");
    const std::string before = Write("before.png");

    // The order is byte-wise: '1' sorts before '2', so "10.png" precedes "2.png", and upper-case
    // "A.PNG" precedes "a.png".
    const std::vector<std::string> inIcons = {"10.png", "2.png", "A.PNG", "a.png", "b.png"};
    std::vector<std::string> expected = {before};
    for (const std::string& name : inIcons) expected.push_back(icons + "/" + name);
    expected.push_back(before);
    // The empty folder adds nothing, and before.png, given twice around the folder, appears at
    // both places.
    EXPECT_EQ(SortIncomingFiles({before, icons, dir.File("empty"), before}).ListEntries, expected);

    std::vector<std::string> throughSlash;
    for (const std::string& name : inIcons) throughSlash.push_back(icons + "/" + name);
    // The trailing slash must not double in the joined paths: entries still read icons + "/" +
    // name.
    EXPECT_EQ(SortIncomingFiles({icons + "/"}).ListEntries, throughSlash) << "a folder given with its slash";
}

// Expects FoldersWithoutPng to name, in the order given, each folder that contributes no PNG file,
// while folders that do contribute add their files to ListEntries.
TEST_F(IncomingFilesTest, FoldersWithoutPngFilesAreNamedForTheLogInTheirOrder) {
    const std::string empty = Folder("empty");
    const std::string notes = Folder("notes");
    testing::WriteBytes(notes + "/notes.txt", BytesOf("x"));
    Folder("notes/inner.png");  // a folder is no PNG file, however it is named
    const std::string icons = Folder("icons");
    testing::WriteBytes(icons + "/a.png", BytesOf("x"));

    const TIncomingFiles incoming = SortIncomingFiles({notes, icons, empty});
    // icons is missing here because it holds a.png, which goes to ListEntries instead.
    EXPECT_EQ(incoming.FoldersWithoutPng, (std::vector<std::string>{notes, empty}));
    EXPECT_EQ(incoming.ListEntries, std::vector<std::string>{icons + "/a.png"});
}

// Expects a folder that cannot be opened to come back unexpanded as one list entry.
TEST_F(IncomingFilesTest, AFolderThatCannotBeReadIsListedAsItIs) {
    const std::string locked = Folder("locked");
    testing::WriteBytes(locked + "/a.png", BytesOf("x"));
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(locked.c_str(), 0);
    // Runs in a child that drops its privileges, since a privileged process could read a mode-0
    // folder anyway; it returns 2 if dropping fails and 1 if the result differs. The parent
    // restores the folder's mode afterwards so the temporary directory can be removed.
    const int status = testing::RunInChild([&] {
        if (!testing::BecomeUnprivileged()) return 2;
        return SortIncomingFiles({locked}).ListEntries == std::vector<std::string>{locked} ? 0 : 1;
    });
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(status, 0) << "2: could not drop the privileges to try";
}

}  // namespace
}  // namespace norvaldi
