#pragma once

#include <optional>
#include <string>
#include <vector>

namespace norvaldi {

// The paths handed to the main window (its command line, a drop from a file manager), sorted
// by where each goes.
struct TIncomingFiles {
    // For the batch tagger's list, in the order given.
    std::vector<std::string> ListEntries;
    // For the icon tool's A5503SA page: the last icon file given.
    std::optional<std::string> IconFile;
    // Folders that hold no PNG file, for the log to say so, in the order given.
    std::vector<std::string> FoldersWithoutPng;
};

// An .sli icon file goes to the icon tool: a name ending in ".sli" in any case, or a file
// whose name does not end in ".png" and whose first bytes are an icon file's. A folder gives
// the PNG files directly inside it, sorted by name; one that cannot be read is listed as it
// is, so that converting it reports it. Everything else is listed as it came.
TIncomingFiles SortIncomingFiles(const std::vector<std::string>& paths);

}  // namespace norvaldi
