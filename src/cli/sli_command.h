#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/usage.h"

namespace norvaldi::cli {

// "sli pack SHEET.png [OUT.sli]" and "sli unpack FILE.sli [OUT.png]": wraps an icon sheet into
// an .sli file and takes the PNG back out of one.
int RunSliCommand(Arguments arguments);
extern const CommandHelp kSliHelp;

// What an sli command line asks for.
struct SliRequest {
    std::string_view action;  // "pack" or "unpack"
    std::string input;
    std::string output;  // the one named, or the input's name with the action's extension
};

// Reads the command line after "sli" into request; gives an exit status when the command ends
// there (help asked for, or a usage error).
std::optional<int> ReadSliCommandLine(Arguments arguments, SliRequest& request);

}  // namespace norvaldi::cli
