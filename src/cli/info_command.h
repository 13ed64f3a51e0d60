#pragma once

#include "cli/usage.h"

namespace norvaldi::cli {

// "norvaldi-cli info [--json] FILE...": one line of facts per PNG or .sli file (size, colour
// type and depth, interlace, the handset kind its tag names, the Copyright chunk; for .sli
// files the title, arrangement and sheet), or the reason it is damaged.
int RunInfoCommand(Arguments arguments);
extern const CommandHelp kInfoHelp;

}  // namespace norvaldi::cli
