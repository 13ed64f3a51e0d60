#pragma once

#include <algorithm>
#include <cstddef>
#include <iosfwd>
#include <iterator>
#include <ranges>
#include <optional>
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
// to the help's width in a column that clears the longest of them.
void PrintOptions(std::ostream& out, std::span<const OptionHelp> options);

// One option of a command, declared once: the command's help prints it and its option reader
// takes it, so the two cannot disagree.
template <typename Request>
struct CommandOption {
    OptionHelp help;
    std::string_view takes;  // what its value must be, as the messages say it: "-1 to 9"
    // Sets the request from the value (empty for a switch); false when the value will not do.
    bool (*read)(std::string_view value, Request& request);
    std::string_view alias = {};      // another spelling that is still taken, not shown in the help
    std::string_view refusedAs = {};  // what a refused value is called instead of "NAME takes ..."

    bool IsSwitch() const { return help.valueName.empty(); }
    bool Answers(std::string_view name) const { return name == help.name || (!alias.empty() && name == alias); }
};

// The help of a command's declared options (an array or vector of CommandOption), with those
// the command adds after them.
template <typename Options>
void PrintDeclaredOptions(std::ostream& out, const Options& options, std::span<const OptionHelp> more = {}) {
    std::vector<OptionHelp> helps;
    helps.reserve(std::size(options) + more.size());
    for (const auto& option : options) helps.push_back(option.help);
    helps.insert(helps.end(), more.begin(), more.end());
    PrintOptions(out, helps);
}

// The usage error for a value an option refuses.
int RefusedValueError(const CommandHelp& help, std::string_view name, std::string_view takes,
                      std::string_view refusedAs, std::string_view value);

// Takes arguments[at] as one of the declared options into request; gives an exit status for a
// usage error. at moves past a value taken from the next argument.
template <typename Options, typename Request>
std::optional<int> ReadDeclaredOption(const CommandHelp& help, const Options& options, Arguments arguments,
                                      std::size_t& at, Request& request) {
    const Option given = SplitOption(arguments[at]);
    const auto known = std::ranges::find_if(options, [&](const auto& option) { return option.Answers(given.name); });
    if (known == std::ranges::end(options)) return UnknownOptionError(help, arguments[at]);
    const std::string name(known->help.name);
    if (known->IsSwitch()) {
        if (given.value) return UsageError(help, name + " takes no value");
        known->read({}, request);
        return std::nullopt;
    }
    const std::optional<std::string_view> value = OptionValue(given, arguments, at);
    if (!value) return UsageError(help, name + " needs " + std::string(known->takes));
    if (!known->read(*value, request)) return RefusedValueError(help, name, known->takes, known->refusedAs, *value);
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
