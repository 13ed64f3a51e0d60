#include "cli/file_arguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/exceptions.h"
#include "platform/file_replace.h"

namespace norvaldi::cli {

namespace {

// ReplaceFileAtomically rewrites a file that is there, so a new file starts empty.
void SaveFile(const std::string& path, TMemoryStream& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool created = fd >= 0;
    if (created) ::close(fd);
    try {
        ReplaceFileAtomically(path, bytes.Memory(), bytes.Size());
    } catch (const Exception&) {
        if (created) ::unlink(path.c_str());
        throw;
    }
}

}  // namespace

bool IsStandardStream(std::string_view path) { return path == kStandardStream; }

void LoadInput(const std::string& path, TMemoryStream& bytes) {
    if (IsStandardStream(path)) {
        THandleStream input(STDIN_FILENO, path);
        bytes.LoadFromStream(input);
    } else {
        bytes.LoadFromFile(path);
    }
}

void SaveOutput(const std::string& path, TMemoryStream& bytes) {
    if (!IsStandardStream(path)) {
        SaveFile(path, bytes);
        return;
    }
    std::cout.flush();  // whatever the command printed before comes first
    THandleStream output(STDOUT_FILENO, path);
    output.WriteBuffer(bytes.Memory(), bytes.Size());
}

bool NamesTheSameFile(const std::string& first, const std::string& second) {
    if (IsStandardStream(first) || IsStandardStream(second)) return false;
    std::error_code ignored;
    return first == second || std::filesystem::equivalent(first, second, ignored);
}

}  // namespace norvaldi::cli
