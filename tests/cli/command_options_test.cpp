/*
 * Tests the declared-options reader with a made-up "try" command. A table of CommandOption
 * entries, each with its help line, a value description, a reader and an optional alias, drives
 * ReadDeclaredCommandLine into a small Request and collects the remaining files. Read redirects
 * standard error around each call, so a test can check both the request and the first error line.
 * A last test checks the column layout of PrintOptions.
 */
#include "cli/command_options.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace norvaldi::cli {
namespace {

struct Request {
    int level = 0;
    bool loud = false;
};

// Accepts exactly one digit. "10", "x" or an empty value return false, which the reader reports
// with the entry's value description.
bool ReadLevel(std::string_view value, Request& request) {
    if (value.size() != 1 || value[0] < '0' || value[0] > '9') return false;
    request.level = value[0] - '0';
    return true;
}

// "--effort" is an alias of --level. Errors name the main option, as the case "--effort x" shows.
const CommandOption<Request> kOptions[] = {
    {{"--level", "N", "how hard to try, 0 to 9"}, "0 to 9", ReadLevel, "--effort"},
    {{"--loud", "", "say more"}, "", [](std::string_view, Request& request) { return SwitchOn(request.loud); }},
};

void ExplainNothing(std::ostream&) {}
constexpr std::string_view kSynopsis[] = {"try [--level N] [--loud] FILE"};
const CommandHelp kHelp{"try", kSynopsis, ExplainNothing};

struct ReadOutcome {
    std::optional<int> status;
    Request request;
    std::vector<std::string_view> files;
    std::string errors;
};

ReadOutcome Read(std::vector<std::string_view> arguments) {
    ReadOutcome outcome;
    std::ostringstream errors;
    std::streambuf* const saved = std::cerr.rdbuf(errors.rdbuf());
    outcome.status = ReadDeclaredCommandLine(kHelp, kOptions, arguments, outcome.request, outcome.files);
    std::cerr.rdbuf(saved);
    outcome.errors = errors.str();
    return outcome;
}

// A value may follow as the next word or after "=". Options may stand on either side of the file,
// and after "--" the rest are files.
TEST(DeclaredOptions, TakeValuesInEveryFormAndTheAliasAndLeaveFiles) {
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{"--level", "7", "a.png", "--loud"},
          {"--level=7", "--loud", "a.png"},
          {"a.png", "--effort", "7", "--loud"},
          {"--loud", "--effort=7", "--", "a.png"}}) {
        const ReadOutcome outcome = Read(arguments);
        EXPECT_FALSE(outcome.status) << outcome.errors;
        EXPECT_EQ(outcome.request.level, 7);
        EXPECT_TRUE(outcome.request.loud);
        EXPECT_EQ(outcome.files, (std::vector<std::string_view>{"a.png"}));
    }
}

TEST(DeclaredOptions, RefuseWhatTheDeclarationDoesNotAllowWithAUsageError) {
    const struct {
        std::vector<std::string_view> arguments;
        std::string message;
    } cases[] = {
        {{"--level"}, "--level needs 0 to 9\n"},
        {{"--effort", "x"}, "--level takes 0 to 9, not \"x\"\n"},
        {{"--loud=yes"}, "--loud takes no value\n"},
        {{"--quiet"}, "unknown option \"--quiet\"\n"},
    };
    for (const auto& c : cases) {
        const ReadOutcome outcome = Read(c.arguments);
        EXPECT_EQ(outcome.status, kExitUsage) << c.message;
        EXPECT_EQ(outcome.errors.substr(0, outcome.errors.find('\n') + 1), std::string(kProgram) + ": " + c.message);
    }
}

// The name column is as wide as the widest name and its value, plus three spaces, after a
// two-space indent: 2 + 19 + 3 = 24. The text breaks between words before passing column 80: the
// first line ends at 75, because " filled" would reach 82.
TEST(DeclaredOptions, TheHelpFillsEachTextIntoOneColumnWithinEightyColumns) {
    const OptionHelp options[] = {
        {"--x", "", "short"},
        {"--longer-name", "VALUE",
         "a text long enough to need a second line when it is filled into the column after the widest name"},
    };
    std::ostringstream out;
    PrintOptions(out, options);
    EXPECT_EQ(out.str(),
              "  --x                   short\n"
              "  --longer-name VALUE   a text long enough to need a second line when it is\n"
              "                        filled into the column after the widest name\n");
}

}  // namespace
}  // namespace norvaldi::cli
