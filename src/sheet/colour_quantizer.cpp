#include "sheet/colour_quantizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/palette.h"
#include "sheet/cell_fitting.h"

namespace norvaldi {

namespace {

// Rounds of k-means at most, and the share of the error a round must still take away to be
// followed by another.
constexpr int kMostRefinements = 40;
constexpr double kSettledShare = 1e-4;

using TRgb = std::array<float, 3>;

// Colours as 0xRRGGBB, so that sorting them sorts by red, then green, then blue.
std::uint32_t Pack(TColor colour) {
    return std::uint32_t{GetRValue(colour)} << 16 | std::uint32_t{GetGValue(colour)} << 8 | GetBValue(colour);
}
int Channel(std::uint32_t packed, int channel) { return static_cast<int>(packed >> (16 - 8 * channel)) & 0xFF; }
TRgb Unpacked(std::uint32_t packed) {
    return {float(Channel(packed, 0)), float(Channel(packed, 1)), float(Channel(packed, 2))};
}

float Distance(const TRgb& a, const TRgb& b) {
    const float r = a[0] - b[0];
    const float g = a[1] - b[1];
    const float bl = a[2] - b[2];
    return r * r + g * g + bl * bl;
}

// The sheet's pixels, packed, row by row.
std::vector<std::uint32_t> PackedPixels(const TBitmap& sheet) {
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(sheet.Width()) * static_cast<std::size_t>(sheet.Height()));
    for (int y = 0; y < sheet.Height(); ++y) {
        const std::uint8_t* row = sheet.ScanLine(y);
        for (int x = 0; x < sheet.Width(); ++x) {
            pixels.push_back(std::uint32_t{row[3 * x + 2]} << 16 | std::uint32_t{row[3 * x + 1]} << 8 | row[3 * x]);
        }
    }
    return pixels;
}

// Sorts 24-bit values a byte at a time, least significant first.
void RadixSort(std::vector<std::uint32_t>& values) {
    std::vector<std::uint32_t> sorted(values.size());
    for (int shift = 0; shift < 24; shift += 8) {
        std::array<std::size_t, 257> starts{};
        for (const std::uint32_t value : values) ++starts[((value >> shift) & 0xFF) + 1];
        for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
        for (const std::uint32_t value : values) sorted[starts[(value >> shift) & 0xFF]++] = value;
        values.swap(sorted);
    }
}

// The distinct colours of the pixels (those of the transparent colour left out), sorted, each
// weighed by its number of pixels.
struct THistogram {
    std::vector<std::uint32_t> colours;
    std::vector<TRgb> points;
    std::vector<float> weights;
};

THistogram CountColours(const std::vector<std::uint32_t>& pixels, std::uint32_t skipped) {
    std::vector<std::uint32_t> sorted;
    sorted.reserve(pixels.size());
    for (const std::uint32_t pixel : pixels)
        if (pixel != skipped) sorted.push_back(pixel);
    RadixSort(sorted);
    THistogram histogram;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t end = i;
        while (end < sorted.size() && sorted[end] == sorted[i]) ++end;
        histogram.colours.push_back(sorted[i]);
        histogram.points.push_back(Unpacked(sorted[i]));
        histogram.weights.push_back(static_cast<float>(end - i));
        i = end;
    }
    return histogram;
}

// A box of the median cut: a run of the order of points, with the sums that give its mean and
// its squared error.
struct TBox {
    std::size_t begin = 0;
    std::size_t end = 0;
    double weight = 0;
    std::array<double, 3> sum{};
    std::array<double, 3> squares{};

    void Add(const TRgb& point, double w) {
        weight += w;
        for (int c = 0; c < 3; ++c) {
            sum[c] += w * point[c];
            squares[c] += w * point[c] * point[c];
        }
    }
    double ChannelError(int c) const { return weight > 0 ? squares[c] - sum[c] * sum[c] / weight : 0.0; }
    double Error() const { return ChannelError(0) + ChannelError(1) + ChannelError(2); }
    TRgb Mean() const { return {float(sum[0] / weight), float(sum[1] / weight), float(sum[2] / weight)}; }
};

class TMedianCut {
public:
    explicit TMedianCut(const THistogram& histogram) : histogram_(histogram), order_(histogram.points.size()) {
        for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
        boxes_.push_back(BoxOf(0, order_.size()));
    }

    std::vector<TRgb> Palette(std::size_t entries) {
        while (boxes_.size() < entries) {
            const auto widest = std::ranges::max_element(boxes_, {}, [](const TBox& box) { return box.Error(); });
            if (widest->end - widest->begin < 2 || widest->Error() <= 0) break;
            const TBox box = *widest;
            const std::size_t split = Split(box);
            *widest = BoxOf(box.begin, split);
            boxes_.push_back(BoxOf(split, box.end));
        }
        std::vector<TRgb> palette;
        for (const TBox& box : boxes_) palette.push_back(box.Mean());
        return palette;
    }

private:
    TBox BoxOf(std::size_t begin, std::size_t end) const {
        TBox box{begin, end};
        for (std::size_t i = begin; i < end; ++i) box.Add(histogram_.points[order_[i]], histogram_.weights[order_[i]]);
        return box;
    }

    // Orders the box along its channel of most variance and cuts it where the two halves'
    // squared error is least; the first point of the second half.
    std::size_t Split(const TBox& box) {
        int channel = 0;
        for (int c = 1; c < 3; ++c)
            if (box.ChannelError(c) > box.ChannelError(channel)) channel = c;
        SortByChannel(box.begin, box.end, channel);
        TBox left{box.begin, box.begin};
        std::size_t best = box.begin + 1;
        double bestError = std::numeric_limits<double>::infinity();
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            left.Add(histogram_.points[order_[i]], histogram_.weights[order_[i]]);
            TBox right;
            right.weight = box.weight - left.weight;
            for (int c = 0; c < 3; ++c) {
                right.sum[c] = box.sum[c] - left.sum[c];
                right.squares[c] = box.squares[c] - left.squares[c];
            }
            const double error = left.Error() + right.Error();
            if (error < bestError) {
                bestError = error;
                best = i + 1;
            }
        }
        return best;
    }

    // A stable counting sort of order_[begin, end) by one channel's value.
    void SortByChannel(std::size_t begin, std::size_t end, int channel) {
        std::array<std::size_t, 257> starts{};
        for (std::size_t i = begin; i < end; ++i) ++starts[ChannelOf(order_[i], channel) + 1];
        for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
        std::vector<std::size_t> sorted(end - begin);
        for (std::size_t i = begin; i < end; ++i) sorted[starts[ChannelOf(order_[i], channel)]++] = order_[i];
        std::ranges::copy(sorted, order_.begin() + static_cast<std::ptrdiff_t>(begin));
    }

    int ChannelOf(std::size_t point, int channel) const { return Channel(histogram_.colours[point], channel); }

    const THistogram& histogram_;
    std::vector<std::size_t> order_;
    std::vector<TBox> boxes_;
};

// The direction along which the colours spread most (the principal axis of their weighted
// covariance), as a unit vector; the grey axis when they do not spread.
TRgb PrincipalAxis(const THistogram& histogram) {
    double weight = 0;
    std::array<double, 3> mean{};
    for (std::size_t i = 0; i < histogram.points.size(); ++i) {
        weight += histogram.weights[i];
        for (int c = 0; c < 3; ++c) mean[c] += histogram.weights[i] * histogram.points[i][c];
    }
    std::array<std::array<double, 3>, 3> covariance{};
    for (std::size_t i = 0; i < histogram.points.size(); ++i) {
        std::array<double, 3> d{};
        for (int c = 0; c < 3; ++c) d[c] = histogram.points[i][c] - mean[c] / weight;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) covariance[a][b] += histogram.weights[i] * d[a] * d[b];
    }
    std::array<double, 3> axis{1, 1, 1};
    for (int round = 0; round < 32; ++round) {
        std::array<double, 3> next{};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) next[a] += covariance[a][b] * axis[b];
        const double length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
        if (length == 0) break;
        for (int c = 0; c < 3; ++c) axis[c] = next[c] / length;
    }
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    return {float(axis[0] / length), float(axis[1] / length), float(axis[2] / length)};
}

// The nearest palette entry to a colour, found among the entries sorted along an axis: a
// colour's distance to an entry is at least their distance along the axis, so the search
// walks out from the colour's place on it and stops each way once that alone is too far.
class TNearestEntry {
public:
    TNearestEntry(const std::vector<TRgb>& palette, const TRgb& axis) : axis_(axis) {
        for (std::size_t i = 0; i < palette.size(); ++i) entries_.push_back({Along(palette[i]), palette[i], int(i)});
        std::ranges::sort(entries_, [](const Entry& a, const Entry& b) {
            return a.along != b.along ? a.along < b.along : a.index < b.index;
        });
    }

    // The entry's index; distance receives the squared distance to it.
    int Find(const TRgb& colour, float& distance) const {
        const float along = Along(colour);
        const auto place = std::ranges::lower_bound(entries_, along, {}, &Entry::along);
        std::ptrdiff_t up = place - entries_.begin();
        std::ptrdiff_t down = up - 1;
        const auto size = static_cast<std::ptrdiff_t>(entries_.size());
        float best = std::numeric_limits<float>::infinity();
        int bestIndex = 0;
        auto consider = [&](const Entry& entry) {
            const float d = Distance(colour, entry.colour);
            if (d < best || (d == best && entry.index < bestIndex)) {
                best = d;
                bestIndex = entry.index;
            }
        };
        while (up < size || down >= 0) {
            if (up < size) {
                const float gap = entries_[static_cast<std::size_t>(up)].along - along;
                if (gap * gap > best) {
                    up = size;
                } else {
                    consider(entries_[static_cast<std::size_t>(up++)]);
                }
            }
            if (down >= 0) {
                const float gap = along - entries_[static_cast<std::size_t>(down)].along;
                if (gap * gap > best) {
                    down = -1;
                } else {
                    consider(entries_[static_cast<std::size_t>(down--)]);
                }
            }
        }
        distance = best;
        return bestIndex;
    }

private:
    struct Entry {
        float along;
        TRgb colour;
        int index;
    };
    float Along(const TRgb& colour) const { return axis_[0] * colour[0] + axis_[1] * colour[1] + axis_[2] * colour[2]; }

    TRgb axis_;
    std::vector<Entry> entries_;
};

// Lloyd's rounds: each colour goes to its nearest entry, each entry moves to the mean of its
// colours; an entry left without colours restarts at the colour that is worst served.
void RefineByKMeans(const THistogram& histogram, const TRgb& axis, std::vector<TRgb>& palette) {
    const std::size_t count = histogram.points.size();
    std::vector<float> cost(count);
    double previous = std::numeric_limits<double>::infinity();
    for (int round = 0; round < kMostRefinements; ++round) {
        const TNearestEntry nearest(palette, axis);
        std::vector<std::array<double, 4>> sums(palette.size(), {0, 0, 0, 0});
        double error = 0;
        for (std::size_t i = 0; i < count; ++i) {
            float distance = 0;
            const int entry = nearest.Find(histogram.points[i], distance);
            const float w = histogram.weights[i];
            for (int c = 0; c < 3; ++c) sums[static_cast<std::size_t>(entry)][c] += double{w} * histogram.points[i][c];
            sums[static_cast<std::size_t>(entry)][3] += w;
            cost[i] = w * distance;
            error += cost[i];
        }
        for (std::size_t e = 0; e < palette.size(); ++e) {
            if (sums[e][3] > 0) {
                palette[e] = {float(sums[e][0] / sums[e][3]), float(sums[e][1] / sums[e][3]),
                              float(sums[e][2] / sums[e][3])};
                continue;
            }
            const auto worst = static_cast<std::size_t>(std::ranges::max_element(cost) - cost.begin());
            palette[e] = histogram.points[worst];
            cost[worst] = 0;
        }
        if (previous - error <= previous * kSettledShare) break;
        previous = error;
    }
}

// The entries as whole colour values; none may be the transparent colour.
std::vector<TRgb> Rounded(const std::vector<TRgb>& palette, TColor transColor) {
    std::vector<TRgb> rounded;
    for (const TRgb& entry : palette) {
        auto channel = [&](int c) { return static_cast<std::uint8_t>(std::clamp(std::lround(entry[c]), 0L, 255L)); };
        TColor colour = RGB(channel(0), channel(1), channel(2));
        if (colour == transColor) colour = NudgedOffTransparent(colour);
        rounded.push_back({float(GetRValue(colour)), float(GetGValue(colour)), float(GetBValue(colour))});
    }
    return rounded;
}

// The palette index of each pixel: kNoEntry for the transparent colour's pixels, else the
// entry of the palette nearest to the pixel's colour.
constexpr int kNoEntry = -1;

std::vector<int> NearestEntries(const std::vector<std::uint32_t>& pixels, std::uint32_t transparent,
                                const THistogram& histogram, const TNearestEntry& nearest) {
    std::vector<int> entryOfColour(histogram.colours.size());
    for (std::size_t i = 0; i < histogram.colours.size(); ++i) {
        float distance = 0;
        entryOfColour[i] = nearest.Find(histogram.points[i], distance);
    }
    std::vector<int> entries(pixels.size(), kNoEntry);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == transparent) continue;
        const auto known = std::ranges::lower_bound(histogram.colours, pixels[i]);
        entries[i] = entryOfColour[static_cast<std::size_t>(known - histogram.colours.begin())];
    }
    return entries;
}

// Floyd-Steinberg: each pixel's error after taking its nearest entry goes on to the pixels not
// yet taken, 7/16 ahead, 3/16, 5/16 and 1/16 on the next row; rows run in turn left and right.
// The transparent colour's pixels keep their colour and neither take nor pass on error.
std::vector<int> DitheredEntries(const std::vector<std::uint32_t>& pixels, std::uint32_t transparent, int width,
                                 int height, const std::vector<TRgb>& palette, const TNearestEntry& nearest) {
    std::vector<int> entries(pixels.size(), kNoEntry);
    const std::size_t rowFloats = (static_cast<std::size_t>(width) + 2) * 3;
    std::vector<float> here(rowFloats, 0.0f);
    std::vector<float> below(rowFloats, 0.0f);
    for (int y = 0; y < height; ++y) {
        const bool rightward = y % 2 == 0;
        const int step = rightward ? 1 : -1;
        std::ranges::fill(below, 0.0f);
        for (int i = 0; i < width; ++i) {
            const int x = rightward ? i : width - 1 - i;
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            if (pixels[at] == transparent) continue;
            float* error = here.data() + 3 * (x + 1);
            const TRgb original = Unpacked(pixels[at]);
            TRgb wanted{};
            for (int c = 0; c < 3; ++c) wanted[c] = std::clamp(original[c] + error[c], 0.0f, 255.0f);
            float distance = 0;
            const int entry = nearest.Find(wanted, distance);
            entries[at] = entry;
            for (int c = 0; c < 3; ++c) {
                const float left = wanted[c] - palette[static_cast<std::size_t>(entry)][c];
                here[3 * (x + 1 + step) + c] += left * 7 / 16;
                below[3 * (x + 1 - step) + c] += left * 3 / 16;
                below[3 * (x + 1) + c] += left * 5 / 16;
                below[3 * (x + 1 + step) + c] += left * 1 / 16;
            }
        }
        here.swap(below);
    }
    return entries;
}

// The 8-bit sheet: entry 0 the transparent colour when there is one, then the entries some
// pixel takes, in the palette's order.
std::unique_ptr<TBitmap> PaletteSheet(int width, int height, const std::vector<int>& entries,
                                      const std::vector<TRgb>& palette, TColor transColor) {
    std::vector<TPaletteEntry> used;
    if (transColor != clNone) used.push_back({GetRValue(transColor), GetGValue(transColor), GetBValue(transColor), 0});
    const std::uint8_t transparentIndex = 0;
    std::vector<int> newIndex(palette.size(), kNoEntry);
    for (const int entry : entries) {
        if (entry == kNoEntry || newIndex[static_cast<std::size_t>(entry)] != kNoEntry) continue;
        newIndex[static_cast<std::size_t>(entry)] = static_cast<int>(used.size());
        const TRgb& colour = palette[static_cast<std::size_t>(entry)];
        used.push_back({static_cast<std::uint8_t>(colour[0]), static_cast<std::uint8_t>(colour[1]),
                        static_cast<std::uint8_t>(colour[2]), 0});
    }
    auto sheet = std::make_unique<TBitmap>();
    sheet->SetPixelFormat(pf8bit);
    sheet->SetPalette(CreatePalette(used.data(), static_cast<int>(used.size())));
    sheet->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = sheet->ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int entry = entries[static_cast<std::size_t>(y) * width + x];
            row[x] = entry == kNoEntry ? transparentIndex
                                       : static_cast<std::uint8_t>(newIndex[static_cast<std::size_t>(entry)]);
        }
    }
    sheet->Changed();
    return sheet;
}

}  // namespace

std::unique_ptr<TBitmap> ReduceColours(const TBitmap& sheet, const TColourReduction& reduction) {
    const bool keyed = reduction.transColor != clNone;
    // A value no packed colour has stands for "no transparent colour".
    const std::uint32_t transparent = keyed ? Pack(reduction.transColor) : ~std::uint32_t{0};
    const std::vector<std::uint32_t> pixels = PackedPixels(sheet);
    const THistogram histogram = CountColours(pixels, transparent);
    const int entries = std::clamp(reduction.colours, 2, kMaxPaletteEntries) - (keyed ? 1 : 0);
    std::vector<TRgb> palette;
    if (!histogram.points.empty()) {
        palette = TMedianCut(histogram).Palette(static_cast<std::size_t>(entries));
        const TRgb axis = PrincipalAxis(histogram);
        RefineByKMeans(histogram, axis, palette);
        palette = Rounded(palette, reduction.transColor);
        const TNearestEntry nearest(palette, axis);
        const std::vector<int> chosen =
            reduction.dither ? DitheredEntries(pixels, transparent, sheet.Width(), sheet.Height(), palette, nearest)
                             : NearestEntries(pixels, transparent, histogram, nearest);
        return PaletteSheet(sheet.Width(), sheet.Height(), chosen, palette, reduction.transColor);
    }
    return PaletteSheet(sheet.Width(), sheet.Height(), std::vector<int>(pixels.size(), kNoEntry), palette,
                        reduction.transColor);
}

}  // namespace norvaldi
