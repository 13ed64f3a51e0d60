#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace norvaldi::cli {

using Arguments = std::span<const std::string_view>;

// Exit statuses of every subcommand.
enum ExitStatus : int {
    kExitDone = 0,     // every file was processed
    kExitFailed = 1,   // some file was not
    kExitUsage = 2,    // the command line was wrong; nothing was done
};

// The program's usage text, every subcommand included.
void PrintUsage(std::ostream& out);

// The program's name and version, one line.
void PrintVersion(std::ostream& out);

// Reports a wrong command line on standard error, followed by the usage; gives kExitUsage.
int UsageError(const std::string& message);

bool IsHelpOption(std::string_view argument);

// Whether an argument is an option ("-x", "--name", "--name=value"); "-" alone names a file.
bool IsOption(std::string_view argument);

// An option argument split at its first "=".
struct Option {
    std::string_view name;                 // with its dashes: "--kind"
    std::optional<std::string_view> value;
};
Option SplitOption(std::string_view argument);

// The value of an option that takes one: the part after "=", or else the next argument, in
// which case at moves past it. Nothing when there is neither.
std::optional<std::string_view> OptionValue(const Option& option, Arguments arguments, std::size_t& at);

}  // namespace norvaldi::cli
