// The writer's row filters and the adaptive choice between them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>

#include "png/rows/row_filter.h"
#include "png/rows/rows.h"
#include "png/types.h"

namespace norvaldi {

namespace {

// Writes the filter byte and the n filtered bytes of row r (previous row p) into out; b is the
// distance to the byte of the pixel on the left.
void FilterRow(TZYLPNGRowFilter filter, std::uint8_t* out, const std::uint8_t* r, const std::uint8_t* p, std::size_t n,
               std::size_t b) {
    out[0] = filter;
    std::uint8_t* filtered = out + 1;
    const std::size_t head = std::min(b, n);
    switch (filter) {
        case kRowFilterNone: std::copy_n(r, n, filtered); return;
        case kRowFilterSub:
            std::copy_n(r, head, filtered);
            for (std::size_t i = b; i < n; ++i) filtered[i] = static_cast<std::uint8_t>(r[i] - r[i - b]);
            return;
        case kRowFilterUp:
            for (std::size_t i = 0; i < n; ++i) filtered[i] = static_cast<std::uint8_t>(r[i] - p[i]);
            return;
        case kRowFilterAverage:
            for (std::size_t i = 0; i < head; ++i) filtered[i] = static_cast<std::uint8_t>(r[i] - p[i] / 2);
            for (std::size_t i = b; i < n; ++i) filtered[i] = static_cast<std::uint8_t>(r[i] - (r[i - b] + p[i]) / 2);
            return;
        case kRowFilterPaeth:
            for (std::size_t i = 0; i < head; ++i) filtered[i] = static_cast<std::uint8_t>(r[i] - p[i]);
            for (std::size_t i = b; i < n; ++i)
                filtered[i] = static_cast<std::uint8_t>(r[i] - PaethPredictor(r[i - b], p[i], p[i - b]));
            return;
    }
}

void BuildRow(TZYLPNGInfo& info, TZYLPNGRowFilter filter, std::uint8_t* out) {
    const auto n = static_cast<std::size_t>(info.LineSize - 1);
    const auto b = static_cast<std::size_t>(std::max((info.PixelBits + 7) / 8, 1));
    FilterRow(filter, out, info.CurLine, info.PrevLine, n, b);
}

// The adaptive choice: None unless another filter's row scores higher; a flat row ends the
// search at once.
void ChooseFilter(TZYLPNGInfo& info) {
    BuildRow(info, kRowFilterNone, info.OutLine);
    std::int64_t best = png_line_score(info, info.OutLine);
    if (best == -1 || info.SourceBits == 4) return;
    // Palette and grey rows compress best unfiltered more often than the score can tell.
    if (info.SourceBits == 1 || info.SourceBits == 8) best *= 2;
    for (TZYLPNGRowFilter filter : {kRowFilterSub, kRowFilterUp, kRowFilterAverage, kRowFilterPaeth}) {
        BuildRow(info, filter, info.TrialLine);
        const std::int32_t score = png_line_score(info, info.TrialLine);
        if (score == -1 || score > best) {
            std::swap(info.OutLine, info.TrialLine);
            if (score == -1) return;
            best = score;
        }
    }
}

}  // namespace

void png_filter_line(TZYLPNGInfo& info) {
    switch (info.FilterType) {
        case gpfJust: ChooseFilter(info); return;
        case gpfSub: BuildRow(info, kRowFilterSub, info.OutLine); return;
        case gpfUp: BuildRow(info, kRowFilterUp, info.OutLine); return;
        case gpfAvg: BuildRow(info, kRowFilterAverage, info.OutLine); return;
        case gpfPaeth: BuildRow(info, kRowFilterPaeth, info.OutLine); return;
        default: BuildRow(info, kRowFilterNone, info.OutLine); return;
    }
}

std::int32_t png_line_score(TZYLPNGInfo& info, const std::uint8_t* row) {
    const auto m = static_cast<std::int64_t>(info.LineSize);
    std::fill_n(info.Counts, 256, 0u);
    for (std::int64_t i = 0; i < m; ++i) ++info.Counts[row[i]];
    std::int64_t distinct = 0;
    std::array<std::int64_t, 3> top{};  // the three largest counts, largest first
    for (int value = 0; value < 256; ++value) {
        const std::int64_t count = info.Counts[value];
        if (count == 0) continue;
        ++distinct;
        if (count >= top[0]) {
            top = {count, top[0], top[1]};
        } else if (count >= top[1]) {
            top = {top[0], count, top[1]};
        } else if (count > top[2]) {
            top[2] = count;
        }
    }
    if (distinct <= 8 || top[0] * 100 >= 90 * m) return -1;
    const long double size = static_cast<long double>(m);
    const long double score = info.PixelBits < 8 ? size / 1.5L / static_cast<long double>(distinct) * 1500 +
                                                       static_cast<long double>(top[0] + top[1]) / size * 1000
                                                 : size / 1.5L / static_cast<long double>(distinct) * 1000 +
                                                       static_cast<long double>(top[0] + top[1] + top[2]) / size * 1000;
    // Rows of hundreds of megabytes would pass the int32 range.
    return static_cast<std::int32_t>(
        std::min(score, static_cast<long double>(std::numeric_limits<std::int32_t>::max())));
}

std::int32_t png_write_line(TZYLPNGInfo& info) {
    png_filter_line(info);
    return ZLIBEncode(info.ZLib, info.OutLine, info.LineSize);
}

}  // namespace norvaldi
