#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace norvaldi::testing {

// Makes a file immutable for as long as the guard lives: unlike file modes, that keeps root
// from writing it too. Not every file system has the attribute; Made() tells.
class ImmutableFile {
public:
    explicit ImmutableFile(std::string fileName) : fileName_(std::move(fileName)) { made_ = SetFlag(true); }
    ~ImmutableFile() {
        if (made_) SetFlag(false);
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    bool Made() const { return made_; }

private:
    bool SetFlag(bool on) {
        int fd = ::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    std::string fileName_;
    bool made_ = false;
};

}  // namespace norvaldi::testing
