#include "platform/stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/exceptions.h"
#include "platform/file_replace.h"

namespace norvaldi {

std::int64_t TStream::Size() {
    std::int64_t position = Position();
    std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    SetPosition(position);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    if (count != 0 && Read(buffer, count) != count) throw EReadError(ErrorPath(), LastSystemError());
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError(ErrorPath(), LastSystemError());
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    constexpr std::int64_t kChunk = 64 * 1024;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(count, kChunk)));
    for (std::int64_t left = count; left > 0;) {
        std::int64_t n = std::min(left, kChunk);
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

// --- TMemoryStream -------------------------------------------------------------------------

TMemoryStream::~TMemoryStream() { std::free(memory_); }

void TMemoryStream::Reserve(std::int64_t capacity) {
    if (capacity <= capacity_) return;
    if (static_cast<std::uint64_t>(capacity) > SIZE_MAX) throw std::bad_alloc();
    // realloc of a large block remaps its pages instead of copying them.
    auto* grown = static_cast<std::uint8_t*>(std::realloc(memory_, static_cast<std::size_t>(capacity)));
    if (grown == nullptr) throw std::bad_alloc();
    memory_ = grown;
    capacity_ = capacity;
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    if (count <= 0 || position_ >= size_) return 0;
    std::int64_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, memory_ + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    const std::int64_t end = position_ + count;
    if (end > capacity_) Reserve(std::max(end, 2 * capacity_));
    // Bytes skipped by a seek beyond the end read as zeros.
    if (position_ > size_) std::memset(memory_ + size_, 0, static_cast<std::size_t>(position_ - size_));
    std::memcpy(memory_ + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    size_ = std::max(size_, end);
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : size_;
    position_ = std::max<std::int64_t>(0, base + offset);
    return position_;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
    newSize = std::max<std::int64_t>(0, newSize);
    Reserve(newSize);
    if (newSize > size_) std::memset(memory_ + size_, 0, static_cast<std::size_t>(newSize - size_));
    size_ = newSize;
    position_ = std::min(position_, size_);
}

void TMemoryStream::Clear() {
    size_ = 0;
    position_ = 0;
}

void TMemoryStream::ReadToEnd(TStream& source) {
    constexpr std::int64_t kBlock = 64 * 1024;
    for (std::int64_t got = 1; got > 0;) {
        if (capacity_ - size_ < kBlock) Reserve(std::max(size_ + kBlock, 2 * capacity_));
        got = source.Read(memory_ + size_, capacity_ - size_);
        size_ += std::max<std::int64_t>(got, 0);
    }
    if (source.LastSystemError() != 0) throw EReadError(source.ErrorPath(), source.LastSystemError());
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    Clear();
    const std::int64_t expected = std::max<std::int64_t>(file.Size(), 0);
    Reserve(expected);
    while (size_ < expected) {
        const std::int64_t got = file.Read(memory_ + size_, expected - size_);
        if (got <= 0) throw EReadError(fileName, file.LastSystemError());
        size_ += got;
    }
    // A file may grow meanwhile, and some report no size at all. A file read whole is seen to
    // end by one more read that gives nothing, so its block is grown only when more comes.
    std::uint8_t probe;
    if (file.Read(&probe, 1) == 1) {
        position_ = size_;
        Write(&probe, 1);
        ReadToEnd(file);
    }
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    Clear();
    ReadToEnd(source);
}

void TMemoryStream::SaveToFile(const std::string& fileName) const { ReplaceFileAtomically(fileName, memory_, size_); }

// --- THandleStream -------------------------------------------------------------------------

THandleStream::THandleStream(int handle, std::string name) : name_(std::move(name)), fd_(handle) {
    struct stat status {};
    regularFile_ = ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
}

std::int64_t THandleStream::Read(void* buffer, std::int64_t count) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int64_t done = 0;
    lastError_ = 0;
    while (done < count) {
        ssize_t n = ::read(fd_, out + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) lastError_ = errno;
        if (n <= 0) break;
        done += n;
        if (regularFile_) break;
    }
    return done;
}

std::int64_t THandleStream::Write(const void* buffer, std::int64_t count) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::int64_t done = 0;
    lastError_ = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, in + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) lastError_ = errno;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t THandleStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

std::int64_t THandleStream::Size() {
    struct stat status {};
    return ::fstat(fd_, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : TStream::Size();
}

void THandleStream::SetSize(std::int64_t newSize) {
    if (::ftruncate(fd_, static_cast<off_t>(newSize)) != 0) throw EWriteError(name_, errno);
}

// --- TFileStream ---------------------------------------------------------------------------

namespace {

// A created file is emptied only once its lock is held (RefusalOf), so that a file another
// program keeps open is refused as it is rather than emptied first.
int OpenFlags(unsigned mode) {
    if (mode == fmCreate) return O_RDWR | O_CREAT | O_CLOEXEC;
    switch (mode & 0x0003) {
        case fmOpenWrite: return O_WRONLY | O_CLOEXEC;
        case fmOpenReadWrite: return O_RDWR | O_CLOEXEC;
        default: return O_RDONLY | O_CLOEXEC;
    }
}

// The advisory lock that stands for a share mode: readers that deny writers share a lock;
// writers and exclusive opens hold it alone.
int LockOperation(unsigned mode) {
    if (mode == fmCreate) return LOCK_EX;
    unsigned share = mode & 0x00F0;
    if (share == fmShareDenyNone) return 0;
    if (share == fmShareDenyWrite && (mode & 0x0003) == fmOpenRead) return LOCK_SH;
    if (share == 0 && (mode & 0x0003) == fmOpenRead) return 0;
    return LOCK_EX;
}

// Why an open file cannot serve as the stream, as a system error number; 0 when it can.
int RefusalOf(int fd, unsigned mode) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    // A folder opens for reading on this system; as a file it cannot be opened.
    if (S_ISDIR(status.st_mode)) return EISDIR;
    const int lock = LockOperation(mode);
    // EWOULDBLOCK: another program's share mode refuses this one.
    if (lock != 0 && ::flock(fd, lock | LOCK_NB) != 0) return errno;
    if (mode == fmCreate && S_ISREG(status.st_mode) && ::ftruncate(fd, 0) != 0) return errno;
    return 0;
}

// Opens the file as the mode asks, or raises the error of the mode.
int OpenHandle(const std::string& fileName, unsigned mode) {
    const int fd = ::open(fileName.c_str(), OpenFlags(mode), 0666);
    const int error = fd < 0 ? errno : RefusalOf(fd, mode);
    if (error == 0) return fd;
    if (fd >= 0) ::close(fd);
    if (mode == fmCreate) throw EFCreateError(fileName, error);
    throw EFOpenError(fileName, error);
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, unsigned mode)
    : THandleStream(OpenHandle(fileName, mode), fileName) {}

TFileStream::~TFileStream() { ::close(Handle()); }

}  // namespace norvaldi
