#include "cli/tag_command.h"

#include <iostream>
#include <string>
#include <vector>

#include "cli/failure_report.h"
#include "cli/progress_line.h"
#include "platform/exceptions.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::cli {

namespace {

constexpr std::string_view kKindIndent = "                ";
constexpr std::size_t kLineWidth = 80;

// The kind names, filled into indented lines.
void PrintKindNames(std::ostream& out) {
    out << kKindIndent;
    std::size_t column = kKindIndent.size();
    for (std::uint8_t kind = 0; kind < kKindCount; ++kind) {
        std::string_view name = KindName(kind);
        if (kind > 0 && column + 1 + name.size() <= kLineWidth) {
            out << ' ';
            ++column;
        } else if (kind > 0) {
            out << '\n' << kKindIndent;
            column = kKindIndent.size();
        }
        out << name;
        column += name.size();
    }
    out << '\n';
}

void ExplainTag(std::ostream& out) {
    out << "tag    Rewrites the text chunks of each PNG file in place for a target kind, in\n"
        << "       argument order, and prints one log line per file: the kind's label and\n"
        << "       the path, or [ERROR](code) and the path.\n"
        << "  --kind K      the target kind: a code 0 to 12 or one of\n";
    PrintKindNames(out);
    out << kKindIndent << "(default auto: decided by the image size)\n"
        << "  --copyright   also insert the Copyright chunk\n"
        << "  --            the arguments that follow are files\n"
        << "       Result codes: 0 no image header for automatic detection, 13 cannot be\n"
        << "       opened, 14 not a PNG file, 15 a bad or interlaced image header, 16 a\n"
        << "       chunk longer than 1 MiB, 17 stopped before the end, 18 the file ends\n"
        << "       inside a chunk. Files with results 13 to 18 are left untouched.\n";
}

constexpr std::string_view kTagSynopsis[] = {"tag [--kind K] [--copyright] FILE..."};

struct TagRequest {
    std::uint8_t kind = kKindAuto;
    bool copyright = false;
    std::vector<std::string> files;
};

// Takes one option into request; gives an exit status for a usage error.
std::optional<int> ReadTagOption(Arguments arguments, std::size_t& at, TagRequest& request) {
    const std::string_view argument = arguments[at];
    if (argument == "--copyright") {
        request.copyright = true;
        return std::nullopt;
    }
    const Option option = SplitOption(argument);
    if (option.name != "--kind") return UnknownOptionError(kTagHelp, argument);
    std::optional<std::string_view> value = OptionValue(option, arguments, at);
    if (!value) return UsageError(kTagHelp, "--kind needs a kind");
    std::optional<std::uint8_t> kind = KindFromName(*value);
    if (!kind) return UsageError(kTagHelp, "unknown kind \"" + std::string(*value) + "\"");
    request.kind = *kind;
    return std::nullopt;
}

// Reads the command line into request; gives an exit status when the command ends there
// (help asked for, or a usage error).
std::optional<int> ReadTagArguments(Arguments arguments, TagRequest& request) {
    std::vector<std::string_view> files;
    auto readOption = [&request](Arguments all, std::size_t& at) { return ReadTagOption(all, at, request); };
    if (std::optional<int> status = ReadCommandLine(kTagHelp, arguments, files, readOption)) return status;
    if (files.empty()) return UsageError(kTagHelp, "no files given");
    request.files.assign(files.begin(), files.end());
    return std::nullopt;
}

// Converts one file and prints its log line, or the error that kept it from being written;
// true when the file was converted.
bool TagFile(const std::string& path, const TagRequest& request, const ConvertHooks& hooks, ProgressLine& progress) {
    try {
        std::uint8_t result = ConvertFile(path, request.kind, hooks);
        progress.ClearForOutputLine();
        std::cout << ConvertLogLine(result, path) << '\n';
        return ConvertSucceeded(result);
    } catch (const EStreamError& error) {
        progress.Clear();
        ReportFailure(path, error);
        return false;
    }
}

}  // namespace

const CommandHelp kTagHelp{"tag", kTagSynopsis, ExplainTag};

int RunTagCommand(Arguments arguments) {
    TagRequest request;
    if (std::optional<int> status = ReadTagArguments(arguments, request)) return *status;

    // No stop hook: a command-line batch never stops part-way through a file.
    ConvertHooks hooks{[&request] { return request.copyright; }, {}, {}};
    ProgressLine progress(request.files.size());  // cleared when it goes, whatever ends the batch
    bool allConverted = true;
    for (std::size_t done = 0; done < request.files.size(); ++done) {
        allConverted = TagFile(request.files[done], request, hooks, progress) && allConverted;
        progress.Show(done + 1);
    }
    return allConverted ? kExitDone : kExitFailed;
}

}  // namespace norvaldi::cli
