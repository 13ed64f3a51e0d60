#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norvaldi::cli {

using Arguments = std::span<const std::string_view>;

// Exit statuses of every subcommand.
enum ExitStatus : int {
    kExitDone = 0,    // every file was processed
    kExitFailed = 1,  // some file was not
    kExitUsage = 2,   // the command line was wrong; nothing was done
};

constexpr std::string_view kProgram = "norvaldi-cli";

// A command's part of the help, its one home: the lines of its synopsis (each after the
// program's name) and what it does, with its options.
struct CommandHelp {
    std::string_view name;                       // as the user types it: "tag", "sli"
    std::span<const std::string_view> synopsis;  // "tag [--kind K] [--copyright] FILE..."
    void (*explain)(std::ostream& out);
};

// The program's usage text: every command's synopsis, then every command's help.
void PrintUsage(std::ostream& out);

// One command's usage text: its synopsis and its help.
void PrintCommandUsage(std::ostream& out, const CommandHelp& help);

// The program's name and version on the first line, which scripts read, then its licence.
void PrintVersion(std::ostream& out);

// Reports a wrong command line on standard error, followed by the program's synopsis; gives
// kExitUsage.
int UsageError(const std::string& message);

// The same for a command's command line, followed by that command's synopsis.
int UsageError(const CommandHelp& help, const std::string& message);

bool IsHelpOption(std::string_view argument);

// Whether an argument is an option ("-x", "--name", "--name=value"); "-" alone names a file.
bool IsOption(std::string_view argument);

// An option argument split at its first "=".
struct Option {
    std::string_view name;  // with its dashes: "--kind"
    std::optional<std::string_view> value;
};
Option SplitOption(std::string_view argument);

// The value of an option that takes one: the part after "=", or else the next argument, in
// which case at moves past it. Nothing when there is neither.
std::optional<std::string_view> OptionValue(const Option& option, Arguments arguments, std::size_t& at);

// Takes one option of a command (arguments[at]): gives an exit status to end the command with,
// or nothing when the command line goes on; at moves past a value taken from the next argument.
using OptionReader = std::function<std::optional<int>(Arguments arguments, std::size_t& at)>;

// Reads a command line of files and options: "--" ends the options, a help option prints the
// command's usage, and every other option goes to readOption. Gives an exit status when the
// command ends there (help asked for, or a usage error).
std::optional<int> ReadCommandLine(const CommandHelp& help, Arguments arguments, std::vector<std::string_view>& files,
                                   const OptionReader& readOption);

// The usage error of an option the command does not know.
int UnknownOptionError(const CommandHelp& help, std::string_view argument);

}  // namespace norvaldi::cli
