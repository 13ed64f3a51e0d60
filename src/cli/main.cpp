// norvaldi-cli: the headless tools, one subcommand each.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/compose_command.h"
#include "cli/decode_command.h"
#include "cli/encode_command.h"
#include "cli/info_command.h"
#include "cli/preview_command.h"
#include "cli/sheet_command.h"
#include "cli/sli_command.h"
#include "cli/tag_command.h"
#include "cli/usage.h"

namespace {

using norvaldi::cli::Arguments;

struct Subcommand {
    std::string_view name;
    int (*run)(Arguments arguments);
};

constexpr Subcommand kSubcommands[] = {
    {"tag", norvaldi::cli::RunTagCommand},
    {"sli", norvaldi::cli::RunSliCommand},
    {"decode", norvaldi::cli::RunDecodeCommand},
    {"encode", norvaldi::cli::RunEncodeCommand},
    {"sheet", norvaldi::cli::RunSheetCommand},
    {"compose", norvaldi::cli::RunComposeCommand},
    {"preview", norvaldi::cli::RunPreviewCommand},
    {"info", norvaldi::cli::RunInfoCommand},
};

int Dispatch(Arguments arguments) {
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
    for (const Subcommand& subcommand : kSubcommands) {
        if (subcommand.name == arguments[0]) return subcommand.run(arguments.subspan(1));
    }
    return UsageError("unknown command \"" + std::string(arguments[0]) + "\"");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        return Dispatch(arguments);
    } catch (const std::exception& error) {
        std::cerr << "norvaldi-cli: " << error.what() << std::endl;
        return norvaldi::cli::kExitFailed;
    }
}
