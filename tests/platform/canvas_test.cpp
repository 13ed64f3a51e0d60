/*
 * Checks the bitmap canvas through its public calls: brush fills, single pixel reads and writes,
 * copies and stretches between pixel formats, clipping at every edge of both bitmaps, and
 * transparent draws. Every check reads colours back through Pixel or PixelsOf, so a conversion in
 * a format passes only if the colour read back is the one expected. Bitmaps come from MakeBitmap
 * and FillPattern. The clipping tests compare each copy against ExpectedCopy, which rebuilds the
 * destination pixel by pixel from the replication rule, before CopyRect runs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/bitmap_fixtures.h"

namespace norvaldi {
namespace {

using testing::DistinctPalette;
using testing::FillPattern;
using testing::MakeBitmap;
using testing::PixelsOf;

// Formats a rectangle as "(Left,Top)-(Right,Bottom)" for failure messages; {1, 0, 6, 3} gives
// "(1,0)-(6,3)".
std::string Describe(const TRect& r) {
    return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + ")-(" + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom) + ")";
}

// Runs once per pixel format, so the white brush and black must both read back unchanged in every
// depth, 1-bit included.
TEST(Canvas, FillRectUsesTheBrushAndClipsToTheBitmap) {
    for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        TBitmap bitmap;
        MakeBitmap(bitmap, format, 9, 4);
        // Clipped to the 9 x 4 bitmap, this rectangle covers columns 0 to 2 and rows 1 to 3, which
        // is exactly the white area the loop below expects.
        bitmap.Canvas().FillRect({-5, 1, 3, 100});  // default brush: white
        bitmap.Canvas().BrushColor = clBlack;
        // Right is -1, so not one column of the bitmap lies inside; even with the widest Top and
        // Bottom, every pixel must keep its earlier colour.
        bitmap.Canvas().FillRect({INT_MIN, INT_MIN, -1, INT_MAX});  // wholly outside
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x)
                EXPECT_EQ(bitmap.Canvas().Pixel(x, y), x < 3 && y >= 1 ? clWhite : clBlack) << format;
    }
}

// A 24-bit bitmap still carries the palette given to MakeBitmap, and a PaletteIndex brush must
// resolve through it to the RGB of entry 4.
TEST(Canvas, FillRectWithAPaletteIndexColourUsesThatEntry) {
    TBitmap bitmap;
    const HPALETTE palette = DistinctPalette(6);
    MakeBitmap(bitmap, pf24bit, 2, 1, palette);
    bitmap.Canvas().BrushColor = PaletteIndex(4);
    bitmap.Canvas().FillRect({0, 0, 2, 1});
    const TPaletteEntry& four = palette->Entries()[4];
    EXPECT_EQ(bitmap.Canvas().Pixel(1, 0), RGB(four.peRed, four.peGreen, four.peBlue));
}

// Reads outside the bitmap must give clNone, and writes there must change nothing; PixelsOf before
// and after compares the whole bitmap.
TEST(Canvas, PixelOutsideTheBitmapIsNoneAndSettingItDoesNothing) {
    TBitmap bitmap;
    MakeBitmap(bitmap, pf4bit, 3, 3);
    const std::vector<TColor> before = PixelsOf(bitmap);
    // One point past each of the four edges, then one with extreme coordinates on both axes.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 3}, {INT_MIN, INT_MAX}}) {
        EXPECT_EQ(bitmap.Canvas().Pixel(x, y), clNone);
        bitmap.Canvas().SetPixel(x, y, clWhite);
    }
    EXPECT_EQ(PixelsOf(bitmap), before);
}

// Traced with the sum of channel differences: RGB(101, 0, 0) is 101 from black and 99 from (200,
// 0, 0), so entry 3 wins; RGB(190, 10, 0) is 200 from black and 20 from (200, 0, 0), again entry
// 3.
TEST(Canvas, CopiesIntoAPaletteBitmapTakeTheNearestEntry) {
    // Entry 2 repeats entry 0: the first of equal entries wins.
    const TPaletteEntry entries[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}, {200, 0, 0, 0}};
    struct Case {
        TColor color;
        std::uint8_t index;
    };
    const Case cases[] = {
        {RGB(0, 0, 0), 0},    {RGB(160, 160, 160), 1},  // 480 from black, 285 from white, 360 from (200, 0, 0)
        {RGB(190, 10, 0), 3}, {RGB(100, 0, 0), 0},      // 100 from black and from (200, 0, 0): the first stays
        {RGB(101, 0, 0), 3},
    };
    // Each case builds fresh bitmaps, so an index left over from an earlier case cannot hide a
    // wrong one.
    for (const Case& c : cases) {
        TBitmap source;
        MakeBitmap(source, pf24bit, 1, 1);
        source.Canvas().SetPixel(0, 0, c.color);
        TBitmap dest;
        MakeBitmap(dest, pf8bit, 1, 1, CreatePalette(entries, 4));
        dest.Canvas().CopyRect({0, 0, 1, 1}, source, {0, 0, 1, 1});
        // The destination is 8-bit, so the first byte of its scan line is the palette index chosen
        // for pixel 0.
        EXPECT_EQ(dest.ScanLine(0)[0], c.index) << std::hex << c.color;
    }
}

// Each field widens by shifting left and filling the freed low bits with its own top bits. Red 1
// of 5 bits gives (1 << 3) | (1 >> 2) = 8 and green 1 of 6 bits gives (1 << 2) | (1 >> 4) = 4; red
// 16 gives 128 | 4 = 132 and green 32 gives 128 | 2 = 130.
TEST(Canvas, SixteenBitPixelsWidenByRepeatingTheirTopBits) {
    struct Case {
        TPixelFormat format;
        std::uint16_t pixel;
        TColor color;
    };
    const Case cases[] = {
        {pf16bit, 0x0000, RGB(0, 0, 0)},
        {pf16bit, 0xFFFF, RGB(255, 255, 255)},
        {pf16bit, (1 << 11) | (1 << 5) | 1, RGB(8, 4, 8)},
        {pf16bit, (16 << 11) | (32 << 5) | 16, RGB(132, 130, 132)},
        {pf15bit, 0x7FFF, RGB(255, 255, 255)},
        {pf15bit, (16 << 10) | (1 << 5) | 31, RGB(132, 8, 255)},
    };
    for (const Case& c : cases) {
        TBitmap source;
        MakeBitmap(source, c.format, 2, 1);
        // Writes pixel 1, two bytes per pixel starting at byte 2, low byte first; pixel 0 keeps
        // whatever MakeBitmap put there.
        source.ScanLine(0)[2] = static_cast<std::uint8_t>(c.pixel);
        source.ScanLine(0)[3] = static_cast<std::uint8_t>(c.pixel >> 8);
        TBitmap dest;
        MakeBitmap(dest, pf24bit, 2, 1);
        dest.Canvas().CopyRect({0, 0, 2, 1}, source, {0, 0, 2, 1});
        // Pixel 1 of the 24-bit destination starts at byte 3 and is stored blue, green, red.
        const std::uint8_t* bgr = dest.ScanLine(0) + 3;
        EXPECT_EQ(RGB(bgr[2], bgr[1], bgr[0]), c.color) << std::hex << c.pixel;
    }
}

// Each channel keeps only its top bits: red 0x17 = 23 becomes 23 >> 3 = 2, blue 0x08 becomes 1,
// and green 0xFF becomes 63 in six bits or 31 in five.
TEST(Canvas, TwentyFourBitPixelsNarrowBySixteenBitTruncation) {
    TBitmap source;
    MakeBitmap(source, pf24bit, 1, 1);
    source.Canvas().SetPixel(0, 0, RGB(0x17, 0xFF, 0x08));
    TBitmap dest16;
    MakeBitmap(dest16, pf16bit, 1, 1);
    dest16.Canvas().CopyRect({0, 0, 1, 1}, source, {0, 0, 1, 1});
    // The two bytes are read back little-endian to rebuild the 16-bit pixel.
    EXPECT_EQ(dest16.ScanLine(0)[0] | (dest16.ScanLine(0)[1] << 8), (2 << 11) | (63 << 5) | 1);
    TBitmap dest15;
    MakeBitmap(dest15, pf15bit, 1, 1);
    dest15.Canvas().CopyRect({0, 0, 1, 1}, source, {0, 0, 1, 1});
    EXPECT_EQ(dest15.ScanLine(0)[0] | (dest15.ScanLine(0)[1] << 8), (2 << 10) | (31 << 5) | 1);
}

// Where a copy of sourceRect onto destRect lands, by the replication rule: destination pixel
// (destRect.Left + dx, destRect.Top + dy) takes the source pixel (sourceRect.Left + dx * sw / dw, ...).
std::vector<TColor> ExpectedCopy(TBitmap& dest, const TRect& destRect, TBitmap& source, const TRect& sourceRect) {
    std::vector<TColor> expected = PixelsOf(dest);
    // The widths are taken in 64 bits because a rectangle from INT_MIN to INT_MAX is 2^32 - 1
    // wide, which does not fit in int.
    const std::int64_t dw = std::int64_t{destRect.Right} - destRect.Left;
    const std::int64_t dh = std::int64_t{destRect.Bottom} - destRect.Top;
    const std::int64_t sw = std::int64_t{sourceRect.Right} - sourceRect.Left;
    const std::int64_t sh = std::int64_t{sourceRect.Bottom} - sourceRect.Top;
    // A reversed or empty rectangle on either side copies nothing, so the expected destination is
    // the one before the copy.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return expected;
    for (int y = 0; y < dest.Height(); ++y)
        for (int x = 0; x < dest.Width(); ++x) {
            const std::int64_t dx = x - std::int64_t{destRect.Left};
            const std::int64_t dy = y - std::int64_t{destRect.Top};
            if (dx < 0 || dy < 0 || dx >= dw || dy >= dh) continue;
            // Integer division rounds down. For a 2-wide source stretched onto 6 destination
            // pixels, dx = 4 gives 4 * 2 / 6 = 1, so columns 3 to 5 take source column 1.
            const std::int64_t sx = sourceRect.Left + dx * sw / dw;
            const std::int64_t sy = sourceRect.Top + dy * sh / dh;
            // A destination pixel whose source pixel lies outside the source bitmap keeps its old
            // colour rather than taking any fill.
            if (sx < 0 || sy < 0 || sx >= source.Width() || sy >= source.Height()) continue;
            expected[static_cast<std::size_t>(y * dest.Width() + x)] =
                source.Canvas().Pixel(static_cast<int>(sx), static_cast<int>(sy));
        }
    return expected;
}

struct ClipCase {
    TRect dest;
    TRect source;
};

// Destination 6 x 5, source 5 x 4: every edge of each can be crossed.
const ClipCase kClipCases[] = {
    {{0, 0, 5, 4}, {0, 0, 5, 4}},              // all of the source
    {{-2, 1, 3, 5}, {0, 0, 5, 4}},             // past the destination's left edge
    {{3, 1, 8, 5}, {0, 0, 5, 4}},              // right edge
    {{1, -3, 6, 1}, {0, 0, 5, 4}},             // top edge
    {{1, 3, 6, 7}, {0, 0, 5, 4}},              // bottom edge
    {{0, 0, 4, 3}, {-2, 0, 2, 3}},             // source rectangle past the source's left edge
    {{0, 0, 4, 3}, {3, 1, 7, 4}},              // right edge
    {{1, 1, 4, 4}, {0, -2, 3, 1}},             // top edge
    {{1, 1, 4, 4}, {1, 2, 4, 5}},              // bottom edge
    {{-1, -1, 7, 6}, {-1, -1, 7, 6}},          // past every edge of both
    {{-3, -3, 2, 2}, {3, 2, 8, 7}},            // both cut, at opposite corners
    {{5, 0, 1, 4}, {0, 0, 4, 4}},              // reversed destination
    {{0, 0, 4, 4}, {4, 0, 0, 4}},              // reversed source
    {{2, 2, 2, 4}, {0, 0, 2, 2}},              // empty destination
    {{0, 0, 2, 2}, {1, 1, 1, 1}},              // empty source
    {{1000, 1000, 1005, 1004}, {0, 0, 5, 4}},  // far outside the destination
    {{0, 0, 5, 4}, {-1000, 0, -995, 4}},       // far outside the source
    {{INT_MIN, INT_MIN, INT_MIN + 5, INT_MIN + 4}, {0, 0, 5, 4}},
    {{0, 0, 5, 4}, {INT_MAX - 5, INT_MAX - 4, INT_MAX, INT_MAX}},
    // stretched
    {{0, 0, 6, 5}, {0, 0, 2, 2}},                          // enlarged
    {{1, 0, 3, 5}, {0, 0, 5, 4}},                          // reduced across
    {{-4, -1, 9, 7}, {1, 1, 4, 3}},                        // enlarged past every destination edge
    {{0, 0, 6, 5}, {-2, -1, 3, 4}},                        // enlarged, partly outside the source
    {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 5, 4}},  // widest possible destination
    {{0, 0, 6, 5}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},  // widest possible source
};

// Every clip case runs in every format with the same format on both sides, so clipping is checked
// apart from colour conversion.
TEST(Canvas, CopyRectClipsToBothBitmapsInEveryFormat) {
    for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        for (const ClipCase& c : kClipCases) {
            TBitmap source;
            MakeBitmap(source, format, 5, 4);
            FillPattern(source);
            TBitmap dest;
            MakeBitmap(dest, format, 6, 5);
            FillPattern(dest, 1);
            // The expected pixels are computed before CopyRect changes the destination, because
            // ExpectedCopy starts from its current pixels.
            const std::vector<TColor> expected = ExpectedCopy(dest, c.dest, source, c.source);
            dest.Canvas().CopyRect(c.dest, source, c.source);
            EXPECT_EQ(PixelsOf(dest), expected) << format << " " << Describe(c.dest) << " <- " << Describe(c.source);
        }
    }
}

// The source is an 8-bit palette bitmap and the destination is 32-bit, so each copied pixel must
// arrive as the exact RGB of its palette entry.
TEST(Canvas, CopyRectClipsAcrossFormats) {
    for (const ClipCase& c : kClipCases) {
        TBitmap source;
        MakeBitmap(source, pf8bit, 5, 4, DistinctPalette(7));
        FillPattern(source);
        TBitmap dest;
        MakeBitmap(dest, pf32bit, 6, 5);
        FillPattern(dest);
        const std::vector<TColor> expected = ExpectedCopy(dest, c.dest, source, c.source);
        dest.Canvas().CopyRect(c.dest, source, c.source);
        EXPECT_EQ(PixelsOf(dest), expected) << Describe(c.dest) << " <- " << Describe(c.source);
    }
}

// A 2 x 2 source on a 4 x 4 destination maps column dx to dx * 2 / 4: columns 0 and 1 take source
// column 0, and columns 2 and 3 take column 1. Rows behave the same way, which gives the AABB /
// CCDD layout below.
TEST(Canvas, StretchingReplicatesPixelsExactly) {
    constexpr TColor A = RGB(10, 0, 0), B = RGB(20, 0, 0), C = RGB(30, 0, 0), D = RGB(40, 0, 0);
    struct Case {
        int sourceWidth;
        int sourceHeight;
        TRect dest;
        std::vector<TColor> expected;  // the destination, which is dest's size at (0, 0)
    };
    const Case cases[] = {
        {2, 2, {0, 0, 4, 4}, {A, A, B, B, A, A, B, B, C, C, D, D, C, C, D, D}},
        {2, 1, {0, 0, 5, 1}, {A, A, A, B, B}},  // 0, 2/5, 4/5 | 6/5, 8/5
        {3, 1, {0, 0, 2, 1}, {A, B}},           // 0, 3/2
        {4, 1, {0, 0, 3, 1}, {A, B, C}},        // 0, 4/3, 8/3
        {4, 1, {0, 0, 1, 1}, {A}},
        {1, 3, {0, 0, 1, 2}, {A, B}},  // rows: 0, 3/2
    };
    for (const Case& c : cases) {
        TBitmap source;
        MakeBitmap(source, pf24bit, c.sourceWidth, c.sourceHeight);
        const TColor colors[] = {A, B, C, D};
        // Source pixels are numbered in row order, so pixel i takes colours[i]; no case has more
        // than four pixels.
        for (int i = 0; i < c.sourceWidth * c.sourceHeight; ++i)
            source.Canvas().SetPixel(i % c.sourceWidth, i / c.sourceWidth, colors[i]);
        TBitmap dest;
        // Every dest rectangle starts at (0, 0), so Right and Bottom are also the destination's
        // width and height.
        MakeBitmap(dest, pf24bit, c.dest.Right, c.dest.Bottom);
        dest.Canvas().StretchDraw(c.dest, source);
        EXPECT_EQ(PixelsOf(dest), c.expected) << c.sourceWidth << "x" << c.sourceHeight << " -> " << Describe(c.dest);
    }
}

TEST(Canvas, TheWidestDestinationTakesTheSourcePixelItsOffsetNames) {
    // Destination pixel 0 lies 2^31 pixels into a rectangle 2^32 - 1 wide over a source 4 wide:
    // 2^31 * 4 / (2^32 - 1) rounds down to 2, and so do its neighbours.
    TBitmap source;
    MakeBitmap(source, pf24bit, 4, 4);
    FillPattern(source);
    TBitmap dest;
    MakeBitmap(dest, pf24bit, 3, 3);
    // The same rectangle also covers the other eight destination pixels, whose offsets lie within
    // two of 2^31, so all nine round to source pixel (2, 2).
    dest.Canvas().CopyRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, source, {0, 0, 4, 4});
    EXPECT_EQ(PixelsOf(dest), std::vector<TColor>(9, source.Canvas().Pixel(2, 2)));
}

// Shifts the picture one column right within the same bitmap; a copy that read pixels it had
// already written would smear column 0 across the row.
TEST(Canvas, CopyOntoItselfReadsThePixelsAsTheyWereBefore) {
    TBitmap bitmap;
    MakeBitmap(bitmap, pf24bit, 6, 3);
    FillPattern(bitmap);
    TBitmap before;
    // The expectation is computed from an untouched copy made with Assign, because the bitmap
    // itself changes during the copy.
    before.Assign(&bitmap);
    const std::vector<TColor> expected = ExpectedCopy(bitmap, {1, 0, 6, 3}, before, {0, 0, 5, 3});
    bitmap.Canvas().CopyRect({1, 0, 6, 3}, bitmap, {0, 0, 5, 3});
    EXPECT_EQ(PixelsOf(bitmap), expected);
}

// Transparent draws: source 3 x 1 drawn at (1, 0) on a 5 x 1 destination of colour `under`.
struct TransparentCase {
    const char* name;
    TPixelFormat format;
    std::vector<TColor> pixels;         // set through SetPixel
    std::vector<std::uint8_t> indices;  // or, for an 8-bit source, written to the scan line
    bool transparent;
    TColor transparentColor;
    // One flag per source pixel: true means the destination must show that pixel's colour, false
    // means it keeps the colour underneath.
    std::vector<bool> drawn;
};

// "palette index" makes only index 2 transparent although entry 0 has the same colour; "palette
// rgb" matches kRed, so indices 0 and 2 both vanish. "index on 24 bits" resolves PaletteIndex(2)
// to entry 2's colour, which is kRed, so the red pixels vanish; index 9 lies past the three
// entries and hides nothing.
TEST(Canvas, TransparentDrawLeavesPixelsOfTheTransparentColour) {
    constexpr TColor kMagenta = RGB(255, 0, 255);
    constexpr TColor kRed = RGB(200, 0, 0);
    // Entries 0 and 2 have the same colour, so an index colour tells them apart and an RGB colour does not.
    const TPaletteEntry entries[] = {{200, 0, 0, 0}, {0, 0, 200, 0}, {200, 0, 0, 0}};
    const HPALETTE palette = CreatePalette(entries, 3);
    const TransparentCase cases[] = {
        {"rgb", pf24bit, {kMagenta, kRed, kMagenta}, {}, true, kMagenta, {false, true, false}},
        {"not transparent", pf24bit, {kMagenta, kRed, kMagenta}, {}, false, kMagenta, {true, true, true}},
        {"no colour set", pf24bit, {kMagenta, kRed, kMagenta}, {}, true, clNone, {true, true, true}},
        {"rgb of 16 bits", pf16bit, {kMagenta, kRed, kMagenta}, {}, true, kMagenta, {false, true, false}},
        {"palette index", pf8bit, {}, {0, 1, 2}, true, PaletteIndex(2), {true, true, false}},
        {"palette rgb", pf8bit, {}, {0, 1, 2}, true, kRed, {false, true, false}},
        {"index on 24 bits", pf24bit, {kRed, kMagenta, kRed}, {}, true, PaletteIndex(2), {false, true, false}},
        {"index past palette", pf8bit, {}, {0, 1, 2}, true, PaletteIndex(9), {true, true, true}},
    };
    constexpr TColor kUnder = RGB(1, 2, 3);
    for (const TransparentCase& c : cases) {
        TBitmap source;
        // Every source gets the same three-entry palette, so PaletteIndex colours can be resolved
        // even when the source is 24-bit or 16-bit.
        MakeBitmap(source, c.format, 3, 1, palette);
        for (std::size_t i = 0; i < c.pixels.size(); ++i) source.Canvas().SetPixel(static_cast<int>(i), 0, c.pixels[i]);
        for (std::size_t i = 0; i < c.indices.size(); ++i) source.ScanLine(0)[i] = c.indices[i];
        source.SetTransparent(c.transparent);
        source.SetTransparentColor(c.transparentColor);
        // The stretched draw targets a 3 x 1 rectangle for a 3 x 1 source, so both paths map pixel
        // i to destination column i + 1.
        for (bool stretched : {false, true}) {
            TBitmap dest;
            MakeBitmap(dest, pf24bit, 5, 1);
            dest.Canvas().BrushColor = kUnder;
            dest.Canvas().FillRect({0, 0, 5, 1});
            if (stretched)
                dest.Canvas().StretchDraw({1, 0, 4, 1}, source);
            else
                dest.Canvas().Draw(1, 0, source);
            for (int i = 0; i < 3; ++i) {
                // The expected colour is read from the source after any 16-bit rounding, so
                // kMagenta stored in 16 bits is compared as it reads back.
                const TColor expected = c.drawn[static_cast<std::size_t>(i)] ? source.Canvas().Pixel(i, 0) : kUnder;
                EXPECT_EQ(dest.Canvas().Pixel(i + 1, 0), expected)
                    << c.name << " pixel " << i << (stretched ? " stretched" : "");
            }
            // The columns on either side of the drawn area must keep the fill colour.
            EXPECT_EQ(dest.Canvas().Pixel(0, 0), kUnder);
            EXPECT_EQ(dest.Canvas().Pixel(4, 0), kUnder);
        }
    }
}

TEST(Canvas, CopyRectIgnoresTransparency) {
    TBitmap source;
    MakeBitmap(source, pf24bit, 2, 1);
    // The default white brush fills the source, and white is then made its transparent colour, so
    // a transparent draw would leave nothing; CopyRect must still copy both pixels.
    source.Canvas().FillRect({0, 0, 2, 1});
    source.SetTransparent(true);
    source.SetTransparentColor(clWhite);
    TBitmap dest;
    MakeBitmap(dest, pf24bit, 2, 1);
    dest.Canvas().CopyRect({0, 0, 2, 1}, source, {0, 0, 2, 1});
    EXPECT_EQ(PixelsOf(dest), std::vector<TColor>(2, clWhite));
}

// Drawing from an empty bitmap, drawing onto one, and filling one must not change the filled
// bitmap, and the empty bitmap must stay empty.
TEST(Canvas, EmptyBitmapsDrawAndTakeNothing) {
    TBitmap empty;
    TBitmap bitmap;
    MakeBitmap(bitmap, pf8bit, 2, 2);
    FillPattern(bitmap);
    const std::vector<TColor> before = PixelsOf(bitmap);
    bitmap.Canvas().Draw(0, 0, empty);
    bitmap.Canvas().StretchDraw({0, 0, 2, 2}, empty);
    empty.Canvas().Draw(0, 0, bitmap);
    empty.Canvas().FillRect({0, 0, 5, 5});
    EXPECT_EQ(PixelsOf(bitmap), before);
    EXPECT_TRUE(empty.Empty());
}

}  // namespace
}  // namespace norvaldi
