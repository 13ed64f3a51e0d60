#include "cli/tag_command.h"

#include <iostream>
#include <string>
#include <vector>

#include "cli/progress_line.h"
#include "platform/exceptions.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::cli {

namespace {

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
    if (option.name != "--kind") return UnknownOptionError(argument);
    std::optional<std::string_view> value = OptionValue(option, arguments, at);
    if (!value) return UsageError("--kind needs a kind");
    std::optional<std::uint8_t> kind = KindFromName(*value);
    if (!kind) return UsageError("unknown kind \"" + std::string(*value) + "\"");
    request.kind = *kind;
    return std::nullopt;
}

// Reads the command line into request; gives an exit status when the command ends there
// (help asked for, or a usage error).
std::optional<int> ReadTagArguments(Arguments arguments, TagRequest& request) {
    std::vector<std::string_view> files;
    auto readOption = [&request](Arguments all, std::size_t& at) { return ReadTagOption(all, at, request); };
    if (std::optional<int> status = ReadCommandLine(arguments, files, readOption)) return status;
    if (files.empty()) return UsageError("no files given");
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
        std::cout.flush();  // the lines of the files before come first
        std::cerr << "norvaldi-cli: " << path << ": " << error.what() << std::endl;
        return false;
    }
}

}  // namespace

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
