#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/stream.h"

namespace norvaldi {

// Writes a file so that it is never seen half-written: the bytes go, as they come, to a new file
// in the target's folder, and Commit renames that file over the target. Destroyed without Commit,
// the stream removes what it wrote and the target stays as it was.
// - The new file takes the target's permission bits (and owner, where allowed); a file that is
//   not there yet gets what a plain create would give it (0666 less the umask).
// - A symbolic link is followed, so the link stays and its target is replaced.
// - The rename replaces one name: other hard links to the old file keep the old content.
// - Nothing is forced to the disk: the rename keeps the file whole for every program that reads
//   it, and syncing each of a thousand tagged files would cost more than the tagging.
// Write-only: Read gives nothing.
class TAtomicFileStream : public TStream {
public:
    // Raises EFCreateError when the file may not be written (it stays untouched): a file or a
    // folder the user may not write, a folder, a device or a pipe.
    explicit TAtomicFileStream(const std::string& fileName);
    ~TAtomicFileStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t newSize) override;

    // Puts the written file in the target's place. Raises EWriteError when the last bytes or the
    // rename fail; the target then stays as it was and the new file is removed.
    void Commit();

    std::string ErrorPath() const override { return fileName_; }
    int LastSystemError() const override { return lastError_; }

private:
    bool Flush();
    bool WriteThrough(const std::uint8_t* data, std::int64_t count);
    void Discard();

    std::string fileName_;   // as the caller named it, for messages
    std::string target_;     // links followed: the file the rename replaces
    std::string temporary_;  // the new file beside it
    int fd_ = -1;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t buffered_ = 0;
    int lastError_ = 0;
};

// Writes size bytes of data as the whole content of the file, through a TAtomicFileStream.
// Raises EFCreateError when the file may not be written (it stays untouched) and EWriteError
// when writing fails part-way (the original stays untouched and no new file is left behind).
void ReplaceFileAtomically(const std::string& fileName, const std::uint8_t* data, std::int64_t size);

}  // namespace norvaldi
