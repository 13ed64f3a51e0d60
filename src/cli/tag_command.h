#pragma once

#include "cli/usage.h"

namespace norvaldi::cli {

// "tag [--kind K] [--copyright] FILE...": converts each file in place and prints its log line.
int RunTagCommand(Arguments arguments);
extern const CommandHelp kTagHelp;

}  // namespace norvaldi::cli
