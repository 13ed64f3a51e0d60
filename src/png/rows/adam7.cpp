#include "png/rows/adam7.h"

#include <algorithm>
#include <limits>

namespace norvaldi {

std::int32_t TotalLineCount(std::int32_t interlace, std::int32_t height) {
    if (height <= 0) return 0;
    if (interlace != kInterlaceAdam7) return height;
    // One term per pass: the rows from its start row on, by its row step, whatever the width.
    const std::int64_t h = height;
    const std::int64_t rows = 2 * ((h + 7) / 8) + (h + 3) / 8 + (h + 3) / 4 + (h + 1) / 4 + (h + 1) / 2 + h / 2;
    return static_cast<std::int32_t>(std::min<std::int64_t>(rows, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace norvaldi
