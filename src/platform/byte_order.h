/*
 * Converts between integers and byte sequences stored most significant byte first; the Bytes
 * functions produce exactly the order the Read functions consume.
 */
#pragma once

#include <array>
#include <cstdint>

namespace norvaldi {

// Big-endian ("M", Motorola order) integers as PNG and the .sli container store them.

constexpr std::uint16_t ReadMWord(const std::uint8_t* bytes) {
    // With {0x12, 0x34} this gives 0x1234. bytes[0] is promoted to int before the shift, so the
    // high byte survives.
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Each byte is widened to 32 bits first, so the shift by 24 cannot overflow a signed int.
constexpr std::uint32_t ReadMDword(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

constexpr std::array<std::uint8_t, 2> MWordBytes(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

constexpr std::array<std::uint8_t, 4> MDwordBytes(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

}  // namespace norvaldi
