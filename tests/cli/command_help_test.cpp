#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_run.h"

namespace norvaldi {
namespace {

using namespace testing;

constexpr const char* kCommands[] = {"tag", "sli", "decode", "encode", "sheet", "compose", "preview", "info"};
constexpr const char* kExitStatus = "\nExit status: ";

struct CommandHelpCase {
    std::vector<std::string> arguments;
    std::string command;
    std::string synopsis;  // the help's first lines, exactly
};

void PrintTo(const CommandHelpCase& c, std::ostream* out) {
    for (const std::string& argument : c.arguments) *out << argument << ' ';
}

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

// What a command's help says between its synopsis and the exit statuses.
std::string CommandPart(const std::string& help) {
    const std::size_t start = help.find("\n\n");
    const std::size_t end = help.rfind(kExitStatus);
    if (start == std::string::npos || end == std::string::npos || end < start) return {};
    return help.substr(start + 2, end - start - 2);
}

class CommandHelp : public ::testing::TestWithParam<CommandHelpCase> {};

TEST_P(CommandHelp, PrintsThatCommandsPartOfTheUsageAndNothingElse) {
    const CommandHelpCase& c = GetParam();
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind(c.synopsis + "\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find(kExitStatus), std::string::npos) << run.out;
    for (const char* other : kCommands) {
        if (other == c.command) continue;
        EXPECT_EQ(run.out.find(std::string("norvaldi-cli ") + other + " "), std::string::npos) << other;
    }
    // The program's usage is made of the commands' parts: each is in it as it stands.
    const std::string part = CommandPart(run.out);
    EXPECT_GT(part.size(), 100u) << run.out;
    EXPECT_NE(RunCli({"--help"}).out.find(part), std::string::npos) << part;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandHelp,
    ::testing::Values(
        CommandHelpCase{{"tag", "--help"}, "tag", "Usage: norvaldi-cli tag [--kind K] [--copyright] FILE...\n"},
        CommandHelpCase{{"sli", "--help"}, "sli", kSliSynopsis},
        CommandHelpCase{{"sli", "unpack", "-h"}, "sli", kSliSynopsis},
        CommandHelpCase{
            {"decode", "--help"}, "decode", "Usage: norvaldi-cli decode IN.png OUT.bmp [--alpha ALPHA.bmp]\n"},
        CommandHelpCase{
            {"decode", "-", "-", "-h"}, "decode", "Usage: norvaldi-cli decode IN.png OUT.bmp [--alpha ALPHA.bmp]\n"},
        CommandHelpCase{{"encode", "--help"}, "encode", "Usage: norvaldi-cli encode IN.bmp OUT.png [OPTION...]\n"},
        CommandHelpCase{{"sheet", "--help"}, "sheet", kSheetSynopsis},
        CommandHelpCase{{"sheet", "a5403ca", "--help"}, "sheet", kSheetSynopsis},
        CommandHelpCase{{"compose", "--help"}, "compose", kComposeSynopsis},
        CommandHelpCase{{"compose", "a5503sa", "--normal", "n.png", "-h"}, "compose", kComposeSynopsis},
        CommandHelpCase{{"preview", "--help"}, "preview",
                        "Usage: norvaldi-cli preview SHEET.png|FILE.sli OUT.png [OPTION...]\n"},
        CommandHelpCase{{"info", "-h"}, "info", "Usage: norvaldi-cli info [--json] FILE...\n"}));

TEST(ProgramHelp, ListsEveryCommandsSynopsisThenEveryCommandsPart) {
    const std::string usage = RunCli({"--help"}).out;
    std::size_t lastPart = 0;
    for (const char* command : kCommands) {
        const std::string help = RunCli({command, "--help"}).out;
        const std::string synopsis = help.substr(0, help.find("\n\n") + 1);
        std::string lines = synopsis.substr(std::string("Usage: ").size());
        EXPECT_NE(usage.find(lines), std::string::npos) << command << ": " << lines;
        const std::size_t part = usage.find(CommandPart(help));
        EXPECT_GT(part, lastPart) << command << " comes after the commands before it";
        lastPart = part;
    }
    EXPECT_EQ(usage.rfind("Usage: norvaldi-cli tag ", 0), 0u);
    // A terminal of 80 columns shows every line whole.
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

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
