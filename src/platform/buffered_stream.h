#pragma once

#include <cstdint>
#include <vector>

#include "platform/stream.h"

namespace norvaldi {

// Reads another stream through a buffer, so that many small reads cost one system call.
// Forward seeks within the buffer stay in memory; other seeks go to the source stream.
// Read-only: Write and SetSize raise EWriteError.
class TBufferedReadStream : public TStream {
public:
    explicit TBufferedReadStream(TStream& source, std::size_t bufferSize = 64 * 1024);

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t newSize) override;

private:
    bool Fill();
    std::int64_t Buffered() const { return static_cast<std::int64_t>(end_ - next_); }

    TStream& source_;  // not owned
    std::vector<std::uint8_t> buffer_;
    std::size_t next_ = 0;         // next unread byte in buffer_
    std::size_t end_ = 0;          // end of the valid bytes in buffer_
    std::int64_t sourcePosition_;  // source position of buffer_[end_]
};

}  // namespace norvaldi
