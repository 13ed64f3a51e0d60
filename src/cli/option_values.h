#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/color.h"

namespace norvaldi::cli {

// The values that options of several commands take.

// The number the whole text spells, in from_chars' own syntax (no "+", no spaces).
template <typename Number, typename... Format>
std::optional<Number> ParseWhole(std::string_view text, Format... format) {
    Number value{};
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, format...);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A colour value as decode prints it: -1 (none), 0xBBGGRR (red in the low byte), or index:N
// for palette entry N.
std::optional<TColor> ParseColor(std::string_view text);

}  // namespace norvaldi::cli
