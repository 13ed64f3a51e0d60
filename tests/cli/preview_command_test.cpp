/*
 * Tests the preview command, which draws a sheet as a handset screen would show it and writes a
 * PNG. Sheets come from the pattern helpers, where SheetColor(x, y) is the colour at sheet pixel
 * (x, y). A preview pixel's colour therefore shows which sheet pixel it came from. Further tests
 * check that reading from standard input and writing to standard output gives the same picture as
 * files do. They also check that bad command lines exit with 2, bad sheets or values with 1, and
 * that neither leaves an output file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"
#include "platform/bitmap.h"
#include "png/image.h"
#include "support/pattern_sheets.h"
#include "support/png_chunks.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

using testing::SheetColor;
using testing::WritePatternSheet;
using testing::WritePatternSli;

// One expected pixel of a preview.
struct Seen {
    int x;
    int y;         // a preview pixel
    TColor color;  // what it shows
};

TEST(PreviewCommand, EachFamilyShowsTheSheetWhereItsPageDoes) {
    testing::TempDir dir;
    // The sizes are the ones the failure message below lists for each family: 162 x 248, 519 x
    // 371, and for a5503sa 320 x 86, 480 x 172 or 480 x 258.
    const std::string a3012ca = WritePatternSheet(dir, "a3012ca.png", 162, 248);
    const std::string a5403ca = WritePatternSheet(dir, "a5403ca.png", 519, 371);
    const std::string grid = WritePatternSli(dir, "grid.sli", 480, 258);
    const std::string one = WritePatternSli(dir, "one.sli", 320, 86);
    // A width of 0 marks a case that must fail and write nothing.
    struct Case {
        std::vector<std::string> arguments;
        int width;
        int height;
        std::vector<Seen> seen;
    };
    // For a5403ca, preview pixel (74, 88) shows sheet pixel (334, 93) while cell (0, 0) is
    // selected. With --cell 2,0 the selection moves away, and the same pixel shows sheet (74, 88),
    // the plain screen.
    const std::vector<Case> cases = {
        // The small icon of cell (0, 0) at (7, 0); the cursor at (37, 31) with the big icon of
        // cell (1, 1) inside its 2-pixel frame.
        {{a3012ca},
         132,
         163,
         {{7, 0, SheetColor(0, 0)}, {39, 33, SheetColor(54, 137)}, {92, 69, SheetColor(107, 173)}}},
        {{a3012ca, "--cell", "2,3"}, 132, 163, {{74, 92, SheetColor(108, 211)}, {127, 128, SheetColor(161, 247)}}},
        {{a5403ca},
         240,
         320,
         {{0, 0, SheetColor(0, 0)}, {239, 319, SheetColor(239, 319)}, {74, 88, SheetColor(334, 93)}}},
        {{a5403ca, "--cell", "2,0"}, 240, 320, {{143, 27, SheetColor(427, 0)}, {74, 88, SheetColor(74, 88)}}},
        {{grid}, 240, 258, {{0, 0, SheetColor(0, 0)}, {80, 86, SheetColor(320, 86)}, {160, 172, SheetColor(160, 172)}}},
        {{grid, "--cell", "2,2"}, 240, 258, {{80, 86, SheetColor(80, 86)}, {160, 172, SheetColor(400, 172)}}},
        // A one-icon sheet shows its normal picture in the centre, its selected one at 1,1 only.
        {{one}, 240, 258, {{80, 86, SheetColor(0, 0)}, {0, 0, clWhite}, {239, 257, clWhite}}},
        {{one, "--cell", "1,1"}, 240, 258, {{80, 86, SheetColor(240, 0)}, {159, 171, SheetColor(319, 85)}}},
        {{a3012ca, "--family", "a5503sa", "--cell", "1,1"}, 0, 0, {}},
    };
    // The output path always comes last, after any options of the case.
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"preview"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const std::string out = dir.File("preview.png");
        arguments.push_back(out);
        const testing::CliRun run = RunCli(arguments);
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // The a3012ca sheet forced to the a5503sa family fits none of that family's sizes, so the
        // command fails.
        if (c.width == 0) {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("a 162 x 248 picture is not an A5503SA sheet (320 x 86, 480 x 172, 480 x 258)"),
                      std::string::npos)
                << run.err;
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        // Stops the test here, because loading a missing or broken output would only add
        // meaningless failures.
        ASSERT_EQ(run.status, 0) << run.err;
        TBitmap preview;
        TZYLPNG png;
        // The image must be attached before LoadFromFile, which decodes into it.
        png.SetImage(&preview);
        png.LoadFromFile(out);
        EXPECT_EQ(preview.Width(), c.width);
        EXPECT_EQ(preview.Height(), c.height);
        for (const Seen& seen : c.seen) {
            EXPECT_EQ(preview.Canvas().Pixel(seen.x, seen.y), seen.color) << seen.x << ", " << seen.y;
        }
        // Removed so that the failing case's fs::exists check does not see an earlier case's file.
        fs::remove(out);
    }
}

TEST(PreviewCommand, ASheetFromStandardInputShowsOnStandardOutput) {
    testing::TempDir dir;
    // One PNG sheet and one .sli sheet, so both readers are used from standard input.
    for (const std::string& sheet :
         {WritePatternSheet(dir, "a3012ca.png", 162, 248), WritePatternSli(dir, "grid.sli", 480, 258)}) {
        // The file-to-file run gives the reference picture.
        ASSERT_EQ(RunCli({"preview", sheet, dir.File("file.png")}).status, 0) << sheet;
        // "-" as input reads the piped sheet bytes, and "-" as output writes the PNG to standard
        // output.
        const testing::CliRun streams = RunCli({"preview", "-", "-"}, {.input = testing::ReadBytes(sheet)});
        ASSERT_EQ(streams.status, 0) << streams.err;
        EXPECT_EQ(streams.err, "");
        // The same picture, whatever time each file's tIME chunk gives.
        testing::WriteBytes(dir.File("streams.png"), testing::BytesOf(streams.out));
        // Decoding both PNGs with the program's own decode gives bitmaps whose bytes can be
        // compared directly.
        ASSERT_EQ(RunCli({"decode", dir.File("file.png"), dir.File("file.bmp")}).status, 0);
        ASSERT_EQ(RunCli({"decode", dir.File("streams.png"), dir.File("streams.bmp")}).status, 0);
        EXPECT_EQ(testing::ReadBytes(dir.File("streams.bmp")), testing::ReadBytes(dir.File("file.bmp"))) << sheet;
    }
}

TEST(PreviewCommand, WrongCommandLinesAndSheetsWriteNothing) {
    testing::TempDir dir;
    const std::string a3012ca = WritePatternSheet(dir, "a3012ca.png", 162, 248);
    const std::string square = WritePatternSheet(dir, "square.png", 100, 100);
    const std::string grid = WritePatternSheet(dir, "grid.png", 480, 258);
    // A file with a .png name whose bytes are not a picture.
    testing::WriteBytes(dir.File("text.png"), testing::BytesOf("not a picture"));
    const std::string out = dir.File("preview.png");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // Status 2 marks a malformed command line, and 1 a sheet, file or cell that cannot be used.
    // The messages are matched as substrings, so the "-1,0" case checks only the start of its
    // message.
    const std::vector<Case> cases = {
        {{"preview", a3012ca}, 2, "preview takes a sheet (PNG or .sli) and an output file"},
        {{"preview", a3012ca, out, "--cell", "1"}, 2, "--cell takes a column and a row: C,R"},
        {{"preview", a3012ca, out, "--cell", "a,b"}, 2, "--cell takes a column and a row: C,R"},
        {{"preview", a3012ca, out, "--family", "a9999"}, 2, "--family takes a3012ca, a5403ca or a5503sa"},
        {{"preview", a3012ca, out, "--abstract=yes"}, 2, "--abstract takes no value"},
        {{"preview", a3012ca, out, "--zoom"}, 2, "unknown option \"--zoom\""},
        {{"preview", a3012ca, out, "--cell", "0,4"},
         1,
         "--cell 0,4 is off the a3012ca menu: columns 0 to 2, rows 0 to 3"},
        {{"preview", grid, out, "--cell", "3,0"}, 1, "--cell 3,0 is off the a5503sa menu: columns 0 to 2, rows 0 to 2"},
        {{"preview", a3012ca, out, "--cell", "-1,0"}, 1, "--cell -1,0 is off the a3012ca menu"},
        {{"preview", square, out},
         1,
         "a 100 x 100 picture is no sheet of a3012ca (162 x 248), a5403ca (519 x 371) or a5503sa (320 x 86, "
         "480 x 172, 480 x 258); --family tells which to show it as"},
        {{"preview", dir.File("text.png"), out}, 1, "text.png: neither a PNG file nor an .sli file"},
        {{"preview", dir.File("missing.png"), out}, 1, "missing.png"},
        {{"preview", a3012ca, a3012ca}, 1, "the output would replace the sheet"},
    };
    // No case may create the output file.
    for (const Case& c : cases) {
        const testing::CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << "\n" << run.err;
        EXPECT_FALSE(fs::exists(out)) << c.message;
    }
    // The sheet that was to be replaced is still the sheet.
    TBitmap sheet;
    TZYLPNG png;
    png.SetImage(&sheet);
    png.LoadFromFile(a3012ca);
    EXPECT_EQ(sheet.Width(), 162);
    // A picture of any size shows as the family asked for, as the pages cut it at their places.
    EXPECT_EQ(RunCli({"preview", square, out, "--family", "a5403ca"}).status, 0);
}

}  // namespace
}  // namespace norvaldi
