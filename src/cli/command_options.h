#pragma once

#include <algorithm>
#include <cstddef>
#include <iosfwd>
#include <iterator>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/usage.h"

namespace norvaldi::cli {

// What a command's help says of one option.
struct OptionHelp {
    std::string_view name;       // with its dashes: "--level"
    std::string_view valueName;  // "N"; empty for a switch, which takes no value
    std::string_view text;       // one paragraph, filled into the help's column
};

// The options part of a command's help: each option's name and value name, then its text filled
// to the help's width in a column that clears the longest of them, or at column when that is
// further (so that the options of several lists line up). A line break in a text starts a line
// of its own in the column.
void PrintOptions(std::ostream& out, std::span<const OptionHelp> options, std::size_t column = 0);

// What follows an option that takes a value.
enum class ValueKind {
    Word,   // one argument, after = or the next one
    File,   // the same, naming a file
    Files,  // the value after = and the arguments up to the next option, each a file (or a folder)
};

// How the usage error for a missing or refused value reads. A missing value is named with the
// option as the command line spells it, which may be an alias.
enum class ValueError {
    NeedsOrTakes,   // missing: "--level needs -1 to 9"; refused: "--level takes -1 to 9, not "x"" (or refusedAs)
    Takes,          // missing or refused: "--colors takes 2 to 256"
    Needs,          // missing or refused (an empty file name): "--small needs a file"
    UnknownOption,  // a switch given a value is no option of the command: "unknown option "--abstract=1""
};

// One option of a command, declared once: the command's help prints it and its option reader
// takes it, so the two cannot disagree.
template <typename Request>
struct CommandOption {
    OptionHelp help;
    std::string_view takes = {};  // what its value must be, as the messages say it: "-1 to 9"
    // Sets the request from the value (empty for a switch; each file in turn for a list of files);
    // false when the value will not do.
    bool (*read)(std::string_view value, Request& request);
    std::string_view alias = {};      // another spelling that is still taken, not shown in the help
    std::string_view refusedAs = {};  // what a refused value is called instead of "NAME takes ..."
    ValueKind valueKind = ValueKind::Word;
    ValueError valueError = ValueError::NeedsOrTakes;
    // The usage error of an option that what the request already holds rules out (options that
    // exclude each other), or empty; asked once the value is there, before it is read.
    std::string_view (*excludedBy)(const Request& request) = nullptr;

    bool IsSwitch() const { return help.valueName.empty(); }
    bool Answers(std::string_view name) const { return name == help.name || (!alias.empty() && name == alias); }
};

// The help of a command's declared options (an array or vector of CommandOption), with those
// the command adds after them; the texts start at column, or after the longest name when that is
// further.
template <typename Options>
void PrintDeclaredOptions(std::ostream& out, const Options& options, std::span<const OptionHelp> more = {},
                          std::size_t column = 0) {
    std::vector<OptionHelp> helps;
    helps.reserve(std::size(options) + more.size());
    for (const auto& option : options) helps.push_back(option.help);
    helps.insert(helps.end(), more.begin(), more.end());
    PrintOptions(out, helps, column);
}

// What a declared option is called in the usage errors for its value.
struct ValueTerms {
    std::string_view typed;  // the name as the command line spells it
    std::string_view name;   // the declared name
    std::string_view takes;
    std::string_view refusedAs;
    ValueError form;
};

// The usage error for a value an option lacks (nothing) or refuses.
int ValueUsageError(const CommandHelp& help, const ValueTerms& terms, std::optional<std::string_view> value);

// The values of an option that lists files: the one after "=" and the arguments after the
// option up to the next option; at moves past them.
std::vector<std::string_view> ListedValues(const Option& option, Arguments arguments, std::size_t& at);

// Takes arguments[at] as one of the declared options into request; gives an exit status for a
// usage error. at moves past the values taken from the arguments after it.
template <typename Options, typename Request>
std::optional<int> ReadDeclaredOption(const CommandHelp& help, const Options& options, Arguments arguments,
                                      std::size_t& at, Request& request) {
    const Option given = SplitOption(arguments[at]);
    const auto known = std::ranges::find_if(options, [&](const auto& option) { return option.Answers(given.name); });
    if (known == std::ranges::end(options)) return UnknownOptionError(help, arguments[at]);
    const CommandOption<Request>& option = *known;
    const ValueTerms terms{given.name, option.help.name, option.takes, option.refusedAs, option.valueError};
    std::vector<std::string_view> values;
    if (option.IsSwitch()) {
        if (given.value && option.valueError == ValueError::UnknownOption)
            return UnknownOptionError(help, arguments[at]);
        if (given.value) return UsageError(help, std::string(option.help.name) + " takes no value");
        values.emplace_back();
    } else if (option.valueKind == ValueKind::Files) {
        values = ListedValues(given, arguments, at);
    } else if (const std::optional<std::string_view> value = OptionValue(given, arguments, at)) {
        values.push_back(*value);
    }
    if (values.empty()) return ValueUsageError(help, terms, std::nullopt);
    if (option.excludedBy) {
        const std::string_view excluded = option.excludedBy(request);
        if (!excluded.empty()) return UsageError(help, std::string(excluded));
    }
    for (std::string_view value : values) {
        if (!option.read(value, request)) return ValueUsageError(help, terms, value);
    }
    return std::nullopt;
}

// Reads a command line of files and declared options into request and files; gives an exit
// status when the command ends there (help asked for, or a usage error).
template <typename Options, typename Request>
std::optional<int> ReadDeclaredCommandLine(const CommandHelp& help, const Options& options, Arguments arguments,
                                           Request& request, std::vector<std::string_view>& files) {
    return ReadCommandLine(help, arguments, files, [&](Arguments all, std::size_t& at) {
        return ReadDeclaredOption(help, options, all, at, request);
    });
}

// Sets a switch's setting; a switch takes every form of itself.
inline bool SwitchOn(bool& setting) {
    setting = true;
    return true;
}

}  // namespace norvaldi::cli
