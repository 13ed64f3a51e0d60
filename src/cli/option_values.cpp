/*
 * Turns colour option text into a TColor. "-1" gives clNone. "index:N" with N a decimal from 0 to
 * 255 gives that palette index. "0x" or "0X" with hex digits gives the raw value, which is kept
 * only when it is an RGB value up to 0xFFFFFF or the palette index flag with an index in its low
 * byte. Any other text gives nothing.
 */
#include "cli/option_values.h"

#include <cstdint>

namespace norvaldi::cli {

namespace {

constexpr std::string_view kIndexPrefix = "index:";

bool IsHexPrefix(std::string_view text) { return text.starts_with("0x") || text.starts_with("0X"); }

// An RGB colour, or a palette index colour as decode prints it (0x010000NN).
bool IsColorValue(std::uint32_t value) {
    return value <= 0xFFFFFF || (value & ~0xFFu) == static_cast<std::uint32_t>(kPaletteIndexFlag);
}

}  // namespace

std::optional<TColor> ParseColor(std::string_view text) {
    if (text == "-1") return clNone;
    if (text.starts_with(kIndexPrefix)) {
        // A number above 255, such as index:256, or any text after the digits makes ParseWhole
        // fail.
        std::optional<std::uint8_t> index = ParseWhole<std::uint8_t>(text.substr(kIndexPrefix.size()), 10);
        if (!index) return std::nullopt;
        return PaletteIndex(*index);
    }
    if (!IsHexPrefix(text)) return std::nullopt;
    std::optional<std::uint32_t> value = ParseWhole<std::uint32_t>(text.substr(2), 16);
    if (!value || !IsColorValue(*value)) return std::nullopt;
    return static_cast<TColor>(*value);
}

}  // namespace norvaldi::cli
