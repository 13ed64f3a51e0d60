/*
 * Tests how one picture is fitted into a sheet cell and painted there. LayOutPicture is first
 * checked against kGeometry, a table of content boxes and source rectangles for each sizing.
 * PaintCell is then checked pixel by pixel on that same table, and also on patterns, stripes,
 * alpha masks and transparent colours. NudgedOffTransparent gives the colour that an opaque pixel
 * of the transparent colour becomes. Every test paints onto a sheet larger than the cell and
 * filled with kOutside, so any write outside the cell fails.
 */
#include "sheet/cell_fitting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/sheet_compose.h"

namespace norvaldi {
namespace {

constexpr TColor kPictureColour = RGB(200, 40, 90);
constexpr TColor kOutside = RGB(1, 2, 3);  // the sheet around the cell, which no painting may reach
// The sheet's transparent colour in most tests; opaque picture pixels of this colour must come out
// nudged, never equal to it.
constexpr TColor kKey = RGB(255, 0, 255);
// Fills the padding when no transparent colour is given, and lies under partly transparent pixels.
constexpr TColor kBackground = RGB(30, 60, 120);

// A one-colour 24-bit picture, so any pixel of that colour in the cell can only have come from the
// picture.
void MakePicture(TBitmap& picture, int width, int height, TColor colour) {
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(width, height);
    picture.Canvas().BrushColor = colour;
    picture.Canvas().FillRect(TRect{0, 0, width, height});
}

// Right and bottom are exclusive, as the pixel loops below treat them.
TRect CellAt(int left, int top, int width, int height) { return TRect{left, top, left + width, top + height}; }

// A sheet with room around the cell, to see that nothing is painted outside it.
std::unique_ptr<TBitmap> SheetAround(const TRect& cell) {
    // The cell's own left and top offsets, plus 3 columns to the right and 2 rows below, form the
    // margin in which kOutside must survive.
    return BlankSheet(cell.Right + 3, cell.Bottom + 2, kOutside);
}

// Only labels SCOPED_TRACE output; the final return covers values outside the enumeration.
std::string Name(TSizing sizing) {
    switch (sizing) {
        case TSizing::Fit: return "fit";
        case TSizing::Fill: return "fill";
        case TSizing::Stretch: return "stretch";
        case TSizing::PixelArt: return "pixel art";
    }
    return "";
}

struct GeometryCase {
    int pictureWidth;
    int pictureHeight;
    int cellWidth;
    int cellHeight;
    TSizing sizing;
    // In cell coordinates with right and bottom exclusive; the source fields that follow are in
    // picture pixels and may be fractional.
    TRect content;  // in the cell
    double sourceLeft;
    double sourceTop;
    double sourceWidth;
    double sourceHeight;
};

// Fit scales by the smaller ratio and centres: 768 x 512 gets 80 / 768, so 53.3 rows from 16.3,
// stored as 16 to 69. Fill scales by the larger ratio and crops the source: 100 x 300 shows 100 x
// 107.5 from (300 - 107.5) / 2 = 96.25. PixelArt uses a whole factor, so 32 x 32 doubles to 64 x
// 64 at (8, 11), while 100 x 300, too big for any whole factor, gets the Fit box.
const std::vector<GeometryCase> kGeometry = {
    // A photograph, an icon, a tall strip, the cell's own size and a line, each way.
    {768, 512, 80, 86, TSizing::Fit, {0, 16, 80, 69}, 0, 0, 768, 512},
    {32, 32, 80, 86, TSizing::Fit, {0, 3, 80, 83}, 0, 0, 32, 32},
    {100, 300, 80, 86, TSizing::Fit, {25, 0, 54, 86}, 0, 0, 100, 300},
    {80, 86, 80, 86, TSizing::Fit, {0, 0, 80, 86}, 0, 0, 80, 86},
    {1000, 1, 80, 86, TSizing::Fit, {0, 42, 80, 43}, 0, 0, 1000, 1},
    {55, 37, 54, 37, TSizing::Fit, {0, 0, 54, 36}, 0, 0, 55, 37},
    {768, 512, 80, 86, TSizing::Fill, {0, 0, 80, 86}, (768 - 512 * 80 / 86.0) / 2, 0, 512 * 80 / 86.0, 512},
    {100, 300, 80, 86, TSizing::Fill, {0, 0, 80, 86}, 0, 96.25, 100, 107.5},
    {100, 86, 80, 86, TSizing::Fill, {0, 0, 80, 86}, 10, 0, 80, 86},
    {80, 86, 80, 86, TSizing::Fill, {0, 0, 80, 86}, 0, 0, 80, 86},
    {768, 512, 80, 86, TSizing::Stretch, {0, 0, 80, 86}, 0, 0, 768, 512},
    {32, 32, 80, 86, TSizing::Stretch, {0, 0, 80, 86}, 0, 0, 32, 32},
    {32, 32, 80, 86, TSizing::PixelArt, {8, 11, 72, 75}, 0, 0, 32, 32},
    {10, 10, 80, 86, TSizing::PixelArt, {0, 3, 80, 83}, 0, 0, 10, 10},
    {41, 43, 80, 86, TSizing::PixelArt, {19, 21, 60, 64}, 0, 0, 41, 43},
    {100, 300, 80, 86, TSizing::PixelArt, {25, 0, 54, 86}, 0, 0, 100, 300},
    {80, 86, 80, 86, TSizing::PixelArt, {0, 0, 80, 86}, 0, 0, 80, 86},
};

TEST(LayOutPicture, ContentBoxAndShownPartOfThePictureForEachSizing) {
    for (const GeometryCase& c : kGeometry) {
        SCOPED_TRACE(std::to_string(c.pictureWidth) + " x " + std::to_string(c.pictureHeight) + " " + Name(c.sizing));
        const TCellLayout layout = LayOutPicture(c.pictureWidth, c.pictureHeight, c.cellWidth, c.cellHeight, c.sizing);
        // Boxes are compared exactly. The 1000 x 1 line, only 0.08 pixel high when scaled, still
        // gets the single row 42 to 43, and 41 x 43 under PixelArt stays at factor 1, centred at
        // (19, 21).
        EXPECT_EQ(layout.content, c.content);
        // Source values come from divisions such as 512 * 80 / 86, so they are compared to within
        // a few units in the last place rather than exactly.
        EXPECT_DOUBLE_EQ(layout.sourceLeft, c.sourceLeft);
        EXPECT_DOUBLE_EQ(layout.sourceTop, c.sourceTop);
        EXPECT_DOUBLE_EQ(layout.sourceWidth, c.sourceWidth);
        EXPECT_DOUBLE_EQ(layout.sourceHeight, c.sourceHeight);
    }
}

// Every pixel of the cell is the picture's colour inside the content box and the padding
// colour outside it; the sheet around the cell is untouched.
TEST(PaintCell, APictureOfOneColourCoversExactlyItsContentBoxAndTheRestIsPadding) {
    struct Padding {
        TCellColours colours;
        TColor expected;
    };
    // With a transparent colour the padding is that colour; with clNone it is the background.
    const std::vector<Padding> paddings = {{{kKey, kBackground}, kKey}, {{clNone, kBackground}, kBackground}};
    for (const GeometryCase& c : kGeometry) {
        for (const Padding& padding : paddings) {
            SCOPED_TRACE(std::to_string(c.pictureWidth) + " x " + std::to_string(c.pictureHeight) + " " +
                         Name(c.sizing) + (padding.colours.transColor == clNone ? "" : ", transparent"));
            TBitmap picture;
            MakePicture(picture, c.pictureWidth, c.pictureHeight, kPictureColour);
            // The cell sits at (4, 5), so the sheet has a margin on all four sides.
            const TRect cell = CellAt(4, 5, c.cellWidth, c.cellHeight);
            auto sheet = SheetAround(cell);
            PaintCell(*sheet, cell, {&picture, nullptr}, c.sizing, padding.colours);
            for (int y = 0; y < sheet->Height(); ++y) {
                for (int x = 0; x < sheet->Width(); ++x) {
                    const bool inCell = x >= cell.Left && x < cell.Right && y >= cell.Top && y < cell.Bottom;
                    const int cx = x - cell.Left;
                    const int cy = y - cell.Top;
                    const bool inContent = inCell && cx >= c.content.Left && cx < c.content.Right &&
                                           cy >= c.content.Top && cy < c.content.Bottom;
                    // kOutside outside the cell, the picture colour inside the content box, and
                    // padding elsewhere in the cell.
                    const TColor expected = !inCell ? kOutside : inContent ? kPictureColour : padding.expected;
                    ASSERT_EQ(sheet->Canvas().Pixel(x, y), expected) << "pixel " << x << ", " << y;
                }
            }
        }
    }
}

// A colour that changes with both coordinates, so a shifted or resampled copy shows up as wrong
// pixels.
TColor PatternColour(int x, int y) {
    return RGB(static_cast<std::uint8_t>(3 * x), static_cast<std::uint8_t>(2 * y), static_cast<std::uint8_t>(x ^ y));
}

void MakePattern(TBitmap& picture, int width, int height) {
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.Canvas().SetPixel(x, y, PatternColour(x, y));
}

TEST(PaintCell, APictureOfTheCellsSizeIsPlacedUnchangedWhateverTheSizing) {
    TBitmap picture;
    MakePattern(picture, 80, 86);
    for (const TSizing sizing : {TSizing::Fit, TSizing::Fill, TSizing::Stretch, TSizing::PixelArt}) {
        SCOPED_TRACE(Name(sizing));
        const TRect cell = CellAt(2, 1, 80, 86);
        auto sheet = SheetAround(cell);
        // A picture of the cell's exact size must come out pixel for pixel under every sizing, so
        // no sizing may resample it.
        PaintCell(*sheet, cell, {&picture, nullptr}, sizing, {kKey, kBackground});
        for (int y = 0; y < 86; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(sheet->Canvas().Pixel(2 + x, 1 + y), PatternColour(x, y)) << x << ", " << y;
    }
}

TEST(PaintCell, PixelArtRepeatsEveryPixelByTheWholeFactor) {
    TBitmap picture;
    MakePattern(picture, 10, 9);
    const TRect cell = CellAt(0, 0, 80, 86);
    auto sheet = SheetAround(cell);
    // Each block must repeat one picture pixel exactly, with no smoothing between neighbouring
    // blocks.
    PaintCell(*sheet, cell, {&picture, nullptr}, TSizing::PixelArt, {kKey, kBackground});
    // Factor 8 (80 / 10; 86 / 9 gives 9), centred: 80 x 72 from row 7.
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(sheet->Canvas().Pixel(x, 7 + y), PatternColour(x / 8, y / 8)) << x << ", " << y;
}

// One-pixel black and white stripes reduced by two: an antialiased reduction gives even grey,
// where dropping pixels would give all black or all white.
TEST(PaintCell, AReductionAveragesDetailInsteadOfDroppingPixels) {
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    // Twice the cell's size each way, so Stretch halves it and every cell pixel covers one black
    // and one white column.
    picture.SetSize(160, 172);
    for (int y = 0; y < 172; ++y)
        for (int x = 0; x < 160; ++x) picture.Canvas().SetPixel(x, y, x % 2 == 0 ? clBlack : clWhite);
    const TRect cell = CellAt(0, 0, 80, 86);
    auto sheet = SheetAround(cell);
    PaintCell(*sheet, cell, {&picture, nullptr}, TSizing::Stretch, {});
    // The filter reaches three pixels; at the picture's edges it has only one side to weigh.
    for (int y = 0; y < 86; ++y) {
        for (int x = 3; x < 77; ++x) {
            const TColor pixel = sheet->Canvas().Pixel(x, y);
            // The average of black and white is 127.5, so 128 with a tolerance of 3 allows for
            // filter rounding; red equal to blue shows the result is grey.
            ASSERT_NEAR(GetRValue(pixel), 128, 3) << x << ", " << y;
            ASSERT_EQ(GetRValue(pixel), GetBValue(pixel));
        }
    }
}

// An 8-bit alpha bitmap holding 255 - alpha, as pictures are loaded.
void MakeAlpha(TBitmap& alpha, int width, int height, const std::vector<std::uint8_t>& alphas) {
    // Row-major: alphas[y * width + x] is the alpha of pixel (x, y), and the vector must hold
    // width x height values.
    alpha.SetPixelFormat(pf8bit);
    alpha.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha.ScanLine(y)[x] = static_cast<std::uint8_t>(255 - alphas[static_cast<std::size_t>(y * width + x)]);
}

// Alpha compositing with rounding: colour 10 over background red 30 at alpha 200 gives (2000 +
// 1650 + 127) / 255 = 14.
std::uint8_t Over(std::uint8_t colour, std::uint8_t under, int alpha) {
    return static_cast<std::uint8_t>((colour * alpha + under * (255 - alpha) + 127) / 255);
}

TEST(PaintCell, AlphaBelowHalfIsTheTransparentColourAndTheRestIsCompositedOverTheBackground) {
    const TColor colour = RGB(10, 200, 100);
    // Alpha 0, just below and at half, partly and fully opaque; the last pixel has the
    // transparent colour itself under full alpha.
    const std::vector<std::uint8_t> alphas = {0, 127, 128, 200, 255, 255};
    TBitmap picture;
    MakePicture(picture, 6, 1, colour);
    picture.Canvas().SetPixel(5, 0, kKey);
    TBitmap alpha;
    MakeAlpha(alpha, 6, 1, alphas);
    for (const TColor transColor : {kKey, clNone}) {
        SCOPED_TRACE(transColor == clNone ? "no transparent colour" : "transparent colour");
        const TRect cell = CellAt(0, 0, 6, 1);
        auto sheet = SheetAround(cell);
        PaintCell(*sheet, cell, {&picture, &alpha}, TSizing::Fit, {transColor, kBackground});
        // Alpha 0 and 127 count as transparent, so those pixels become the transparent colour, or
        // the background when it is clNone.
        const TColor hidden = transColor != clNone ? transColor : kBackground;
        auto over = [&](int a) {
            return RGB(Over(10, GetRValue(kBackground), a), Over(200, GetGValue(kBackground), a),
                       Over(100, GetBValue(kBackground), a));
        };
        EXPECT_EQ(sheet->Canvas().Pixel(0, 0), hidden);
        EXPECT_EQ(sheet->Canvas().Pixel(1, 0), hidden);
        // Alpha 128 and 200 are blended over kBackground in both runs, never over the transparent
        // colour.
        EXPECT_EQ(sheet->Canvas().Pixel(2, 0), over(128));
        EXPECT_EQ(sheet->Canvas().Pixel(3, 0), over(200));
        EXPECT_EQ(sheet->Canvas().Pixel(4, 0), colour);
        // Opaque and of the transparent colour: moved to its neighbour, blue one step down.
        EXPECT_EQ(sheet->Canvas().Pixel(5, 0), transColor != clNone ? RGB(255, 0, 254) : kKey);
    }
}

// A 32 x 32 icon, a disc of colour in a transparent square whose hidden colour is black,
// enlarged into an 80 x 86 cell.
TEST(PaintCell, AnIconsTransparentPixelsBecomeExactlyTheTransparentColourAndItsOpaqueOnesNever) {
    TBitmap picture;
    MakePicture(picture, 32, 32, clBlack);
    // Alphas start at 0, so everything outside the radius-10 disc around (16, 16) is fully
    // transparent over black.
    std::vector<std::uint8_t> alphas(32 * 32, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int dx = x - 16;
            const int dy = y - 16;
            if (dx * dx + dy * dy > 100) continue;
            alphas[static_cast<std::size_t>(y * 32 + x)] = 255;
            // Some of the disc has the transparent colour itself.
            picture.Canvas().SetPixel(x, y, (x + y) % 5 == 0 ? kKey : PatternColour(x, y));
        }
    }
    TBitmap alpha;
    MakeAlpha(alpha, 32, 32, alphas);
    for (const TSizing sizing : {TSizing::Fit, TSizing::PixelArt}) {
        SCOPED_TRACE(Name(sizing));
        const TRect cell = CellAt(0, 0, 80, 86);
        auto sheet = SheetAround(cell);
        PaintCell(*sheet, cell, {&picture, &alpha}, sizing, {kKey, clWhite});
        // The scale is the content width divided by 32: 2.5 under Fit and 2 under PixelArt.
        const TCellLayout layout = LayOutPicture(32, 32, 80, 86, sizing);
        const double scale = double(layout.content.Width()) / 32;
        for (int y = 0; y < 86; ++y) {
            for (int x = 0; x < 80; ++x) {
                const TColor pixel = sheet->Canvas().Pixel(x, y);
                ASSERT_NE(pixel, clBlack) << "the colour under transparent pixels never shows: " << x << ", " << y;
                // The pixel's place in the picture, from the disc's centre (that of pixel 16); the
                // disc ends at 10.5 and resampling reaches 2 pixels further.
                const double sx = (x - layout.content.Left + 0.5) / scale - 16.5;
                const double sy = (y - layout.content.Top + 0.5) / scale - 16.5;
                const double distance = sx * sx + sy * sy;
                // Beyond 13 the pixel must be exactly kKey, with nothing of the disc or the black
                // beneath mixed in; within 8 it must never be kKey, even where the disc pixel
                // itself was kKey.
                if (distance > 13 * 13) {
                    ASSERT_EQ(pixel, kKey) << "transparent: " << x << ", " << y;
                }
                if (distance < 8 * 8) {
                    ASSERT_NE(pixel, kKey) << "opaque: " << x << ", " << y;
                }
            }
        }
    }
}

// A picture without alpha is transparent where it has its own transparent colour or the sheet's.
TEST(PaintCell, APictureWithoutAlphaIsTransparentWhereItHasItsOwnOrTheSheetsTransparentColour) {
    const TColor own = RGB(0, 255, 0);
    TBitmap picture;
    MakePicture(picture, 3, 1, kPictureColour);
    picture.Canvas().SetPixel(0, 0, own);
    picture.Canvas().SetPixel(1, 0, kKey);
    // The picture's own transparent colour, declared through its transparency settings, ends up as
    // the sheet's kKey, just as the sheet's own transparent colour does.
    picture.SetTransparentColor(own);
    picture.SetTransparent(true);
    const TRect cell = CellAt(0, 0, 3, 1);
    auto sheet = SheetAround(cell);
    PaintCell(*sheet, cell, {&picture, nullptr}, TSizing::Fit, {kKey, kBackground});
    EXPECT_EQ(sheet->Canvas().Pixel(0, 0), kKey);
    EXPECT_EQ(sheet->Canvas().Pixel(1, 0), kKey);
    EXPECT_EQ(sheet->Canvas().Pixel(2, 0), kPictureColour);
}

TEST(NudgedOffTransparent, MovesBlueOneStepTowardsTheMiddle) {
    // Red and green stay; blue moves one step towards the middle: 255 to 254, 0 to 1, 127 to 128
    // and 128 to 127.
    EXPECT_EQ(NudgedOffTransparent(RGB(255, 0, 255)), RGB(255, 0, 254));
    EXPECT_EQ(NudgedOffTransparent(RGB(0, 255, 0)), RGB(0, 255, 1));
    EXPECT_EQ(NudgedOffTransparent(RGB(9, 9, 127)), RGB(9, 9, 128));
    EXPECT_EQ(NudgedOffTransparent(RGB(9, 9, 128)), RGB(9, 9, 127));
}

}  // namespace
}  // namespace norvaldi
