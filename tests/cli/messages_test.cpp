/*
 * Checks that failing command lines end with exit status 1 and an exact standard-error message in
 * English and in Japanese. Each case's prepare fills a fresh temporary folder once. The program is
 * then run in that folder under each locale, with only LANG set. The test also checks that
 * standard output stays empty and that the folder holds as many entries afterwards as prepare left
 * in it, so a failed command leaves no partial files behind.
 */
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "platform/bitmap.h"
#include "support/png_chunks.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using namespace testing;

// A command line that fails, run in a folder that prepare filled, and what the program says
// about it on standard error in each language.
struct MessageCase {
    // Printed by PrintTo so that gtest's output names the failing case instead of dumping the
    // struct's bytes.
    const char* name;
    std::vector<std::string> arguments;
    // Runs once, before both locale runs, with the folder the program will be run in.
    std::function<void(const TempDir& dir)> prepare;
    std::string english;
    std::string japanese;
    // When true, the child's standard output is pointed at /dev/full, so every write to it fails
    // with ENOSPC, which gives the "No space left on device" text.
    bool standardOutputFull = false;
};

// gtest finds this overload by argument-dependent lookup because it sits in the same namespace as
// MessageCase.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

// Builds a valid 4 x 4, 24-bit bitmap in a temporary folder of its own and returns its bytes, so
// the case's folder only gets the file that prepare writes.
Bytes BmpFile() {
    TempDir dir;
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(4, 4);
    bitmap.SaveToFile(dir.File("image.bmp"));
    return ReadBytes(dir.File("image.bmp"));
}

// Captures the name and the function pointer by value, so the returned lambda outlives this call;
// the bytes are made only when prepare runs.
std::function<void(const TempDir&)> WriteFile(const std::string& name, Bytes (*bytes)()) {
    return [=](const TempDir& dir) { WriteBytes(dir.File(name), bytes()); };
}

// Its first two bytes are not "BM", which picks the "does not start with \"BM\"" message rather
// than a too-short one.
Bytes NotABitmap() { return BytesOf("PK\3\4 an archive, long enough for a bitmap's headers to be read"); }
Bytes NotAPng() { return BytesOf("shopping list"); }

// Made when the tests are registered, not while the program's statics are still being made.
std::vector<MessageCase> Cases() {
    // For open and create failures only the English text carries the system's error string; the
    // Japanese text names the file alone.
    return {
        {"missing input",
         {"decode", "nothere.png", "out.bmp"},
         [](const TempDir&) {},
         "norvaldi-cli: nothere.png: cannot open file: No such file or directory\n",
         "norvaldi-cli: ファイル nothere.png を開けません\n"},
        {"input that is a folder",
         {"sli", "unpack", "folder.sli", "out.png"},
         [](const TempDir& dir) { std::filesystem::create_directory(dir.path() / "folder.sli"); },
         "norvaldi-cli: folder.sli: cannot open file: Is a directory\n",
         "norvaldi-cli: ファイル folder.sli を開けません\n"},
        {"output in a missing folder",
         {"encode", "image.bmp", "no-folder/out.png"},
         WriteFile("image.bmp", BmpFile),
         "norvaldi-cli: no-folder/out.png: cannot create file: No such file or directory\n",
         "norvaldi-cli: ファイル no-folder/out.png を作成できません\n"},
        {"bitmap file of another kind",
         {"encode", "bad.bmp", "out.png"},
         WriteFile("bad.bmp", NotABitmap),
         "norvaldi-cli: bad.bmp: invalid bitmap file: it does not start with \"BM\"\n",
         "norvaldi-cli: bad.bmp: ビットマップ ファイルが不正です: BM で始まっていません\n"},
        {"bitmap file cut short",
         {"encode", "cut.bmp", "out.png"},
         [](const TempDir& dir) {
             // Built from a valid bitmap with its final byte dropped, so the headers still read
             // and only the pixel data come up one byte short.
             const Bytes whole = BmpFile();
             WriteBytes(dir.File("cut.bmp"), Bytes(whole.begin(), whole.end() - 1));
         },
         "norvaldi-cli: cut.bmp: invalid bitmap file: the pixel data end early\n",
         "norvaldi-cli: cut.bmp: ビットマップ ファイルが不正です: 画素データが途中で切れています\n"},
        // The codec's messages are the same in every language.
        {"not a PNG file",
         {"decode", "notes.png", "out.bmp"},
         WriteFile("notes.png", NotAPng),
         "norvaldi-cli: notes.png: PNG LoadStream: Not PNG Format\n",
         "norvaldi-cli: notes.png: PNG LoadStream: Not PNG Format\n"},
        {"standard output that takes nothing",
         {"encode", "image.bmp", "-"},
         WriteFile("image.bmp", BmpFile),
         "norvaldi-cli: -: write error: No space left on device\n",
         "norvaldi-cli: -: ストリームへの書き込みエラー\n",
         true},
    };
}

// Empty fixture: each parameter carries all that a case needs.
class CliMessage : public ::testing::TestWithParam<MessageCase> {};

// The user's locale as a desktop session sets it: LANG alone.
CliRun RunInLocale(const MessageCase& c, const TempDir& dir, const std::string& lang) {
    CliSetup setup;
    setup.variables = {{"LANG", lang}};
    // These variables take precedence over LANG when the locale or message catalogue is chosen, so
    // any of them left in the environment would override the language under test.
    setup.removedVariables = {"LANGUAGE", "LC_ALL", "LC_MESSAGES"};
    const std::string folder = dir.path().string();
    const bool full = c.standardOutputFull;
    // Folder and flag are captured by value because the lambda runs in the child; a failed chdir
    // exits with 100, which fails the status check instead of running in the wrong folder.
    setup.inChild = [folder, full] {
        if (::chdir(folder.c_str()) != 0) ::_exit(100);
        if (full) ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
    };
    return RunCli(c.arguments, setup);
}

TEST_P(CliMessage, SaysWhatWentWrongInTheUsersLanguage) {
    const MessageCase& c = GetParam();
    TempDir dir;
    c.prepare(dir);
    // Counted after prepare, so the check compares against what the case itself put there.
    const std::size_t entries = dir.EntryCount();
    // The "C" locale is the one expected to give the English text.
    for (const auto& [lang, message] : {std::pair{"C", c.english}, std::pair{"ja_JP.UTF-8", c.japanese}}) {
        const CliRun run = RunInLocale(c, dir, lang);
        EXPECT_EQ(run.status, 1) << lang;
        EXPECT_EQ(run.err, message) << lang;
        // Standard output is empty even for the /dev/full case, because there nothing reaches the
        // captured stream.
        EXPECT_EQ(run.out, "") << lang;
        EXPECT_EQ(dir.EntryCount(), entries) << lang << ": nothing is left behind";
    }
}

// Cases() is called here, at registration.
INSTANTIATE_TEST_SUITE_P(Failures, CliMessage, ::testing::ValuesIn(Cases()));

}  // namespace
}  // namespace norvaldi
