/*
 * Tests the sheet command, which assembles icon sheets from screen pictures. An a3012ca sheet
 * comes from --small and/or --big, an a5403ca sheet from --base with --sel or --selected, and
 * a3012ca-to-a5403ca converts an existing sheet. The helpers write screens whose pixel colours
 * encode their own coordinates, so a sheet pixel's colour shows which screen pixel was copied
 * there. The tests check the size, the pixel placement, the log line "[ICN…]path", the tEXt chunk,
 * exit statuses 2 and 1 for bad input, and that stream input and output match file runs. The
 * conversion is checked pixel for pixel against a5403ca::ConvertA3012CASheet.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli_run.h"
#include "platform/bitmap.h"
#include "platform/palette.h"
#include "png/image.h"
#include "sheet/a5403ca_sheet.h"
#include "sheet/embedded_pictures.h"
#include "support/png_chunks.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using testing::RunCli;

// Red is x and green is y, which fits a byte on the 132 x 163 screen; blue is fixed at 77.
TColor ScreenColor(int x, int y) { return RGB(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 77); }

// A 132 x 163 picture of the handset screen whose every pixel tells where it was.
std::string WriteScreen(const testing::TempDir& dir, const std::string& name, TPixelFormat format) {
    TBitmap screen;
    screen.SetPixelFormat(format);
    // For the 8-bit picture, palette entry i is red i, so index and red value agree.
    if (format == pf8bit) {
        std::vector<TPaletteEntry> entries(256);
        for (int i = 0; i < 256; ++i) entries[i] = TPaletteEntry{static_cast<std::uint8_t>(i), 0, 0, 0};
        screen.SetPalette(CreatePalette(entries.data(), 256));
    }
    screen.SetSize(132, 163);
    for (int y = 0; y < 163; ++y)
        for (int x = 0; x < 132; ++x)
            screen.Canvas().SetPixel(
                x, y, format == pf8bit ? RGB(static_cast<std::uint8_t>(x + y), 0, 0) : ScreenColor(x, y));
    TZYLPNG png;
    png.SetImage(&screen);
    png.SaveToFile(dir.File(name));
    return dir.File(name);
}

// A loaded sheet with a shorthand for reading one pixel.
struct Sheet {
    TBitmap bitmap;
    TColor At(int x, int y) { return bitmap.Canvas().Pixel(x, y); }
};

// The image must be attached to the codec before LoadFromFile decodes into it.
void Load(const std::string& fileName, Sheet& sheet) {
    TZYLPNG png;
    png.SetImage(&sheet.bitmap);
    png.LoadFromFile(fileName);
}

TEST(SheetCommand, EitherPictureServesForBothAndTheSheetIsTaggedAsAnA3012CAIcon) {
    testing::TempDir dir;
    const std::string screen = WriteScreen(dir, "screen.png", pf24bit);
    for (const char* option : {"--small", "--big"}) {
        SCOPED_TRACE(option);
        const std::string out = dir.File(std::string("sheet") + option + ".png");
        const testing::CliRun run = RunCli({"sheet", "a3012ca", option, screen, out});
        ASSERT_EQ(run.status, 0) << run.err;
        // The log line on standard output is the sheet's label followed by the output path.
        EXPECT_EQ(run.out, "[ICN3012]" + out + "\n");
        Sheet sheet;
        Load(out, sheet);
        ASSERT_EQ(sheet.bitmap.Width(), 162);
        ASSERT_EQ(sheet.bitmap.Height(), 248);
        // The small icons start at sheet (0, 0) with screen pixel (7, 0), and the big icons at
        // sheet row 100 with screen pixel (4, 4). Pixel (140, 60) lies outside every icon and
        // stays white.
        EXPECT_EQ(sheet.At(0, 0), ScreenColor(7, 0));
        EXPECT_EQ(sheet.At(37, 24), ScreenColor(44, 24));
        EXPECT_EQ(sheet.At(0, 100), ScreenColor(4, 4));
        EXPECT_EQ(sheet.At(54, 100), ScreenColor(39, 4));
        EXPECT_EQ(sheet.At(161, 247), ScreenColor(72 + 2 + 53, 90 + 2 + 36));
        EXPECT_EQ(sheet.At(140, 60), clWhite);
        const auto chunks = testing::ParseChunks(testing::ReadBytes(out));
        // The check expects the chunk after IHDR to be tEXt with the 11-byte keyword
        // "Description".
        ASSERT_GE(chunks.size(), 3u);
        EXPECT_EQ(chunks[1].type, "tEXt");
        EXPECT_EQ(std::string(chunks[1].data.begin(), chunks[1].data.begin() + 11), "Description");
    }
}

TEST(SheetCommand, SmallAndBigPicturesAndAPaletteSheet) {
    testing::TempDir dir;
    const std::string indexed = WriteScreen(dir, "indexed.png", pf8bit);
    const std::string rgb = WriteScreen(dir, "rgb.png", pf24bit);
    const std::string out = dir.File("sheet.png");
    // The small picture is an 8-bit palette PNG and the big one is 24-bit.
    ASSERT_EQ(RunCli({"sheet", "a3012ca", "--small", indexed, "--big", rgb, out}).status, 0);
    Sheet sheet;
    Load(out, sheet);
    EXPECT_EQ(sheet.bitmap.PixelFormat(), pf8bit) << "the sheet takes the small picture's format";
    EXPECT_EQ(sheet.At(0, 0), RGB(7, 0, 0));
    // Screen pixel (4, 4) of the big picture, (4, 4, 77), in the small picture's palette.
    EXPECT_EQ(sheet.At(0, 100), RGB(4, 0, 0));
}

TEST(SheetCommand, APictureSmallerThanTheScreenLeavesWhiteWhereItEnds) {
    testing::TempDir dir;
    // A 20 x 10 picture of a single colour, smaller than the 132 x 163 screen.
    TBitmap small;
    small.SetPixelFormat(pf24bit);
    small.SetSize(20, 10);
    small.Canvas().BrushColor = RGB(1, 2, 3);
    small.Canvas().FillRect(TRect{0, 0, 20, 10});
    TZYLPNG png;
    png.SetImage(&small);
    png.SaveToFile(dir.File("small.png"));
    ASSERT_EQ(RunCli({"sheet", "a3012ca", "--small", dir.File("small.png"), dir.File("out.png")}).status, 0);
    Sheet sheet;
    Load(dir.File("out.png"), sheet);
    EXPECT_EQ(sheet.At(0, 0), RGB(1, 2, 3));
    // Small icons start at screen x 7, so sheet x 12 is screen x 19 (the last column) and sheet x
    // 13 is screen x 20. Big icons start at screen (4, 4) on sheet row 100, so sheet x 16 is
    // screen column 20 and row 106 is screen row 10.
    EXPECT_EQ(sheet.At(12, 9), RGB(1, 2, 3)) << "screen pixel (19, 9)";
    EXPECT_EQ(sheet.At(13, 9), clWhite) << "beyond the picture's right edge";
    EXPECT_EQ(sheet.At(0, 10), clWhite) << "beyond its bottom edge";
    EXPECT_EQ(sheet.At(0, 100), RGB(1, 2, 3)) << "big icon (0, 0) starts at screen pixel (4, 4)";
    EXPECT_EQ(sheet.At(16, 100), clWhite) << "screen column 20";
    EXPECT_EQ(sheet.At(0, 106), clWhite) << "screen row 10";
    EXPECT_EQ(sheet.At(50, 200), clWhite);
}

TEST(SheetCommand, WrongCommandLinesAndUnreadablePictures) {
    testing::TempDir dir;
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // Status 2 marks a malformed command line and 1 an unreadable picture; each message is matched
    // as a substring of standard error.
    const std::vector<Case> cases = {
        {{"sheet"}, 2, "sheet needs a kind of sheet"},
        {{"sheet", "a9999"}, 2, "unknown kind of sheet \"a9999\""},
        {{"sheet", "a3012ca", dir.File("out.png")}, 2, "needs --small or --big"},
        {{"sheet", "a3012ca", "--small"}, 2, "--small needs a file"},
        {{"sheet", "a3012ca", "--small", "a.png"}, 2, "takes one output file"},
        {{"sheet", "a3012ca", "--tiny", "a.png", "b.png"}, 2, "--tiny"},
        {{"sheet", "a3012ca", "--small", dir.File("missing.png"), dir.File("out.png")}, 1, "missing.png"},
        {{"sheet", "a5403ca", "--base", "b.png", dir.File("out.png")}, 2, "needs --base and --sel"},
        {{"sheet", "a5403ca", "--sel", "s.png", dir.File("out.png")}, 2, "needs --base and --sel"},
        {{"sheet", "a5403ca", "--base", "b.png", "--sel"}, 2, "--sel needs a file"},
        {{"sheet", "a5403ca", "--base", "b.png", "--sel", "s.png"}, 2, "takes one output file"},
        {{"sheet", "a5403ca", "--small", "b.png", dir.File("out.png")}, 2, "--small"},
        {{"sheet", "a5403ca", "--base", "b.png", "--sel", dir.File("missing.png"), dir.File("out.png")}, 1, "b.png"},
        {{"sheet", "a3012ca-to-a5403ca", dir.File("out.png")}, 2, "takes an A3012CA sheet and an output file"},
        {{"sheet", "a3012ca-to-a5403ca", "--dark", "a.png", dir.File("out.png")}, 2, "--dark"},
        {{"sheet", "a3012ca-to-a5403ca", dir.File("missing.png"), dir.File("out.png")}, 1, "missing.png"},
    };
    // Written only for the notPng run below, which checks that the codec's own message is passed
    // through.
    testing::WriteBytes(dir.File("text.png"), testing::BytesOf("not a picture"));
    for (const Case& c : cases) {
        const testing::CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    const testing::CliRun notPng = RunCli({"sheet", "a3012ca", "--big", dir.File("text.png"), dir.File("out.png")});
    EXPECT_EQ(notPng.status, 1);
    EXPECT_NE(notPng.err.find("PNG LoadStream: Not PNG Format"), std::string::npos) << notPng.err;
    // None of the failing runs above may have created the output.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.png")));
}

// Two 240 x 320 pictures of the A5403CA screen, told apart by their blue.
std::string WriteA5403CAScreen(const testing::TempDir& dir, const std::string& name, std::uint8_t blue) {
    // Red is x and green is y's low byte. Blue gains 1 from row 256 on, so each pixel stays
    // unique: with blue 20, pixel (234, 282) is RGB(234, 26, 21).
    TBitmap screen;
    screen.SetPixelFormat(pf24bit);
    screen.SetSize(240, 320);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
            screen.Canvas().SetPixel(x, y,
                                     RGB(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                         static_cast<std::uint8_t>(blue + (y >> 8))));
    TZYLPNG png;
    png.SetImage(&screen);
    png.SaveToFile(dir.File(name));
    return dir.File(name);
}

// The data of the chunk after IHDR, or "" when the file has fewer than two chunks.
std::string Description(const std::string& fileName) {
    const auto chunks = testing::ParseChunks(testing::ReadBytes(fileName));
    return chunks.size() > 1 ? std::string(chunks[1].data.begin(), chunks[1].data.end()) : "";
}

TEST(SheetCommand, A5403CASheetOfTheBaseAndTheSelectionTaggedAsAnA5403CAIcon) {
    testing::TempDir dir;
    const std::string base = WriteA5403CAScreen(dir, "base.png", 10);
    const std::string selection = WriteA5403CAScreen(dir, "selection.png", 20);
    const std::string out = dir.File("sheet.png");
    const testing::CliRun run = RunCli({"sheet", "a5403ca", "--sel", selection, "--base", base, out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "[ICN5403]" + out + "\n") << "not the A5406CA icon its size would make it";
    // The length is given explicitly because the expected data holds a NUL after the keyword,
    // where a plain C string would end.
    EXPECT_EQ(Description(out), std::string("Description\0-ICNA5403CA-a02", 27));
    Sheet sheet;
    Load(out, sheet);
    ASSERT_EQ(sheet.bitmap.Width(), 519);
    ASSERT_EQ(sheet.bitmap.Height(), 371);
    // The base screen is copied unchanged at the top left, column 240 is a white gap, and the
    // cells taken from the selection start at column 241.
    EXPECT_EQ(sheet.At(0, 0), RGB(0, 0, 10));
    EXPECT_EQ(sheet.At(239, 255), RGB(239, 255, 10));
    EXPECT_EQ(sheet.At(240, 0), clWhite);
    EXPECT_EQ(sheet.At(241, 0), RGB(5, 27, 20)) << "cell (0, 0) where the screen shows it";
    EXPECT_EQ(sheet.At(334, 93), RGB(74, 88, 20));
    EXPECT_EQ(sheet.At(518, 370), RGB(234, 26, 21)) << "cell (2, 3): selection pixel (234, 282)";
    EXPECT_EQ(sheet.At(333, 0), clWhite) << "between two icons";
}

// The chunks of a PNG file but its time, which two saves a second apart need not share.
std::vector<std::pair<std::string, testing::Bytes>> ChunksButTime(const testing::Bytes& png) {
    std::vector<std::pair<std::string, testing::Bytes>> chunks;
    for (const testing::ParsedChunk& chunk : testing::ParseChunks(png)) {
        if (chunk.type != "tIME") chunks.emplace_back(chunk.type, chunk.data);
    }
    return chunks;
}

// --selected names the selection as compose names the selected icons; the older --sel stays.
TEST(SheetCommand, SelectedAndItsOlderSpellingSelMakeTheSameSheet) {
    testing::TempDir dir;
    const std::string base = WriteA5403CAScreen(dir, "base.png", 10);
    const std::string selection = WriteA5403CAScreen(dir, "selection.png", 20);
    for (const char* option : {"--selected", "--sel"}) {
        const testing::CliRun run =
            RunCli({"sheet", "a5403ca", "--base", base, option, selection, dir.File(option + 2 + std::string(".png"))});
        ASSERT_EQ(run.status, 0) << option << ": " << run.err;
    }
    EXPECT_EQ(ChunksButTime(testing::ReadBytes(dir.File("sel.png"))),
              ChunksButTime(testing::ReadBytes(dir.File("selected.png"))));
    // --selected with no file after it is a malformed command line, status 2.
    const testing::CliRun missing = RunCli({"sheet", "a5403ca", "--base", base, "--selected"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("--selected needs a file"), std::string::npos) << missing.err;
}

TEST(SheetCommand, PicturesFromStandardInputMakeTheSheetOnStandardOutput) {
    testing::TempDir dir;
    const std::string screen = WriteScreen(dir, "screen.png", pf24bit);
    const std::string base = WriteA5403CAScreen(dir, "base.png", 10);
    const std::string out = dir.File("out.png");
    struct Case {
        std::vector<std::string> fromFiles;    // the same sheet built from files
        std::vector<std::string> fromStreams;  // every picture from standard input
        std::string input;
        std::string label;
    };
    // Where a stream case reads two pictures from standard input, its file case names the same
    // file twice, so both runs build from the same picture.
    const std::vector<Case> cases = {
        {{"sheet", "a3012ca", "--small", screen, out}, {"sheet", "a3012ca", "--small", "-", "-"}, screen, "[ICN3012]"},
        {{"sheet", "a3012ca", "--small", screen, "--big", screen, out},
         {"sheet", "a3012ca", "--small", "-", "--big", "-", "-"},
         screen,
         "[ICN3012]"},
        {{"sheet", "a5403ca", "--base", base, "--sel", base, out},
         {"sheet", "a5403ca", "--base", "-", "--sel", "-", "-"},
         base,
         "[ICN5403]"},
        {{"sheet", "a3012ca-to-a5403ca", screen, out}, {"sheet", "a3012ca-to-a5403ca", "-", "-"}, screen, "[ICN5403]"},
    };
    for (const Case& c : cases) {
        // fromStreams[1] is the kind of sheet, which names the case in failures.
        SCOPED_TRACE(c.fromStreams[1]);
        const testing::CliRun files = RunCli(c.fromFiles);
        ASSERT_EQ(files.status, 0) << files.err;
        EXPECT_EQ(files.out, c.label + out + "\n");
        const testing::CliRun streams = RunCli(c.fromStreams, {.input = testing::ReadBytes(c.input)});
        ASSERT_EQ(streams.status, 0) << streams.err;
        EXPECT_EQ(streams.err, c.label + "-\n") << "the log line leaves standard output to the sheet";
        // The sheet on standard output must match the file run's sheet except for tIME.
        EXPECT_EQ(ChunksButTime(testing::BytesOf(streams.out)), ChunksButTime(testing::ReadBytes(out)));
    }
}

// The A3012CA sheet converted as the icon tool converts it, on either screen, with the
// transparent colour of the file.
TEST(SheetCommand, A3012CAToA5403CADrawsThePreviewAsTheIconToolDoes) {
    testing::TempDir dir;
    // An 8-bit, 16-colour sheet (entry i is red i*16, green 40) whose indices follow a diagonal
    // pattern. It is saved with a transparent colour that the expected conversion below receives
    // as transColor.
    TBitmap keyed;
    keyed.SetPixelFormat(pf8bit);
    std::vector<TPaletteEntry> entries(16);
    for (int i = 0; i < 16; ++i) entries[i] = TPaletteEntry{static_cast<std::uint8_t>(i * 16), 40, 0, 0};
    keyed.SetPalette(CreatePalette(entries.data(), 16));
    keyed.SetSize(162, 248);
    for (int y = 0; y < 248; ++y)
        for (int x = 0; x < 162; ++x) keyed.ScanLine(y)[x] = static_cast<std::uint8_t>((x / 3 + y / 5) % 16);
    TZYLPNG keyedPng;
    keyedPng.SetImage(&keyed);
    keyedPng.SetTransColor(0x01000005);
    keyedPng.SaveToFile(dir.File("keyed.png"));
    struct Case {
        std::string sheet;
        bool abstract;
        std::int32_t transColor;
    };
    // A 24-bit sheet on the standard screen, the same sheet with --abstract, and the keyed palette
    // sheet; -1 is the transColor passed for the unkeyed ones.
    const std::vector<Case> cases = {{WriteScreen(dir, "a3012ca.png", pf24bit), false, -1},
                                     {dir.File("a3012ca.png"), true, -1},
                                     {dir.File("keyed.png"), false, 0x01000005}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet + (c.abstract ? " abstract" : ""));
        const std::string out = dir.File("converted.png");
        std::vector<std::string> arguments = {"sheet", "a3012ca-to-a5403ca", c.sheet, out};
        // --abstract goes right after the kind of sheet, before the sheet's path.
        if (c.abstract) arguments.insert(arguments.begin() + 2, "--abstract");
        const testing::CliRun run = RunCli(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "[ICN5403]" + out + "\n");
        Sheet a3012;
        Load(c.sheet, a3012);
        TBitmap background;
        TBitmap frame;
        (c.abstract ? LoadAbstractScreen : LoadStandardScreen)(background);
        LoadCursorFrame(frame);
        const auto expected = a5403ca::ConvertA3012CASheet(a3012.bitmap, c.transColor, background, frame);
        Sheet sheet;
        Load(out, sheet);
        ASSERT_EQ(sheet.bitmap.Width(), 519);
        ASSERT_EQ(sheet.bitmap.Height(), 371);
        // A palette sheet shows the screen in its own palette's colours.
        if (c.transColor == -1) {
            // Expects the sheet pixel (237, 253) to carry the background's pixel (130, 140).
            EXPECT_EQ(sheet.At(237, 253), background.Canvas().Pixel(130, 140)) << "the screen beside the icons";
        }
        // ASSERT stops at the first mismatch rather than reporting every one of the 519 x 371
        // pixels.
        for (int y = 0; y < 371; ++y)
            for (int x = 0; x < 519; ++x) ASSERT_EQ(sheet.At(x, y), expected->Canvas().Pixel(x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace norvaldi
