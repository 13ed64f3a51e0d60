/*
 * Builds the options part of a command's help and the usage errors for option values. PrintOptions
 * measures every label (name plus value name) to choose one text column, prints each label padded
 * to it, and hands the text to PrintFilled. PrintFilled cuts the text at line breaks and passes
 * each paragraph to PrintParagraph, which wraps it by words at 80 columns. ValueUsageError picks
 * the message wording from ValueTerms::form, and ListedValues gathers the values of an option that
 * lists files.
 */
#include "cli/command_options.h"

#include <ostream>

namespace norvaldi::cli {

namespace {

// A line breaks before a word that would end past this column; a word is never split, so a word
// longer than the room left still goes on a line of its own.
constexpr std::size_t kHelpWidth = 80;
constexpr std::string_view kOptionIndent = "  ";
constexpr std::size_t kGapBeforeText = 3;

std::string OptionLabel(const OptionHelp& option) {
    std::string label(option.name);
    if (!option.valueName.empty()) label += " " + std::string(option.valueName);
    return label;
}

// Fills one paragraph's words into lines from column to the help's width, the first line
// starting at start.
void PrintParagraph(std::ostream& out, std::string_view text, std::size_t start, std::size_t column) {
    // at is the output column reached so far; lineEmpty keeps the first word of each line from
    // breaking, which would otherwise loop on a word wider than the line.
    std::size_t at = start;
    bool lineEmpty = true;
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        const std::string_view word = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Runs of spaces give empty words, which are skipped, so doubled spaces print as one.
        if (word.empty()) continue;
        // Example: at 75 and the word "colour" (6): 75 + 1 + 6 = 82 > 80, so the line breaks and
        // the word starts at column.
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
}

// Fills text as PrintParagraph does, each line break in it starting a paragraph on a line of
// its own.
void PrintFilled(std::ostream& out, std::string_view text, std::size_t start, std::size_t column) {
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        PrintParagraph(out, text.substr(0, end), start, column);
        // After each paragraph but the last the output is already indented to column, and start
        // becomes column so the next paragraph starts there too.
        out << '\n' << std::string(column, ' ');
        start = column;
        text = text.substr(end + 1);
    }
    // The last paragraph, or the whole text when it has no line break, then the line's end.
    PrintParagraph(out, text, start, column);
    out << '\n';
}

}  // namespace

void PrintOptions(std::ostream& out, std::span<const OptionHelp> options, std::size_t column) {
    std::size_t widest = 0;
    for (const OptionHelp& option : options) widest = std::max(widest, OptionLabel(option).size());
    // Example: the widest label "--colors N" (10) gives 2 + 10 + 3 = 15; a column of 20 passed in
    // is kept, one of 0 becomes 15.
    column = std::max(column, kOptionIndent.size() + widest + kGapBeforeText);
    for (const OptionHelp& option : options) {
        const std::string label = OptionLabel(option);
        // column is at least the indent plus the widest label plus the gap, so the padding is
        // never negative and is 3 spaces or more.
        out << kOptionIndent << label << std::string(column - kOptionIndent.size() - label.size(), ' ');
        PrintFilled(out, option.text, column, column);
    }
}

int ValueUsageError(const CommandHelp& help, const ValueTerms& terms, std::optional<std::string_view> value) {
    const std::string name(terms.name);
    const std::string takes(terms.takes);
    const std::string needs = std::string(terms.typed) + " needs " + takes;
    // Takes reads the same whether the value is missing or refused, and names the declared name,
    // not the alias typed.
    if (terms.form == ValueError::Takes) return UsageError(help, name + " takes " + takes);
    // A missing value, or the Needs form, names the option as typed: with typed "-l" and takes "-1
    // to 9" this gives "-l needs -1 to 9".
    if (!value || terms.form == ValueError::Needs) return UsageError(help, needs);
    const std::string quoted = "\"" + std::string(*value) + "\"";
    // refusedAs replaces the "NAME takes ..." wording: refusedAs "bad level" and value "x" give
    // "bad level "x"".
    if (!terms.refusedAs.empty()) return UsageError(help, std::string(terms.refusedAs) + " " + quoted);
    return UsageError(help, name + " takes " + takes + ", not " + quoted);
}

// at is left on the last argument taken, so the caller's next step starts after the list.
std::vector<std::string_view> ListedValues(const Option& option, Arguments arguments, std::size_t& at) {
    std::vector<std::string_view> values;
    // The value after "=" comes first; the list is empty when there is none and the next argument
    // is an option or absent.
    if (option.value) values.push_back(*option.value);
    while (at + 1 < arguments.size() && !IsOption(arguments[at + 1])) values.push_back(arguments[++at]);
    return values;
}

}  // namespace norvaldi::cli
