#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include "platform/exceptions.h"
#include "platform/path.h"

namespace norvaldi {

namespace {

constexpr std::size_t kWriteBufferSize = 64 * 1024;

// What the new file starts as: the target's mode and owner, or nothing to copy for a new name.
struct TargetFacts {
    bool exists = false;
    struct stat status {};
};

// The file a write replaces: a symbolic link stands for the file it points to.
std::string ResolveLinks(const std::string& fileName) {
    struct stat status {};
    if (::lstat(fileName.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return fileName;
    char resolved[PATH_MAX];
    return ::realpath(fileName.c_str(), resolved) ? std::string(resolved) : fileName;
}

// Why this process may not write the file itself, as a system error number (0 when it may);
// the rename alone would not ask. A name not taken yet may be written when its folder may.
int WriteRefusal(const std::string& target, TargetFacts& facts) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        struct stat link {};
        // A link whose target is gone is refused rather than replaced by a file.
        const bool nameFree = error == ENOENT && ::lstat(target.c_str(), &link) != 0 && errno == ENOENT;
        return nameFree ? 0 : error;
    }
    int refusal = 0;
    if (::fstat(fd, &facts.status) != 0)
        refusal = errno;
    else if (!S_ISREG(facts.status.st_mode))
        refusal = EINVAL;  // a device or a pipe cannot be replaced
    facts.exists = true;
    ::close(fd);
    return refusal;
}

// A new file of a name no other file has, next to the target so that the rename stays on one
// file system; a short name of its own, so that a target whose name is already as long as the
// file system allows still gets one. Gives the handle, or -1 with errno set.
int CreateTemporaryFile(const std::string& target, mode_t mode, std::string& name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
    std::string folder = ExtractFileDir(target);
    if (!folder.empty() && !IsPathDelimiter(folder.back())) folder += '/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + ".norvaldi-";
        for (int i = 0; i < 6; ++i) name += kLetters[letter(random)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives the new file the target's owner, where allowed, and then its permission bits (a change
// of owner clears the set-id bits). Gives the system's error number, 0 when done.
int TakeOverAccess(int fd, const struct stat& target) {
    if ((target.st_uid != ::geteuid() || target.st_gid != ::getegid()) &&
        ::fchown(fd, target.st_uid, target.st_gid) != 0) {
        // Not ours to give away: the file becomes ours, as any rewrite would make it.
    }
    return ::fchmod(fd, target.st_mode & 07777) == 0 ? 0 : errno;
}

}  // namespace

TAtomicFileStream::TAtomicFileStream(const std::string& fileName)
    : fileName_(fileName), target_(ResolveLinks(fileName)) {
    TargetFacts facts;
    if (const int refusal = WriteRefusal(target_, facts); refusal != 0) throw EFCreateError(fileName_, refusal);
    // A new name is created as a plain create would make it, so the umask (and a folder's default
    // access list) applies; a replaced file's own bits come on before any byte is written.
    fd_ = CreateTemporaryFile(target_, facts.exists ? 0600 : 0666, temporary_);
    if (fd_ < 0) throw EFCreateError(fileName_, errno);
    if (facts.exists) {
        if (const int error = TakeOverAccess(fd_, facts.status); error != 0) {
            Discard();
            throw EFCreateError(fileName_, error);
        }
    }
}

TAtomicFileStream::~TAtomicFileStream() { Discard(); }

void TAtomicFileStream::Discard() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temporary_.c_str());
    fd_ = -1;
}

bool TAtomicFileStream::WriteThrough(const std::uint8_t* data, std::int64_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd_, data, static_cast<std::size_t>(count));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A file system that takes nothing more without saying why is full.
            lastError_ = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        count -= n;
    }
    return true;
}

bool TAtomicFileStream::Flush() {
    const std::size_t pending = std::exchange(buffered_, 0);
    return WriteThrough(buffer_.get(), static_cast<std::int64_t>(pending));
}

std::int64_t TAtomicFileStream::Read(void*, std::int64_t) { return 0; }

std::int64_t TAtomicFileStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0 || fd_ < 0) return 0;
    lastError_ = 0;
    const auto* data = static_cast<const std::uint8_t*>(buffer);
    if (buffered_ + static_cast<std::uint64_t>(count) > kWriteBufferSize && !Flush()) return 0;
    // What fills the buffer on its own goes straight to the file.
    if (static_cast<std::uint64_t>(count) >= kWriteBufferSize) return WriteThrough(data, count) ? count : 0;
    if (!buffer_) buffer_.reset(new std::uint8_t[kWriteBufferSize]);
    std::memcpy(buffer_.get() + buffered_, data, static_cast<std::size_t>(count));
    buffered_ += static_cast<std::size_t>(count);
    return count;
}

std::int64_t TAtomicFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    if (fd_ < 0 || !Flush()) return -1;
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    const off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

void TAtomicFileStream::SetSize(std::int64_t newSize) {
    if (fd_ < 0 || !Flush()) throw EWriteError(fileName_, lastError_);
    if (::ftruncate(fd_, static_cast<off_t>(newSize)) != 0) throw EWriteError(fileName_, errno);
}

void TAtomicFileStream::Commit() {
    if (fd_ < 0) throw EWriteError(fileName_, EBADF);
    int error = Flush() ? 0 : lastError_;
    // A full disk may show itself only when the file is closed.
    if (::close(std::exchange(fd_, -1)) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
    if (error == 0) return;
    ::unlink(temporary_.c_str());
    throw EWriteError(fileName_, error);
}

void ReplaceFileAtomically(const std::string& fileName, const std::uint8_t* data, std::int64_t size) {
    TAtomicFileStream file(fileName);
    file.WriteBuffer(data, size);
    file.Commit();
}

}  // namespace norvaldi
