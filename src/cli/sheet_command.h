#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/usage.h"
#include "sheet/sheet_families.h"

namespace norvaldi::cli {

// "norvaldi-cli sheet a3012ca --small S.png [--big B.png] OUT.png",
// "norvaldi-cli sheet a5403ca --base B.png --sel S.png OUT.png" and
// "norvaldi-cli sheet a3012ca-to-a5403ca [--abstract] SHEET.png OUT.png": build an icon sheet
// as the icon tool does, from pictures of the handset's screen or from an A3012CA sheet, save
// it and tag it for its kind.
int RunSheetCommand(Arguments arguments);
extern const CommandHelp kSheetHelp;

// What a sheet command line asks for.
struct SheetRequest {
    std::string_view action;                              // the word after "sheet": "a3012ca"
    std::array<std::string, kCellPictureKinds> pictures;  // by the family's kinds of picture; empty: not given
    bool abstract = false;
    std::vector<std::string> files;  // the action's files, OUT last
};

// Reads the command line after "sheet" into request; gives an exit status when the command ends
// there (help asked for, or a usage error).
std::optional<int> ReadSheetCommandLine(Arguments arguments, SheetRequest& request);

}  // namespace norvaldi::cli
