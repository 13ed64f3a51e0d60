/*
 * Runs the CLI's compose command on generated PNG pictures and checks the sheet it writes pixel by
 * pixel against a sheet painted here. Each picture is filled with UniqueColor of a running index.
 * PaintExpectedSheet walks the same lists and cells in the same order, so the writers and the
 * painter must keep one index order for a picture to match its cell. ComposeCases gives the
 * parameterised cases with each family's cell layout. Other tests reuse those layouts for size
 * errors and --fit, palettes, --colors, transparent colours, folder input and refused command
 * lines, each run through RunCli in a temporary directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "platform/bitmap.h"
#include "platform/palette.h"
#include "png/image.h"
#include "sli/sli_reader.h"
#include "support/picture_psnr.h"
#include "support/png_chunks.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::RunCli;

// Every generated picture has a colour of its own, so a picture in the wrong cell shows at once.
TColor UniqueColor(int index) {
    // Red steps by 9 per index, so every index the tests use gives a different colour. At the
    // largest index here, 23 (the 24 a3012ca pictures), the channels are 214, 115 and 100, all
    // within a byte.
    return RGB(static_cast<std::uint8_t>(7 + 9 * index), static_cast<std::uint8_t>(230 - 5 * index),
               static_cast<std::uint8_t>(31 + 3 * index));
}

void SavePng(TBitmap& bitmap, const std::string& fileName) {
    TZYLPNG png;
    png.SetImage(&bitmap);
    png.SaveToFile(fileName);
}

// Returns the name it was given, so a caller can push the written file straight into an argument
// list; the picture is 24-bit and one colour throughout.
std::string WriteFilled(const std::string& fileName, int width, int height, TColor color) {
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(width, height);
    picture.Canvas().BrushColor = color;
    picture.Canvas().FillRect(TRect{0, 0, width, height});
    SavePng(picture, fileName);
    return fileName;
}

// The stream is rewound before decoding because loading reads from its current position. This lets
// a PNG cut out of an .sli file be read without writing it to disk first.
void LoadPng(const Bytes& bytes, TBitmap& bitmap) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
    TZYLPNG png;
    png.SetImage(&bitmap);
    png.LoadFromStream(stream);
}

// Turns a position and size into a rectangle whose right and bottom are exclusive, the form the
// canvas and the fitted-box checks use: At(0, 100, 54, 37) is {0, 100, 54, 137}.
TRect At(int left, int top, int width, int height) { return TRect{left, top, left + width, top + height}; }

// One list of pictures of a case: its option, the size of each picture and the cells where the
// sheet must show them, in order.
struct PictureList {
    // The switch, such as --small, that introduces this list on the command line.
    std::string option;
    // Every picture of the list is written at this size; the sheet expects it unscaled.
    int width;
    int height;
    // One cell per picture, in sheet coordinates; their count is how many pictures the list takes.
    std::vector<TRect> cells;
};

// Lays out a 3-column, 4-row grid in row-major order, so picture i goes to column i % 3 and row i
// / 3; rect maps a column and row to the cell.
std::vector<TRect> MenuCells(const std::function<TRect(int c, int r)>& rect) {
    std::vector<TRect> cells;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) cells.push_back(rect(c, r));
    return cells;
}

// Each (column, row) pair becomes an 80 x 86 cell. columnOffset 3 moves the selected pictures to
// the right of three normal columns, so the selected copy of cell (0, 0) starts at x = 240.
std::vector<TRect> A5503SACells(const std::vector<std::pair<int, int>>& cells, int columnOffset) {
    std::vector<TRect> rects;
    for (auto [c, r] : cells) rects.push_back(At(80 * (c + columnOffset), 86 * r, 80, 86));
    return rects;
}

// The three A5503SA layouts, for 1, 5 or 9 normal pictures: one cell, a full top row plus two
// cells below, and a full 3 x 3 grid.
const std::vector<std::pair<int, int>> kOneIcon = {{0, 0}};
const std::vector<std::pair<int, int>> kCross = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}};
const std::vector<std::pair<int, int>> kGrid = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};

struct ComposeCase {
    std::string name;
    // The argument that follows compose.
    std::string family;
    std::vector<PictureList> lists;
    std::string output;  // its extension decides between PNG and .sli
    // The expected sheet size.
    int width;
    int height;
    std::string description;                // the Description text chunk; empty: untagged
    // The two bytes expected after the title in the .sli header; empty means the output is a plain
    // PNG.
    std::vector<std::uint8_t> arrangement;  // for an .sli output
};

// Lets googletest print a case by its name in failure messages.
void PrintTo(const ComposeCase& c, std::ostream* out) { *out << c.name; }

const std::vector<ComposeCase>& ComposeCases() {
    // Sheet sizes follow from the cells. For a3012ca, the big icons fill 3 x 54 = 162 columns and
    // start at row 100, below four 25-pixel small rows, so they end at 100 + 4 x 37 = 248. For
    // a5403ca, the selected grid starts one pixel right of the 240-wide base and keeps one-pixel
    // gaps, so it ends at 241 + 2 x 93 + 92 = 519 and 3 x 93 + 92 = 371. A5503SA sheets have three
    // normal and three selected columns, or one of each for a single icon. one.SLI shows that an
    // upper-case extension still gives .sli.
    static const std::vector<ComposeCase> cases = {
        {"a3012ca",
         "a3012ca",
         {{"--small", 38, 25, MenuCells([](int c, int r) { return At(38 * c, 25 * r, 38, 25); })},
          {"--big", 54, 37, MenuCells([](int c, int r) { return At(54 * c, 100 + 37 * r, 54, 37); })}},
         "icons.png",
         162,
         248,
         "-ICNA3012CA-a02",
         {}},
        {"a5403ca",
         "a5403ca",
         {{"--base", 240, 320, {At(0, 0, 240, 320)}},
          {"--selected", 92, 92, MenuCells([](int c, int r) { return At(241 + 93 * c, 93 * r, 92, 92); })}},
         "icons.png",
         519,
         371,
         "-ICNA5403CA-a02",
         {}},
        {"a5503sa_one",
         "a5503sa",
         {{"--normal", 80, 86, A5503SACells(kOneIcon, 0)}, {"--selected", 80, 86, A5503SACells(kOneIcon, 3)}},
         "one.png",
         320,
         86,
         "",
         {}},
        {"a5503sa_cross",
         "a5503sa",
         {{"--normal", 80, 86, A5503SACells(kCross, 0)}, {"--selected", 80, 86, A5503SACells(kCross, 3)}},
         "cross.sli",
         480,
         172,
         "",
         {2, 2}},
        {"a5503sa_grid",
         "a5503sa",
         {{"--normal", 80, 86, A5503SACells(kGrid, 0)}, {"--selected", 80, 86, A5503SACells(kGrid, 3)}},
         "grid.sli",
         480,
         258,
         "",
         {2, 1}},
        {"a5503sa_one_sli",
         "a5503sa",
         {{"--normal", 80, 86, A5503SACells(kOneIcon, 0)}, {"--selected", 80, 86, A5503SACells(kOneIcon, 3)}},
         "one.SLI",
         320,
         86,
         "",
         {1, 0}},
    };
    return cases;
}

const ComposeCase& CaseNamed(const std::string& name) {
    // The find result is dereferenced unchecked, so the name must be one of ComposeCases.
    return *std::ranges::find(ComposeCases(), name, &ComposeCase::name);
}

// The sheet a case must give: white but for each picture's colour in its cells.
void PaintExpectedSheet(const ComposeCase& c, TBitmap& expected) {
    expected.SetPixelFormat(pf24bit);
    expected.SetSize(c.width, c.height);
    // Cells not covered, such as the one-pixel gaps of a5403ca or the unused grid cells of a
    // cross, stay white.
    expected.Canvas().BrushColor = clWhite;
    expected.Canvas().FillRect(TRect{0, 0, c.width, c.height});
    // The index runs over lists and cells in the same order WritePictures and WriteGridPictures
    // colour their pictures, so each cell is expected in its own picture's colour.
    int index = 0;
    for (const PictureList& list : c.lists) {
        for (const TRect& cell : list.cells) {
            expected.Canvas().BrushColor = UniqueColor(index++);
            expected.Canvas().FillRect(cell);
        }
    }
}

void ExpectSamePixels(TBitmap& actual, TBitmap& expected) {
    // Sizes are asserted first because the loop reads actual at expected's coordinates. An ASSERT
    // in this helper returns only from the helper, at the first differing pixel, and reports its
    // coordinates.
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            ASSERT_EQ(actual.Canvas().Pixel(x, y), expected.Canvas().Pixel(x, y)) << "pixel " << x << ", " << y;
}

// Parameterised over ComposeCases; dir is the test's temporary directory, emptied between the two
// rounds of a case.
class ComposeCommandTest : public ::testing::TestWithParam<ComposeCase> {
protected:
    // The case's pictures in order, each filled with its own colour; in a folder per list when
    // asked, else named one by one.
    std::vector<std::string> WritePictures(const ComposeCase& c, bool inFolders) {
        // The output file is appended by the caller, after all lists.
        std::vector<std::string> arguments = {"compose", c.family};
        int index = 0;
        for (const PictureList& list : c.lists) {
            // The folder is named after the option without its two dashes, such as small for
            // --small. It is made in both modes, so picture paths are the same either way.
            const fs::path folder = dir.path() / list.option.substr(2);
            fs::create_directory(folder);
            arguments.push_back(list.option);
            // With folders, only the folder follows the option and the command finds the pictures
            // itself; otherwise each picture's path follows it.
            if (inFolders) arguments.push_back(folder.string());
            for (std::size_t i = 0; i < list.cells.size(); ++i) {
                // Zero-padded, so that the names sort as the cells go.
                const std::string name =
                    (folder / ("icon" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png")).string();
                WriteFilled(name, list.width, list.height, UniqueColor(index++));
                if (!inFolders) arguments.push_back(name);
            }
        }
        return arguments;
    }

    testing::TempDir dir;
};

TEST_P(ComposeCommandTest, EveryPictureFillsItsCellAndTheSheetIsTaggedOrPacked) {
    const ComposeCase& c = GetParam();
    // Each case runs once with pictures named one by one and once with folders, and both must give
    // the same sheet.
    for (bool inFolders : {false, true}) {
        SCOPED_TRACE(inFolders ? "folders" : "files");
        std::vector<std::string> arguments = WritePictures(c, inFolders);
        const std::string out = dir.File(c.output);
        arguments.push_back(out);
        const testing::CliRun run = RunCli(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        // A successful compose writes nothing to stderr.
        EXPECT_EQ(run.err, "");

        Bytes png = testing::ReadBytes(out);
        // In an .sli file, the title, which is the output's stem such as cross, must stand at byte
        // 56, and the two arrangement bytes at 76 and 77 past its length. Erasing everything
        // before the embedded PNG's offset leaves bytes the checks below read as a plain PNG file.
        if (!c.arrangement.empty()) {
            ASSERT_TRUE(HasSliMagic(png));
            const std::size_t offset = FindEmbeddedPng(png);
            const std::string title = fs::path(c.output).stem().string();
            EXPECT_EQ(std::string(png.begin() + 56, png.begin() + 56 + static_cast<std::ptrdiff_t>(title.size())),
                      title);
            EXPECT_EQ(png[76 + title.size()], c.arrangement[0]);
            EXPECT_EQ(png[77 + title.size()], c.arrangement[1]);
            png.erase(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(offset));
        }
        // Only the menu families expect a Description chunk; the A5503SA cases expect the empty
        // text.
        EXPECT_EQ(testing::TextChunkText(png, "Description"), c.description);
        // A tagged sheet prints one line. For a3012ca, substr(1, 4) gives 3012, so the line is
        // [ICN3012] followed by the output path; untagged sheets print nothing.
        EXPECT_EQ(run.out, c.description.empty() ? "" : "[ICN" + c.family.substr(1, 4) + "]" + out + "\n");

        TBitmap sheet;
        LoadPng(png, sheet);
        // Without --palette or --colors, the sheet stays 24-bit.
        EXPECT_EQ(sheet.PixelFormat(), pf24bit);
        TBitmap expected;
        PaintExpectedSheet(c, expected);
        ExpectSamePixels(sheet, expected);
        // The second round starts from an empty directory, so its folders hold only the pictures
        // it writes.
        fs::remove_all(dir.path());
        fs::create_directory(dir.path());
    }
}

// Each test name ends with its case's name, such as a5503sa_cross; these names use only letters,
// digits and underscores, as googletest needs.
INSTANTIATE_TEST_SUITE_P(Families, ComposeCommandTest, ::testing::ValuesIn(ComposeCases()),
                         [](const ::testing::TestParamInfo<ComposeCase>& param) { return param.param.name; });

// A picture whose every pixel tells where it was, to see how a scaled copy took its pixels.
TColor PatternColor(int x, int y) {
    // Red is 3x and green is 2y, each cast to a byte, with blue fixed at 99. So (10, 20) is
    // RGB(30, 40, 99), and a resampled pixel's colour shows which source pixels fed it.
    return RGB(static_cast<std::uint8_t>(3 * x), static_cast<std::uint8_t>(2 * y), 99);
}

std::string WritePattern(const std::string& fileName, int width, int height) {
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.Canvas().SetPixel(x, y, PatternColor(x, y));
    SavePng(picture, fileName);
    return fileName;
}

// A wrong size must fail with status 1 and write nothing. With --fit, the picture must keep its
// aspect ratio inside its cell.
TEST(ComposeCommand, APictureOfTheWrongSizeIsAnErrorUnlessFitScalesIt) {
    testing::TempDir dir;
    struct Case {
        std::string family;
        // Only the first picture of this list is written at the wrong size.
        std::string wrongOption;  // the list whose first picture has the wrong size
        int width;                // its size
        int height;
        std::vector<PictureList> lists;  // the right sizes; the wrong picture's cell first
        std::string message;
        TRect fitted;  // where --fit puts the picture in its cell; the rest is white
    };
    // Fitting keeps the aspect ratio. 40 x 43 doubles to 80 x 86 and fills the cell. 55 x 37
    // scales by 54/55 to 54 x 36.3, drawn 54 x 36 at row (37 - 36) / 2 = 0. 160 x 43 halves to 80
    // x 21.5, drawn 22 high from row (86 - 22) / 2 = 32.
    const std::vector<Case> cases = {
        {"a5503sa",
         "--normal",
         40,
         43,
         {{"--normal", 80, 86, A5503SACells(kOneIcon, 0)}, {"--selected", 80, 86, A5503SACells(kOneIcon, 3)}},
         "40 x 43 pixels, but a normal picture is 80 x 86",
         At(0, 0, 80, 86)},
        {"a5503sa",
         "--selected",
         160,
         172,
         {{"--normal", 80, 86, A5503SACells(kOneIcon, 0)}, {"--selected", 80, 86, A5503SACells(kOneIcon, 3)}},
         "160 x 172 pixels, but a selected picture is 80 x 86",
         At(0, 0, 80, 86)},
        {"a3012ca",
         "--big",
         55,
         37,
         {{"--small", 38, 25, MenuCells([](int c, int r) { return At(38 * c, 25 * r, 38, 25); })},
          {"--big", 54, 37, MenuCells([](int c, int r) { return At(54 * c, 100 + 37 * r, 54, 37); })}},
         "55 x 37 pixels, but a big icon is 54 x 37",
         At(0, 0, 54, 36)},
        {"a5403ca",
         "--base",
         120,
         160,
         {{"--base", 240, 320, {At(0, 0, 240, 320)}},
          {"--selected", 92, 92, MenuCells([](int c, int r) { return At(241 + 93 * c, 93 * r, 92, 92); })}},
         "120 x 160 pixels, but a base screen is 240 x 320",
         At(0, 0, 240, 320)},
        {"a5503sa",
         "--normal",
         160,
         43,
         {{"--normal", 80, 86, A5503SACells(kOneIcon, 0)}, {"--selected", 80, 86, A5503SACells(kOneIcon, 3)}},
         "160 x 43 pixels, but a normal picture is 80 x 86",
         At(0, 32, 80, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family + " " + c.wrongOption);
        std::vector<std::string> arguments = {"compose", c.family};
        std::string wrong;
        TRect wrongCell;
        // Stays clNone until the wrong picture is written; wrong and wrongCell are set at the same
        // time.
        TColor wrongColour = clNone;
        int index = 0;
        for (const PictureList& list : c.lists) {
            arguments.push_back(list.option);
            for (std::size_t i = 0; i < list.cells.size(); ++i) {
                // Pictures sit straight in dir, named by option and position, such as normal0.png.
                const std::string name = dir.File(list.option.substr(2) + std::to_string(i) + ".png");
                // The wrong picture still uses its own index, and the index advances for every
                // picture, so all the other pictures keep their usual colours.
                if (i == 0 && list.option == c.wrongOption) {
                    wrongColour = UniqueColor(index);
                    wrong = WriteFilled(name, c.width, c.height, wrongColour);
                    wrongCell = list.cells[0];
                } else {
                    WriteFilled(name, list.width, list.height, UniqueColor(index));
                }
                ++index;
                arguments.push_back(name);
            }
        }
        const std::string out = dir.File("out.png");
        arguments.push_back(out);

        const testing::CliRun refused = RunCli(arguments);
        EXPECT_EQ(refused.status, 1);
        // The message names the file, its size, the expected size and the --fit hint.
        EXPECT_EQ(refused.err, "norvaldi-cli: " + wrong + ": " + c.message + " (--fit scales it to that)\n");
        EXPECT_FALSE(fs::exists(out)) << "nothing is written";

        // --fit goes right after the family, before the first list, and the same pictures and
        // output path are reused.
        arguments.insert(arguments.begin() + 2, "--fit");
        const testing::CliRun fitted = RunCli(arguments);
        ASSERT_EQ(fitted.status, 0) << fitted.err;
        TBitmap sheet;
        LoadPng(testing::ReadBytes(out), sheet);
        // The picture's one colour covers its box exactly, the padding is white.
        for (int dy = 0; dy < wrongCell.Height(); ++dy) {
            for (int dx = 0; dx < wrongCell.Width(); ++dx) {
                const bool inBox =
                    dx >= c.fitted.Left && dx < c.fitted.Right && dy >= c.fitted.Top && dy < c.fitted.Bottom;
                ASSERT_EQ(sheet.Canvas().Pixel(wrongCell.Left + dx, wrongCell.Top + dy), inBox ? wrongColour : clWhite)
                    << dx << ", " << dy;
            }
        }
        // Removing the sheet lets the next case's refused run check again that nothing was
        // written.
        fs::remove(out);
    }
}

// The nine-icon A5503SA pictures, filled with their unique colours, and the case that describes them.
std::vector<std::string> WriteGridPictures(const testing::TempDir& dir) {
    // option + 2 skips the dashes, giving normal0.png to selected8.png. Normal pictures get
    // colours 0 to 8 and selected ones 9 to 17, the order PaintExpectedSheet uses for
    // a5503sa_grid.
    std::vector<std::string> arguments = {"compose", "a5503sa"};
    int index = 0;
    for (const char* option : {"--normal", "--selected"}) {
        arguments.push_back(option);
        for (int i = 0; i < 9; ++i) {
            arguments.push_back(
                WriteFilled(dir.File(option + 2 + std::to_string(i) + ".png"), 80, 86, UniqueColor(index++)));
        }
    }
    return arguments;
}

TEST(ComposeCommand, PaletteWritesAnEightBitSheetOfExactlyItsColoursWithTheTransparentOneFirst) {
    testing::TempDir dir;
    const TColor transparent = RGB(1, 2, 3);  // on no pixel: it still takes entry 0
    struct Case {
        TColor transColor;
        std::size_t entries;  // the 18 pictures' colours (they cover the sheet), and the transparent one
        // The expected tRNS data; empty when the file must have no tRNS chunk.
        std::string trns;
    };
    // With a key, tRNS holds one byte, alpha 0 for entry 0. PNG leaves the entries past the tRNS
    // data opaque.
    const std::vector<Case> cases = {{clNone, 18, ""}, {transparent, 19, std::string(1, '\0')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transColor);
        std::vector<std::string> arguments = WriteGridPictures(dir);
        // Both inserts go at position 2, so --transparent ends up before --palette. 0x030201 read
        // as 0xBBGGRR is RGB(1, 2, 3).
        arguments.insert(arguments.begin() + 2, "--palette");
        if (c.transColor != clNone) {
            arguments.insert(arguments.begin() + 2, {"--transparent", "0x030201"});
        }
        const std::string out = dir.File("grid.png");
        arguments.push_back(out);
        const testing::CliRun run = RunCli(arguments);
        ASSERT_EQ(run.status, 0) << run.err;

        const Bytes png = testing::ReadBytes(out);
        const auto chunks = testing::ParseChunks(png);
        ASSERT_FALSE(chunks.empty());
        // IHDR is the first chunk; bytes 8 and 9 of its data are the bit depth and colour type, 3
        // being indexed colour.
        EXPECT_EQ(chunks[0].data[8], 8) << "bit depth";
        EXPECT_EQ(chunks[0].data[9], 3) << "colour type: palette";
        std::string trns;
        for (const auto& chunk : chunks) {
            if (chunk.type == "PLTE") {
                // Three bytes per entry, so 18 colours give 54 bytes and 19 give 57.
                EXPECT_EQ(chunk.data.size(), 3 * c.entries);
            }
            if (chunk.type == "tRNS") trns.assign(chunk.data.begin(), chunk.data.end());
        }
        EXPECT_EQ(trns, c.trns) << "entry 0 alone is transparent";

        TBitmap sheet;
        TZYLPNG reader;
        reader.SetImage(&sheet);
        reader.LoadFromFile(out);
        EXPECT_EQ(sheet.PixelFormat(), pf8bit);
        // Read back, the key is reported as palette index 0, not as the RGB value given on the
        // command line.
        EXPECT_EQ(reader.TransColor(), c.transColor == clNone ? clNone : PaletteIndex(0));
        if (c.transColor != clNone) {
            TPaletteEntry first{};
            ASSERT_EQ(GetPaletteEntries(sheet.Palette(), 0, 1, &first), 1);
            EXPECT_EQ(RGB(first.peRed, first.peGreen, first.peBlue), transparent);
        }
        TBitmap expected;
        PaintExpectedSheet(CaseNamed("a5503sa_grid"), expected);
        // The eight-bit sheet must show exactly the colours of the full-colour grid case.
        ExpectSamePixels(sheet, expected);
    }
}

// Every family, its pictures of another size and of thousands of colours between them.
struct FamilyPictures {
    std::string family;
    // A list's pictures are numbered from 0 up to the count minus one.
    std::vector<std::pair<std::string, int>> lists;  // option, number of pictures
};

// Picture i is 100 + i pixels wide and 60 high, so none has its family's size and every run needs
// --fill.
std::vector<std::string> WritePatternPictures(const testing::TempDir& dir, const FamilyPictures& family) {
    std::vector<std::string> arguments = {"compose", family.family};
    for (const auto& [option, count] : family.lists) {
        arguments.push_back(option);
        for (int i = 0; i < count; ++i) {
            arguments.push_back(WritePattern(dir.File(option.substr(2) + std::to_string(i) + ".png"), 100 + i, 60));
        }
    }
    return arguments;
}

// The chunks that carry the picture, so that runs compare apart from the time of saving.
std::vector<Bytes> PictureChunks(const std::string& file) {
    std::vector<Bytes> chunks;
    for (const auto& chunk : testing::ParseChunks(testing::ReadBytes(file))) {
        if (chunk.type == "IHDR" || chunk.type == "PLTE" || chunk.type == "tRNS" || chunk.type == "IDAT") {
            chunks.push_back(chunk.data);
        }
    }
    return chunks;
}

TEST(ComposeCommand, ColorsReducesTheSheetToThatManyEntriesWithTheTransparentColourExactAndTheSameEveryTime) {
    const std::vector<FamilyPictures> families = {{"a3012ca", {{"--small", 12}, {"--big", 12}}},
                                                  {"a5403ca", {{"--base", 1}, {"--selected", 12}}},
                                                  {"a5503sa", {{"--normal", 9}, {"--selected", 9}}}};
    for (const FamilyPictures& family : families) {
        for (const bool dither : {false, true}) {
            SCOPED_TRACE(family.family + (dither ? " dithered" : ""));
            testing::TempDir dir;
            const std::vector<std::string> pictures = WritePatternPictures(dir, family);
            // Builds a command line from the same pictures, with the options after compose and the
            // family and the output file last.
            auto command = [&](std::vector<std::string> options, const std::string& out) {
                std::vector<std::string> arguments = pictures;
                arguments.insert(arguments.begin() + 2, options.begin(), options.end());
                arguments.push_back(dir.File(out));
                return arguments;
            };
            std::vector<std::string> options = {"--fill", "--transparent", "0x030201", "--colors", "64"};
            if (dither) options.push_back("--dither");
            const testing::CliRun run = RunCli(command(options, "sheet.png"));
            ASSERT_EQ(run.status, 0) << run.err;
            // A second run to another file must give identical picture chunks, so reduction, with
            // or without --dither, is repeatable.
            ASSERT_EQ(RunCli(command(options, "again.png")).status, 0);
            EXPECT_EQ(PictureChunks(dir.File("again.png")), PictureChunks(dir.File("sheet.png")));

            const auto chunks = testing::ParseChunks(testing::ReadBytes(dir.File("sheet.png")));
            EXPECT_EQ(chunks[0].data[9], 3) << "colour type: palette";
            for (const auto& chunk : chunks) {
                if (chunk.type == "PLTE") {
                    // At most 64 entries of 3 bytes each.
                    EXPECT_LE(chunk.data.size(), 3u * 64);
                    // The key's bytes 1, 2, 3 must be kept exactly as entry 0, not replaced by a
                    // nearby reduced colour.
                    EXPECT_EQ(Bytes(chunk.data.begin(), chunk.data.begin() + 3), (Bytes{1, 2, 3})) << "entry 0";
                }
                if (chunk.type == "tRNS") {
                    EXPECT_EQ(chunk.data, Bytes{0}) << "entry 0 alone is transparent";
                }
            }
            // Against the same sheet in full colour.
            ASSERT_EQ(RunCli(command({"--fill", "--transparent", "0x030201"}, "full.png")).status, 0);
            TBitmap reduced;
            TBitmap full;
            LoadPng(testing::ReadBytes(dir.File("sheet.png")), reduced);
            LoadPng(testing::ReadBytes(dir.File("full.png")), full);
            EXPECT_EQ(full.PixelFormat(), pf24bit);
            // The 64-colour sheet must stay within 25 dB PSNR of the full-colour sheet built from
            // the same options minus --colors.
            EXPECT_GE(testing::Psnr(reduced, full), 25.0);
        }
    }
}

// A 32 x 32 icon: a disc of colour, some of it the transparent colour itself, in a square of
// transparent pixels whose hidden colour is black.
std::string WriteRgbaIcon(const std::string& fileName, TColor transparent) {
    // Colour and alpha are separate bitmaps. With HasAlpha set, the writer saves them as one RGBA
    // file, which the test confirms by colour type 6.
    TBitmap image;
    image.SetPixelFormat(pf24bit);
    image.SetSize(32, 32);
    TBitmap alpha;
    alpha.SetPixelFormat(pf8bit);
    alpha.SetSize(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The disc has radius 10 around (16, 16). Inside it, pixels where x + y is a multiple
            // of 5 take the key colour while staying opaque.
            const bool inDisc = (x - 16) * (x - 16) + (y - 16) * (y - 16) <= 100;
            image.Canvas().SetPixel(x, y, !inDisc ? clBlack : (x + y) % 5 == 0 ? transparent : PatternColor(x, y));
            alpha.ScanLine(y)[x] = inDisc ? 0 : 255;  // 255 - alpha
        }
    }
    TZYLPNG png;
    png.SetImage(&image);
    png.SetABmp(&alpha);
    png.HasAlpha = true;
    png.SaveToFile(fileName);
    return fileName;
}

TEST(ComposeCommand, AnIconsTransparentPixelsTakeTheTransparentColourAndItsOpaqueOnesNever) {
    testing::TempDir dir;
    // 0xFF00FF read as 0xBBGGRR is this same colour.
    const TColor transparent = RGB(255, 0, 255);
    const std::string icon = WriteRgbaIcon(dir.File("icon.png"), transparent);
    ASSERT_EQ(testing::ParseChunks(testing::ReadBytes(icon))[0].data[9], 6) << "colour type: RGBA";
    for (const bool palette : {false, true}) {
        SCOPED_TRACE(palette ? "palette" : "RGB");
        std::vector<std::string> arguments = {
            "compose", "a5503sa",    "--fit", "--transparent",      "0xFF00FF", "--normal",
            icon,      "--selected", icon,    dir.File("sheet.png")};
        // --colors 16 makes the second round write a palette sheet, checked in the same way.
        if (palette) arguments.insert(arguments.begin() + 2, {"--colors", "16"});
        const testing::CliRun run = RunCli(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        TBitmap sheet;
        LoadPng(testing::ReadBytes(dir.File("sheet.png")), sheet);
        // The icon fills an 80 x 80 box from row 3, each of its pixels 2.5 sheet pixels wide; the
        // disc ends 10.5 pixels from its centre and resampling reaches 2 pixels further.
        for (const int left : {0, 240}) {
            for (int y = 0; y < 86; ++y) {
                for (int x = 0; x < 80; ++x) {
                    const TColor pixel = sheet.Canvas().Pixel(left + x, y);
                    // Black is the colour hidden under the transparent square, so it must never
                    // show.
                    ASSERT_NE(pixel, clBlack) << x << ", " << y;
                    // Maps a sheet pixel's centre to source coordinates measured from the disc
                    // centre, 16.5, the middle of source pixel 16. For example, x = 40 gives 40.5
                    // / 2.5 - 16.5 = -0.3.
                    const double sx = (x + 0.5) / 2.5 - 16.5;
                    const double sy = (y - 3 + 0.5) / 2.5 - 16.5;
                    const double distance = sx * sx + sy * sy;
                    // Beyond 13 source pixels from the centre, which includes the three padding
                    // rows above and below the box, every pixel must be the key. Within 8, none
                    // may be, even where the opaque source pixel had the key colour. Pixels
                    // between the two limits may be either.
                    if (distance > 13 * 13) {
                        ASSERT_EQ(pixel, transparent) << x << ", " << y;
                    }
                    if (distance < 8 * 8) {
                        ASSERT_NE(pixel, transparent) << x << ", " << y;
                    }
                }
            }
        }
    }
}

TEST(ComposeCommand, TheTransparentColourOfAnRgbSheet) {
    testing::TempDir dir;
    std::vector<std::string> arguments = WriteGridPictures(dir);
    arguments.insert(arguments.begin() + 2, {"--transparent", "0x1F00E6"});
    arguments.push_back(dir.File("grid.png"));
    ASSERT_EQ(RunCli(arguments).status, 0);
    TBitmap sheet;
    TZYLPNG reader;
    reader.SetImage(&sheet);
    reader.LoadFromFile(dir.File("grid.png"));
    // Without --palette, the sheet stays 24-bit, and the key 0x1F00E6 is read back as that same
    // TColor value.
    EXPECT_EQ(reader.TransColor(), 0x1F00E6);
    EXPECT_EQ(sheet.PixelFormat(), pf24bit);
}

TEST(ComposeCommand, WrongCommandLinesWriteNothing) {
    testing::TempDir dir;
    const std::string icon = WriteFilled(dir.File("icon.png"), 80, 86, UniqueColor(0));
    const std::string other = WriteFilled(dir.File("other.png"), 80, 86, UniqueColor(1));
    const Bytes iconBytes = testing::ReadBytes(icon);
    fs::create_directory(dir.File("empty"));
    const std::string out = dir.File("out.png");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // Status 2 marks command-line errors, and status 1 marks failures while running: an output
    // that would overwrite a picture, or a missing picture. A message only has to appear somewhere
    // in stderr. When the output is left out, the last picture is taken as the output, leaving
    // --selected empty. Naming a picture after -- still counts as overwriting it. An output given
    // before the lists plus a file after -- makes two outputs.
    const std::vector<Case> cases = {
        {{"compose"}, 2, "compose needs a family of sheets: a3012ca, a5403ca, a5503sa"},
        {{"compose", "a9999", out}, 2, "unknown family of sheets \"a9999\""},
        {{"compose", "a5503sa", "--fit"}, 2, "compose needs pictures and an output file"},
        {{"compose", "a5503sa", out}, 2, "takes 1, 5 or 9 normal pictures (--normal), not 0"},
        {{"compose", "a5503sa", "--normal"}, 2, "--normal needs files or a folder"},
        {{"compose", "a5503sa", "--normal", icon, icon, "--selected", other, other, out},
         2,
         "compose a5503sa takes 1, 5 or 9 normal pictures (--normal), not 2"},
        {{"compose", "a5503sa", "--normal", icon, "--selected", other, other, out},
         2,
         "compose a5503sa takes 1 selected picture (--selected), not 2"},
        {{"compose", "a5503sa", "--normal", dir.File("empty"), "--selected", other, out},
         2,
         "takes 1, 5 or 9 normal pictures (--normal), not 0"},
        {{"compose", "a3012ca", "--small", icon, "--big", icon, out}, 2, "takes 12 small icons (--small), not 1"},
        {{"compose", "a5403ca", "--base", icon, "--selected", icon, out},
         2,
         "takes 12 selected icons (--selected), not 1"},
        {{"compose", "a5403ca", "--small", icon, out}, 2, "unknown option \"--small\""},
        {{"compose", "a3012ca", "--small", icon, "--big", icon, dir.File("out.sli")},
         2,
         "only A5503SA sheets go into .sli files"},
        {{"compose", "a5503sa", "--transparent", "index:3", "--normal", icon, "--selected", other, out},
         2,
         "--transparent takes -1 or 0xBBGGRR"},
        {{"compose", "a5503sa", "--fit=1", "--normal", icon, "--selected", other, out}, 2, "--fit takes no value"},
        {{"compose", "a5503sa", "--dither=1", "--normal", icon, "--selected", other, out},
         2,
         "--dither takes no value"},
        {{"compose", "a5503sa", "--fit", "--fill", "--normal", icon, "--selected", other, out},
         2,
         "--fit, --fill and --stretch exclude each other"},
        {{"compose", "a5503sa", "--stretch", "--pixel-art", "--normal", icon, "--selected", other, out},
         2,
         "--pixel-art pads as --fit does; it goes with neither --fill nor --stretch"},
        {{"compose", "a5503sa", "--background", "index:3", "--normal", icon, "--selected", other, out},
         2,
         "--background takes -1 or 0xBBGGRR"},
        {{"compose", "a5503sa", "--colors", "1", "--normal", icon, "--selected", other, out},
         2,
         "--colors takes 2 to 256"},
        {{"compose", "a5503sa", "--colors=257", "--normal", icon, "--selected", other, out},
         2,
         "--colors takes 2 to 256"},
        {{"compose", "a5503sa", "--colors", "many", "--normal", icon, "--selected", other, out},
         2,
         "--colors takes 2 to 256"},
        {{"compose", "a5503sa", out, "--normal", icon, "--selected", other, "--", dir.File("two.png")},
         2,
         "compose takes one output file, the last file on the command line"},
        // The output forgotten: the last picture would be it.
        {{"compose", "a5503sa", "--normal", icon, "--selected", other},
         2,
         "takes 1 selected picture (--selected), not 0"},
        {{"compose", "a5503sa", "--normal", icon, "--selected", other, icon},
         1,
         icon + ": the output would replace one of the pictures"},
        {{"compose", "a5503sa", "--normal", icon, "--selected", other, "--", icon},
         1,
         icon + ": the output would replace one of the pictures"},
        {{"compose", "a5503sa", "--normal", dir.File("missing.png"), "--selected", other, out}, 1, "missing.png"},
    };
    // Each case is checked against both out.png and out.sli, since one case names an .sli output.
    for (const Case& c : cases) {
        const testing::CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << "\n" << run.err;
        EXPECT_FALSE(fs::exists(out)) << c.message;
        EXPECT_FALSE(fs::exists(dir.File("out.sli"))) << c.message;
    }
    // Checked after all cases, including those whose output would have replaced icon.
    EXPECT_EQ(testing::ReadBytes(icon), iconBytes) << "the pictures are untouched";
}

TEST(ComposeCommand, AFolderGivesItsPngFilesSortedByName) {
    testing::TempDir dir;
    const fs::path normal = dir.path() / "normal";
    fs::create_directory(normal);
    // Written out of order, with a file that is no PNG and a folder beside them.
    const std::vector<std::string> names = {"b.PNG", "a.png", "e.png", "c.png", "d.png"};
    const std::vector<int> colorOf = {1, 0, 4, 2, 3};  // by name: a, b, c, d, e
    for (std::size_t i = 0; i < names.size(); ++i)
        WriteFilled((normal / names[i]).string(), 80, 86, UniqueColor(colorOf[i]));
    // Neither notes.txt nor the folder sub.png may be taken as a picture, though sub.png ends in
    // .png. b.PNG counts despite its upper-case extension.
    testing::WriteBytes((normal / "notes.txt").string(), testing::BytesOf("not a picture"));
    fs::create_directory(normal / "sub.png");
    std::vector<std::string> arguments = {"compose", "a5503sa", "--normal", normal.string(), "--selected"};
    // Five selected pictures, colours 5 to 9, match the five normal ones of a cross.
    for (int i = 0; i < 5; ++i)
        arguments.push_back(WriteFilled(dir.File("s" + std::to_string(i) + ".png"), 80, 86, UniqueColor(5 + i)));
    arguments.push_back(dir.File("cross.png"));
    const testing::CliRun run = RunCli(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    TBitmap sheet;
    LoadPng(testing::ReadBytes(dir.File("cross.png")), sheet);
    for (int i = 0; i < 5; ++i) {
        const auto [c, r] = kCross[static_cast<std::size_t>(i)];
        // Samples each normal cell's centre. Sorting by name gives colours 0 to 4 in cross order,
        // where the order of writing would give 1, 0, 4, 2, 3.
        EXPECT_EQ(sheet.Canvas().Pixel(80 * c + 40, 86 * r + 43), UniqueColor(i)) << "normal picture " << i;
    }
}

}  // namespace
}  // namespace norvaldi
