#include "cli/tag_command.h"

#include <iostream>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/failure_report.h"
#include "cli/progress_line.h"
#include "platform/exceptions.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::cli {

namespace {

constexpr std::string_view kNoteIndent = "       ";

struct TagRequest {
    std::uint8_t kind = kKindAuto;
    bool copyright = false;
    std::vector<std::string> files;
};

bool ReadKind(std::string_view value, TagRequest& request) {
    const std::optional<std::uint8_t> kind = KindFromName(value);
    if (kind) request.kind = *kind;
    return kind.has_value();
}

// The kinds --kind takes, by name, in the order of their codes.
std::string KindOptionText() {
    std::string text = "the target kind: a code 0 to 12 or one of";
    for (std::uint8_t kind = 0; kind < kKindCount; ++kind) text += " " + std::string(KindName(kind));
    return text + " (default auto: decided by the image size)";
}

const std::vector<CommandOption<TagRequest>>& TagOptions() {
    static const std::string kindText = KindOptionText();
    static const std::vector<CommandOption<TagRequest>> options = {
        {{"--kind", "K", kindText}, "a kind", ReadKind, {}, "unknown kind"},
        {{"--copyright", "", "also insert the Copyright chunk"},
         "",
         [](std::string_view, TagRequest& request) { return SwitchOn(request.copyright); }},
    };
    return options;
}

void ExplainTag(std::ostream& out) {
    out << "tag    Rewrites the text chunks of each PNG file in place for a target kind, in\n"
        << "       argument order, and prints one log line per file: the kind's label and\n"
        << "       the path, or [ERROR](code) and the path.\n";
    const OptionHelp endOfOptions[] = {{"--", "", "the arguments that follow are files"}};
    PrintDeclaredOptions(out, TagOptions(), endOfOptions);
    out << kNoteIndent << "Result codes: 0 no image header for automatic detection, 13 cannot be\n"
        << kNoteIndent << "opened, 14 not a PNG file, 15 a bad or interlaced image header, 16 a\n"
        << kNoteIndent << "chunk longer than 1 MiB, 17 stopped before the end, 18 the file ends\n"
        << kNoteIndent << "inside a chunk. Files with results 13 to 18 are left untouched.\n";
}

constexpr std::string_view kTagSynopsis[] = {"tag [--kind K] [--copyright] FILE..."};

// Reads the command line into request; gives an exit status when the command ends there
// (help asked for, or a usage error).
std::optional<int> ReadTagArguments(Arguments arguments, TagRequest& request) {
    std::vector<std::string_view> files;
    if (std::optional<int> status = ReadDeclaredCommandLine(kTagHelp, TagOptions(), arguments, request, files))
        return status;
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
