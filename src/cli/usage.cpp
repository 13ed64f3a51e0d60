/*
 * Prints the program's usage, version and usage-error texts, and splits a command's arguments into
 * files and options. Synopses come from Commands() and each CommandHelp: the first line is led by
 * "Usage: ", the rest by an indent of the same width. ReadCommandLine walks the arguments once and
 * hands each option to the caller's reader, which may take a value from the next argument through
 * OptionValue by moving the shared index. Usage errors go to standard error and give kExitUsage.
 */
#include "cli/usage.h"

#include <iostream>
#include <string>

#include "cli/commands.h"

namespace norvaldi::cli {

namespace {

constexpr std::string_view kUsageLead = "Usage: ";
// As wide as kUsageLead, so every synopsis line's program name starts in the same column.
constexpr std::string_view kUsageIndent = "       ";
constexpr std::string_view kProgramOptions[] = {"--help", "--version"};

// One line of a synopsis: the lead ("Usage: " on the first line), the program and the rest.
void PrintSynopsisLine(std::ostream& out, bool first, std::string_view line) {
    out << (first ? kUsageLead : kUsageIndent) << kProgram << " " << line << '\n';
}

// first is cleared after the very first line of any command, so only that line gets "Usage: "; the
// program options that follow always get the indent.
void PrintSynopsis(std::ostream& out) {
    bool first = true;
    for (const Command& command : Commands()) {
        for (std::string_view line : command.help.synopsis) {
            PrintSynopsisLine(out, first, line);
            first = false;
        }
    }
    for (std::string_view option : kProgramOptions) PrintSynopsisLine(out, false, option);
}

void PrintCommandSynopsis(std::ostream& out, const CommandHelp& help) {
    bool first = true;
    for (std::string_view line : help.synopsis) {
        PrintSynopsisLine(out, first, line);
        first = false;
    }
}

void PrintExitStatus(std::ostream& out) {
    out << "Exit status: 0 when every file was converted, 1 when any was not, 2 when the\n"
        << "command line was wrong.\n";
}

// The hint after a usage error: where the options are explained.
void PrintHelpHint(std::ostream& out, std::string_view command) {
    // With "sli" this prints: Run "norvaldi-cli sli --help" for the options.; with an empty
    // command the word and its space are left out.
    out << "Run \"" << kProgram << " " << (command.empty() ? "" : std::string(command) + " ")
        << "--help\" for the options.\n";
}

}  // namespace

void PrintUsage(std::ostream& out) {
    PrintSynopsis(out);
    for (const Command& command : Commands()) {
        out << '\n';
        command.help.explain(out);
    }
    out << '\n';
    PrintExitStatus(out);
}

void PrintCommandUsage(std::ostream& out, const CommandHelp& help) {
    PrintCommandSynopsis(out, help);
    out << '\n';
    help.explain(out);
    out << '\n';
    PrintExitStatus(out);
}

// The two macros are string literals joined to the literals around them at compile time.
void PrintVersion(std::ostream& out) { out << kProgram << " " NORVALDI_VERSION "\n" NORVALDI_LICENSE "\n"; }

int UsageError(const std::string& message) {
    std::cerr << kProgram << ": " << message << '\n';
    PrintSynopsis(std::cerr);
    PrintHelpHint(std::cerr, {});
    return kExitUsage;
}

int UsageError(const CommandHelp& help, const std::string& message) {
    std::cerr << kProgram << ": " << message << '\n';
    PrintCommandSynopsis(std::cerr, help);
    PrintHelpHint(std::cerr, help.name);
    return kExitUsage;
}

bool IsHelpOption(std::string_view argument) { return argument == "--help" || argument == "-h"; }

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

// Only the first "=" splits, so "--kind=a=b" gives the value "a=b", and "--kind=" gives an empty
// value rather than none.
Option SplitOption(std::string_view argument) {
    std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) return {argument, std::nullopt};
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

// A value after "=" wins, even when empty. Otherwise, with arguments ["--kind", "tile"] and at 0,
// this gives "tile" and leaves at at 1, so the caller's ++at skips the value; on the last argument
// at is left as it is.
std::optional<std::string_view> OptionValue(const Option& option, Arguments arguments, std::size_t& at) {
    if (option.value) return option.value;
    if (at + 1 >= arguments.size()) return std::nullopt;
    return arguments[++at];
}

std::optional<int> ReadCommandLine(const CommandHelp& help, Arguments arguments, std::vector<std::string_view>& files,
                                   const OptionReader& readOption) {
    // After "--" every argument is a file, "--help" and a second "--" included.
    bool optionsEnded = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        std::string_view argument = arguments[at];
        if (optionsEnded || !IsOption(argument)) {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (IsHelpOption(argument)) {
            PrintCommandUsage(std::cout, help);
            return kExitDone;
        } else if (std::optional<int> status = readOption(arguments, at)) {
            return status;
        }
    }
    return std::nullopt;
}

int UnknownOptionError(const CommandHelp& help, std::string_view argument) {
    return UsageError(help, "unknown option \"" + std::string(argument) + "\"");
}

}  // namespace norvaldi::cli
