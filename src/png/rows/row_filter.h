#pragma once

#include <cstdint>
#include <cstdlib>

namespace norvaldi {

// The row filter types a PNG row names in its first byte.
enum TZYLPNGRowFilter : std::uint8_t {
    kRowFilterNone = 0,
    kRowFilterSub = 1,
    kRowFilterUp = 2,
    kRowFilterAverage = 3,
    kRowFilterPaeth = 4,
};
constexpr std::uint8_t kRowFilterCount = 5;

// Whichever of left, up and upper-left lies nearest to left + up - upper-left, ties going to
// left, then up. Written as selects: the choice follows the image noise, so branches mispredict.
inline std::uint8_t PaethPredictor(int left, int up, int upperLeft) {
    const int p = up - upperLeft;
    const int q = left - upperLeft;
    const int pa = std::abs(p);
    const int pb = std::abs(q);
    const int pc = std::abs(p + q);
    const int upOrUpperLeft = pc < pb ? upperLeft : up;
    return static_cast<std::uint8_t>(pb < pa || pc < pa ? upOrUpperLeft : left);
}

}  // namespace norvaldi
