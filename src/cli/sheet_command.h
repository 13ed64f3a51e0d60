#pragma once

#include "cli/usage.h"

namespace norvaldi::cli {

// "norvaldi-cli sheet a3012ca --small S.png [--big B.png] OUT.png": builds an icon sheet from
// pictures of the handset's screen as the icon tool does, saves it and tags it for its kind.
int RunSheetCommand(Arguments arguments);

}  // namespace norvaldi::cli
