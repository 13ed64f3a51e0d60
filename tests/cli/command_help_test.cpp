/*
 * Runs the built norvaldi-cli in a child process to check its help and usage texts. One
 * parameterised test is driven by a table of CommandHelpCase values. In each case, FILE is swapped
 * for a sheet written to a fresh temporary folder. The run must end with status 0 and an empty
 * standard error, show the expected synopsis and mentions, and leave the folder and the sheet as
 * they were. CommandPart cuts a command's help down to the text between its synopsis and its exit
 * statuses. The per-command check and ProgramHelp both look for that text inside the whole
 * program's usage.
 */
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "support/sli_files.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using namespace testing;

// The order matters: ProgramHelp requires each command's part to appear later in the program's
// usage than the part of the command before it. ExpectOnlyThatCommandsPart walks these names to
// look for the other commands' invocations.
constexpr const char* kCommands[] = {"tag", "sli", "decode", "encode", "sheet", "compose", "preview", "info"};
// The leading newline makes this match only where "Exit status: " starts a line.
constexpr const char* kExitStatus = "\nExit status: ";

// The command is compared, as text, with each name in kCommands to skip its own invocation, so it
// must be spelled exactly as there.
struct CommandHelpCase {
    std::vector<std::string> arguments;  // FILE stands for a sheet in a folder of its own
    std::string command;                 // empty: the program's usage
    std::string synopsis;                // the help's first lines, exactly
    std::vector<std::string> mentions;   // texts the help holds besides
};

// googletest finds this by argument-dependent lookup to name a failing case. It prints each
// argument followed by a space, for example "sli pack FILE -h ".
void PrintTo(const CommandHelpCase& c, std::ostream* out) {
    for (const std::string& argument : c.arguments) *out << argument << ' ';
}

// Each synopsis ends with its own newline. ExpectOnlyThatCommandsPart appends one more, so a
// command's help must follow the synopsis with a blank line.
const std::string kTagSynopsis = "Usage: norvaldi-cli tag [--kind K] [--copyright] FILE...\n";
const std::string kDecodeSynopsis = "Usage: norvaldi-cli decode IN.png OUT.bmp [--alpha ALPHA.bmp]\n";
const std::string kSliSynopsis =
    "Usage: norvaldi-cli sli pack SHEET.png [OUT.sli]\n"
    "       norvaldi-cli sli unpack FILE.sli [OUT.png]\n";
const std::string kComposeSynopsis =
    "Usage: norvaldi-cli compose a3012ca --small S... --big B... OUT.png\n"
    "       norvaldi-cli compose a5403ca --base B.png --selected S... OUT.png\n"
    "       norvaldi-cli compose a5503sa --normal N... --selected S... OUT\n";
const std::string kSheetSynopsis =
    "Usage: norvaldi-cli sheet a3012ca --small S.png [--big B.png] OUT.png\n"
    "       norvaldi-cli sheet a5403ca --base B.png --selected S.png OUT.png\n"
    "       norvaldi-cli sheet a3012ca-to-a5403ca [--abstract] SHEET.png OUT.png\n";

// The tag command's kinds and the statuses it ends with, which only its help explains.
const std::vector<std::string> kTagMentions = {
    "auto", "a3012ca", "w31h", "frame", "stamp", "png", "18 the file ends\n       inside a chunk"};
const std::vector<std::string> kSliMentions = {"480 x 172  five icons in a cross\n"};
const std::vector<std::string> kEncodeMentions = {"--level N",      "--filter F",        "--interlace",   "--gray",
                                                  "--idat-size N",  "--alpha ALPHA.bmp", "--trans COLOR", "--bg COLOR",
                                                  "--comment TEXT", "--gamma G"};

// Takes the first list by value and appends the second. It gives the whole program's --help case
// one more mention than the tag cases.
std::vector<std::string> WithMentions(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// What a command's help says between its synopsis and the exit statuses.
std::string CommandPart(const std::string& help) {
    // The start is the first blank line, which ends the synopsis. The end is the newline before
    // the last "Exit status: ". For "Usage: x\n\nText\nExit status: 0", start is 8 and the result
    // is "Text". A missing marker, or markers in the wrong order, give an empty string.
    const std::size_t start = help.find("\n\n");
    const std::size_t end = help.rfind(kExitStatus);
    if (start == std::string::npos || end == std::string::npos || end < start) return {};
    return help.substr(start + 2, end - start - 2);
}

// A command's help shows only its own part of the usage, which the program's usage holds as it
// stands.
void ExpectOnlyThatCommandsPart(const CommandHelpCase& c, const std::string& help) {
    // rfind from position 0 finds only a prefix, so the help must begin with the synopsis and then
    // an empty line.
    EXPECT_EQ(help.rfind(c.synopsis + "\n", 0), 0u) << help;
    for (const char* other : kCommands) {
        if (other == c.command) continue;
        // Any occurrence of another command's invocation fails, including one inside a pointer
        // such as "norvaldi-cli decode --help".
        EXPECT_EQ(help.find(std::string("norvaldi-cli ") + other + " "), std::string::npos) << other;
    }
    const std::string part = CommandPart(help);
    // An empty part would be found anywhere on the next line. The lower bound makes a failed cut
    // fail here instead.
    EXPECT_GT(part.size(), 100u) << help;
    EXPECT_NE(RunCli({"--help"}).out.find(part), std::string::npos) << part;
}

class CommandHelp : public ::testing::TestWithParam<CommandHelpCase> {};

// Wherever a help option stands it wins: the usage goes to standard output, the status is 0
// and no file is read, tagged or written.
TEST_P(CommandHelp, PrintsTheUsageAndTouchesNoFile) {
    // Each case gets its own folder holding one real sheet, so a command that ignored the help
    // option would have a file it could read or change.
    const CommandHelpCase& c = GetParam();
    TempDir dir;
    const std::string sheet = dir.File("sheet.png");
    WriteBytes(sheet, IconSheetPng());
    std::vector<std::string> arguments = c.arguments;
    for (std::string& argument : arguments)
        if (argument == "FILE") argument = sheet;

    // With no setup, RunCli forces an English locale, so the compared texts do not depend on the
    // tester's locale.
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    if (c.command.empty()) {
        EXPECT_EQ(run.out.rfind(c.synopsis, 0), 0u) << run.out;
    } else {
        ExpectOnlyThatCommandsPart(c, run.out);
    }
    EXPECT_NE(run.out.find(kExitStatus), std::string::npos) << run.out;
    for (const std::string& text : c.mentions) EXPECT_NE(run.out.find(text), std::string::npos) << text;
    // Exactly one entry means nothing was written beside the sheet. Unchanged bytes mean the sheet
    // was not tagged.
    EXPECT_EQ(dir.EntryCount(), 1u);
    EXPECT_EQ(ReadBytes(sheet), IconSheetPng());
}

// The help option stands before, between and after other arguments. It also appears in command
// lines that would otherwise be usage errors, such as "sli pack --help" without a file.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandHelp,
    ::testing::Values(
        CommandHelpCase{
            {"--help", "FILE"}, "", kTagSynopsis, WithMentions(kTagMentions, {"\n       norvaldi-cli --version\n"})},
        CommandHelpCase{{"-h", "FILE"}, "", kTagSynopsis, kTagMentions},
        CommandHelpCase{{"tag", "--help", "FILE"}, "tag", kTagSynopsis, kTagMentions},
        CommandHelpCase{{"tag", "--kind", "1", "--help", "FILE"}, "tag", kTagSynopsis, kTagMentions},
        CommandHelpCase{{"sli", "--help"}, "sli", kSliSynopsis, kSliMentions},
        CommandHelpCase{{"sli", "-h"}, "sli", kSliSynopsis, kSliMentions},
        CommandHelpCase{{"sli", "pack", "--help"}, "sli", kSliSynopsis, kSliMentions},
        CommandHelpCase{{"sli", "pack", "FILE", "-h"}, "sli", kSliSynopsis, kSliMentions},
        CommandHelpCase{{"sli", "unpack", "--help", "FILE"}, "sli", kSliSynopsis, kSliMentions},
        CommandHelpCase{{"sli", "unpack", "-h"}, "sli", kSliSynopsis, kSliMentions},
        CommandHelpCase{{"decode", "--help"}, "decode", kDecodeSynopsis, {}},
        CommandHelpCase{{"decode", "-", "-", "-h"}, "decode", kDecodeSynopsis, {}},
        CommandHelpCase{
            {"encode", "--help"}, "encode", "Usage: norvaldi-cli encode IN.bmp OUT.png [OPTION...]\n", kEncodeMentions},
        CommandHelpCase{{"sheet", "--help"}, "sheet", kSheetSynopsis, {}},
        CommandHelpCase{{"sheet", "a5403ca", "--help"}, "sheet", kSheetSynopsis, {}},
        CommandHelpCase{{"compose", "--help"}, "compose", kComposeSynopsis, {}},
        CommandHelpCase{{"compose", "a5503sa", "--normal", "FILE", "-h"}, "compose", kComposeSynopsis, {}},
        CommandHelpCase{{"preview", "--help"},
                        "preview",
                        "Usage: norvaldi-cli preview SHEET.png|FILE.sli OUT.png [OPTION...]\n",
                        {}},
        CommandHelpCase{{"info", "-h"}, "info", "Usage: norvaldi-cli info [--json] FILE...\n", {}}));

TEST(ProgramHelp, ListsEveryCommandsSynopsisThenEveryCommandsPart) {
    const std::string usage = RunCli({"--help"}).out;
    std::size_t lastPart = 0;
    for (const char* command : kCommands) {
        const std::string help = RunCli({command, "--help"}).out;
        // Keeps the synopsis lines up to and including the newline before the blank line.
        const std::string synopsis = help.substr(0, help.find("\n\n") + 1);
        // Continuation lines are indented by seven spaces, the width of "Usage: ". With the first
        // "Usage: " dropped, the rest matches the program's usage whatever prefix each line has
        // there.
        std::string lines = synopsis.substr(std::string("Usage: ").size());
        EXPECT_NE(usage.find(lines), std::string::npos) << command << ": " << lines;
        // Positions must rise strictly. This reproduces kCommands order in the program's usage.
        const std::size_t part = usage.find(CommandPart(help));
        EXPECT_GT(part, lastPart) << command << " comes after the commands before it";
        lastPart = part;
    }
    EXPECT_EQ(usage.rfind("Usage: norvaldi-cli tag ", 0), 0u);
    // A terminal of 80 columns shows every line whole.
    std::istringstream lines(usage);
    // getline strips the newline, so only the line's own bytes are counted.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// A wrong command line ends with status 2 and an empty standard output. Standard error holds the
// reason, that command's synopsis alone, and a pointer to its help.
TEST(CommandUsageError, ShowsThatCommandsSynopsisAndWhereItsHelpIs) {
    const CliRun run = RunCli({"decode", "only-one.png"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "norvaldi-cli: decode takes a PNG file and a BMP file\n"
              "Usage: norvaldi-cli decode IN.png OUT.bmp [--alpha ALPHA.bmp]\n"
              "Run \"norvaldi-cli decode --help\" for the options.\n");
}

}  // namespace
}  // namespace norvaldi
