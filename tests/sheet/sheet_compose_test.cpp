/*
 * Tests ToPaletteSheet, which turns a 24-bit sheet into an 8-bit paletted copy with the same pixel
 * colours. The palette starts with the given leading colours, then adds the sheet's other colours
 * in the order they first appear, each once. colourCount says how many entries that makes, and the
 * result's sheet is null when the count goes over 256. MakeRow builds one-row sheets,
 * PaletteColors reads a palette back as colours, and Distinct makes any number of different
 * colours for the checks.
 */
#include "sheet/sheet_compose.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/palette.h"

namespace norvaldi {
namespace {

// Makes sheet a 24-bit sheet of one row, pixel i of colour colors[i].
void MakeRow(TBitmap& sheet, const std::vector<TColor>& colors) {
    sheet.SetPixelFormat(pf24bit);
    sheet.SetSize(static_cast<int>(colors.size()), 1);
    for (std::size_t i = 0; i < colors.size(); ++i) sheet.Canvas().SetPixel(static_cast<int>(i), 0, colors[i]);
}

// Asks for up to 256 entries; GetPaletteEntries returns how many it copied, so a two-colour
// palette gives a vector of two.
std::vector<TColor> PaletteColors(const TBitmap& bitmap) {
    std::vector<TPaletteEntry> entries(256);
    const int count = GetPaletteEntries(bitmap.Palette(), 0, 256, entries.data());
    std::vector<TColor> colors;
    for (int i = 0; i < count; ++i) {
        const TPaletteEntry& entry = entries[static_cast<std::size_t>(i)];
        colors.push_back(RGB(entry.peRed, entry.peGreen, entry.peBlue));
    }
    return colors;
}

std::vector<TColor> Distinct(int count) {
    std::vector<TColor> colors;
    for (int i = 0; i < count; ++i)
        colors.push_back(RGB(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 7));
    return colors;
}

TEST(ToPaletteSheet, ThePaletteHoldsTheLeadingColoursThenTheSheetsInOrderOfFirstAppearance) {
    const TColor red = RGB(255, 0, 0);
    const TColor green = RGB(0, 255, 0);
    const TColor key = RGB(1, 2, 3);
    struct Case {
        std::vector<TColor> pixels;
        std::vector<TColor> leading;
        std::vector<TColor> palette;
    };
    // In the last two cases a leading colour that also occurs in the sheet takes only one palette
    // entry, at the front.
    const std::vector<Case> cases = {
        {{green, red, green, red}, {}, {green, red}},
        {{green, red, green}, {key}, {key, green, red}},
        {{green, red, key}, {key}, {key, green, red}},
        {{green, red}, {red}, {red, green}},
    };
    for (const Case& c : cases) {
        TBitmap sheet;
        MakeRow(sheet, c.pixels);
        const TPaletteSheet result = ToPaletteSheet(sheet, c.leading);
        ASSERT_NE(result.sheet, nullptr);
        EXPECT_EQ(result.colourCount, c.palette.size());
        EXPECT_EQ(result.sheet->PixelFormat(), pf8bit);
        EXPECT_EQ(PaletteColors(*result.sheet), c.palette);
        for (int x = 0; x < sheet.Width(); ++x)
            EXPECT_EQ(result.sheet->Canvas().Pixel(x, 0), sheet.Canvas().Pixel(x, 0));
    }
}

TEST(ToPaletteSheet, TwoHundredFiftySixColoursFitAndOneMoreDoesNot) {
    struct Case {
        int sheetColors;
        bool withLeading;  // a leading colour that no pixel has counts too
        bool fits;
    };
    // The limit counts leading and sheet colours together: 255 plus one leading colour is 256 and
    // fits, while 256 plus one is 257 and does not.
    const std::vector<Case> cases = {{256, false, true}, {257, false, false}, {255, true, true}, {256, true, false}};
    for (const Case& c : cases) {
        TBitmap sheet;
        MakeRow(sheet, Distinct(c.sheetColors));
        const std::vector<TColor> leading = c.withLeading ? std::vector<TColor>{RGB(9, 9, 9)} : std::vector<TColor>{};
        const TPaletteSheet result = ToPaletteSheet(sheet, leading);
        // The count is reported even when the sheet is refused.
        EXPECT_EQ(result.colourCount, static_cast<std::size_t>(c.sheetColors + (c.withLeading ? 1 : 0)));
        EXPECT_EQ(result.sheet != nullptr, c.fits) << c.sheetColors << (c.withLeading ? " and a leading one" : "");
        if (!result.sheet) continue;
        for (int x = 0; x < sheet.Width(); ++x)
            ASSERT_EQ(result.sheet->Canvas().Pixel(x, 0), sheet.Canvas().Pixel(x, 0));
    }
}

}  // namespace
}  // namespace norvaldi
