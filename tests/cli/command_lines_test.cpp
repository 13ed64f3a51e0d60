// The command lines of compose, sheet and sli read in process: which request a command line
// makes, and which usage error a wrong one ends with. The end-to-end tests run the program.

#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/compose_command.h"
#include "cli/sheet_command.h"
#include "cli/sli_command.h"

namespace norvaldi::cli {
namespace {

using Words = std::vector<std::string_view>;
using Lists = std::array<std::vector<std::string>, kCellPictureKinds>;

// No status means the read finished and the command should go on. The tests expect kExitUsage for
// a usage error and kExitDone after a help option.
struct ReadOutcome {
    std::optional<int> status;
    std::string error;  // the usage error's message, without the program's name
};

// Reads arguments (the words after the command's name) with read, the streams caught.
template <typename Request>
ReadOutcome ReadInProcess(std::optional<int> (*read)(Arguments, Request&), const Words& arguments, Request& request) {
    std::ostringstream out;
    std::ostringstream errors;
    // Both streams are redirected into strings for the read, so its messages can be compared
    // instead of reaching the terminal.
    std::streambuf* const savedOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* const savedErrors = std::cerr.rdbuf(errors.rdbuf());
    const std::optional<int> status = read(arguments, request);
    // The buffers are restored before anything else is printed, so googletest's own output goes to
    // the real streams again.
    std::cout.rdbuf(savedOut);
    std::cerr.rdbuf(savedErrors);
    const std::string text = errors.str();
    const std::string lead = std::string(kProgram) + ": ";
    // Text without the "kProgram: " lead is returned whole. A successful read gives an empty
    // string here.
    if (text.rfind(lead, 0) != 0) return {status, text};
    // Keeps the first line after the lead. "<program>: --colors takes 2 to 256\nUsage: ..." gives
    // "--colors takes 2 to 256". If there is no newline, find yields npos and substr takes the
    // rest.
    return {status, text.substr(lead.size(), text.find('\n') - lead.size())};
}

// The message is only the first line of the error, without the program's name.
struct UsageCase {
    Words arguments;
    std::string message;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    for (std::string_view word : c.arguments) *out << word << ' ';
}

template <typename Request>
void ExpectUsageErrors(std::optional<int> (*read)(Arguments, Request&), const std::vector<UsageCase>& cases) {
    for (const UsageCase& c : cases) {
        // A fresh request for every case, so nothing one case set can leak into the next.
        Request request;
        const ReadOutcome outcome = ReadInProcess(read, c.arguments, request);
        EXPECT_EQ(outcome.status, kExitUsage) << ::testing::PrintToString(c);
        EXPECT_EQ(outcome.error, c.message) << ::testing::PrintToString(c);
    }
}

// A list option takes the files after it up to the next option, and "--big=b1" also goes on taking
// files. The last file on the line is the output even inside a list's run, and a file before any
// list option is the output too. After "--", "--out.png" is a file. The family is read whatever
// its case, and "--sel" stands for --selected. Lists are indexed by kind, not by order: for
// a5503sa, normal goes to index 0 even when --selected comes first.
TEST(ComposeCommandLine, EachListTakesTheFilesUpToTheNextOptionAndOutIsTheLastFile) {
    const struct {
        Words arguments;
        Lists lists;
        std::string output;
    } cases[] = {
        {{"a3012ca", "--small", "s1", "s2", "--big", "b1", "b2", "out.png"}, {{{"s1", "s2"}, {"b1", "b2"}}}, "out.png"},
        {{"a3012ca", "--big=b1", "b2", "--small=s1", "out.png"}, {{{"s1"}, {"b1", "b2"}}}, "out.png"},
        {{"a3012ca", "out.png", "--small", "s1", "--fit", "--big", "b1"}, {{{"s1"}, {"b1"}}}, "out.png"},
        {{"a3012ca", "--small", "s1", "--big", "b1", "--", "--out.png"}, {{{"s1"}, {"b1"}}}, "--out.png"},
        {{"A5403CA", "--base", "b", "--sel", "s1", "s2", "out.png"}, {{{"b"}, {"s1", "s2"}}}, "out.png"},
        {{"a5503sa", "--selected", "-", "--normal", "n1", "-"}, {{{"n1"}, {"-"}}}, "-"},
    };
    for (const auto& c : cases) {
        ComposeRequest request;
        const ReadOutcome outcome = ReadInProcess(ReadComposeCommandLine, c.arguments, request);
        // ASSERT stops this test at the first failed read, so the request is never compared after
        // an error.
        ASSERT_EQ(outcome.status, std::nullopt) << outcome.error;
        EXPECT_EQ(request.lists, c.lists) << c.output;
        EXPECT_EQ(request.output, c.output);
    }
}

// Choices holds the request's defaults, which the empty case checks. The other cases show the
// following. Repeating the same sizing is accepted. --dither and --colors both turn on the
// palette. A value of -1 leaves the transparent colour at clNone and the background at clWhite.
// Colours are written as 0xBBGGRR.
TEST(ComposeCommandLine, TheOptionsBesidesTheListsSetTheChoices) {
    struct Choices {
        std::optional<TSizing> sizing = std::nullopt;
        bool pixelArt = false;
        bool palette = false;
        bool dither = false;
        int colours = kMaxPaletteEntries;
        TColor transColor = clNone;
        TColor background = clWhite;
    };
    const struct {
        Words options;
        Choices expected;
    } cases[] = {
        {{}, {}},
        {{"--fill"}, {.sizing = TSizing::Fill}},
        {{"--pixel-art", "--fit", "--fit"}, {.sizing = TSizing::Fit, .pixelArt = true}},
        {{"--stretch", "--stretch"}, {.sizing = TSizing::Stretch}},
        {{"--palette"}, {.palette = true}},
        {{"--dither"}, {.palette = true, .dither = true}},
        {{"--colors=16"}, {.palette = true, .colours = 16}},
        {{"--transparent", "0x00FF00", "--background=0x123456"}, {.transColor = 0x00FF00, .background = 0x123456}},
        {{"--transparent=-1", "--background", "-1"}, {}},
    };
    for (const auto& c : cases) {
        Words arguments = {"a5503sa", "--normal", "n", "--selected", "s", "out.png"};
        arguments.insert(arguments.begin() + 1, c.options.begin(), c.options.end());
        ComposeRequest request;
        const ReadOutcome outcome = ReadInProcess(ReadComposeCommandLine, arguments, request);
        ASSERT_EQ(outcome.status, std::nullopt) << outcome.error;
        const std::string trace = ::testing::PrintToString(c.options);
        EXPECT_EQ(request.sizing, c.expected.sizing) << trace;
        EXPECT_EQ(request.pixelArt, c.expected.pixelArt) << trace;
        EXPECT_EQ(request.palette, c.expected.palette) << trace;
        EXPECT_EQ(request.dither, c.expected.dither) << trace;
        EXPECT_EQ(request.colours, c.expected.colours) << trace;
        EXPECT_EQ(request.cellColours.transColor, c.expected.transColor) << trace;
        EXPECT_EQ(request.cellColours.background, c.expected.background) << trace;
        EXPECT_EQ(request.lists, (Lists{{{"n"}, {"s"}}})) << trace;
    }
}

// The following rules are shown. Option names depend on the family: --sel is unknown for a3012ca.
// A list option followed straight by another option, or by nothing, is empty. A second file after
// "--" makes two outputs. A .sli output is only allowed for a5503sa. --fit --pixel-art --fill
// reports the exclusion of sizings, not the pixel-art rule. 0x1000000 is one past the largest
// 0xBBGGRR value. Both 257 and a missing value give the same --colors error.
TEST(ComposeCommandLine, WrongCommandLinesAreUsageErrors) {
    ExpectUsageErrors(
        ReadComposeCommandLine,
        {
            {{}, "compose needs a family of sheets: a3012ca, a5403ca, a5503sa"},
            {{"a9999", "out.png"}, "unknown family of sheets \"a9999\""},
            {{"a3012ca", "--sel", "s", "out.png"}, "unknown option \"--sel\""},
            {{"a5403ca", "--base", "b", "--sel"}, "--sel needs files or a folder"},
            {{"a5403ca", "--base", "--selected", "s", "out.png"}, "--base needs files or a folder"},
            {{"a5503sa", "--fit"}, "compose needs pictures and an output file"},
            {{"a5503sa", "out.png", "--normal", "n", "--", "two.png"},
             "compose takes one output file, the last file on the command line"},
            {{"a3012ca", "--small", "s", "--big", "b", "out.sli"}, "only A5503SA sheets go into .sli files"},
            {{"a5503sa", "--fit", "--fill"}, "--fit, --fill and --stretch exclude each other"},
            {{"a5503sa", "--stretch", "--fit"}, "--fit, --fill and --stretch exclude each other"},
            {{"a5503sa", "--fill", "--pixel-art"},
             "--pixel-art pads as --fit does; it goes with neither --fill nor --stretch"},
            {{"a5503sa", "--pixel-art", "--stretch"},
             "--pixel-art pads as --fit does; it goes with neither --fill nor --stretch"},
            {{"a5503sa", "--fit", "--pixel-art", "--fill"}, "--fit, --fill and --stretch exclude each other"},
            {{"a5503sa", "--palette=yes"}, "--palette takes no value"},
            {{"a5503sa", "--transparent"}, "--transparent takes -1 or 0xBBGGRR"},
            {{"a5503sa", "--transparent", "index:3"}, "--transparent takes -1 or 0xBBGGRR"},
            {{"a5503sa", "--background=0x1000000"}, "--background takes -1 or 0xBBGGRR"},
            {{"a5503sa", "--colors", "257"}, "--colors takes 2 to 256"},
            {{"a5503sa", "--colors"}, "--colors takes 2 to 256"},
        });
}

// Pictures are indexed by kind, whatever the order of the options. For a5403ca, base is at 0 and
// selected at 1, and a picture not given stays an empty string. A repeated picture option keeps
// its last file. For the conversion action, --abstract may stand among the files, and files keeps
// the others in order.
TEST(SheetCommandLine, ThePicturesAndFilesOfEachAction) {
    const struct {
        Words arguments;
        std::string_view action;
        std::array<std::string, kCellPictureKinds> pictures;
        bool abstract;
        std::vector<std::string> files;
    } cases[] = {
        {{"a3012ca", "--small", "s.png", "out.png"}, "a3012ca", {"s.png", ""}, false, {"out.png"}},
        {{"a3012ca", "out.png", "--big=b.png"}, "a3012ca", {"", "b.png"}, false, {"out.png"}},
        {{"a3012ca", "--small", "s.png", "--small", "t.png", "-"}, "a3012ca", {"t.png", ""}, false, {"-"}},
        {{"a5403ca", "--sel", "s.png", "--base", "b.png", "out.png"},
         "a5403ca",
         {"b.png", "s.png"},
         false,
         {"out.png"}},
        {{"a5403ca", "--selected=s.png", "--base", "-", "--", "-o.png"}, "a5403ca", {"-", "s.png"}, false, {"-o.png"}},
        {{"a3012ca-to-a5403ca", "in.png", "--abstract", "out.png"},
         "a3012ca-to-a5403ca",
         {},
         true,
         {"in.png", "out.png"}},
        {{"a3012ca-to-a5403ca", "in.png", "out.png"}, "a3012ca-to-a5403ca", {}, false, {"in.png", "out.png"}},
    };
    for (const auto& c : cases) {
        SheetRequest request;
        const ReadOutcome outcome = ReadInProcess(ReadSheetCommandLine, c.arguments, request);
        ASSERT_EQ(outcome.status, std::nullopt) << outcome.error;
        const std::string trace = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(request.action, c.action) << trace;
        EXPECT_EQ(request.pictures, c.pictures) << trace;
        EXPECT_EQ(request.abstract, c.abstract) << trace;
        EXPECT_EQ(request.files, c.files) << trace;
    }
}

// Unlike compose's family, the kind of sheet is matched exactly, so "A3012CA" is unknown. An empty
// value after "=" counts as no file. Each kind knows only its own options. --abstract belongs only
// to the conversion and takes no value, so "--abstract=1" is an unknown option.
TEST(SheetCommandLine, WrongCommandLinesAreUsageErrors) {
    ExpectUsageErrors(
        ReadSheetCommandLine,
        {
            {{}, "sheet needs a kind of sheet: a3012ca, a5403ca or a3012ca-to-a5403ca"},
            {{"A3012CA", "--small", "s.png", "out.png"}, "unknown kind of sheet \"A3012CA\""},
            {{"a3012ca", "--small"}, "--small needs a file"},
            {{"a3012ca", "--small=", "out.png"}, "--small needs a file"},
            {{"a5403ca", "--base", "b.png", "--sel=", "out.png"}, "--sel needs a file"},
            {{"a3012ca", "--base", "b.png", "out.png"}, "unknown option \"--base\""},
            {{"a5403ca", "--abstract", "b.png", "out.png"}, "unknown option \"--abstract\""},
            {{"a3012ca-to-a5403ca", "--abstract=1", "in.png", "out.png"}, "unknown option \"--abstract=1\""},
            {{"a3012ca", "--small", "s.png"}, "sheet a3012ca takes one output file"},
            {{"a5403ca", "--base", "b.png", "--sel", "s.png", "a.png", "out.png"},
             "sheet a5403ca takes one output file"},
            {{"a3012ca-to-a5403ca", "in.png"}, "sheet a3012ca-to-a5403ca takes an A3012CA sheet and an output file"},
        });
}

// Without an output, one is made from the input by swapping its extension: "menu/sheet.png" gives
// "menu/sheet.sli" and "icon.SLI" gives "icon.png". "-" stays "-" in both places.
TEST(SliCommandLine, TheInputAndTheOutputNamedOrMadeFromIt) {
    const struct {
        Words arguments;
        std::string_view action;
        std::string input;
        std::string output;
    } cases[] = {
        {{"pack", "menu/sheet.png"}, "pack", "menu/sheet.png", "menu/sheet.sli"},
        {{"pack", "sheet.png", "icon.sli"}, "pack", "sheet.png", "icon.sli"},
        {{"unpack", "icon.SLI"}, "unpack", "icon.SLI", "icon.png"},
        {{"unpack", "-"}, "unpack", "-", "-"},
        {{"pack", "--", "-sheet.png"}, "pack", "-sheet.png", "-sheet.sli"},
    };
    for (const auto& c : cases) {
        SliRequest request;
        const ReadOutcome outcome = ReadInProcess(ReadSliCommandLine, c.arguments, request);
        ASSERT_EQ(outcome.status, std::nullopt) << outcome.error;
        EXPECT_EQ(request.action, c.action);
        EXPECT_EQ(request.input, c.input);
        EXPECT_EQ(request.output, c.output);
    }
}

// Each action takes one input and at most one output. Options that belong to other commands are
// unknown here.
TEST(SliCommandLine, WrongCommandLinesAreUsageErrors) {
    ExpectUsageErrors(ReadSliCommandLine, {
                                              {{}, "sli needs an action: pack or unpack"},
                                              {{"frob", "sheet.png"}, "unknown sli action \"frob\""},
                                              {{"pack"}, "sli pack needs a file"},
                                              {{"unpack", "a.sli", "b.png", "c.png"},
                                               "sli unpack takes one file and an optional output file"},
                                              {{"pack", "--kind", "1", "sheet.png"}, "unknown option \"--kind\""},
                                              {{"unpack", "--x=1", "a.sli"}, "unknown option \"--x=1\""},
                                          });
}

// A help option ends the read with kExitDone and an empty standard error wherever it stands, even
// when the command line is incomplete, as "sheet --help" is without a kind.
TEST(CommandLines, AHelpOptionEndsTheReadWithoutAnError) {
    ComposeRequest compose;
    SheetRequest sheet;
    SliRequest sli;
    for (const ReadOutcome& outcome :
         {ReadInProcess(ReadComposeCommandLine, {"a5403ca", "--base", "b.png", "-h"}, compose),
          ReadInProcess(ReadSheetCommandLine, {"--help"}, sheet),
          ReadInProcess(ReadSliCommandLine, {"pack", "sheet.png", "--help"}, sli)}) {
        EXPECT_EQ(outcome.status, kExitDone);
        EXPECT_EQ(outcome.error, "");
    }
}

}  // namespace
}  // namespace norvaldi::cli
