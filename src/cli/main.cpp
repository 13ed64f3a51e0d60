// norvaldi-cli: the headless tools, one subcommand each.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/failure_report.h"
#include "cli/usage.h"

namespace {

// The global options are tested before the command names, so --help or --version in first place
// never reaches a command. Otherwise the first argument must equal some command's help name
// exactly.
int Dispatch(norvaldi::cli::Arguments arguments) {
    using namespace norvaldi::cli;
    if (arguments.empty()) return UsageError("no command given");
    if (IsHelpOption(arguments[0])) {
        PrintUsage(std::cout);
        return kExitDone;
    }
    if (arguments[0] == "--version") {
        PrintVersion(std::cout);
        return kExitDone;
    }
    for (const Command& command : Commands()) {
        // The command gets only the words after its name: "info --json a.png" hands it "--json
        // a.png".
        if (command.help.name == arguments[0]) return command.run(arguments.subspan(1));
    }
    return UsageError("unknown command \"" + std::string(arguments[0]) + "\"");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        return Dispatch(arguments);
    } catch (const std::exception& error) {
        // An exception that no command caught is reported with no file name and ends in the
        // failure status.
        norvaldi::cli::ReportFailure({}, error);
        return norvaldi::cli::kExitFailed;
    }
}
