#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace norvaldi {

// A block of bytes that reads as zero until written, taken from the system without being
// touched: large blocks come straight from the kernel, whose pages are zero and become
// resident only when first written. A header that claims a huge image therefore costs address
// space, not memory, until its rows arrive. Raises std::bad_alloc when the block cannot be had;
// a copy is deep.
class ZeroedMemory {
public:
    ZeroedMemory() = default;
    explicit ZeroedMemory(std::size_t size);
    ZeroedMemory(const ZeroedMemory& other);
    ZeroedMemory& operator=(const ZeroedMemory& other);
    ZeroedMemory(ZeroedMemory&&) noexcept = default;
    ZeroedMemory& operator=(ZeroedMemory&&) noexcept = default;
    ~ZeroedMemory() = default;

    std::uint8_t* Data() { return bytes_.get(); }
    const std::uint8_t* Data() const { return bytes_.get(); }
    std::size_t Size() const { return size_; }

private:
    struct Release {
        Release() noexcept : mappedBytes(0) {}
        explicit Release(std::size_t mapped) noexcept : mappedBytes(mapped) {}
        void operator()(std::uint8_t* bytes) const;
        std::size_t mappedBytes;  // 0 for a block from calloc
    };
    std::unique_ptr<std::uint8_t, Release> bytes_;
    std::size_t size_ = 0;
};

}  // namespace norvaldi
