/*
 * Maps a command's file arguments to streams, with "-" standing for standard input or output.
 * Standard input is read whole into memory, while a named file is opened and read as the reader
 * goes. SaveOutput writes a named file through an atomic file stream committed only after the
 * writer returns, and writes standard output directly.
 */
#include "cli/file_arguments.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/file_replace.h"

namespace norvaldi::cli {

bool IsStandardStream(std::string_view path) { return path == kStandardStream; }

void LoadInput(const std::string& path, TMemoryStream& bytes) {
    if (IsStandardStream(path)) {
        THandleStream input(STDIN_FILENO, path);
        bytes.LoadFromStream(input);
    } else {
        bytes.LoadFromFile(path);
    }
}

std::unique_ptr<TStream> OpenInput(const std::string& path) {
    if (!IsStandardStream(path)) return std::make_unique<TFileStream>(path, fmOpenRead | fmShareDenyWrite);
    auto bytes = std::make_unique<TMemoryStream>();
    LoadInput(path, *bytes);
    return bytes;
}

void SaveOutput(const std::string& path, const OutputWriter& write) {
    if (!IsStandardStream(path)) {
        TAtomicFileStream file(path);
        write(file);
        // Reached only when write returned normally; an exception from write or the file leaves
        // the new file uncommitted.
        file.Commit();
        return;
    }
    std::cout.flush();  // whatever the command printed before comes first
    THandleStream output(STDOUT_FILENO, path);
    write(output);
}

void SaveOutput(const std::string& path, std::span<const std::uint8_t> bytes) {
    SaveOutput(path,
               [bytes](TStream& output) { output.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())); });
}

bool NamesTheSameFile(const std::string& first, const std::string& second) {
    if (IsStandardStream(first) || IsStandardStream(second)) return false;
    // The error_code form keeps equivalent from throwing on a path that does not exist; it then
    // gives false, and only identical text still counts as one file.
    std::error_code ignored;
    return first == second || std::filesystem::equivalent(first, second, ignored);
}

}  // namespace norvaldi::cli
