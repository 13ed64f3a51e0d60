#include "platform/zeroed_memory.h"

#include <cstring>
#include <new>
#include <utility>

namespace norvaldi {

ZeroedMemory::ZeroedMemory(std::size_t size) : size_(size) {
    if (size == 0) return;
    bytes_.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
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
