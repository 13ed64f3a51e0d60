#pragma once

#include "cli/usage.h"

namespace norvaldi::cli {

// "sli pack SHEET.png [OUT.sli]" and "sli unpack FILE.sli [OUT.png]": wraps an icon sheet into
// an .sli file and takes the PNG back out of one.
int RunSliCommand(Arguments arguments);
extern const CommandHelp kSliHelp;

}  // namespace norvaldi::cli
