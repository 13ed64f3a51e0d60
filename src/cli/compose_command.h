#pragma once

#include "cli/usage.h"

namespace norvaldi::cli {

// "norvaldi-cli compose FAMILY ... OUT": builds a whole icon sheet from one picture per cell,
// each list of pictures given as files or as a folder of PNG files, saves it (tagged for its
// handset, or packed into an .sli file) and refuses pictures of the wrong size unless asked to
// scale them.
int RunComposeCommand(Arguments arguments);
extern const CommandHelp kComposeHelp;

}  // namespace norvaldi::cli
