#pragma once

#include "cli/usage.h"

namespace norvaldi::cli {

// "norvaldi-cli sheet a3012ca --small S.png [--big B.png] OUT.png",
// "norvaldi-cli sheet a5403ca --base B.png --sel S.png OUT.png" and
// "norvaldi-cli sheet a3012ca-to-a5403ca [--abstract] SHEET.png OUT.png": build an icon sheet
// as the icon tool does, from pictures of the handset's screen or from an A3012CA sheet, save
// it and tag it for its kind.
int RunSheetCommand(Arguments arguments);
extern const CommandHelp kSheetHelp;

}  // namespace norvaldi::cli
