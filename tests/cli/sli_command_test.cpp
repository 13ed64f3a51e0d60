/*
 * Tests the "sli" command of the command-line program by running it on files in a fresh temporary
 * folder and comparing exit status, standard output, standard error and the files left behind.
 * "pack" wraps a PNG sheet into an .sli file, and "unpack" extracts the sheet again. Most cases
 * are table-driven through parameterized suites, one struct per table. Each struct has a PrintTo
 * overload that prints only the case name, so failures show that name instead of a byte dump. The
 * helpers InFolder and FilesIn let tables name paths in the folder and check that nothing extra
 * was written.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "support/png_chunks.h"
#include "support/sli_files.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using namespace testing;

// Views the bytes as text without copying, so the view is valid only while the Bytes object lives;
// the pack cases use it to pass a byte title to SliFile.
std::string_view TextOf(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// Replaces "DIR/" at the start of each argument with the folder's path.
std::vector<std::string> InFolder(const TempDir& dir, std::vector<std::string> arguments) {
    // Only a leading "DIR/" is replaced; "--" and options pass through unchanged, so a table can
    // mix files and flags.
    for (std::string& argument : arguments) {
        // rfind with position 0 is a prefix test, and substr(4) drops the four characters of
        // "DIR/"; for example "DIR/menu.v2.sli" becomes dir.File("menu.v2.sli").
        if (argument.rfind("DIR/", 0) == 0) argument = dir.File(argument.substr(4));
    }
    return arguments;
}

std::ptrdiff_t FilesIn(const TempDir& dir) {
    // Counts the folder's direct entries without recursing; the refusal tests compare this count
    // with the files they created to prove no output appeared.
    return std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator());
}

// With no output name, pack must produce exactly the reference .sli file, print nothing on either
// stream, and leave the input sheet unchanged.
TEST(SliPack, WritesTheIconFileOfA1234ByteSheetByteForByte) {
    TempDir dir;
    WriteBytes(dir.File("sheet.png"), IconSheetPng());
    CliRun run = RunCli({"sli", "pack", dir.File("sheet.png"), dir.File("icon.sli")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(dir.File("icon.sli")), IconSliFile());
    EXPECT_EQ(ReadBytes(dir.File("sheet.png")), IconSheetPng());
}

// One pack case: the sheet's size, the arguments, the file expected in the folder, and the title
// and two arrangement bytes that SliFile should build into it.
struct PackCase {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::string> arguments;  // after "sli pack"
    const char* written;                 // in the folder
    Bytes title;
    std::uint8_t first;
    std::uint8_t second;
};

void PrintTo(const PackCase& c, std::ostream* out) { *out << c.name; }

class SliPackCase : public ::testing::TestWithParam<PackCase> {};

// The expected file is rebuilt with SliFile from the same sheet bytes, so only the title and the
// two arrangement bytes vary between cases.
TEST_P(SliPackCase, TitlesTheFileByTheOutputNameAndArrangesItBySheetSize) {
    const PackCase& c = GetParam();
    TempDir dir;
    // The sheet carries its own "Title" text chunk with the value "sheet"; the expected titles
    // come from the output file name, not from this chunk.
    Bytes sheet = Png({Ihdr(c.width, c.height), TextChunk("Title", "sheet"), Idat(30), Iend()});
    WriteBytes(dir.File("sheet.png"), sheet);
    // Both names get the same sheet, so every case finds its input whichever name its arguments
    // use.
    WriteBytes(dir.File("アイコン.png"), sheet);
    std::vector<std::string> arguments{"sli", "pack"};
    for (const std::string& argument : InFolder(dir, c.arguments)) arguments.push_back(argument);

    CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir.File(c.written)), SliFile(TextOf(c.title), c.first, c.second, sheet));
}

// Per these rows, 320 x 86 gives arrangement bytes 1,0, 480 x 172 gives 2,2 and 480 x 258 gives
// 2,1. The title is the output name with only its last extension removed, so "menu.v2.sli" gives
// "menu.v2" and ".sli" gives an empty title. A character Shift JIS cannot hold, such as the euro
// sign, becomes "?". A leading "--" is accepted before the files.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SliPackCase,
    ::testing::Values(
        PackCase{"OneIconNamedLikeTheSheet", 320, 86, {"DIR/sheet.png"}, "sheet.sli", BytesOf("sheet"), 1, 0},
        PackCase{"CrossNamedLikeTheSheet", 480, 172, {"DIR/sheet.png"}, "sheet.sli", BytesOf("sheet"), 2, 2},
        PackCase{"GridWithAnOutputName",
                 480,
                 258,
                 {"DIR/sheet.png", "DIR/menu.v2.sli"},
                 "menu.v2.sli",
                 BytesOf("menu.v2"),
                 2,
                 1},
        PackCase{"JapaneseSheetName", 480, 258, {"DIR/アイコン.png"}, "アイコン.sli", kIconTitleShiftJis, 2, 1},
        PackCase{"OutputNameOfOnlyAnExtension", 320, 86, {"--", "DIR/sheet.png", "DIR/.sli"}, ".sli", {}, 1, 0},
        PackCase{"CharacterShiftJisCannotHold", 480, 172, {"DIR/sheet.png", "DIR/€.sli"}, "€.sli", BytesOf("?"), 2, 2}),
    [](const auto& test) { return std::string(test.param.name); });

// One sheet that pack must refuse, with the text expected after "norvaldi-cli: PATH: " on standard
// error.
struct RefusedSheetCase {
    const char* name;
    Bytes sheet;          // empty: no file at all
    std::string message;  // SHEET stands for the sheet's path
};

void PrintTo(const RefusedSheetCase& c, std::ostream* out) { *out << c.name; }

// Builds the refusal text for a wrong size, which lists the three accepted sheet sizes.
std::string SizeRefusal(const std::string& size) {
    return "the sheet is " + size +
           " pixels; an .sli sheet is one of 320 x 86 (one icon, normal and selected), "
           "480 x 172 (five icons in a cross), 480 x 258 (nine icons in a 3 x 3 grid)";
}

class SliPackRefusal : public ::testing::TestWithParam<RefusedSheetCase> {};

TEST_P(SliPackRefusal, ExitsOneWithTheReasonAndWritesNothing) {
    const RefusedSheetCase& c = GetParam();
    TempDir dir;
    std::string sheet = dir.File("sheet.png");
    if (!c.sheet.empty()) WriteBytes(sheet, c.sheet);
    std::string message = c.message;
    // Only the first "SHEET" is replaced, and 5 is its length; no message in the table uses it
    // more than once.
    if (std::size_t at = message.find("SHEET"); at != std::string::npos) message.replace(at, 5, sheet);

    CliRun run = RunCli({"sli", "pack", sheet});
    // A refused sheet must end with status 1, an empty standard output and exactly one line on
    // standard error, prefixed with the program name and the input path.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "norvaldi-cli: " + sheet + ": " + message + "\n");
    // The only entry allowed is the sheet itself, or none in the Missing case, so a partly written
    // .sli output would fail this check.
    EXPECT_EQ(FilesIn(dir), c.sheet.empty() ? 0 : 1) << "a file was written";
}

// 480 x 257 is one row short of an accepted size, and 86 x 320 is 320 x 86 turned, so the size
// must match exactly and in order. The cut case keeps the first 20 bytes of a PNG whose IHDR chunk
// is complete only at 33.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SliPackRefusal,
    ::testing::Values(RefusedSheetCase{"Square", Png({Ihdr(100, 100), Iend()}), SizeRefusal("100 x 100")},
                      RefusedSheetCase{"OneRowShort", Png({Ihdr(480, 257), Iend()}), SizeRefusal("480 x 257")},
                      RefusedSheetCase{"Turned", Png({Ihdr(86, 320), Iend()}), SizeRefusal("86 x 320")},
                      RefusedSheetCase{"NotAPng", BytesOf("GIF89a, a picture of another kind"), "not a PNG file"},
                      RefusedSheetCase{"CutInsideTheHeader", ChunkPrefix(Png({Ihdr(480, 258)}), 20),
                                       "the PNG file ends inside its IHDR chunk"},
                      RefusedSheetCase{"Missing", {}, "cannot open file: No such file or directory"}),
    [](const auto& test) { return std::string(test.param.name); });

// Round trip: pack to menu.sli, then unpack with no output name, which must write menu.png holding
// the original sheet bytes, including its text chunk.
TEST(SliUnpack, GivesBackThePackedSheetUnderTheFileNameWithThePngExtension) {
    TempDir dir;
    Bytes sheet = Png({Ihdr(480, 172), TextChunk("Title", "cross"), Idat(300), Iend()});
    WriteBytes(dir.File("sheet.png"), sheet);
    ASSERT_EQ(RunCli({"sli", "pack", dir.File("sheet.png"), dir.File("menu.sli")}).status, 0);

    CliRun run = RunCli({"sli", "unpack", dir.File("menu.sli")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(dir.File("menu.png")), sheet);
}

// One case for "-" as a file name: the input fed on standard input, the bytes expected on standard
// output, and the file, if any, written in the folder.
struct StandardStreamCase {
    const char* name;
    std::vector<std::string> arguments;  // after "sli"
    Bytes input;                         // standard input
    Bytes output;                        // standard output
    const char* written;                 // the file written in the folder, if any
    Bytes file;                          // what it holds
};

void PrintTo(const StandardStreamCase& c, std::ostream* out) { *out << c.name; }

class SliStandardStreams : public ::testing::TestWithParam<StandardStreamCase> {};

// An empty standard error is expected even when the .sli goes to standard output, so pack and
// unpack print no line to standard error.
TEST_P(SliStandardStreams, ADashReadsStandardInputOrWritesStandardOutput) {
    const StandardStreamCase& c = GetParam();
    TempDir dir;
    WriteBytes(dir.File("icon.png"), IconSheetPng());
    WriteBytes(dir.File("icon.sli"), IconSliFile());
    std::vector<std::string> arguments{"sli"};
    for (const std::string& argument : InFolder(dir, c.arguments)) arguments.push_back(argument);

    CliRun run = RunCli(arguments, {.input = c.input});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(BytesOf(run.out), c.output);
    if (c.written) {
        EXPECT_EQ(ReadBytes(dir.File(c.written)), c.file);
    }
    // icon.png and icon.sli are always present, so 3 means exactly one new file and 2 means none.
    EXPECT_EQ(FilesIn(dir), c.written ? 3 : 2);
}

// When the output is "-", the title comes from the sheet's name, so "icon.png" gives the same file
// as IconSliFile. When the input is "-", it comes from the output name, so "new.sli" gives "new".
// When both are standard streams, the title is empty.
INSTANTIATE_TEST_SUITE_P(
    Files, SliStandardStreams,
    ::testing::Values(
        StandardStreamCase{"PackFromStandardInput",
                           {"pack", "-", "DIR/new.sli"},
                           IconSheetPng(),
                           {},
                           "new.sli",
                           SliFile("new", 2, 1, IconSheetPng())},
        StandardStreamCase{
            "PackToStandardOutputTitledBySheet", {"pack", "DIR/icon.png", "-"}, {}, IconSliFile(), nullptr, {}},
        StandardStreamCase{
            "PackWithoutAnyName", {"pack", "-"}, IconSheetPng(), SliFile("", 2, 1, IconSheetPng()), nullptr, {}},
        StandardStreamCase{
            "UnpackFromStandardInput", {"unpack", "-", "DIR/new.png"}, IconSliFile(), {}, "new.png", IconSheetPng()},
        StandardStreamCase{"UnpackToStandardOutput", {"unpack", "DIR/icon.sli", "-"}, {}, IconSheetPng(), nullptr, {}},
        StandardStreamCase{"UnpackFromInputToOutput", {"unpack", "-"}, IconSliFile(), IconSheetPng(), nullptr, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// One .sli file whose unpacked PNG must equal the given bytes.
struct UnpackCase {
    const char* name;
    Bytes file;
    Bytes png;
};

void PrintTo(const UnpackCase& c, std::ostream* out) { *out << c.name; }

class SliUnpackCase : public ::testing::TestWithParam<UnpackCase> {};

// The run also writes out.png, and its bytes are compared exactly, so any bytes beyond the sheet's
// IEND chunk must be dropped.
TEST_P(SliUnpackCase, WritesThePngThroughItsIendChunkOrTheRestOfTheFile) {
    const UnpackCase& c = GetParam();
    TempDir dir;
    WriteBytes(dir.File("in.sli"), c.file);
    CliRun run = RunCli({"sli", "unpack", dir.File("in.sli"), dir.File("out.png")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir.File("out.png")), c.png);
}

// Offsets in these sheets: an 8-byte signature, then a 25-byte IHDR chunk (length, type, 13 data
// bytes, CRC), so the IDAT chunk starts at 33 and its data at 41.
const Bytes kSheet = Png({Ihdr(320, 86), Idat(20), Iend()});
// The same sheet without its IEND chunk, used by the refusal cases.
const Bytes kSheetWithoutIend = Png({Ihdr(320, 86), Idat(20)});
// The sheet cut in the middle of its IDAT chunk's data, which starts at offset 41.
const Bytes kSheetCutInsideIdat = ChunkPrefix(kSheet, 50);

// icon.sli with its header, title and arrangement bytes changed and its DLID length wrong.
Bytes IconSliWithOtherValues() {
    // The overwritten ranges are 12 to 47, 56 to 59, 80 and 87. Unpack must still return the
    // packed sheet, so it may not check any of those bytes.
    Bytes file = IconSliFile();
    std::fill(file.begin() + 12, file.begin() + 48, 0xEE);
    std::fill(file.begin() + 56, file.begin() + 60, 'x');
    file[80] = 7;
    file[87] = 1;
    return file;
}

// The first case appends text and a whole IDAT chunk after a complete file, so the sheet must end
// at its IEND chunk and not at the file's end.
INSTANTIATE_TEST_SUITE_P(
    Files, SliUnpackCase,
    ::testing::Values(UnpackCase{"TrailingBytesAfterIend",
                                 Concat({SliFile("t", 1, 0, kSheet), BytesOf("trailing"), Idat(5)}), kSheet},
                      UnpackCase{"OtherHeaderTitleArrangementAndDlidLength", IconSliWithOtherValues(), IconSheetPng()}),
    [](const auto& test) { return std::string(test.param.name); });

// One .sli input that unpack must refuse, with the text expected after the path on standard error;
// the token FILE is replaced by the input path.
struct BrokenFileCase {
    const char* name;
    Bytes file;  // empty: no file at all
    std::string message;
};

void PrintTo(const BrokenFileCase& c, std::ostream* out) { *out << c.name; }

// Overwrites the 4-byte big-endian field at offset 48 with the given length, leaving the rest of
// the reference file intact.
Bytes IconSliWithTitleLength(std::uint32_t length) {
    Bytes file = IconSliFile();
    Bytes field = BigEndian32(length);
    std::copy(field.begin(), field.end(), file.begin() + 48);
    return file;
}

class SliUnpackRefusal : public ::testing::TestWithParam<BrokenFileCase> {};

// Same checks as the pack refusals: status 1, nothing on standard output, one error line, and no
// file beside the input.
TEST_P(SliUnpackRefusal, ExitsOneWithTheReasonAndWritesNothing) {
    const BrokenFileCase& c = GetParam();
    TempDir dir;
    std::string file = dir.File("in.sli");
    if (!c.file.empty()) WriteBytes(file, c.file);
    std::string message = c.message;
    // 4 is the length of "FILE"; only its first occurrence is replaced.
    if (std::size_t at = message.find("FILE"); at != std::string::npos) message.replace(at, 4, file);

    CliRun run = RunCli({"sli", "unpack", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "norvaldi-cli: " + file + ": " + message + "\n");
    EXPECT_EQ(FilesIn(dir), c.file.empty() ? 0 : 1) << "a file was written";
}

// 0xFFFFFFF0 is 4294967280, the decimal number the message must print. SheetCutInsideItsIdat is
// cut 9 bytes into the IDAT data that starts at 41, so it is reported at the chunk's own offset,
// 33. SheetWithoutIend adds three zero bytes after the file, which is too few for a chunk's length
// and type. Errors inside the packed PNG are prefixed with "the sheet inside: ".
INSTANTIATE_TEST_SUITE_P(
    Files, SliUnpackRefusal,
    ::testing::Values(BrokenFileCase{"PlainPng", kSheet, "not an .sli file: it does not start with \"SANYO-DLDATA\""},
                      BrokenFileCase{
                          "TitleLengthPastTheEnd", IconSliWithTitleLength(0xFFFFFFF0),
                          "damaged .sli file: the block length 4294967280 at offset 48 points outside the file"},
                      BrokenFileCase{"CutInsideTheHeader", ChunkPrefix(IconSliFile(), 40),
                                     "damaged .sli file: the file ends inside its header"},
                      BrokenFileCase{"TextInsteadOfTheSheet", SliFile("t", 1, 0, BytesOf("twenty-four bytes of text")),
                                     "the sheet inside: not a PNG file"},
                      BrokenFileCase{"SheetCutInsideItsIdat", SliFile("t", 1, 0, kSheetCutInsideIdat),
                                     "the sheet inside: the file ends inside the IDAT chunk at offset 33"},
                      BrokenFileCase{"SheetWithoutIend", Concat({SliFile("t", 1, 0, kSheetWithoutIend), {0, 0, 0}}),
                                     "the sheet inside: the file ends before its IEND chunk"},
                      BrokenFileCase{"Missing", {}, "cannot open file: No such file or directory"}),
    [](const auto& test) { return std::string(test.param.name); });

// Both command lines would overwrite their own input. Pack's default output for sheet.sli is
// sheet.sli itself. Unpack's output is written as "/./icon.sli", a different spelling of the same
// path, so the check must compare the files and not the argument strings.
TEST(SliCommand, RefusesToReplaceTheInputWithTheOutput) {
    TempDir dir;
    Bytes sheet = Png({Ihdr(480, 258), Iend()});
    WriteBytes(dir.File("sheet.sli"), sheet);  // a sheet misnamed, whose default output is itself
    WriteBytes(dir.File("icon.sli"), IconSliFile());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"sli", "pack", dir.File("sheet.sli")},
          std::vector<std::string>{"sli", "unpack", dir.File("icon.sli"), dir.path().string() + "/./icon.sli"}}) {
        CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 1) << arguments[1];
        EXPECT_NE(run.err.find("the output would replace the input"), std::string::npos) << run.err;
    }
    // Neither input may be truncated or rewritten by the refused runs.
    EXPECT_EQ(ReadBytes(dir.File("sheet.sli")), sheet);
    EXPECT_EQ(ReadBytes(dir.File("icon.sli")), IconSliFile());
}

// "no folder" is never created, so neither output can be opened. The error is checked in Japanese,
// with arguments[3], the output path, embedded in it.
TEST(SliCommand, ReportsAnOutputThatCannotBeCreated) {
    TempDir dir;
    WriteBytes(dir.File("sheet.png"), IconSheetPng());
    WriteBytes(dir.File("icon.sli"), IconSliFile());
    std::string noFolder = dir.File("no folder");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"sli", "pack", dir.File("sheet.png"), noFolder + "/icon.sli"},
          std::vector<std::string>{"sli", "unpack", dir.File("icon.sli"), noFolder + "/icon.png"}}) {
        CliRun run = RunCli(arguments, InLanguage(Language::Japanese));
        EXPECT_EQ(run.status, 1) << arguments[1];
        EXPECT_NE(run.err.find("ファイル " + arguments[3] + " を作成できません"), std::string::npos) << run.err;
    }
}

class SliCommandUsageError : public ::testing::TestWithParam<std::vector<std::string>> {};

// Each command line here is malformed. The run must exit with 2, print nothing on standard output,
// and start standard error with the program name. Only the sli usage may appear, not the tag
// command's, and sheet.png must stay the only file in the folder.
TEST_P(SliCommandUsageError, ExitsTwoWithTheSliUsageOnStandardErrorAndTouchesNothing) {
    TempDir dir;
    WriteBytes(dir.File("sheet.png"), IconSheetPng());
    CliRun run = RunCli(InFolder(dir, GetParam()));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("norvaldi-cli: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("\nUsage: norvaldi-cli sli pack SHEET.png [OUT.sli]\n"
                           "       norvaldi-cli sli unpack FILE.sli [OUT.png]\n"
                           "Run \"norvaldi-cli sli --help\" for the options.\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("norvaldi-cli tag"), std::string::npos) << "only the sli command's usage: " << run.err;
    EXPECT_EQ(FilesIn(dir), 1);
}

// The cases are: no subcommand, a file in place of a subcommand, an unknown subcommand, a missing
// input, a missing input after "--", one argument too many, an option that sli does not take, and
// an unknown short option.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, SliCommandUsageError,
    ::testing::Values(std::vector<std::string>{"sli"}, std::vector<std::string>{"sli", "DIR/sheet.png"},
                      std::vector<std::string>{"sli", "frob", "DIR/sheet.png"}, std::vector<std::string>{"sli", "pack"},
                      std::vector<std::string>{"sli", "unpack", "--"},
                      std::vector<std::string>{"sli", "pack", "DIR/sheet.png", "DIR/a.sli", "DIR/b.sli"},
                      std::vector<std::string>{"sli", "pack", "--kind", "1", "DIR/sheet.png"},
                      std::vector<std::string>{"sli", "unpack", "-x", "DIR/sheet.png"}));

}  // namespace
}  // namespace norvaldi
