/*
 * Checks how ReadWindowCommandLine sorts the window program's arguments into an action, the
 * arguments passed on to Qt, the files to open and an error text. The first test walks accepted
 * command lines: files in any number, help and version flags wherever they stand, "--" ending
 * option reading, and Qt's own options, which come back after the program name with single dashes,
 * with "=" values split off and in an order of their own. The second test feeds unknown options
 * and a Qt option missing its value, and expects a refusal that names the option and keeps no
 * files.
 */
#include "app/window_command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace norvaldi {
namespace {

using TAction = TWindowCommandLine::TAction;

// Builds an argc and argv pair from the strings and passes the count explicitly, with no null
// entry appended; the pointers stay valid because arguments outlives the call.
TWindowCommandLine Read(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return ReadWindowCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(WindowCommandLine, OptionsFilesAndQtsOwnOptionsGoTheirWays) {
    struct Case {
        std::vector<std::string> arguments;
        TAction action;
        std::vector<std::string> qtArguments;
        std::vector<std::string> files;
    };
    // Qt keeps only the program name in most cases, so any argument that would wrongly pass to Qt
    // shows up as a mismatch in QtArguments.
    const Case cases[] = {
        {{"norvaldi"}, TAction::Run, {"norvaldi"}, {}},
        {{"norvaldi", "a.png", "icons", "b.sli"}, TAction::Run, {"norvaldi"}, {"a.png", "icons", "b.sli"}},
        {{"norvaldi", "--help"}, TAction::ShowHelp, {"norvaldi"}, {}},
        {{"norvaldi", "a.png", "-h"}, TAction::ShowHelp, {"norvaldi"}, {"a.png"}},
        {{"norvaldi", "--version"}, TAction::ShowVersion, {"norvaldi"}, {}},
        {{"norvaldi", "-v"}, TAction::ShowVersion, {"norvaldi"}, {}},
        // After "--" everything is a file, options and Qt's options included.
        {{"norvaldi", "a.png", "--", "--help", "-style", "fusion", "--"},
         TAction::Run,
         {"norvaldi"},
         {"a.png", "--help", "-style", "fusion", "--"}},
        {{"/usr/bin/norvaldi", "-platform", "offscreen", "a.png", "-style=fusion", "-reverse", "--session", "s1"},
         TAction::Run,
         {"/usr/bin/norvaldi", "-platform", "offscreen", "-session", "s1", "-style", "fusion", "-reverse"},
         {"a.png"}},
        // A lone dash is a file name; a file name's bytes come back unchanged.
        {{"norvaldi", "-", "\xff\xfe\x81\x40.png", "\xe3\x82\xa2.sli"},
         TAction::Run,
         {"norvaldi"},
         {"-", "\xff\xfe\x81\x40.png", "\xe3\x82\xa2.sli"}},
    };
    // Every case is also checked for an empty Error, so a run that parses correctly but still
    // reports an error fails.
    for (const Case& c : cases) {
        const TWindowCommandLine commandLine = Read(c.arguments);
        // The first argument after the program name labels each failure, or "nothing" for a bare
        // program name.
        const std::string shown = c.arguments.size() > 1 ? c.arguments[1] : "nothing";
        EXPECT_EQ(commandLine.Action, c.action) << shown;
        EXPECT_EQ(commandLine.QtArguments, c.qtArguments) << shown;
        EXPECT_EQ(commandLine.Files, c.files) << shown;
        EXPECT_EQ(commandLine.Error, "") << shown;
    }
}

TEST(WindowCommandLine, AnUnknownOptionOrAMissingValueIsRefused) {
    struct Case {
        std::vector<std::string> arguments;
        std::string named;  // what the error names
    };
    // The third case shows that an unknown option refuses the whole line even after --help, and
    // the last that a Qt option at the end with no value is refused too.
    const Case cases[] = {
        {{"norvaldi", "--bogus", "a.png"}, "bogus"},
        {{"norvaldi", "a.png", "-x"}, "x"},
        {{"norvaldi", "--help", "--bogus"}, "bogus"},
        {{"norvaldi", "-platform"}, "platform"},
    };
    for (const Case& c : cases) {
        const TWindowCommandLine commandLine = Read(c.arguments);
        EXPECT_EQ(commandLine.Action, TAction::Refuse) << c.named;
        EXPECT_NE(commandLine.Error.find(c.named), std::string::npos) << commandLine.Error;
        EXPECT_TRUE(commandLine.Files.empty()) << c.named;
    }
}

}  // namespace
}  // namespace norvaldi
