/*
 * Saves a command's output and tells whether two paths name one file. SaveOutput first tries to
 * create the file exclusively, which works only when none was there. It then has
 * ReplaceFileAtomically write the bytes, and if that throws it removes only a file this call
 * created. NamesTheSameFile counts a filesystem error, such as a missing file, as two different
 * files.
 */
#include "cli/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/exceptions.h"
#include "platform/file_replace.h"

namespace norvaldi::cli {

// ReplaceFileAtomically rewrites a file that is there, so a new file starts empty.
void SaveOutput(const std::string& path, TMemoryStream& bytes) {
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

bool NamesTheSameFile(const std::string& first, const std::string& second) {
    std::error_code ignored;
    return first == second || std::filesystem::equivalent(first, second, ignored);
}

}  // namespace norvaldi::cli
