#include "platform/zeroed_memory.h"

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <utility>

namespace norvaldi {
namespace {

// Large blocks come straight from the kernel, aligned to its huge pages and advised to use
// them: every fresh page costs a fault, and filling a large picture 4 KiB at a time spends
// most of its time in faults (on a virtual machine several times the copying itself). A huge
// page takes one fault for 2 MiB; untouched pages still take no memory.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
constexpr std::size_t kMappedFromBytes = 2 * kHugePageBytes;

std::size_t RoundUpToHugePage(std::size_t size) { return (size + kHugePageBytes - 1) & ~(kHugePageBytes - 1); }

// A zeroed mapping of length bytes (a multiple of the huge page) that starts on a huge page;
// nullptr when the system has none to give.
std::uint8_t* MapAligned(std::size_t length) {
    const std::size_t spare = kHugePageBytes;
    void* raw = ::mmap(nullptr, length + spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto* first = static_cast<std::uint8_t*>(raw);
    const auto address = reinterpret_cast<std::uintptr_t>(first);
    const std::size_t head = RoundUpToHugePage(address) - address;
    if (head != 0) ::munmap(first, head);
    if (spare - head != 0) ::munmap(first + head + length, spare - head);
#ifdef MADV_HUGEPAGE
    ::madvise(first + head, length, MADV_HUGEPAGE);  // only a hint: without it the pages are small
#endif
    return first + head;
}

}  // namespace

void ZeroedMemory::Release::operator()(std::uint8_t* bytes) const {
    if (mappedBytes != 0) {
        ::munmap(bytes, mappedBytes);
    } else {
        std::free(bytes);
    }
}

ZeroedMemory::ZeroedMemory(std::size_t size) : size_(size) {
    if (size == 0) return;
    if (size >= kMappedFromBytes && size <= SIZE_MAX - 2 * kHugePageBytes) {
        const std::size_t length = RoundUpToHugePage(size);
        bytes_ = std::unique_ptr<std::uint8_t, Release>(MapAligned(length), Release{length});
    } else {
        bytes_.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
    }
    if (!bytes_) throw std::bad_alloc();
}

ZeroedMemory::ZeroedMemory(const ZeroedMemory& other) : ZeroedMemory(other.size_) {
    if (size_ != 0) std::memcpy(bytes_.get(), other.bytes_.get(), size_);
}

ZeroedMemory& ZeroedMemory::operator=(const ZeroedMemory& other) {
    if (this != &other) *this = ZeroedMemory(other);
    return *this;
}

}  // namespace norvaldi
