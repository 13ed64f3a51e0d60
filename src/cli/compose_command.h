#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/usage.h"
#include "platform/palette.h"
#include "sheet/cell_fitting.h"
#include "sheet/sheet_families.h"

namespace norvaldi::cli {

// "norvaldi-cli compose FAMILY ... OUT": builds a whole icon sheet from one picture per cell,
// each list of pictures given as files or as a folder of PNG files, saves it (tagged for its
// handset, or packed into an .sli file) and refuses pictures of the wrong size unless asked to
// scale them.
int RunComposeCommand(Arguments arguments);
extern const CommandHelp kComposeHelp;

// What a compose command line asks for.
struct ComposeRequest {
    const TSheetFamilyInfo* family = nullptr;
    std::array<std::vector<std::string>, kCellPictureKinds> lists;  // files or folders, by the family's kinds
    std::optional<std::size_t> lastList;  // the list that took the last file, whose last one OUT may be
    std::string output;
    std::optional<TSizing> sizing;  // none: every picture must have its cell's size
    bool pixelArt = false;
    bool palette = false;
    bool dither = false;
    int colours = kMaxPaletteEntries;
    TCellColours cellColours;
};

// Reads the command line after "compose" into request; gives an exit status when the command
// ends there (help asked for, or a usage error).
std::optional<int> ReadComposeCommandLine(Arguments arguments, ComposeRequest& request);

}  // namespace norvaldi::cli
