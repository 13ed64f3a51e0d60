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

// Whether this process may write the file itself; the rename alone would not ask.
bool MayWrite(const std::string& fileName, struct stat& status) {
    int fd = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    return regular;
}

bool WriteAll(int fd, const std::uint8_t* data, std::int64_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, static_cast<std::size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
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
    bool CommitAs(const std::string& target) {
        bool closed = ::close(fd_) == 0;
        fd_ = -1;
        committed_ = closed && ::rename(name_.data(), target.c_str()) == 0;
        if (!committed_) ::unlink(name_.data());
        return committed_;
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
    if (!MayWrite(target, status)) throw EFCreateError(fileName);
    TemporaryFile temporary(target);
    if (temporary.fd() < 0) throw EFCreateError(fileName);
    if ((status.st_uid != ::geteuid() || status.st_gid != ::getegid()) &&
        ::fchown(temporary.fd(), status.st_uid, status.st_gid) != 0) {
        // Not ours to give away: the file becomes ours, as any rewrite would make it.
    }
    if (::fchmod(temporary.fd(), status.st_mode & 07777) != 0) throw EFCreateError(fileName);
    if (!WriteAll(temporary.fd(), data, size)) throw EWriteError();
    if (!temporary.CommitAs(target)) throw EWriteError();
}

}  // namespace norvaldi
