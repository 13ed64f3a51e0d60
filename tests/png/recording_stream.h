#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/stream.h"

namespace norvaldi::testing {

// A stream over bytes that is not a memory stream, so readers buffer it. It records the size
// of every Read and Write, can stop accepting writes after a number of bytes, and can claim
// a size larger than its bytes (the missing bytes read as zeros) to stand for a large file.
class TRecordingStream : public TStream {
public:
    TRecordingStream() = default;
    explicit TRecordingStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::vector<std::int64_t> Reads;
    std::vector<std::int64_t> Writes;
    std::int64_t WriteLimit = INT64_MAX;  // total bytes accepted before writes fall short
    std::int64_t ZeroTail = 0;            // zeros that follow the bytes

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    std::int64_t Read(void* buffer, std::int64_t count) override {
        Reads.push_back(count);
        std::int64_t size = Size();
        if (count <= 0 || position_ >= size) return 0;
        std::int64_t n = std::min(count, size - position_);
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::int64_t i = 0; i < n; ++i) {
            std::int64_t at = position_ + i;
            out[i] = at < static_cast<std::int64_t>(bytes_.size()) ? bytes_[static_cast<std::size_t>(at)] : 0;
        }
        position_ += n;
        return n;
    }
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        Writes.push_back(count);
        std::int64_t n = std::clamp<std::int64_t>(WriteLimit - static_cast<std::int64_t>(bytes_.size()), 0, count);
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        bytes_.insert(bytes_.end(), in, in + n);  // writers here always append
        position_ += n;
        return n;
    }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                            : origin == TSeekOrigin::soCurrent ? position_
                                                               : Size();
        position_ = std::max<std::int64_t>(0, base + offset);
        return position_;
    }
    void SetSize(std::int64_t newSize) override { bytes_.resize(static_cast<std::size_t>(newSize)); }
    std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()) + ZeroTail; }

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

// Bytes whose value changes with the position and does not repeat every 256 bytes, so a
// byte read from the wrong place shows.
inline std::vector<std::uint8_t> PatternBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + (i >> 8) * 13 + 1) & 0xFF);
    return bytes;
}

}  // namespace norvaldi::testing
