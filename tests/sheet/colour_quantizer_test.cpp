/*
 * Tests ReduceColours, which turns a 24-bit sheet into an 8-bit palette bitmap with at most the
 * requested number of entries. MakePhotoLike builds a deterministic noisy sheet with thousands of
 * colours, optionally holding a block of the transparent colour. PaletteColours and Indices read
 * the result back so the tests can check palette size, that every entry is used, that the
 * transparent colour sits at entry 0, that results repeat, and how close colours stay, measured as
 * PSNR.
 */
#include "sheet/colour_quantizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "support/picture_psnr.h"

namespace norvaldi {
namespace {

constexpr TColor kKey = RGB(255, 0, 255);

// Smooth light and colour with some grain, as in a photograph: thousands of colours.
void MakePhotoLike(TBitmap& sheet, int width, int height, bool withKey) {
    sheet.SetPixelFormat(pf24bit);
    sheet.SetSize(width, height);
    // A fixed seed and a linear congruential step make the grain, and so the sheet, the same on
    // every call, which the repeatability check depends on.
    std::uint32_t grain = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            grain = grain * 1103515245 + 12345;
            // Noise runs from -4 to 4.
            const int noise = static_cast<int>((grain >> 16) % 9) - 4;
            auto channel = [&](double value) {
                // Channels stop at 254, so no photo pixel can equal kKey, whose red is 255; only
                // the filled block has that colour.
                return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value) + noise, 0, 254));
            };
            sheet.Canvas().SetPixel(x, y,
                                    RGB(channel(128 + 110 * std::sin(x / 9.0)), channel(2.5 * y + x),
                                        channel(128 + 100 * std::cos((x + y) / 13.0))));
        }
    }
    if (!withKey) return;
    sheet.Canvas().BrushColor = kKey;
    // A 15 x 12 block of the transparent colour.
    sheet.Canvas().FillRect(TRect{5, 5, 20, 17});
}

std::vector<TColor> PaletteColours(const TBitmap& bitmap) {
    std::vector<TPaletteEntry> entries(256);
    // GetPaletteEntries returns how many entries it copied, at most 256, and only those are read.
    const int count = GetPaletteEntries(bitmap.Palette(), 0, 256, entries.data());
    std::vector<TColor> colours;
    for (int i = 0; i < count; ++i) {
        const TPaletteEntry& entry = entries[static_cast<std::size_t>(i)];
        colours.push_back(RGB(entry.peRed, entry.peGreen, entry.peBlue));
    }
    return colours;
}

std::vector<std::uint8_t> Indices(const TBitmap& bitmap) {
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < bitmap.Height(); ++y)
        indices.insert(indices.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width());
    return indices;
}

struct ReductionCase {
    int colours;
    bool keyed;
    bool dither;
};

std::string Describe(const ReductionCase& c) {
    return std::to_string(c.colours) + (c.keyed ? " with transparent" : "") + (c.dither ? " dithered" : "");
}

TEST(ReduceColours, AtMostTheEntriesAskedForEachUsedWithTheTransparentColourExactAndTheSameEveryTime) {
    std::vector<ReductionCase> cases;
    // Twelve cases: 2, 16 and 256 entries, each with and without the transparent colour and with
    // and without dithering.
    for (const int colours : {2, 16, 256})
        for (const bool keyed : {false, true})
            for (const bool dither : {false, true}) cases.push_back({colours, keyed, dither});
    for (const ReductionCase& c : cases) {
        SCOPED_TRACE(Describe(c));
        TBitmap sheet;
        MakePhotoLike(sheet, 96, 64, c.keyed);
        const TColourReduction reduction{c.colours, c.keyed ? kKey : clNone, c.dither};
        const std::unique_ptr<TBitmap> reduced = ReduceColours(sheet, reduction);
        ASSERT_EQ(reduced->PixelFormat(), pf8bit);
        ASSERT_EQ(reduced->Width(), 96);
        ASSERT_EQ(reduced->Height(), 64);
        const std::vector<TColor> palette = PaletteColours(*reduced);
        EXPECT_LE(palette.size(), static_cast<std::size_t>(c.colours));
        const std::vector<std::uint8_t> indices = Indices(*reduced);
        std::vector<bool> used(palette.size(), false);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 96; ++x) {
                const std::uint8_t index = indices[static_cast<std::size_t>(y * 96 + x)];
                ASSERT_LT(index, palette.size());
                used[index] = true;
                if (!c.keyed) continue;
                // With a transparent colour, index 0 must mark exactly the kKey pixels, no more
                // and no fewer.
                ASSERT_EQ(index == 0, sheet.Canvas().Pixel(x, y) == kKey)
                    << "only the transparent pixels: " << x << ", " << y;
            }
        }
        for (std::size_t i = 0; i < palette.size(); ++i) {
            EXPECT_TRUE(used[i]) << "entry " << i;
            if (c.keyed) {
                EXPECT_EQ(palette[i] == kKey, i == 0) << "entry " << i;
            }
        }
        // A second reduction of the same sheet must give the same palette and the same indices.
        const std::unique_ptr<TBitmap> again = ReduceColours(sheet, reduction);
        EXPECT_EQ(PaletteColours(*again), palette);
        EXPECT_EQ(Indices(*again), indices);
    }
}

TEST(ReduceColours, KeepsAPhotographsColoursClose) {
    struct Case {
        int colours;
        double leastPsnr;
    };
    // The least PSNR allowed, in decibels, for each palette size.
    for (const Case& c : {Case{256, 30.0}, Case{16, 19.5}}) {
        SCOPED_TRACE(c.colours);
        TBitmap sheet;
        MakePhotoLike(sheet, 96, 64, false);
        const std::unique_ptr<TBitmap> reduced = ReduceColours(sheet, {c.colours, clNone, false});
        EXPECT_GE(testing::Psnr(*reduced, sheet), c.leastPsnr);
    }
}

TEST(ReduceColours, ASheetOfFewerColoursThanEntriesKeepsEveryColour) {
    TBitmap sheet;
    sheet.SetPixelFormat(pf24bit);
    sheet.SetSize(30, 3);
    // Ten reds times three blues give 30 colours, fewer than the 32 entries allowed.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 30; ++x)
            sheet.Canvas().SetPixel(x, y,
                                    RGB(static_cast<std::uint8_t>(25 * (x % 10)), 7, static_cast<std::uint8_t>(y)));
    const std::unique_ptr<TBitmap> reduced = ReduceColours(sheet, {32, clNone, true});
    EXPECT_EQ(PaletteColours(*reduced).size(), 30u);
    // Infinite PSNR means no pixel differs, even with dithering on.
    EXPECT_EQ(testing::Psnr(*reduced, sheet), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace norvaldi
