#include "cli/file_arguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "platform/exceptions.h"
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

void SaveOutput(const std::string& path, TMemoryStream& bytes) {
    if (!IsStandardStream(path)) {
        SaveFileAtomically(path, bytes.Memory(), bytes.Size());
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
