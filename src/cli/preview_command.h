#pragma once

#include "cli/usage.h"

namespace norvaldi::cli {

// "norvaldi-cli preview SHEET.png|FILE.sli OUT.png [--cell C,R] [--abstract] [--family F]":
// writes the picture the matching icon tool page shows for the sheet.
int RunPreviewCommand(Arguments arguments);
extern const CommandHelp kPreviewHelp;

}  // namespace norvaldi::cli
