#include "app/incoming_files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>
#include <system_error>

#include "platform/path.h"
#include "sli/sli_format.h"
#include "sli/sli_reader.h"

namespace norvaldi {

namespace {

namespace fs = std::filesystem;

constexpr char kSliExtension[] = ".sli";
constexpr char kPngExtension[] = ".png";

bool HasExtension(const std::string& path, std::string_view extension) {
    return LowerCase(ExtractFileExt(path)) == extension;
}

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

// The PNG files directly inside folder, by name; nothing when it cannot be read.
std::optional<std::vector<std::string>> PngFilesIn(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return std::nullopt;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : entries) {
        std::string name = entry.path().filename().string();
        std::error_code ignored;  // an entry that vanished meanwhile is no PNG file
        if (entry.is_regular_file(ignored) && HasExtension(name, kPngExtension)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    const std::string prefix = folder.ends_with('/') ? folder : folder + '/';
    std::vector<std::string> files;
    for (const std::string& name : names) files.push_back(prefix + name);
    return files;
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
            std::optional<std::vector<std::string>> files = PngFilesIn(path);
            if (files) {
                incoming.ListEntries.insert(incoming.ListEntries.end(), files->begin(), files->end());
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
