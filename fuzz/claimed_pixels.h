// What the fuzz targets that decode PNG bytes share: the largest image any IHDR in the input
// asks for. The reader walks past unknown chunks and junk before its header, so the header is
// looked for wherever its type bytes stand, not only at the usual offset.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/byte_order.h"

namespace norvaldi::fuzz {

inline std::uint64_t LargestClaimedPixels(const std::uint8_t* data, std::size_t size) {
    constexpr std::string_view kType = "IHDR";
    constexpr std::size_t kFieldsSize = 8;  // width and height after the type
    std::uint64_t largest = 0;
    const auto* end = data + size;
    for (auto* at = std::search(data, end, kType.begin(), kType.end()); at != end;
         at = std::search(at + 1, end, kType.begin(), kType.end())) {
        if (static_cast<std::size_t>(end - at) < kType.size() + kFieldsSize) break;
        const std::uint8_t* fields = at + kType.size();
        largest = std::max(largest, std::uint64_t{ReadMDword(fields)} * ReadMDword(fields + 4));
    }
    return largest;
}

}  // namespace norvaldi::fuzz
