#include <array>

#include "tagger/tag_rewriter.h"

namespace norvaldi {

namespace {

// Built on the first CRC computation and kept for the whole run.
std::array<std::uint32_t, 256> crcTable;
bool crcTableComputed = false;

}  // namespace

void MakeCrc32Table() {
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crcTable[n] = c;
    }
    crcTableComputed = true;
}

std::uint32_t UpdateCrc32(std::uint32_t crc, const std::uint8_t* bytes, std::int32_t length) {
    if (!crcTableComputed) MakeCrc32Table();
    for (std::int32_t i = 0; i < length; ++i) crc = crcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::uint32_t Crc32(const std::uint8_t* bytes, std::int32_t length) {
    return ~UpdateCrc32(0xFFFFFFFFu, bytes, length);
}

}  // namespace norvaldi
