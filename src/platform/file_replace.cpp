#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/exceptions.h"
#include "platform/path.h"

namespace norvaldi {

namespace {

std::string ResolveLinks(const std::string& fileName) {
    struct stat status {};
    if (::lstat(fileName.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return fileName;
    char resolved[PATH_MAX];
    return ::realpath(fileName.c_str(), resolved) ? std::string(resolved) : fileName;
}

// Why this process may not write the file itself, as a system error number (0 when it may);
// the rename alone would not ask.
int WriteRefusal(const std::string& fileName, struct stat& status) {
    int fd = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno;
    int refusal = 0;
    if (::fstat(fd, &status) != 0) refusal = errno;
    else if (!S_ISREG(status.st_mode)) refusal = EINVAL;  // a device or a pipe cannot be replaced
    ::close(fd);
    return refusal;
}

// Writes everything; gives the system's error number when it cannot (ENOSPC when the file
// system takes nothing more without saying why).
int WriteAll(int fd, const std::uint8_t* data, std::int64_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, static_cast<std::size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

// A temporary file next to the target, so that the final rename stays on one file system.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) {
        std::string folder = ExtractFileDir(target);
        if (!folder.empty() && !IsPathDelimiter(folder.back())) folder += '/';
        // A short name of its own, so that a target whose name is already as long as the file
        // system allows still gets one.
        std::string pattern = folder + ".norvaldi-XXXXXX";
        name_.assign(pattern.begin(), pattern.end());
        name_.push_back('\0');
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_ && fd_ >= 0) ::unlink(name_.data());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    // Gives the system's error number when the file cannot be closed or renamed, 0 when it was.
    int CommitAs(const std::string& target) {
        int error = ::close(fd_) == 0 ? 0 : errno;
        fd_ = -1;
        if (error == 0 && ::rename(name_.data(), target.c_str()) != 0) error = errno;
        committed_ = error == 0;
        if (!committed_) ::unlink(name_.data());
        return error;
    }

private:
    std::vector<char> name_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace

void ReplaceFileAtomically(const std::string& fileName, const std::uint8_t* data, std::int64_t size) {
    std::string target = ResolveLinks(fileName);
    struct stat status {};
    if (const int refusal = WriteRefusal(target, status); refusal != 0) throw EFCreateError(fileName, refusal);
    TemporaryFile temporary(target);
    if (temporary.fd() < 0) throw EFCreateError(fileName, errno);
    if ((status.st_uid != ::geteuid() || status.st_gid != ::getegid()) &&
        ::fchown(temporary.fd(), status.st_uid, status.st_gid) != 0) {
        // Not ours to give away: the file becomes ours, as any rewrite would make it.
    }
    if (::fchmod(temporary.fd(), status.st_mode & 07777) != 0) throw EFCreateError(fileName, errno);
    if (const int error = WriteAll(temporary.fd(), data, size); error != 0) throw EWriteError(fileName, error);
    if (const int error = temporary.CommitAs(target); error != 0) throw EWriteError(fileName, error);
}

// ReplaceFileAtomically rewrites a file that is there, so a new file starts empty.
void SaveFileAtomically(const std::string& fileName, const std::uint8_t* data, std::int64_t size) {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool created = fd >= 0;
    if (created) ::close(fd);
    try {
        ReplaceFileAtomically(fileName, data, size);
    } catch (const Exception&) {
        if (created) ::unlink(fileName.c_str());
        throw;
    }
}

}  // namespace norvaldi
