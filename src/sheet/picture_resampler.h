#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace norvaldi {

// Resampling a picture to another size, separably (rows, then columns), on premultiplied RGBA.
//
// Reductions use a Lanczos-3 filter widened by the reduction factor, so that every source
// pixel counts and fine detail does not alias; enlargements use the Catmull-Rom cubic, which
// stays sharp without the ringing Lanczos gives hard icon edges. A picture copied at its own
// size, and the whole-factor enlargement of pixel art, take one source pixel per pixel.

// Which source pixels each output pixel of one axis mixes, and with what weights.
class TAxisWeights {
public:
    // Output pixel i of count covers the source span [start + i * span / count, ...) of the
    // source axis of sourceSize pixels; the weights of pixels outside the source are left out
    // and the rest renormalised.
    static TAxisWeights Filtered(double start, double span, int sourceSize, int count);
    // Output pixel i takes source pixel start + i / factor alone.
    static TAxisWeights Repeated(int start, int factor, int count);

    int Count() const { return static_cast<int>(first_.size()); }
    int First(int i) const { return first_[static_cast<std::size_t>(i)]; }
    int Taps(int i) const { return taps_[static_cast<std::size_t>(i)]; }
    const float* Weights(int i) const { return weights_.data() + offset_[static_cast<std::size_t>(i)]; }
    // The source pixels any output pixel reads: [LowestSource, HighestSource].
    int LowestSource() const;
    int HighestSource() const;

private:
    void Add(int first, const std::vector<float>& weights);

    std::vector<int> first_;
    std::vector<int> taps_;
    std::vector<std::size_t> offset_;
    std::vector<float> weights_;
};

// Premultiplied RGBA pixels, 0..255 each, four floats a pixel, rows top-down.
struct TRgbaImage {
    int width = 0;
    int height = 0;
    std::vector<float> pixels;
    const float* Pixel(int x, int y) const { return pixels.data() + 4 * (static_cast<std::size_t>(y) * width + x); }
};

// Writes source row y (all of its pixels, premultiplied RGBA) into row.
using TRgbaRowReader = std::function<void(int y, float* row)>;

// The picture of sourceWidth pixels a row, read row by row, resampled to columns.Count() x
// rows.Count(). Only the rows the weights reach are read, each once.
TRgbaImage Resample(const TRgbaRowReader& readRow, int sourceWidth, const TAxisWeights& columns,
                    const TAxisWeights& rows);

}  // namespace norvaldi
