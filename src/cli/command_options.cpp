#include "cli/command_options.h"

#include <ostream>

namespace norvaldi::cli {

namespace {

constexpr std::size_t kHelpWidth = 80;
constexpr std::string_view kOptionIndent = "  ";
constexpr std::size_t kGapBeforeText = 3;

std::string OptionLabel(const OptionHelp& option) {
    std::string label(option.name);
    if (!option.valueName.empty()) label += " " + std::string(option.valueName);
    return label;
}

// Fills text into lines from column to the help's width, the first line starting at start.
void PrintFilled(std::ostream& out, std::string_view text, std::size_t start, std::size_t column) {
    std::size_t at = start;
    bool lineEmpty = true;
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        const std::string_view word = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (word.empty()) continue;
        if (!lineEmpty && at + 1 + word.size() > kHelpWidth) {
            out << '\n' << std::string(column, ' ');
            at = column;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out << ' ';
            ++at;
        }
        out << word;
        at += word.size();
        lineEmpty = false;
    }
    out << '\n';
}

}  // namespace

void PrintOptions(std::ostream& out, std::span<const OptionHelp> options) {
    std::size_t widest = 0;
    for (const OptionHelp& option : options) widest = std::max(widest, OptionLabel(option).size());
    const std::size_t column = kOptionIndent.size() + widest + kGapBeforeText;
    for (const OptionHelp& option : options) {
        const std::string label = OptionLabel(option);
        out << kOptionIndent << label << std::string(column - kOptionIndent.size() - label.size(), ' ');
        PrintFilled(out, option.text, column, column);
    }
}

int RefusedValueError(const CommandHelp& help, std::string_view name, std::string_view takes,
                      std::string_view refusedAs, std::string_view value) {
    const std::string quoted = "\"" + std::string(value) + "\"";
    if (!refusedAs.empty()) return UsageError(help, std::string(refusedAs) + " " + quoted);
    return UsageError(help, std::string(name) + " takes " + std::string(takes) + ", not " + quoted);
}

}  // namespace norvaldi::cli
