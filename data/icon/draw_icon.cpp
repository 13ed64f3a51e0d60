// Draws the program's icon, a handset whose screen shows a sheet of menu icons with the
// selection frame on one of them, and writes it with the codec's own PNG writer at every size
// the desktop asks for.
//
// Usage: draw_icon FOLDER SIZE...   writes FOLDER/norvaldi-SIZE.png for each size

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "png/writer/writer.h"

namespace {

using namespace norvaldi;

// Channels are held as doubles from 0 to 255, so colours can be blended and averaged without
// rounding until the pixel is written.
struct Rgb {
    double r, g, b;
};

// Linear blend: t = 0 gives a, t = 1 gives b, t = 0.25 from 0 toward 255 gives 63.75; t is not
// clamped, so values outside 0..1 carry the blend past either end.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Splits 0xRRGGBB into its three channels, for example 0xFF8A1F into 255, 138 and 31.
Rgb Hex(unsigned value) {
    return {static_cast<double>(value >> 16 & 0xFF), static_cast<double>(value >> 8 & 0xFF),
            static_cast<double>(value & 0xFF)};
}

// Shapes in units of the icon's side, y downwards.
struct RoundedRect {
    double left, top, right, bottom, radius;

    // dx and dy measure how far the point lies outside the rectangle shrunk inward by radius, so
    // only the corners are cut round; for the square 0..1 with radius 0.1, the corner point (0, 0)
    // gives dx = dy = 0.1 and is outside, while (0.5, 0) gives dy = 0.1 and lies on the edge,
    // which counts as inside.
    bool Contains(double x, double y) const {
        const double dx = std::max({left + radius - x, 0.0, x - (right - radius)});
        const double dy = std::max({top + radius - y, 0.0, y - (bottom - radius)});
        return dx * dx + dy * dy <= radius * radius;
    }
    // Moving every side and the radius out by the same amount keeps the corners concentric, so two
    // grown copies of one cell bound a frame of even width.
    RoundedRect Grown(double by) const { return {left - by, top - by, right + by, bottom + by, radius + by}; }
};

struct Ring {
    double cx, cy, outer, inner;

    bool Contains(double x, double y) const {
        const double d = std::hypot(x - cx, y - cy);
        return d <= outer && d >= inner;
    }
};

// The colour of the top-most shape at a point; false where the icon is transparent.
class IconPicture {
public:
    // Cells step by 0.135 in a 3 by 3 grid stored row by row, so cells_[4] is the middle one; the
    // grid spans 0.315 to 0.685 across and 0.175 to 0.545 down, inside the screen's 0.285 to 0.715
    // and 0.135 to 0.565.
    IconPicture() {
        const double cell = 0.1;
        const double gap = 0.035;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const double x = 0.315 + column * (cell + gap);
                const double y = 0.175 + row * (cell + gap);
                cells_[row * 3 + column] = {x, y, x + cell, y + cell, 0.022};
            }
        }
    }

    // Shapes are tested from back to front and each hit overwrites colour, so the last matching
    // test wins; only a point outside the body returns false, making the body's outline the icon's
    // silhouette.
    bool ColourAt(double x, double y, Rgb& colour) const {
        if (!body_.Contains(x, y)) return false;
        colour = Mix(Hex(0x4A6FA5), Hex(0x1C2B45), (y - body_.top) / (body_.bottom - body_.top));
        if (bezel_.Contains(x, y)) colour = Hex(0x0E1726);
        if (screen_.Contains(x, y)) colour = Mix(Hex(0xFFFFFF), Hex(0xDDE9F8), (y - screen_.top) / 0.4);
        const RoundedRect& selected = cells_[4];
        // The frame is the band from 0.012 to 0.03 outside the middle cell; 0.03 stays under the
        // 0.035 gap between cells.
        if (selected.Grown(0.03).Contains(x, y) && !selected.Grown(0.012).Contains(x, y)) colour = Hex(0xFF8A1F);
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            // The top 0.035 of each cell is lifted a quarter of the way toward white.
            if (cells_[i].Contains(x, y))
                colour = Mix(Hex(kCellColours[i]), Hex(0xFFFFFF), y < cells_[i].top + 0.035 ? 0.25 : 0.0);
        }
        if (pad_.Contains(x, y)) colour = Hex(0x9DBBE3);
        // The centre dot's radius is 0.028, less than the ring's inner 0.04, so a band of body
        // colour shows between them.
        if (std::hypot(x - pad_.cx, y - pad_.cy) < pad_.inner - 0.012) colour = Hex(0xE4EEFA);
        for (const RoundedRect& key : keys_)
            if (key.Contains(x, y)) colour = Hex(0x7F9CC7);
        return true;
    }

private:
    static constexpr std::array<unsigned, 9> kCellColours = {0xE8505B, 0x2BB3A3, 0xF2B134, 0x5B8DEF, 0x3FA7D6,
                                                             0x9B6BD6, 0x49B75B, 0xEE6CA7, 0xF46F2E};
    RoundedRect body_{0.2, 0.03, 0.8, 0.97, 0.12};
    RoundedRect bezel_{0.26, 0.11, 0.74, 0.59, 0.045};
    RoundedRect screen_{0.285, 0.135, 0.715, 0.565, 0.025};
    std::array<RoundedRect, 9> cells_{};
    Ring pad_{0.5, 0.72, 0.085, 0.04};
    std::array<RoundedRect, 3> keys_{
        {{0.275, 0.845, 0.385, 0.885, 0.02}, {0.445, 0.845, 0.555, 0.885, 0.02}, {0.615, 0.845, 0.725, 0.885, 0.02}}};
};

// The icon at size pixels: colours in a 24-bit bitmap, and an alpha bitmap of 255 - coverage.
void Render(const IconPicture& picture, int size, TBitmap& image, TBitmap& alpha) {
    image.SetPixelFormat(pf24bit);
    image.SetSize(size, size);
    alpha.SetPixelFormat(pf8bit);
    alpha.SetSize(size, size);
    // Small icons need more samples per pixel for their edges to come out smooth.
    const int samples = size <= 48 ? 8 : 4;
    for (int py = 0; py < size; ++py) {
        std::uint8_t* colours = image.ScanLine(py);
        std::uint8_t* transparency = alpha.ScanLine(py);
        for (int px = 0; px < size; ++px) {
            Rgb sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    Rgb colour{};
                    // Each sample sits at the centre of its sub-square, in units of the icon's
                    // side: at size 16 with 8 samples, px 0 and sx 0 give 0.0625 / 16.
                    const double x = (px + (sx + 0.5) / samples) / size;
                    const double y = (py + (sy + 0.5) / samples) / size;
                    if (!picture.ColourAt(x, y, colour)) continue;
                    sum = {sum.r + colour.r, sum.g + colour.g, sum.b + colour.b};
                    ++covered;
                }
            }
            // With no sample covered, n = 1 keeps the division defined; sum is zero, so the pixel
            // is black and fully transparent.
            const double n = std::max(covered, 1);
            // Written blue, green, red into the 24-bit scan line.
            colours[3 * px] = static_cast<std::uint8_t>(std::lround(sum.b / n));
            colours[3 * px + 1] = static_cast<std::uint8_t>(std::lround(sum.g / n));
            colours[3 * px + 2] = static_cast<std::uint8_t>(std::lround(sum.r / n));
            // Coverage is inverted into transparency: 40 of 64 samples give 255 - lround(159.375)
            // = 96, and full coverage gives 0.
            transparency[px] = static_cast<std::uint8_t>(255 - std::lround(255.0 * covered / (samples * samples)));
        }
    }
}

void WriteIcon(TBitmap& image, const TBitmap& alpha, const std::string& fileName) {
    TZYLPNGWriteStream writer;
    writer.CompressionLevel = 9;
    writer.Filter = gpfJust;
    writer.Gamma = 0.45455;
    writer.UseSystemTime = false;  // the same drawing always gives the same bytes
    writer.AlphaBitmap = &alpha;
    TFileStream file(fileName, fmCreate);
    writer.SaveToStream(&image, file);
}

}  // namespace

// Returns 2 for a usage or size error and 1 when writing throws; atoi yields 0 for text that is
// not a number, which the size check rejects. Sizes are handled in order, so files for earlier
// sizes are already written when a later one fails.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: draw_icon FOLDER SIZE...\n");
        return 2;
    }
    const IconPicture picture;
    try {
        for (int i = 2; i < argc; ++i) {
            const int size = std::atoi(argv[i]);
            if (size < 1 || size > 1024) {
                std::fprintf(stderr, "draw_icon: bad size %s\n", argv[i]);
                return 2;
            }
            TBitmap image;
            TBitmap alpha;
            Render(picture, size, image, alpha);
            WriteIcon(image, alpha, std::string(argv[1]) + "/norvaldi-" + std::to_string(size) + ".png");
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "draw_icon: %s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
