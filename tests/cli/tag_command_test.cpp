#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "support/child_process.h"
#include "support/png_chunks.h"
#include "support/temp_dir.h"
#include "tagger/conversion.h"

namespace norvaldi {
namespace {

using namespace testing;

// Every tagged file starts from this layout, so the expected output can be rebuilt from the same
// chunk helpers with the tag chunks in place of the text chunk.
Bytes SizedPng(std::uint32_t width, std::uint32_t height) {
    return Png({Ihdr(width, height), TextChunk("Title", "a"), Idat(40), Iend()});
}

// The batch goes on after each failure and logs in argument order. A 240 x 320 PNG is logged as
// FRAME and a 10 x 10 one as STAMP. A non-PNG, a PNG without a header and a folder are each logged
// with their own number, and the status becomes 1.
TEST(TagCommand, PrintsOneLogLinePerFileInArgumentOrder) {
    TempDir dir;
    std::string frame = dir.File("frame.png"), notPng = dir.File("not.png"), stamp = dir.File("stamp.png"),
                noHeader = dir.File("no header.png"), folder = dir.path().string();
    WriteBytes(frame, SizedPng(240, 320));
    WriteBytes(notPng, BytesOf("GIF89a"));
    WriteBytes(stamp, SizedPng(10, 10));
    WriteBytes(noHeader, Png({Idat(40), Iend()}));

    CliRun run = RunCli({"tag", frame, notPng, stamp, noHeader, folder});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "[FRAME]" + frame + "\n[ERROR](14)" + notPng + "\n[STAMP]" + stamp + "\n[ERROR](0)" + noHeader +
                           "\n[ERROR](13)" + folder + "\n");
    EXPECT_EQ(run.err, "");
    // In the rewritten frame, the description and software chunks replace the original "Title"
    // text chunk, between IHDR and IDAT.
    EXPECT_EQ(ReadBytes(frame), Png({Ihdr(240, 320), DescriptionChunk("KDFRAMAU"), SoftwareChunk(), Idat(40), Iend()}));
    EXPECT_EQ(ReadBytes(notPng), BytesOf("GIF89a"));
}

TEST(TagCommand, AFileCutInsideItsImageDataIsReportedWith18AndLeftAsItWas) {
    TempDir dir;
    std::string cut = dir.File("cut.png"), whole = dir.File("whole.png");
    // The 8 is the PNG signature and the 25 the IHDR chunk (length, type, 13 data bytes, CRC).
    const Bytes cutBytes = ChunkPrefix(SizedPng(10, 10), 8 + 25 + 19 + 30);  // 30 bytes into the IDAT chunk
    WriteBytes(cut, cutBytes);
    WriteBytes(whole, SizedPng(10, 10));

    // The cut file comes first, so the whole file's log line shows that the batch continued.
    CliRun run = RunCli({"tag", "--kind", "stamp", cut, whole});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "[ERROR](18)" + cut + "\n[STAMP]" + whole + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(cut), cutBytes);
}

struct KindArgumentCase {
    std::vector<std::string> options;
    const char* logLabel;
    const char* description;  // nullptr: none
    bool copyright;
};

// Prints the options, since these cases have no name field.
void PrintTo(const KindArgumentCase& c, std::ostream* out) {
    for (const std::string& option : c.options) *out << option << ' ';
}

class TagCommandKind : public ::testing::TestWithParam<KindArgumentCase> {};

// Two files are tagged so the test proves every file, not just the first, gets the kind; only
// b.png's bytes are compared.
TEST_P(TagCommandKind, ConvertsEveryFileToTheKindNamedAndExitsZero) {
    const KindArgumentCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> arguments{"tag"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    std::string expectedOut;
    for (const char* name : {"a.png", "b.png"}) {
        WriteBytes(dir.File(name), SizedPng(240, 320));
        arguments.push_back(dir.File(name));
        expectedOut += c.logLabel + dir.File(name) + "\n";
    }

    CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expectedOut);
    EXPECT_EQ(run.err, "");
    Bytes description = c.description ? DescriptionChunk(c.description) : Bytes();
    EXPECT_EQ(ReadBytes(dir.File("b.png")), Png({Ihdr(240, 320), description, c.copyright ? CopyrightChunk() : Bytes(),
                                                 SoftwareChunk(), Idat(40), Iend()}));
}

INSTANTIATE_TEST_SUITE_P(
    Options, TagCommandKind,
    ::testing::Values(KindArgumentCase{{}, "[FRAME]", "KDFRAMAU", false},
                      KindArgumentCase{{"--kind", "a3012ca"}, "[ICN3012]", "-ICNA3012CA-a02", false},
                      KindArgumentCase{{"--kind=W22H", "--copyright"}, "[ICNW22H]", "-ICNW22H-a02", true},
                      KindArgumentCase{{"--copyright", "--kind", "5"}, "[ICN5403]", "-ICNA5403CA-a02", true},
                      KindArgumentCase{{"--kind", "12"}, "[PNG]", nullptr, false},
                      KindArgumentCase{{"--kind", "stamp", "--"}, "[STAMP]", "KDSTMPAU", false}));

class TagCommandUsageError : public ::testing::TestWithParam<std::vector<std::string>> {};

// The placeholder "FILE" is replaced by the path of a real PNG, which must be byte for byte
// unchanged afterwards.
TEST_P(TagCommandUsageError, ExitsTwoWithTheUsageOnStandardErrorAndTouchesNothing) {
    TempDir dir;
    std::string file = dir.File("a.png");
    WriteBytes(file, SizedPng(10, 10));
    std::vector<std::string> arguments = GetParam();
    for (std::string& argument : arguments) {
        if (argument == "FILE") argument = file;
    }
    CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("norvaldi-cli: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Usage: norvaldi-cli tag"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(file), SizedPng(10, 10));
}

// Per these cases, kind 13 is out of range while 12 was accepted above, an unknown kind name or an
// empty value is refused, and --kind at the end has no value.
INSTANTIATE_TEST_SUITE_P(CommandLines, TagCommandUsageError,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"FILE"},
                                           std::vector<std::string>{"frob", "FILE"}, std::vector<std::string>{"tag"},
                                           std::vector<std::string>{"tag", "--copyright"},
                                           std::vector<std::string>{"tag", "--kind", "13", "FILE"},
                                           std::vector<std::string>{"tag", "--kind=penck", "FILE"},
                                           std::vector<std::string>{"tag", "FILE", "--kind"},
                                           std::vector<std::string>{"tag", "--kind=", "FILE"},
                                           std::vector<std::string>{"tag", "--bogus", "FILE"},
                                           std::vector<std::string>{"tag", "-x", "FILE"}));

TEST(TagCommand, ArgumentsAfterADoubleDashAreFiles) {
    TempDir dir;
    WriteBytes(dir.File("-x.png"), SizedPng(10, 10));
    // The child changes into the folder so that "-x.png" is a relative name that starts with a
    // dash.
    CliSetup inDir{[&] {
        if (::chdir(dir.path().c_str()) != 0) ::_exit(100);
    }};
    // Without "--" the name is read as an unknown option, so the run is a usage error with status
    // 2.
    EXPECT_EQ(RunCli({"tag", "-x.png"}, inDir).status, 2);
    CliRun run = RunCli({"tag", "--", "-x.png"}, inDir);
    EXPECT_EQ(run.status, 0);
    // The log line shows the path as given, not resolved against the folder.
    EXPECT_EQ(run.out, "[STAMP]-x.png\n");
}

TEST(TagCommand, AFileThatCannotBeWrittenIsReportedOnStandardErrorAndTheBatchGoesOn) {
    TempDir dir;
    std::string locked = dir.File("locked.png"), open = dir.File("open.png");
    WriteBytes(locked, SizedPng(10, 10));
    WriteBytes(open, SizedPng(10, 10));
    ::chmod(dir.path().c_str(), 0777);
    ::chmod(locked.c_str(), 0444);
    ::chmod(open.c_str(), 0666);
    // The test runs a copy of the program at a path that any user may execute, and skips when the
    // unprivileged user cannot reach it or the folder.
    const ProgramCopyForAnyUser program(NORVALDI_CLI);
    if (!UnprivilegedUserMay(program.path(), X_OK) || !UnprivilegedUserMay(dir.path(), W_OK | X_OK)) {
        GTEST_SKIP() << "the unprivileged user cannot reach the temporary folder " << dir.path().parent_path();
    }
    // Root ignores the 0444 mode, so the child drops its privileges first; if it cannot, it exits
    // with 100, which the next check reports.
    CliRun run = RunProgram(program.path(), {"tag", locked, open}, InLanguage(Language::Japanese, {[] {
                                                                                  if (!BecomeUnprivileged())
                                                                                      ::_exit(100);
                                                                              }}));
    ASSERT_NE(run.status, 100) << "cannot drop root's privileges here";
    EXPECT_EQ(run.status, 1);
    // The locked file gets no log line, its error goes to standard error in Japanese, and the open
    // file after it is still tagged.
    EXPECT_EQ(run.out, "[STAMP]" + open + "\n");
    EXPECT_NE(run.err.find("ファイル " + locked + " を作成できません"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(locked), SizedPng(10, 10));
    EXPECT_NE(ReadBytes(open), SizedPng(10, 10));
}

// What the program writes to a terminal on its standard error while tagging count files.
std::string TerminalErrorOutput(std::size_t count) {
    TempDir dir;
    std::vector<std::string> arguments{"tag"};
    for (std::size_t i = 0; i < count; ++i) {
        arguments.push_back(dir.File(std::to_string(i) + ".png"));
        WriteBytes(arguments.back(), SizedPng(10, 10));
    }
    int terminal = -1, program = -1;
    // On failure a marker string is returned instead, so the caller's checks fail and show it.
    if (::openpty(&terminal, &program, nullptr, nullptr, nullptr) != 0) return "no terminal";
    // The child receives the pseudo-terminal's program end through the setup's second member.
    CliRun run = RunCli(arguments, {{}, program});
    ::close(program);
    std::string shown;
    char buffer[256];
    // The read loop stops at the first result of zero or less; on Linux, reading the terminal end
    // fails once no program end is open.
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<std::size_t>(n));
    ::close(terminal);
    // Any nonzero exit status is returned as text instead of the output, so the comparisons below
    // fail with the status shown.
    return run.status == 0 ? shown : "exit status " + std::to_string(run.status);
}

TEST(TagCommand, ShowsProgressOnATerminalForMoreThanFourFilesAndClearsIt) {
    // For five files, the output must start with a carriage return, show "5/5", and end by
    // overwriting the three characters of "5/5" with spaces and returning the cursor.
    std::string shown = TerminalErrorOutput(5);
    ASSERT_NE(shown.find("\r5/5"), std::string::npos) << shown;
    EXPECT_EQ(shown.rfind('\r', 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.rfind("5/5") + 3), "\r   \r");
    // With four files, nothing at all may be written to the terminal.
    EXPECT_EQ(TerminalErrorOutput(4), "");
}

}  // namespace
}  // namespace norvaldi
