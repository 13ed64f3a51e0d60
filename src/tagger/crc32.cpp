#include <array>

#include "tagger/tag_rewriter.h"

namespace norvaldi {

namespace {

// crcTable[0] is PNG's byte-at-a-time table; crcTable[k] advances a byte's CRC through k
// further zero bytes, so eight bytes can be folded in per step with identical results.
// Built on the first CRC computation and kept for the whole run.
std::array<std::array<std::uint32_t, 256>, 8> crcTable;
bool crcTableComputed = false;

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
           (std::uint32_t{bytes[3]} << 24);
}

}  // namespace

void MakeCrc32Table() {
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crcTable[0][n] = c;
    }
    for (std::size_t k = 1; k < crcTable.size(); ++k) {
        for (std::size_t n = 0; n < 256; ++n) {
            std::uint32_t previous = crcTable[k - 1][n];
            crcTable[k][n] = crcTable[0][previous & 0xFF] ^ (previous >> 8);
        }
    }
    crcTableComputed = true;
}

std::uint32_t UpdateCrc32(std::uint32_t crc, const std::uint8_t* bytes, std::int32_t length) {
    if (!crcTableComputed) MakeCrc32Table();
    const auto& t = crcTable;
    for (; length >= 8; length -= 8, bytes += 8) {
        std::uint32_t low = LittleEndian32(bytes) ^ crc;
        std::uint32_t high = LittleEndian32(bytes + 4);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (std::int32_t i = 0; i < length; ++i) crc = t[0][(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::uint32_t Crc32(const std::uint8_t* bytes, std::int32_t length) {
    return ~UpdateCrc32(0xFFFFFFFFu, bytes, length);
}

}  // namespace norvaldi
