// Times the codec's row unfiltering against the filters written out byte by byte, for each
// filter type and pixel size, over the same few megabytes of rows, and prints both and their
// ratio. The rows are unfiltered in order, each against the one before, as an image is.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "png/reference_filters.h"
#include "png/rows/unfilter.h"

namespace {

using namespace norvaldi;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kImageBytes = 4 << 20;
constexpr std::size_t kRowPixels = 1000;
constexpr int kRounds = 7;

struct Image {
    std::size_t rowBytes;
    std::size_t rows;
    Bytes filtered;  // rows without their filter byte
};

// Photograph-like rows (a smooth ramp with noise), so the predictors' choices vary.
Image MakeImage(std::size_t bpp, std::mt19937& random) {
    Image image{kRowPixels * bpp, 0, {}};
    image.rows = kImageBytes / image.rowBytes;
    image.filtered.resize(image.rows * image.rowBytes);
    for (std::size_t i = 0; i < image.filtered.size(); ++i)
        image.filtered[i] = static_cast<std::uint8_t>(i / 97 + random() % 16);
    return image;
}

template <typename Unfilter>
double BestMilliseconds(const Image& image, Bytes& out, Unfilter unfilter) {
    double best = 1e300;
    const Bytes zeros(image.rowBytes, 0);
    for (int round = 0; round < kRounds; ++round) {
        out = image.filtered;
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t y = 0; y < image.rows; ++y) {
            std::uint8_t* row = out.data() + y * image.rowBytes;
            unfilter(row, y == 0 ? zeros.data() : row - image.rowBytes, image.rowBytes);
        }
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main() {
    static const char* const kNames[] = {"None", "Sub", "Up", "Average", "Paeth"};
    std::mt19937 random(5);
    std::printf("%-8s %4s %12s %12s %10s %10s %7s\n", "filter", "bpp", "codec ms", "reference ms", "codec MB/s",
                "ref MB/s", "ratio");
    bool allEqual = true;
    for (std::size_t bpp : {1, 2, 3, 4, 6, 8}) {
        const Image image = MakeImage(bpp, random);
        const double megabytes = static_cast<double>(image.filtered.size()) / (1 << 20);
        for (std::uint8_t type = kRowFilterSub; type < kRowFilterCount; ++type) {
            Bytes codecOut;
            Bytes referenceOut;
            const double codec =
                BestMilliseconds(image, codecOut, [&](std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
                    UnfilterRow(type, row, prior, n, bpp);
                });
            const double reference =
                BestMilliseconds(image, referenceOut, [&](std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
                    testing::ReferenceUnfilter(type, row, prior, n, bpp);
                });
            const bool equal = codecOut == referenceOut;
            allEqual = allEqual && equal;
            std::printf("%-8s %4zu %12.2f %12.2f %10.0f %10.0f %6.1fx%s\n", kNames[type], bpp, codec, reference,
                        megabytes / codec * 1000, megabytes / reference * 1000, reference / codec,
                        equal ? "" : "  MISMATCH");
        }
    }
    return allEqual ? 0 : 1;
}
