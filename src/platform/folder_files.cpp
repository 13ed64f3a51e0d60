/*
 * Lists a folder's entries once, keeps the regular files whose extension matches, and sorts the
 * bare names before joining each to the folder path, so the order depends on the names alone.
 */
#include "platform/folder_files.h"

#include <algorithm>
#include <filesystem>

#include "platform/path.h"

namespace norvaldi {

std::vector<std::string> FilesInFolder(const std::string& folder, std::string_view extension, std::error_code& error) {
    namespace fs = std::filesystem;
    fs::directory_iterator entries(folder, error);
    if (error) return {};
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : entries) {
        std::string name = entry.path().filename().string();
        // A per-entry error code makes an entry whose type can no longer be read count as not
        // regular, so it is skipped rather than ending the listing.
        std::error_code vanished;
        if (entry.is_regular_file(vanished) && HasExtension(name, extension)) names.push_back(std::move(name));
    }
    std::ranges::sort(names);
    const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
    std::vector<std::string> files;
    files.reserve(names.size());
    for (const std::string& name : names) files.push_back(prefix + name);
    return files;
}

}  // namespace norvaldi
