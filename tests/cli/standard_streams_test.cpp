/*
 * Tests "-" as a file name for standard input or output in the decode, encode and sli commands,
 * running the built program directly or through a shell pipeline. Tests compare each streamed
 * result with the same command run on named files in a temporary folder. When a decode sends its
 * bitmap to standard output, its line moves to standard error. A failure leaves standard output
 * empty, and two standard streams in one command are refused.
 */
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "support/png_chunks.h"
#include "support/png_suite.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using namespace testing;

// Runs a shell pipeline in dir; "$0" in it is the built program.
CliRun RunPipeline(const TempDir& dir, const std::string& pipeline) {
    // The folder is copied into the lambda by value because it runs in the child process after the
    // fork.
    const std::string folder = dir.path().string();
    CliSetup setup = InLanguage(Language::English);
    setup.inChild = [folder] {
        // _exit skips the child's inherited atexit handlers, and status 100 stands out from the
        // program's own 0, 1 and 2.
        if (::chdir(folder.c_str()) != 0) ::_exit(100);
    };
    // The program path is passed as the argument after the -c script, which the shell sets as
    // "$0". set -e stops the script at the first failing command, but a pipeline's status is only
    // that of its last command.
    return RunProgram("/bin/sh", {"-c", "set -e; " + pipeline, NORVALDI_CLI}, setup);
}

class PipeRoundTrip : public ::testing::TestWithParam<const char*> {};

// decode - - | encode - - | decode - OUT: the picture that comes out of the pipes is the one
// that went in, and the line of a decode that writes standard output goes to standard error.
TEST_P(PipeRoundTrip, DecodeAndEncodeThroughPipesGiveTheSameBitmap) {
    TempDir dir;
    // The suite image is copied into the folder because the pipeline runs there and reads it by
    // its relative name.
    WriteBytes(dir.File("in.png"), ReadBytes(SuiteFile(GetParam())));
    const CliRun direct = RunCli({"decode", dir.File("in.png"), dir.File("direct.bmp")});
    ASSERT_EQ(direct.status, 0) << direct.err;

    // Only the first decode writes its bitmap to standard output, so only its line goes to
    // standard error. The encode prints nothing, and the last decode writes a file, so its line
    // goes to standard output.
    const CliRun piped =
        RunPipeline(dir, "\"$0\" decode - - < in.png | \"$0\" encode - - --level 9 | \"$0\" decode - piped.bmp");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(ReadBytes(dir.File("piped.bmp")), ReadBytes(dir.File("direct.bmp")));
    EXPECT_EQ(piped.err, direct.out) << "the first decode's line";
    // Only the part of the line before " source_bits=" is compared, because the last decode reads
    // the re-encoded PNG rather than in.png.
    const std::string size = direct.out.substr(0, direct.out.find(" source_bits="));
    EXPECT_EQ(piped.out.rfind(size + " ", 0), 0u) << "the last decode's line: " << piped.out;
}

INSTANTIATE_TEST_SUITE_P(PngSuite, PipeRoundTrip,
                         ::testing::Values("basn2c08.png", "basn3p04.png", "basn0g08.png", "basi0g16.png"));

TEST(StandardStreams, DecodeWritesTheBitmapOrTheAlphaBitmapToStandardOutput) {
    TempDir dir;
    // The files run writes both bitmaps to files; each streamed case must reproduce one of them on
    // standard output.
    const std::string in = SuiteFile("basn6a08.png");
    const CliRun files = RunCli({"decode", in, dir.File("image.bmp"), "--alpha", dir.File("alpha.bmp")});
    ASSERT_EQ(files.status, 0) << files.err;
    struct Case {
        std::vector<std::string> arguments;
        std::string onStandardOutput;  // the file of the run with files whose bytes come out
        std::string written;           // the file written beside, if any
        std::string writtenLike;       // the file of the run with files it equals
    };
    // In each case exactly one output is "-". The other, if named, must equal the matching file of
    // the files run, so sending one output to standard output does not change the other.
    const Case cases[] = {
        {{"decode", in, "-"}, "image.bmp", "", ""},
        {{"decode", in, "-", "--alpha", dir.File("a.bmp")}, "image.bmp", "a.bmp", "alpha.bmp"},
        {{"decode", in, dir.File("b.bmp"), "--alpha", "-"}, "alpha.bmp", "b.bmp", "image.bmp"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(BytesOf(run.out), ReadBytes(dir.File(c.onStandardOutput))) << c.onStandardOutput;
        // Since standard output carries a bitmap, the line that the files run printed on standard
        // output must appear on standard error instead.
        EXPECT_EQ(run.err, files.out) << "the line goes to standard error";
        if (!c.written.empty()) {
            EXPECT_EQ(ReadBytes(dir.File(c.written)), ReadBytes(dir.File(c.writtenLike)));
        }
    }
}

TEST(StandardStreams, EncodeReadsTheImageOrItsAlphaFromStandardInput) {
    TempDir dir;
    ASSERT_EQ(
        RunCli({"decode", SuiteFile("basn6a08.png"), dir.File("image.bmp"), "--alpha", dir.File("alpha.bmp")}).status,
        0);
    const Bytes image = ReadBytes(dir.File("image.bmp"));
    const Bytes alpha = ReadBytes(dir.File("alpha.bmp"));
    struct Case {
        std::vector<std::string> arguments;
        Bytes input;
    };
    // In each case one input comes from standard input and the other from a file. The first reads
    // the image and the second reads the alpha.
    const Case cases[] = {
        {{"encode", "-", dir.File("a.png"), "--alpha", dir.File("alpha.bmp")}, image},
        {{"encode", dir.File("image.bmp"), dir.File("b.png"), "--alpha", "-"}, alpha},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.arguments, {.input = c.input});
        ASSERT_EQ(run.status, 0) << run.err;
        // Decoded again, the PNG gives back the bitmap and the alpha it was made of.
        const std::string png = c.arguments[2];
        // Each encoded PNG is decoded again over the same two files, so each pass checks only its
        // own output.
        ASSERT_EQ(RunCli({"decode", png, dir.File("again.bmp"), "--alpha", dir.File("again-alpha.bmp")}).status, 0);
        EXPECT_EQ(ReadBytes(dir.File("again.bmp")), image) << png;
        EXPECT_EQ(ReadBytes(dir.File("again-alpha.bmp")), alpha) << png;
    }
}

TEST(StandardStreams, AFailureLeavesStandardOutputEmpty) {
    TempDir dir;
    WriteBytes(dir.File("notes.txt"), BytesOf("not a picture of any kind, nor an icon file"));
    const std::string notes = dir.File("notes.txt");
    // Each command fails for a different reason. Inputs are unreadable, or the alpha folder does
    // not exist. Standard input always carries the text file's bytes.
    const std::vector<std::vector<std::string>> commandLines = {
        {"decode", notes, "-"},
        {"decode", "-", "-"},
        {"decode", SuiteFile("basn6a08.png"), "-", "--alpha", dir.File("no folder/alpha.bmp")},
        {"encode", notes, "-"},
        {"encode", "-", "-"},
        {"sli", "pack", notes, "-"},
        {"sli", "unpack", "-"},
        {"sheet", "a3012ca", "--small", notes, "-"},
        {"sheet", "a3012ca-to-a5403ca", "-", "-"},
    };
    for (const std::vector<std::string>& arguments : commandLines) {
        // Status 1 and an empty standard output show that no partial image was streamed before the
        // failure.
        const CliRun run = RunCli(arguments, {.input = ReadBytes(notes)});
        EXPECT_EQ(run.status, 1) << arguments[0] << " " << arguments[1];
        EXPECT_EQ(run.out, "") << arguments[0] << " " << arguments[1];
        EXPECT_EQ(run.err.rfind("norvaldi-cli: ", 0), 0u) << run.err;
    }
    // Only notes.txt may remain, so no failed run left an output in the folder.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// Both outputs or both inputs on the standard stream is a usage error, reported with status 2
// before anything runs.
TEST(StandardStreams, TwoFilesOfOneCommandCannotBothBeTheStandardStream) {
    TempDir dir;
    const std::string in = SuiteFile("basn6a08.png");
    const std::vector<std::vector<std::string>> commandLines = {
        {"decode", in, "-", "--alpha", "-"},
        {"encode", "-", dir.File("out.png"), "--alpha", "-"},
    };
    for (const std::vector<std::string>& arguments : commandLines) {
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 2) << arguments[0];
        EXPECT_EQ(run.out, "") << arguments[0];
        EXPECT_NE(run.err.find("cannot both be standard"), std::string::npos) << run.err;
    }
    // The folder stays empty because both commands are refused before any output is created.
    EXPECT_EQ(dir.EntryCount(), 0u);
}

}  // namespace
}  // namespace norvaldi
