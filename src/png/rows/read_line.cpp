/*
 * Inflates one PNG row through the zlib glue and reverses its filter in place against the previous
 * row of the same pass, leaving unfiltered pixel bytes in CurLine from byte 1 on.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "png/rows/rows.h"
#include "png/rows/unfilter.h"

namespace norvaldi {

std::int32_t png_read_line(TZYLPNGInfo& info) {
    if (info.LineSize < 1 || info.CurLine == nullptr || info.PrevLine == nullptr) return zrStreamError;
    const std::int32_t result = ZLIBDecodeAhead(info.ZLib, info.CurLine, info.LineSize);
    if (result < 0) return result;
    // Pixels of less than a byte filter against the previous byte.
    const std::int64_t pixelBytes = std::max<std::int64_t>((std::int64_t{info.PixelBits} + 7) / 8, 1);
    // Byte 0 holds the filter type, so both rows start at 1; a type above 4 leaves the row as
    // inflated.
    const bool known = UnfilterRow(info.CurLine[0], info.CurLine + 1, info.PrevLine + 1,
                                   static_cast<std::size_t>(info.LineSize - 1), static_cast<std::size_t>(pixelBytes));
    return known ? zrOK : zrFailed;
}

}  // namespace norvaldi
