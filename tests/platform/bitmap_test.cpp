/*
 * Exercises TBitmap across its pixel formats: padded row sizes, bounds on ScanLine, resizing that
 * keeps overlapping pixels, size limits that raise EOutOfResources and change nothing, grey
 * default palettes, conversion between formats through RGB, deep copies with Assign, and when
 * OnChange fires. The fixture helpers fill a bitmap with colours its format holds exactly and read
 * every pixel back in row order. A before-and-after comparison therefore covers each pixel. Each
 * case builds a fresh bitmap, so state never passes between cases.
 */
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "platform/bitmap_fixtures.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace norvaldi {
namespace {

using testing::DistinctPalette;
using testing::FillPattern;
using testing::MakeBitmap;
using testing::PixelsOf;

// The formats that the per-format loops below run through, pfDevice and pfCustom included.
constexpr TPixelFormat kAllFormats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice, pfCustom};

TEST(Bitmap, NewBitmapIsEmptyInTheDeviceFormatWithoutTransparency) {
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.PixelFormat(), pfDevice);
    EXPECT_FALSE(bitmap.Transparent());
    EXPECT_EQ(bitmap.TransparentColor(), clNone);
    EXPECT_EQ(bitmap.Palette(), nullptr);
    bitmap.SetWidth(5);
    EXPECT_TRUE(bitmap.Empty());  // no height yet
    bitmap.SetHeight(2);
    EXPECT_FALSE(bitmap.Empty());
    // A device row of 5 pixels at 3 bytes each is 15 bytes, padded to 16.
    EXPECT_EQ(bitmap.LineSize(), 16);  // stored as 24 bits
}

TEST(Bitmap, RowsArePaddedToFourBytesAndLieTopDown) {
    struct Case {
        TPixelFormat format;
        int width;
        int lineSize;
    };
    // A row takes width * bits rounded up to whole 32-bit words. For example, 33 pixels at 1 bit
    // need 5 bytes, padded to 8, and 5 pixels at 24 bits need 15, padded to 16. The pfCustom row
    // of 3 pixels takes 8 bytes, as pf15bit does.
    const Case cases[] = {{pf1bit, 1, 4},   {pf1bit, 33, 8},  {pf4bit, 10, 8},  {pf8bit, 5, 8},
                          {pf15bit, 3, 8},  {pf16bit, 2, 4},  {pf24bit, 3, 12}, {pf24bit, 5, 16},
                          {pf32bit, 3, 12}, {pfDevice, 1, 4}, {pfCustom, 3, 8}};
    for (const Case& c : cases) {
        TBitmap bitmap;
        MakeBitmap(bitmap, c.format, c.width, 3);
        EXPECT_EQ(bitmap.LineSize(), c.lineSize) << c.format << " " << c.width;
        // Row 1 starts lineSize bytes after row 0, so the rows are stored top-down and back to
        // back.
        EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), c.lineSize);
        EXPECT_EQ(bitmap.ScanLine(2) - bitmap.ScanLine(1), c.lineSize);
    }
}

TEST(Bitmap, ScanLineOutsideTheBitmapRaises) {
    TBitmap bitmap;
    EXPECT_THROW(bitmap.ScanLine(0), EInvalidGraphic);
    bitmap.SetSize(2, 2);
    // A negative row, row 2 of a two-row bitmap and both int extremes all raise.
    for (int row : {-1, 2, INT_MAX, INT_MIN}) EXPECT_THROW(bitmap.ScanLine(row), EInvalidGraphic) << row;
}

TEST(Bitmap, SizeChangesKeepThePixelsThatFitAndClearNewOnes) {
    for (TPixelFormat format : kAllFormats) {
        TBitmap bitmap;
        MakeBitmap(bitmap, format, 13, 5);
        FillPattern(bitmap);
        const std::vector<TColor> before = PixelsOf(bitmap);
        // The colour a freshly sized 1x1 bitmap of this format reads as, which every newly added
        // pixel must show.
        const TColor zero = [&] {
            TBitmap blank;
            MakeBitmap(blank, format, 1, 1);
            return blank.Canvas().Pixel(0, 0);
        }();
        // Shrinking across a byte of a 1- or 4-bit row and growing again must not bring back
        // the pixels that were cut off.
        bitmap.SetSize(5, 3);
        // Only the top-left 5x3 block may keep its old colours. The old pixels at x 5 to 12 were
        // cut off by the shrink and must read as zero once the bitmap grows again.
        bitmap.SetSize(14, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 14; ++x) {
                // before is in row order for width 13, so pixel (x, y) is before[y * 13 + x].
                const TColor expected = x < 5 && y < 3 ? before[static_cast<std::size_t>(y * 13 + x)] : zero;
                EXPECT_EQ(bitmap.Canvas().Pixel(x, y), expected) << format << " at " << x << "," << y;
            }
    }
}

TEST(Bitmap, NegativeSizesCountAsZero) {
    TBitmap bitmap;
    // The negative width becomes 0 while the height stays 4, and a zero width alone makes the
    // bitmap empty.
    bitmap.SetSize(-3, 4);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 4);
    EXPECT_TRUE(bitmap.Empty());
}

TEST(Bitmap, SizesPastTheLimitRaiseAndLeaveTheBitmapAsItWas) {
    struct Case {
        TPixelFormat format;
        int width;
        int height;
    };
    const Case cases[] = {
        {pf32bit, INT_MAX, 1},       // the row alone is too long
        {pf32bit, INT_MAX, 0},       // even with no rows
        {pf24bit, 65536, 65536},     // 12 GiB
        {pf1bit, INT_MAX, INT_MAX},  // would overflow 64 bits if multiplied carelessly
        {pf8bit, 65536, static_cast<int>(kMaxBitmapBytes / 65536) + 1},  // one row past the limit
        {pf8bit, INT_MAX, 1},  // padded, the row passes what an int counts, though within the limit
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        // A filled 3x2 bitmap and an OnChange counter show that a refused size leaves the size,
        // the pixels and the listeners untouched.
        MakeBitmap(bitmap, c.format, 3, 2);
        FillPattern(bitmap);
        const std::vector<TColor> before = PixelsOf(bitmap);
        int changes = 0;
        bitmap.OnChange = [&](TObject&) { ++changes; };
        EXPECT_THROW(bitmap.SetSize(c.width, c.height), EOutOfResources) << c.width << "x" << c.height;
        EXPECT_EQ(bitmap.Width(), 3);
        EXPECT_EQ(bitmap.Height(), 2);
        EXPECT_EQ(PixelsOf(bitmap), before);
        EXPECT_EQ(changes, 0);
    }
}

TEST(Bitmap, AFormatChangePastTheLimitRaisesAndLeavesTheBitmapAsItWas) {
    TBitmap bitmap;
    // A little past the limit as 32 bits, a 32nd of that as 1 bit (and untouched, so cheap).
    const int height = static_cast<int>(kMaxBitmapBytes / (65536 * 4)) + 1;
    MakeBitmap(bitmap, pf1bit, 65536, height);
    EXPECT_THROW(bitmap.SetPixelFormat(pf32bit), EOutOfResources);
    EXPECT_EQ(bitmap.PixelFormat(), pf1bit);
    // The row size still matches 1 bit per pixel: 65536 / 8 = 8192 bytes.
    EXPECT_EQ(bitmap.LineSize(), 8192);
}

TEST(Bitmap, PaletteFormatsGetGreyLevelsUntilGivenAPalette) {
    struct Case {
        TPixelFormat format;
        std::size_t levels;
        int step;
    };
    // The grey step is 255 / (levels - 1): 255 for 2 levels, 17 for 16 levels and 1 for 256
    // levels.
    for (const Case& c : {Case{pf1bit, 2, 255}, Case{pf4bit, 16, 17}, Case{pf8bit, 256, 1}}) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(c.format);
        ASSERT_NE(bitmap.Palette(), nullptr);
        const auto& entries = bitmap.Palette()->Entries();
        ASSERT_EQ(entries.size(), c.levels);
        for (std::size_t i = 0; i < c.levels; ++i) {
            EXPECT_EQ(entries[i].peRed, i * static_cast<std::size_t>(c.step));
            EXPECT_EQ(entries[i].peGreen, entries[i].peRed);
            EXPECT_EQ(entries[i].peBlue, entries[i].peRed);
        }
        bitmap.SetPalette(DistinctPalette(2));
        bitmap.SetPalette(nullptr);
        EXPECT_EQ(bitmap.Palette()->Entries().size(), c.levels) << "the null handle brings the grey levels back";
    }
}

TEST(Bitmap, SetPaletteSharesTheHandleAndKeepsPixelValues) {
    TBitmap bitmap;
    MakeBitmap(bitmap, pf8bit, 4, 1);
    // Writes raw index 7 into the byte of pixel 2. After the palette changes, the byte stays 7 and
    // the pixel reads as entry 7 of the new palette.
    bitmap.ScanLine(0)[2] = 7;
    const HPALETTE palette = DistinctPalette(8);
    bitmap.SetPalette(palette);
    EXPECT_EQ(bitmap.Palette(), palette);
    EXPECT_EQ(bitmap.ScanLine(0)[2], 7);
    const TPaletteEntry& seven = palette->Entries()[7];
    EXPECT_EQ(bitmap.Canvas().Pixel(2, 0), RGB(seven.peRed, seven.peGreen, seven.peBlue));
}

TEST(Bitmap, PixelIndexPastThePaletteReadsAsBlack) {
    TBitmap bitmap;
    MakeBitmap(bitmap, pf8bit, 1, 1, DistinctPalette(4));
    // Index 200 lies past the palette's 4 entries.
    bitmap.ScanLine(0)[0] = 200;
    EXPECT_EQ(bitmap.Canvas().Pixel(0, 0), clBlack);
}

TEST(Bitmap, FormatChangesConvertThroughRgb) {
    struct Case {
        TPixelFormat from;
        TColor color;
        TPixelFormat to;
        TColor expected;
    };
    // 5-6-5 keeps the top bits of each channel and widens them by repeating their top bits. Blue
    // 0x56 keeps 01010 and becomes 0x52, and in 15 bits green 0x34 keeps 00110 and becomes 0x31.
    // Likewise the grey 0x40 from 8 bits becomes 0x42, 0x41, 0x42 in 16 bits.
    const Case cases[] = {
        {pf24bit, RGB(0x12, 0x34, 0x56), pf16bit, RGB(0x10, 0x34, 0x52)},  // 5-6-5 truncated, then widened
        {pf24bit, RGB(0x12, 0x34, 0x56), pf15bit, RGB(0x10, 0x31, 0x52)},
        {pf24bit, RGB(0x12, 0x34, 0x56), pfCustom, RGB(0x10, 0x31, 0x52)},
        {pf24bit, RGB(0x12, 0x34, 0x56), pf32bit, RGB(0x12, 0x34, 0x56)},
        {pf32bit, RGB(0x12, 0x34, 0x56), pfDevice, RGB(0x12, 0x34, 0x56)},
        {pf24bit, RGB(0x80, 0x80, 0x81), pf8bit, RGB(0x80, 0x80, 0x80)},  // nearest grey level
        {pf24bit, RGB(0x80, 0x80, 0x81), pf4bit, RGB(0x88, 0x88, 0x88)},
        {pf24bit, RGB(0x90, 0x00, 0x00), pf1bit, RGB(0x00, 0x00, 0x00)},  // 144 from black, 621 from white
        {pf8bit, RGB(0x40, 0x40, 0x40), pf16bit, RGB(0x42, 0x41, 0x42)},
        {pf16bit, RGB(0xFF, 0xFF, 0xFF), pf24bit, RGB(0xFF, 0xFF, 0xFF)},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        MakeBitmap(bitmap, c.from, 3, 2);
        bitmap.Canvas().SetPixel(1, 1, c.color);
        bitmap.SetPixelFormat(c.to);
        EXPECT_EQ(bitmap.PixelFormat(), c.to);
        EXPECT_EQ(bitmap.Width(), 3);
        EXPECT_EQ(bitmap.Canvas().Pixel(1, 1), c.expected) << c.from << "->" << c.to;
    }
}

TEST(Bitmap, PaletteFormatKeepsAPaletteItCanIndex) {
    const HPALETTE small = DistinctPalette(16);
    TBitmap bitmap;
    MakeBitmap(bitmap, pf24bit, 2, 1, small);
    // Four bits index exactly 16 entries, so the 16-entry palette is kept.
    bitmap.SetPixelFormat(pf4bit);
    EXPECT_EQ(bitmap.Palette(), small);
    bitmap.SetPixelFormat(pf1bit);  // 16 entries do not fit 1 bit
    EXPECT_EQ(bitmap.Palette()->Entries().size(), 2u);
    // A format without indices drops the palette.
    bitmap.SetPixelFormat(pf24bit);
    EXPECT_EQ(bitmap.Palette(), nullptr);
}

TEST(Bitmap, AssignMakesADeepCopy) {
    TBitmap source;
    MakeBitmap(source, pf8bit, 5, 4, DistinctPalette(20));
    FillPattern(source);
    source.SetTransparent(true);
    source.SetTransparentColor(PaletteIndex(3));
    TBitmap copy;
    // Assign copies the pixels, the format, the palette handle itself and the transparency
    // settings.
    copy.Assign(&source);
    const std::vector<TColor> copied = PixelsOf(copy);
    EXPECT_EQ(copied, PixelsOf(source));
    EXPECT_EQ(copy.PixelFormat(), pf8bit);
    EXPECT_EQ(copy.Palette(), source.Palette());
    EXPECT_TRUE(copy.Transparent());
    EXPECT_EQ(copy.TransparentColor(), PaletteIndex(3));
    // Different scan line addresses show that the copy owns its own buffer, which the source's
    // later fill and resize must not reach.
    EXPECT_NE(copy.ScanLine(0), source.ScanLine(0));

    source.Canvas().FillRect({0, 0, 5, 4});
    source.SetSize(1, 1);
    EXPECT_EQ(PixelsOf(copy), copied);

    // Assigning null returns the copy to the state of a new bitmap.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(copy.PixelFormat(), pfDevice);
    EXPECT_EQ(copy.Palette(), nullptr);
    EXPECT_FALSE(copy.Transparent());
}

TEST(Bitmap, OnChangeFiresForChangesMadeThroughTheBitmap) {
    struct Case {
        const char* name;
        std::function<void(TBitmap&, TBitmap& other)> action;
        int changes;
    };
    // Only changes that alter the bitmap fire OnChange. Setting the same size or format, filling
    // or setting pixels outside the bitmap, and writing through ScanLine fire nothing. Assign
    // fires once, even from null.
    const Case cases[] = {
        {"width", [](TBitmap& b, TBitmap&) { b.SetWidth(5); }, 1},
        {"same size", [](TBitmap& b, TBitmap&) { b.SetSize(4, 3); }, 0},
        {"format", [](TBitmap& b, TBitmap&) { b.SetPixelFormat(pf16bit); }, 1},
        {"same format", [](TBitmap& b, TBitmap&) { b.SetPixelFormat(pf8bit); }, 0},
        {"palette", [](TBitmap& b, TBitmap&) { b.SetPalette(DistinctPalette(3)); }, 1},
        {"transparent", [](TBitmap& b, TBitmap&) { b.SetTransparent(true); }, 1},
        {"transparent colour", [](TBitmap& b, TBitmap&) { b.SetTransparentColor(clWhite); }, 1},
        {"assign", [](TBitmap& b, TBitmap& o) { b.Assign(&o); }, 1},
        {"assign nothing", [](TBitmap& b, TBitmap&) { b.Assign(nullptr); }, 1},
        {"fill",
         [](TBitmap& b, TBitmap&) {
             b.Canvas().FillRect({0, 0, 2, 2});
         },
         1},
        {"fill outside",
         [](TBitmap& b, TBitmap&) {
             b.Canvas().FillRect({10, 10, 20, 20});
         },
         0},
        {"copy",
         [](TBitmap& b, TBitmap& o) {
             b.Canvas().CopyRect({0, 0, 2, 2}, o, {0, 0, 2, 2});
         },
         1},
        {"draw", [](TBitmap& b, TBitmap& o) { b.Canvas().Draw(1, 1, o); }, 1},
        {"stretch draw",
         [](TBitmap& b, TBitmap& o) {
             b.Canvas().StretchDraw({0, 0, 4, 3}, o);
         },
         1},
        {"pixel", [](TBitmap& b, TBitmap&) { b.Canvas().SetPixel(1, 1, clBlack); }, 1},
        {"pixel outside", [](TBitmap& b, TBitmap&) { b.Canvas().SetPixel(-1, 1, clBlack); }, 0},
        {"scan line", [](TBitmap& b, TBitmap&) { b.ScanLine(0)[0] = 9; }, 0},
        {"load",
         [](TBitmap& b, TBitmap& o) {
             // Loading reads from where SaveToStream left the position, so the position is reset
             // to 0 first.
             TMemoryStream stream;
             o.SaveToStream(stream);
             stream.SetPosition(0);
             b.LoadFromStream(stream);
         },
         1},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        // An 8-bit 4x3 bitmap and a 24-bit 2x2 one; the "same size" and "same format" cases repeat
        // exactly these values.
        MakeBitmap(bitmap, pf8bit, 4, 3);
        TBitmap other;
        MakeBitmap(other, pf24bit, 2, 2);
        int changes = 0;
        // The handler also checks the sender, so each event must come from the bitmap that
        // changed.
        bitmap.OnChange = [&](TObject& sender) {
            EXPECT_EQ(&sender, &bitmap);
            ++changes;
        };
        c.action(bitmap, other);
        EXPECT_EQ(changes, c.changes) << c.name;
    }
}

}  // namespace
}  // namespace norvaldi
