// The pictures-to-sheet work of compose, measured: the resampler against a reference reduction
// computed the slow, exact way and against the old pixel-dropping copy; the colour reduction
// against pngquant run as a separate process (when it is installed), on sheets composed from
// photographs and icons. Prints PSNR and time ratios.
//
// colour_bench [PICTURE.png...]: without pictures, it composes synthetic photographs and the
// PngSuite icons of the source tree; with them, those pictures in turn.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "png/image.h"
#include "sheet/a5503sa_sheet.h"
#include "sheet/cell_fitting.h"
#include "sheet/colour_quantizer.h"
#include "sheet/sheet_compose.h"
#include "support/picture_psnr.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace norvaldi::bench {
namespace {

namespace fs = std::filesystem;
// Each timed step runs this many times, and the median is reported.
constexpr int kRounds = 7;

// A loaded picture with its alpha bitmap.
struct Picture {
    std::string name;
    // Holding the codec object by pointer keeps the addresses that Cell hands out valid when a
    // Picture is moved within a vector.
    std::unique_ptr<TZYLPNG> png = std::make_unique<TZYLPNG>();
    // The alpha bitmap is passed only when the PNG has alpha, and null otherwise.
    TCellPicture Cell() const { return {&png->GetImage(), png->HasAlpha ? &png->GetAlphaBitmap() : nullptr}; }
};

// Light falling over shapes in colour, with grain: a photograph's spread of colours.
Picture SyntheticPhoto(int seed, int width, int height) {
    Picture picture{"photo" + std::to_string(seed)};
    TBitmap& image = picture.png->GetImage();
    image.SetPixelFormat(pf24bit);
    image.SetSize(width, height);
    std::mt19937 random(static_cast<unsigned>(seed));
    std::normal_distribution<double> grain(0.0, 2.5);
    // The hue moves with the seed, so each default photograph gets its own colour cast and band
    // placement.
    const double hue = seed * 0.9;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const double light = 0.5 + 0.5 * std::sin(x * 0.011 + std::cos(y * 0.017 + hue) * 2.0);
            // The disc has a radius of 0.3 x height and is centred 60% across and 45% down; inside
            // it, stripes add up to 70.
            const bool disc = std::hypot(x - width * 0.6, y - height * 0.45) < height * 0.3;
            const double stripes = 0.5 + 0.5 * std::sin((x + 2 * y) * 0.3 + hue);
            for (int c = 0; c < 3; ++c) {
                // Channels use cosine phases 2.1 apart, so each channel gets a different weight.
                const double tint = 0.5 + 0.5 * std::cos(hue + c * 2.1);
                double v = 230 * light * tint + (disc ? 70 * stripes : 0) + 15 * c + grain(random);
                // Channel c is written at byte 2 - c because the bitmap stores blue first; c = 0
                // (red) lands in byte 2.
                row[3 * x + 2 - c] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
            }
        }
    }
    return picture;
}

std::vector<Picture> LoadPictures(const std::vector<std::string>& files) {
    std::vector<Picture> pictures;
    for (const std::string& file : files) {
        Picture picture{fs::path(file).filename().string()};
        try {
            // A picture that fails to load is reported and skipped, and the rest still run.
            picture.png->LoadFromFile(file);
        } catch (const std::exception& error) {
            std::cerr << file << ": " << error.what() << "\n";
            continue;
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

std::vector<Picture> DefaultPictures() {
    std::vector<Picture> pictures;
    // Six synthetic 768 x 512 photographs with seeds 1 to 6, followed by whichever of the listed
    // icons load.
    for (int seed = 1; seed <= 6; ++seed) pictures.push_back(SyntheticPhoto(seed, 768, 512));
    const fs::path suite = fs::path(NORVALDI_SOURCE_DIR) / "tests/data/pngsuite";
    std::vector<std::string> icons;
    for (const char* name :
         {"basn2c08.png", "basn6a08.png", "basn3p08.png", "tbrn2c08.png", "basn6a16.png", "basn0g08.png"}) {
        icons.push_back((suite / name).string());
    }
    std::vector<Picture> loaded = LoadPictures(icons);
    for (Picture& icon : loaded) pictures.push_back(std::move(icon));
    return pictures;
}

template <typename Work>
double Milliseconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sorts a copy. For an even count it takes the upper of the two middle values (4 values give index
// 2), so the vector must not be empty.
double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

double ChildrenProcessorMilliseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
    const auto microseconds = static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return seconds * 1e3 + microseconds / 1e3;
}

// --- Resampling ---------------------------------------------------------------------------

double Lanczos3(double x) {
    // The limit at 0 is 1, and the formula below divides by a * a, so zero is handled separately.
    if (x == 0) return 1;
    if (std::abs(x) >= 3) return 0;
    const double a = std::numbers::pi * x;
    return 3 * std::sin(a) * std::sin(a / 3) / (a * a);
}

// The reduction of a 24-bit picture to width x height the slow way: every output pixel sums
// the whole two-dimensional Lanczos-3 window in double precision.
void ReferenceReduction(const TBitmap& picture, int width, int height, TBitmap& out) {
    out.SetPixelFormat(pf24bit);
    out.SetSize(width, height);
    // Scale factors are source pixels per output pixel; e.g. a width of 768 reduced to 80 gives sx
    // = 9.6.
    const double sx = double(picture.Width()) / width;
    const double sy = double(picture.Height()) / height;
    for (int y = 0; y < height; ++y) {
        // The centre of output row y, in source coordinates.
        const double cy = (y + 0.5) * sy;
        for (int x = 0; x < width; ++x) {
            const double cx = (x + 0.5) * sx;
            double sum[3] = {0, 0, 0};
            double total = 0;
            // The window spans three scaled lobes on each side, clipped to the picture; e.g. for a
            // 512-row source into 86 rows, sy is about 5.95, so row 0 (cy about 2.98) reads source
            // rows 0 to 20.
            for (int j = std::max(0, int(cy - 3 * sy)); j <= std::min(picture.Height() - 1, int(cy + 3 * sy)); ++j) {
                // Dividing the distance by the scale stretches the kernel, so it averages over sy
                // source rows per lobe while reducing.
                const double wy = Lanczos3((j + 0.5 - cy) / sy);
                const std::uint8_t* row = picture.ScanLine(j);
                for (int i = std::max(0, int(cx - 3 * sx)); i <= std::min(picture.Width() - 1, int(cx + 3 * sx)); ++i) {
                    const double w = wy * Lanczos3((i + 0.5 - cx) / sx);
                    for (int c = 0; c < 3; ++c) sum[c] += w * row[3 * i + c];
                    total += w;
                }
            }
            std::uint8_t* row = out.ScanLine(y);
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = std::uint8_t(std::clamp(std::lround(sum[c] / total), 0L, 255L));
        }
    }
}

void BenchResampling(const std::vector<Picture>& pictures) {
    std::cout << "Reduction to an 80 x 86 cell (stretch), PSNR against an exact 2-D Lanczos-3:\n";
    std::vector<double> ours, dropped;
    double oursTime = 0;
    for (const Picture& picture : pictures) {
        TBitmap& image = picture.png->GetImage();
        // Only 24-bit pictures at least 160 wide are used, so each one is at least halved in width
        // and the reference can read 3-byte pixels.
        if (image.Width() < 160 || image.PixelFormat() != pf24bit) continue;
        TBitmap reference;
        ReferenceReduction(image, 80, 86, reference);
        auto sheet = BlankSheet(80, 86);
        // Only the cell painting is timed, not the reference or the copy.
        oursTime += Milliseconds([&] { PaintCell(*sheet, TRect{0, 0, 80, 86}, picture.Cell(), TSizing::Stretch, {}); });
        auto replicated = BlankSheet(80, 86);
        // A plain canvas copy of the whole picture into the cell serves as the pixel-dropping
        // baseline.
        replicated->Canvas().CopyRect(TRect{0, 0, 80, 86}, image, TRect{0, 0, image.Width(), image.Height()});
        ours.push_back(testing::Psnr(*sheet, reference));
        dropped.push_back(testing::Psnr(*replicated, reference));
        std::printf("  %-22s %4d x %-4d  resampled %5.1f dB   pixels dropped %5.1f dB\n", picture.name.c_str(),
                    image.Width(), image.Height(), ours.back(), dropped.back());
    }
    // If no picture qualified, there is no median to print.
    if (ours.empty()) return;
    std::printf("  median: resampled %.1f dB, pixels dropped %.1f dB; %.2f ms a picture\n\n", Median(ours),
                Median(dropped), oursTime / static_cast<double>(ours.size()));
}

// --- Colour reduction ---------------------------------------------------------------------

// A 480 x 258 sheet of nine icons and their selected pictures, the pictures taken in turn.
std::unique_ptr<TBitmap> ComposeSheet(const std::vector<Picture>& pictures, int offset) {
    auto sheet = BlankSheet(480, 258);
    std::vector<TRect> cells = a5503sa::NormalPictureCells(480, 258);
    const std::vector<TRect> selected = a5503sa::SelectedPictureCells(480, 258);
    cells.insert(cells.end(), selected.begin(), selected.end());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Pictures are taken cyclically from the offset; with the 12 default pictures and offset
        // 5, cell 3 uses picture 8.
        PaintCell(*sheet, cells[i], pictures[(i + offset) % pictures.size()].Cell(), TSizing::Fit, {});
    }
    return sheet;
}

void SavePng(TBitmap& sheet, const std::string& file) {
    TZYLPNG png;
    png.SetImage(&sheet);
    png.CompressionLevel = 9;
    png.SaveToFile(file);
}

std::size_t CountColours(TBitmap& sheet) {
    std::vector<TColor> colours;
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x) colours.push_back(sheet.Canvas().Pixel(x, y));
    std::ranges::sort(colours);
    return static_cast<std::size_t>(std::ranges::unique(colours).begin() - colours.begin());
}

struct Measure {
    double psnr = 0;
    double wall = 0;       // median, ms
    double processor = 0;  // median, ms
};

Measure OurReduction(TBitmap& sheet, bool encode) {
    std::vector<double> times;
    std::unique_ptr<TBitmap> reduced;
    for (int round = 0; round < kRounds; ++round) {
        times.push_back(Milliseconds([&] {
            // The last round's reduced bitmap is kept for the PSNR below.
            reduced = ReduceColours(sheet, {256, clNone, false});
            // With encode set, the timed span also covers saving the reduced bitmap to memory as a
            // level-9 PNG.
            if (!encode) return;
            TMemoryStream encoded;
            TZYLPNG png;
            png.SetImage(reduced.get());
            png.CompressionLevel = 9;
            png.SaveToStream(encoded);
        }));
    }
    // PSNR is measured against the unreduced sheet.
    return {testing::Psnr(*reduced, sheet), Median(times), Median(times)};
}

std::optional<Measure> PngquantReduction(TBitmap& sheet, const testing::TempDir& dir) {
    const std::string program = PNGQUANT_PROGRAM;
    // If no program path is configured, or the file does not exist, nothing is returned and the
    // comparison is left out.
    if (program.empty() || !fs::exists(program)) return std::nullopt;
    const std::string in = dir.File("sheet.png");
    const std::string out = dir.File("sheet-pq.png");
    // The sheet is saved once, outside the timed loop, and each round's child process reads that
    // file.
    SavePng(sheet, in);
    std::vector<double> walls, processors;
    for (int round = 0; round < kRounds; ++round) {
        // Children's processor time before the run; the difference taken afterwards covers only
        // this child.
        const double before = ChildrenProcessorMilliseconds();
        int status = 0;
        walls.push_back(Milliseconds([&] {
            status =
                testing::RunProgram(program.c_str(), {"--nofs", "--speed", "1", "--force", "--output", out, "256", in})
                    .status;
        }));
        processors.push_back(ChildrenProcessorMilliseconds() - before);
        // A nonzero exit status in any round drops the whole comparison.
        if (status != 0) return std::nullopt;
    }
    TBitmap reduced;
    // The PSNR comes from the program's output file, decoded back into a bitmap.
    LoadPictureFile(out, reduced);
    return Measure{testing::Psnr(reduced, sheet), Median(walls), Median(processors)};
}

void BenchColours(const std::vector<Picture>& pictures) {
    std::cout << "256 colours without dithering, on 480 x 258 sheets of 18 pictures (times: medians of " << kRounds
              << "):\n";
    testing::TempDir dir;
    // Three sheets, with picture offsets 0, 5 and 10.
    for (int offset = 0; offset < 3; ++offset) {
        auto sheet = ComposeSheet(pictures, offset * 5);
        const Measure ours = OurReduction(*sheet, false);
        // The same reduction again, this time including the PNG encoding, for the second time
        // column.
        const Measure oursEncoded = OurReduction(*sheet, true);
        std::printf("  sheet %d, %zu colours: ours %.2f dB in %.1f ms (%.1f ms with the level-9 PNG)\n", offset + 1,
                    CountColours(*sheet), ours.psnr, ours.wall, oursEncoded.wall);
        const std::optional<Measure> peer = PngquantReduction(*sheet, dir);
        // Without the external result, only this sheet's own line is printed, and the loop moves
        // on.
        if (!peer) {
            std::cout << "    pngquant: not installed (Debian: pngquant) or failed; left out\n";
            continue;
        }
        std::printf("    pngquant --nofs --speed 1: %.2f dB in %.1f ms wall, %.1f ms processor\n", peer->psnr,
                    peer->wall, peer->processor);
        // A positive dB difference means the codec's reduction is closer to the original sheet.
        std::printf("    ours - pngquant: %+.2f dB; time ours/pngquant %.2f (reduction alone), %.2f (with the PNG)\n",
                    ours.psnr - peer->psnr, ours.wall / peer->processor, oursEncoded.wall / peer->processor);
    }
}

}  // namespace
}  // namespace norvaldi::bench

int main(int argc, char** argv) {
    using namespace norvaldi::bench;
    const std::vector<std::string> files(argv + 1, argv + argc);
    // Named pictures replace the defaults entirely; if none of them load, the run stops.
    const std::vector<Picture> pictures = files.empty() ? DefaultPictures() : LoadPictures(files);
    if (pictures.empty()) {
        std::cerr << "colour_bench: no pictures\n";
        return 1;
    }
    BenchResampling(pictures);
    BenchColours(pictures);
    return 0;
}
