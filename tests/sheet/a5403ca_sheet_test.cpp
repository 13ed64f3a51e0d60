/*
 * Checks how the a5403ca sheet code places and builds pictures: where each menu cell's selected
 * icon lies on the sheet and on the screen, how DrawPreview lays that icon over the sheet's screen
 * area, and how BuildOnePictureSheet, PhotographA3012CAPreview and ConvertA3012CASheet put a sheet
 * together from other pictures. Most tests fill bitmaps with PatternColor, so each compared pixel
 * shows which source position it came from. They then probe corners and a few inner points rather
 * than every pixel. AllCells yields cells row by row, the order the photograph test expects the
 * cursor painter to be called in.
 */
#include "sheet/a5403ca_sheet.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/palette.h"
#include "sheet/embedded_pictures.h"

namespace norvaldi {
namespace {

using a5403ca::kIconSize;

// Colours that tell every pixel of a picture apart, with a different tint per picture.
TColor PatternColor(int x, int y, int tint) {
    // Red and green hold the low eight bits of x and y, and blue adds the tint plus 2 per 256 of x
    // and 1 per 256 of y, so pixels of a picture up to 519 x 371 stay distinct. Example: (300, 10)
    // with tint 100 gives RGB(44, 10, 102).
    return RGB(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
               static_cast<std::uint8_t>(tint + (x >> 8) * 2 + (y >> 8)));
}

void FillPattern(TBitmap& bitmap, int width, int height, int tint) {
    // Each pixel holds its RGB value directly at 24 bits, so At reads back the exact pattern
    // colour.
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.Canvas().SetPixel(x, y, PatternColor(x, y, tint));
}

TColor At(TBitmap& bitmap, int x, int y) { return bitmap.Canvas().Pixel(x, y); }

// Row-major: every column of row 0 comes before row 1, and the photograph test compares the
// painter's calls against this order.
std::vector<TMenuCursor> AllCells() {
    std::vector<TMenuCursor> cells;
    for (int r = 0; r < kMenuRows; ++r)
        for (int c = 0; c < kMenuColumns; ++c) cells.push_back({c, r});
    return cells;
}

// Half-open rectangles: a Right equal to the other's Left only touches and does not count as
// overlap.
bool Overlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TEST(A5403CASheetGeometry, SelectedIconsFillTheIconAreaWithAPixelBetweenNeighbours) {
    // Icons are 92 pixels square with a one-pixel gap, so cell (c, r) starts at (241 + 93c, 93r).
    // For (2, 3) that is (427, 279) to (519, 371).
    EXPECT_EQ(a5403ca::SelectedIconRect({0, 0}), (TRect{241, 0, 333, 92}));
    EXPECT_EQ(a5403ca::SelectedIconRect({1, 1}), (TRect{334, 93, 426, 185}));
    EXPECT_EQ(a5403ca::SelectedIconRect({2, 3}), (TRect{427, 279, 519, 371}))
        << "the last one ends at the sheet's corner";
    // On the sheet no two icons may share a pixel. On the screen, column places start 69 apart (5,
    // 74, 143), less than the 92-pixel icon, so some pairs must overlap.
    int overlappingOnScreen = 0;
    for (TMenuCursor a : AllCells()) {
        for (TMenuCursor b : AllCells()) {
            if (a == b) continue;
            EXPECT_FALSE(Overlap(a5403ca::SelectedIconRect(a), a5403ca::SelectedIconRect(b)));
            overlappingOnScreen += Overlap(a5403ca::SelectedIconOnScreen(a), a5403ca::SelectedIconOnScreen(b)) ? 1 : 0;
        }
    }
    EXPECT_GT(overlappingOnScreen, 0) << "on the screen neighbouring icons overlap";
    EXPECT_EQ(a5403ca::SelectedIconOnScreen({1, 1}), (TRect{74, 88, 166, 180}));
    EXPECT_EQ(a5403ca::SelectedIconOnScreen({0, 2}), (TRect{5, 130, 97, 222}));
    EXPECT_EQ(a5403ca::SelectedIconOnScreen({2, 3}), (TRect{143, 191, 235, 283}));
}

TEST(A5403CAPreview, TheSheetWithTheSelectedIconOfTheCursorCellAtItsPlace) {
    TBitmap sheet;
    FillPattern(sheet, a5403ca::kSheetWidth, a5403ca::kSheetHeight, 0);
    for (TMenuCursor cell : AllCells()) {
        TBitmap screen;
        screen.SetSize(a5403ca::kScreenWidth, a5403ca::kScreenHeight);
        // Both probed corners at x 239 lie right of every icon place, whose rightmost ends at 235.
        a5403ca::DrawPreview(screen, sheet, -1, cell);
        const TRect icon = a5403ca::SelectedIconRect(cell);
        const TRect place = a5403ca::SelectedIconOnScreen(cell);
        // The icon's first and last pixels land on the place's corners, so the icon is copied at
        // its own size.
        EXPECT_EQ(At(screen, place.Left, place.Top), At(sheet, icon.Left, icon.Top));
        EXPECT_EQ(At(screen, place.Right - 1, place.Bottom - 1), At(sheet, icon.Right - 1, icon.Bottom - 1));
        EXPECT_EQ(At(screen, 239, 0), At(sheet, 239, 0)) << "outside the icon the screen is the sheet's";
        EXPECT_EQ(At(screen, 239, 319), At(sheet, 239, 319));
    }
}

TEST(A5403CAPreview, TheTransparentColourShowsWhatLiesBeneath) {
    TBitmap sheet;
    // Palette index 0 is the transparent colour. Index 1 fills the sheet, and cell (1, 1)'s icon
    // is all index 0 apart from one pixel of index 2. One base pixel at (5, 5) is also index 0.
    sheet.SetPixelFormat(pf8bit);
    std::vector<TPaletteEntry> entries(4);
    entries[0] = {0, 255, 0, 0};
    entries[1] = {10, 20, 30, 0};
    entries[2] = {200, 0, 0, 0};
    sheet.SetPalette(CreatePalette(entries.data(), 4));
    sheet.SetSize(a5403ca::kSheetWidth, a5403ca::kSheetHeight);
    for (int y = 0; y < sheet.Height(); ++y) std::fill_n(sheet.ScanLine(y), sheet.Width(), std::uint8_t{1});
    for (int y = 93; y < 185; ++y) std::fill_n(sheet.ScanLine(y) + 334, kIconSize, std::uint8_t{0});  // cell (1, 1)
    // Sheet (340, 100) is icon pixel (6, 7), which the preview puts at screen (80, 95).
    sheet.ScanLine(100)[340] = 2;
    sheet.ScanLine(5)[5] = 0;  // a base pixel of the transparent colour
    sheet.SetTransparent(true);
    sheet.SetTransparentColor(PaletteIndex(0));

    TBitmap screen;
    screen.SetSize(a5403ca::kScreenWidth, a5403ca::kScreenHeight);
    // A fill no picture uses, so pixels the preview leaves alone can be recognised.
    screen.Canvas().BrushColor = RGB(1, 2, 3);
    screen.Canvas().FillRect(TRect{0, 0, 240, 320});
    a5403ca::DrawPreview(screen, sheet, 0x01000000, {1, 1});
    // Screen (74, 88) is icon pixel (0, 0), index 0, so the base's index 1 colour at that screen
    // position shows.
    EXPECT_EQ(At(screen, 74, 88), RGB(10, 20, 30)) << "the icon's transparent pixels show the base";
    EXPECT_EQ(At(screen, 74 + 6, 88 + 7), RGB(200, 0, 0)) << "its other pixels are drawn";
    EXPECT_EQ(At(screen, 5, 5), RGB(1, 2, 3)) << "the base's transparent pixels leave the screen as it was";
}

// Base and selection are screen-sized patterns with tints 100 and 200, so no base pixel equals a
// selection pixel.
class A5403CAOnePictureSheet : public ::testing::Test {
protected:
    void SetUp() override {
        FillPattern(base, a5403ca::kScreenWidth, a5403ca::kScreenHeight, 100);
        FillPattern(selection, a5403ca::kScreenWidth, a5403ca::kScreenHeight, 200);
    }
    TBitmap base;
    TBitmap selection;
};

TEST_F(A5403CAOnePictureSheet, TheBaseAndTheSelectionUnderEveryIconWhiteElsewhere) {
    const auto sheet = a5403ca::BuildOnePictureSheet(base, selection);
    // 519 x 371 holds the 240 x 320 base at the left and the icon area ending at cell (2, 3)'s
    // corner.
    ASSERT_EQ(sheet->Width(), 519);
    ASSERT_EQ(sheet->Height(), 371);
    EXPECT_EQ(sheet->PixelFormat(), pf24bit);
    EXPECT_EQ(At(*sheet, 0, 0), At(base, 0, 0));
    EXPECT_EQ(At(*sheet, 239, 319), At(base, 239, 319));
    EXPECT_EQ(At(*sheet, 240, 10), clWhite) << "the column between the base and the icons";
    EXPECT_EQ(At(*sheet, 100, 330), clWhite) << "below the base";
    EXPECT_EQ(At(*sheet, 333, 10), clWhite) << "the gap between two icons";
    // The selected icon of every cell, built and previewed again, is the selection over the base.
    for (TMenuCursor cell : AllCells()) {
        TBitmap screen;
        screen.SetSize(a5403ca::kScreenWidth, a5403ca::kScreenHeight);
        a5403ca::DrawPreview(screen, *sheet, -1, cell);
        const TRect place = a5403ca::SelectedIconOnScreen(cell);
        // The screen pixels are compared with the selection at the same coordinates, so each built
        // icon must be the selection cut out at that cell's screen place.
        for (auto [x, y] :
             {std::pair{place.Left, place.Top}, {place.Right - 1, place.Bottom - 1}, {place.Left + 40, place.Top + 50}})
            EXPECT_EQ(At(screen, x, y), At(selection, x, y)) << cell.Col << "," << cell.Row;
        // One pixel left of the place still shows the base, since only the cursor cell's icon is
        // drawn.
        EXPECT_EQ(At(screen, place.Left - 1, place.Top), At(base, place.Left - 1, place.Top));
    }
}

TEST_F(A5403CAOnePictureSheet, AWideBaseShowsInTheGapsAndATransparentOneLeavesWhite) {
    // A sheet-sized base reaches past the screen area, so its own pixels can show in the column at
    // x 240 and in the gaps between icons.
    FillPattern(base, a5403ca::kSheetWidth, a5403ca::kSheetHeight, 100);
    base.Canvas().SetPixel(3, 4, RGB(9, 9, 9));
    base.SetTransparent(true);
    base.SetTransparentColor(RGB(9, 9, 9));
    const auto sheet = a5403ca::BuildOnePictureSheet(base, selection);
    EXPECT_EQ(At(*sheet, 240, 10), At(base, 240, 10));
    EXPECT_EQ(At(*sheet, 333, 10), At(base, 333, 10)) << "the gap between two icons keeps the base";
    // Sheet (241, 0) is cell (0, 0)'s first icon pixel, read from selection (5, 27), its screen
    // place.
    EXPECT_EQ(At(*sheet, 241, 0), At(selection, 5, 27)) << "the icon covers the base";
    EXPECT_EQ(At(*sheet, 3, 4), clWhite);
}

TEST_F(A5403CAOnePictureSheet, ASmallSelectionLeavesWhiteWhereItEnds) {
    // Shrinking the selection to 100 x 100 leaves icon pixels whose screen position falls outside
    // it with nothing to read.
    FillPattern(selection, 100, 100, 200);
    const auto sheet = a5403ca::BuildOnePictureSheet(base, selection);
    EXPECT_EQ(At(*sheet, 241, 0), At(selection, 5, 27));
    // Cell (1, 0) reads the selection from (74, 27): its column 26 would be selection column 100.
    EXPECT_EQ(At(*sheet, 334 + 25, 0), At(selection, 99, 27));
    EXPECT_EQ(At(*sheet, 334 + 26, 0), clWhite);
    EXPECT_EQ(At(*sheet, 241, 93 * 3), clWhite) << "cell (0, 3) lies below the selection";
}

TEST(A5403CAPalettedSheet, TakesTheBasePicturesFormatAndPalette) {
    TBitmap base;
    base.SetPixelFormat(pf8bit);
    std::vector<TPaletteEntry> entries(256);
    // Entry i is pure red of level i, and entry 255 is white, which the sheet's fill needs.
    for (int i = 0; i < 256; ++i) entries[i] = TPaletteEntry{static_cast<std::uint8_t>(i), 0, 0, 0};
    entries[255] = {255, 255, 255, 0};
    base.SetPalette(CreatePalette(entries.data(), 256));
    base.SetSize(10, 10);
    TBitmap selection;
    FillPattern(selection, 240, 320, 0);
    const auto sheet = a5403ca::BuildOnePictureSheet(base, selection);
    EXPECT_EQ(sheet->PixelFormat(), pf8bit);
    // Selection (5, 27) with tint 0 is RGB(5, 27, 0), and the 8-bit sheet shows palette entry 5's
    // colour for it.
    EXPECT_EQ(At(*sheet, 241, 0), RGB(5, 0, 0)) << "selection pixel (5, 27) in the base's palette";
    // The base is only 10 x 10, so (100, 100) is the fill.
    EXPECT_EQ(At(*sheet, 100, 100), clWhite);
}

// A cursor painter that marks the cursor picture with the cell it was asked for.
TColor CellMark(TMenuCursor cell) {
    // Red 10 + column and green 20 + row differ for every cell, so an icon enlarged after the
    // wrong cell's paint shows a different colour.
    return RGB(static_cast<std::uint8_t>(10 + cell.Col), static_cast<std::uint8_t>(20 + cell.Row), 99);
}

TEST(A3012CAPhotograph, TheEnlargedScreenCursorAndLabelsWhiteElsewhere) {
    TBitmap screen;
    FillPattern(screen, a3012ca::kScreenWidth, a3012ca::kScreenHeight, 50);
    TBitmap cursor;
    FillPattern(cursor, 58, 55, 0);
    std::vector<TMenuCursor> painted;
    // Each call records its cell and stamps that cell's mark into the cursor, which the icon built
    // right after it must show.
    auto paint = [&](TMenuCursor cell) {
        painted.push_back(cell);
        cursor.Canvas().SetPixel(30, 20, CellMark(cell));
    };
    const auto sheet = a5403ca::PhotographA3012CAPreview(screen, screen, cursor, paint);
    EXPECT_EQ(painted, AllCells()) << "row by row";
    ASSERT_EQ(sheet->Width(), 519);
    ASSERT_EQ(sheet->Height(), 371);
    // The base screen: 132 x 147 onto (0, 24) to (240, 264).
    EXPECT_EQ(At(*sheet, 0, 24), At(screen, 0, 0));
    // With 132 pixels enlarged to 240, each screen pixel covers about two sheet pixels, so (1, 25)
    // still maps to (0, 0).
    EXPECT_EQ(At(*sheet, 1, 25), At(screen, 0, 0));
    EXPECT_EQ(At(*sheet, 239, 263), At(screen, 131, 146));
    // 120 * 132 / 240 = 66, and 120 * 147 / 240 = 73.5, taken as 73.
    EXPECT_EQ(At(*sheet, 120, 144), At(screen, 66, 73));
    for (auto [x, y] : {std::pair{0, 0}, {239, 23}, {0, 264}, {239, 370}, {240, 100}, {333, 50}, {300, 92}})
        EXPECT_EQ(At(*sheet, x, y), clWhite) << x << "," << y;
    for (TMenuCursor cell : AllCells()) {
        const TRect icon = a5403ca::SelectedIconRect(cell);
        // The 58 x 55 cursor is enlarged to 92 x 92, so its corners land on the icon's corners.
        EXPECT_EQ(At(*sheet, icon.Left, icon.Top), At(cursor, 0, 0));
        EXPECT_EQ(At(*sheet, icon.Left + 91, icon.Top + 91), At(cursor, 57, 54));
        // Cursor pixel (30, 20) fills the icon's (48, 34) to (49, 35): 30 * 92 / 58 rounded up.
        EXPECT_EQ(At(*sheet, icon.Left + 48, icon.Top + 34), CellMark(cell)) << "the cursor painted for this cell";
        // The label strip (40c + 7, 36r + 25) to (40c + 46, 36r + 36), 39 x 11, onto 86 x 24.
        EXPECT_EQ(At(*sheet, icon.Left + 3, icon.Top + 65), At(screen, 40 * cell.Col + 7, 36 * cell.Row + 25));
        EXPECT_EQ(At(*sheet, icon.Left + 88, icon.Top + 88), At(screen, 40 * cell.Col + 45, 36 * cell.Row + 35));
        // Outside the label strip the cursor shows, read at scaled-down coordinates: 2 * 58 / 92 =
        // 1 and 65 * 55 / 92 = 38.
        EXPECT_EQ(At(*sheet, icon.Left + 2, icon.Top + 65), At(cursor, 2 * 58 / 92, 65 * 55 / 92))
            << "beside the label";
        EXPECT_EQ(At(*sheet, icon.Left + 3, icon.Top + 89), At(cursor, 3 * 58 / 92, 89 * 55 / 92)) << "below the label";
    }
}

TEST(A3012CAPhotograph, WithoutAWindowTheEmbeddedScreenAndCursorFrame) {
    TBitmap a3012Sheet;
    FillPattern(a3012Sheet, a3012ca::kSheetWidth, a3012ca::kSheetHeight, 0);
    using TScreenLoader = void (*)(TBitmap&);
    for (auto [load, name] :
         {std::pair<TScreenLoader, const char*>{LoadStandardScreen, "Standard"}, {LoadAbstractScreen, "Abstract"}}) {
        SCOPED_TRACE(name);
        TBitmap background;
        load(background);
        TBitmap frame;
        LoadCursorFrame(frame);
        // The same 519 x 371 layout, built from an a3012ca sheet, an embedded background and the
        // cursor frame instead of a photographed window.
        const auto sheet = a5403ca::ConvertA3012CASheet(a3012Sheet, -1, background, frame);
        // Screen (130, 140) lies beside the icons and above the soft-key bar: 130 * 240 / 132
        // rounded up is 237, 140 * 240 / 147 rounded up is 229.
        EXPECT_EQ(At(*sheet, 237, 24 + 229), At(background, 130, 140));
        // 7 * 240 / 132 = 12.7, rounded up to 13, and screen row 0 lands at sheet row 24.
        EXPECT_EQ(At(*sheet, 13, 24), At(a3012Sheet, 0, 0)) << "small icon (0, 0) stands at screen (7, 0)";
        EXPECT_EQ(At(*sheet, 241 + 4, 0), RGB(192, 192, 192)) << "the frame's light top edge";
        EXPECT_EQ(At(*sheet, 241 + 4, 91), RGB(128, 128, 128)) << "its dark bottom edge";
        // Cell (0, 0)'s big icon from sheet (0, 100), in the icon area at (2, 2) of the cursor:
        // icon pixel (10, 10) shows cursor pixel (6, 5), big icon pixel (4, 3).
        EXPECT_EQ(At(*sheet, 241 + 10, 10), At(a3012Sheet, 4, 103));
        // The label of cell (2, 3), enlarged from the background.
        EXPECT_EQ(At(*sheet, 427 + 3, 279 + 65), At(background, 87, 133));
    }
}

}  // namespace
}  // namespace norvaldi
