#include "app/incoming_files.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>
#include <system_error>

#include "platform/folder_files.h"
#include "platform/path.h"
#include "png/chunks/chunks.h"
#include "sli/sli_format.h"
#include "sli/sli_reader.h"

namespace norvaldi {

namespace {

namespace fs = std::filesystem;

// Only a regular file is read: a pipe would keep the window waiting for a writer.
bool StartsLikeAnIconFile(const std::string& path) {
    if (std::error_code unknown; !fs::is_regular_file(path, unknown)) return false;
    std::array<std::uint8_t, kSliMagic.size()> start{};
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
    return HasSliMagic(std::span(start.data(), static_cast<std::size_t>(file.gcount())));
}

// Only names that do not say PNG are read: a list of thousands of PNG files costs no reads.
bool IsIconFile(const std::string& path) {
    if (HasExtension(path, kSliExtension)) return true;
    return !HasExtension(path, kPngExtension) && StartsLikeAnIconFile(path);
}

bool IsFolder(const std::string& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

}  // namespace

TIncomingFiles SortIncomingFiles(const std::vector<std::string>& paths) {
    TIncomingFiles incoming;
    for (const std::string& path : paths) {
        if (IsFolder(path)) {
            std::error_code unreadable;
            const std::vector<std::string> files = FilesInFolder(path, kPngExtension, unreadable);
            if (!unreadable) {
                incoming.ListEntries.insert(incoming.ListEntries.end(), files.begin(), files.end());
                if (files.empty()) incoming.FoldersWithoutPng.push_back(path);
                continue;
            }
        } else if (IsIconFile(path)) {
            incoming.IconFile = path;
            continue;
        }
        incoming.ListEntries.push_back(path);
    }
    return incoming;
}

}  // namespace norvaldi
