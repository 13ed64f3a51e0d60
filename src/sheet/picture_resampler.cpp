/*
 * Builds per-axis filter tables and applies them separably. TAxisWeights::Filtered or Repeated
 * records, for each output pixel, a first source index, a tap count and normalised weights kept in
 * one flat array. Resample then filters each needed source row across into an intermediate buffer
 * and mixes those buffered rows down into the output, reading only the source rows between the row
 * table's lowest and highest reach.
 */
#include "sheet/picture_resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace norvaldi {

namespace {

constexpr double kLanczosLobes = 3.0;
constexpr double kCubicSupport = 2.0;

double Sinc(double x) {
    if (x == 0.0) return 1.0;
    const double angle = std::numbers::pi * x;
    return std::sin(angle) / angle;
}

// Zero from three lobes out; inside, the sinc windowed by a sinc three times wider.
double Lanczos3(double x) { return std::abs(x) < kLanczosLobes ? Sinc(x) * Sinc(x / kLanczosLobes) : 0.0; }

// The Catmull-Rom spline (the cubic with a = -0.5): it passes through the source pixels.
double CatmullRom(double x) {
    x = std::abs(x);
    if (x < 1.0) return (1.5 * x - 2.5) * x * x + 1.0;
    if (x < 2.0) return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    return 0.0;
}

// Adds weight times the four channels of pixel to sum.
inline void Accumulate(float* sum, const float* pixel, float weight) {
    for (int c = 0; c < 4; ++c) sum[c] += weight * pixel[c];
}

}  // namespace

TAxisWeights TAxisWeights::Filtered(double start, double span, int sourceSize, int count) {
    const double scale = span / count;
    // An unscaled span on a whole-pixel start needs no filter: start 5, span 10, count 10 gives
    // output i = source 5 + i.
    if (scale == 1.0 && start == std::floor(start)) return Repeated(static_cast<int>(start), 1, count);
    const bool reducing = scale > 1.0;
    // When reducing, the Lanczos kernel is stretched by the scale, so its reach grows: halving
    // (scale 2) reaches 6 source pixels either side of the centre.
    const double support = reducing ? kLanczosLobes * scale : kCubicSupport;
    TAxisWeights axis;
    std::vector<float> weights;
    for (int i = 0; i < count; ++i) {
        // Each centre is the middle of the output pixel's span: start 0, span 10, count 5 gives
        // scale 2 and centres 1, 3, 5, 7, 9.
        const double centre = start + (i + 0.5) * scale;
        // Taps are clipped to the source here, so the division by total below renormalises away
        // the pixels past either edge.
        const int first = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(centre + support)));
        std::vector<double> raw;
        double total = 0.0;
        for (int j = first; j <= last; ++j) {
            const double distance = j + 0.5 - centre;
            const double weight = reducing ? Lanczos3(distance / scale) : CatmullRom(distance);
            raw.push_back(weight);
            total += weight;
        }
        // Left with no weight (a span past the source), the nearest pixel stands in.
        int from = 0;
        int to = static_cast<int>(raw.size());
        while (from < to && raw[static_cast<std::size_t>(from)] == 0.0) ++from;
        while (to > from && raw[static_cast<std::size_t>(to - 1)] == 0.0) --to;
        if (from == to || total == 0.0) {
            // The cast truncates the centre and the clamp keeps the index inside the source.
            axis.Add(std::clamp(static_cast<int>(centre), 0, sourceSize - 1), {1.0f});
            continue;
        }
        weights.clear();
        for (int k = from; k < to; ++k) weights.push_back(static_cast<float>(raw[static_cast<std::size_t>(k)] / total));
        axis.Add(first + from, weights);
    }
    return axis;
}

TAxisWeights TAxisWeights::Repeated(int start, int factor, int count) {
    TAxisWeights axis;
    for (int i = 0; i < count; ++i) axis.Add(start + i / factor, {1.0f});
    return axis;
}

void TAxisWeights::Add(int first, const std::vector<float>& weights) {
    first_.push_back(first);
    taps_.push_back(static_cast<int>(weights.size()));
    // Where this output's weights begin in the flat weights_ array, the position Weights(i)
    // returns.
    offset_.push_back(weights_.size());
    weights_.insert(weights_.end(), weights.begin(), weights.end());
}

// An empty table reports 0.
int TAxisWeights::LowestSource() const { return first_.empty() ? 0 : *std::ranges::min_element(first_); }

int TAxisWeights::HighestSource() const {
    // Starts at 0, so an empty table also reports 0; otherwise the last source index any output
    // reads.
    int highest = 0;
    for (int i = 0; i < Count(); ++i) highest = std::max(highest, First(i) + Taps(i) - 1);
    return highest;
}

TRgbaImage Resample(const TRgbaRowReader& readRow, int sourceWidth, const TAxisWeights& columns,
                    const TAxisWeights& rows) {
    const int width = columns.Count();
    const int lowest = rows.LowestSource();
    // Row taps reaching sources 4 to 9 give lowest 4 and six buffered rows; an empty row table
    // reads nothing.
    const int sourceRows = rows.Count() == 0 ? 0 : rows.HighestSource() - lowest + 1;
    // The rows the columns' weights made, one for each source row the row weights reach.
    std::vector<float> across(static_cast<std::size_t>(sourceRows) * width * 4, 0.0f);
    std::vector<float> sourceRow(static_cast<std::size_t>(sourceWidth) * 4);
    for (int r = 0; r < sourceRows; ++r) {
        // Each needed source row is read once, in order, and filtered across into its own row of
        // the buffer.
        readRow(lowest + r, sourceRow.data());
        float* out = across.data() + static_cast<std::size_t>(r) * width * 4;
        for (int x = 0; x < width; ++x) {
            const float* weights = columns.Weights(x);
            const float* in = sourceRow.data() + 4 * static_cast<std::size_t>(columns.First(x));
            for (int t = 0; t < columns.Taps(x); ++t) Accumulate(out + 4 * x, in + 4 * t, weights[t]);
        }
    }
    TRgbaImage image{width, rows.Count(), std::vector<float>(static_cast<std::size_t>(width) * rows.Count() * 4, 0.0f)};
    const std::size_t rowFloats = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < rows.Count(); ++y) {
        float* out = image.pixels.data() + static_cast<std::size_t>(y) * rowFloats;
        const float* weights = rows.Weights(y);
        for (int t = 0; t < rows.Taps(y); ++t) {
            // The buffer begins at the lowest source row, hence the shift by lowest.
            const float* in = across.data() + static_cast<std::size_t>(rows.First(y) - lowest + t) * rowFloats;
            for (std::size_t i = 0; i < rowFloats; ++i) out[i] += weights[t] * in[i];
        }
    }
    return image;
}

}  // namespace norvaldi
