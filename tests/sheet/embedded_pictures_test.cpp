/*
 * Checks the built-in pictures: the two menu screen styles and the cursor frame. Sizes and pixel
 * format are checked first. The cursor's bevel and white area are then read pixel by pixel.
 * LabelBox and kSoftKeyTop split each screen into label boxes, background and a soft-key bar, and
 * each part has its own test.
 */
#include "sheet/embedded_pictures.h"

#include <gtest/gtest.h>

#include <set>

namespace norvaldi {
namespace {

constexpr TColor kLightGrey = RGB(192, 192, 192);
constexpr TColor kDarkGrey = RGB(128, 128, 128);
// Rows from here to the bottom, 147 to 162 on the 163-high screens, form the soft-key bar.
constexpr int kSoftKeyTop = 147;

// A menu screen and the colours its background may have.
struct Screen {
    const char* name;
    void (*load)(TBitmap&);
    // Colours allowed everywhere above the bar outside the label boxes.
    std::set<TColor> background;
};

const Screen kScreens[] = {
    {"Standard", LoadStandardScreen, {clWhite, kLightGrey}},
    {"Abstract", LoadAbstractScreen, {clBlack, kDarkGrey}},
};

// Labels lie under the 38 x 25 small icons, which the window draws at (40c + 7, 36r).
TRect LabelBox(int column, int row) {
    // Column 2, row 3 gives the box from (87, 133) to (125, 143), still above the bar.
    const int left = 40 * column + 7;
    const int top = 36 * row + 25;
    return {left, top, left + 38, top + 10};
}

bool InAnyLabelBox(int x, int y) {
    // Four rows by three columns: the same twelve boxes that EveryLabelBoxHoldsALabel checks.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            const TRect box = LabelBox(column, row);
            if (x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom) return true;
        }
    }
    return false;
}

TEST(EmbeddedPictures, AreTwentyFourBitBitmapsOfTheirSizes) {
    struct Picture {
        void (*load)(TBitmap&);
        int width;
        int height;
    };
    for (const Picture& picture : {Picture{LoadStandardScreen, 132, 163}, Picture{LoadAbstractScreen, 132, 163},
                                   Picture{LoadCursorFrame, 58, 55}}) {
        TBitmap bitmap;
        picture.load(bitmap);
        EXPECT_EQ(bitmap.Width(), picture.width);
        EXPECT_EQ(bitmap.Height(), picture.height);
        EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    }
}

TEST(EmbeddedPictures, CursorIsABevelledFrameAroundAWhiteIconArea) {
    TBitmap cursor;
    LoadCursorFrame(cursor);
    TCanvas& canvas = cursor.Canvas();
    // Two-pixel rings of the 58 x 55 frame: light grey along the top and left, dark grey along the
    // bottom and right.
    for (int ring = 0; ring < 2; ++ring) {
        SCOPED_TRACE(ring);
        // The corners are left out: there the light and dark edges meet.
        for (int x = 2; x < 56; ++x) {
            EXPECT_EQ(canvas.Pixel(x, ring), kLightGrey) << x;
            EXPECT_EQ(canvas.Pixel(x, 54 - ring), kDarkGrey) << x;
        }
        for (int y = 2; y < 53; ++y) {
            EXPECT_EQ(canvas.Pixel(ring, y), kLightGrey) << y;
            EXPECT_EQ(canvas.Pixel(57 - ring, y), kDarkGrey) << y;
        }
    }
    // Inside the rings, rows 2 to 38 must be white; the rows below them are not checked.
    for (int y = 2; y < 39; ++y) {
        for (int x = 2; x < 56; ++x) ASSERT_EQ(canvas.Pixel(x, y), clWhite) << x << "," << y;
    }
}

// Nothing of a label strays outside its box: everywhere else above the soft-key bar is
// background, and the background uses both of its colours.
TEST(EmbeddedPictures, ScreensAreBackgroundOutsideTheLabelsAndTheBar) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        TBitmap bitmap;
        screen.load(bitmap);
        std::set<TColor> seen;
        for (int y = 0; y < kSoftKeyTop; ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                // Label boxes are skipped, since their text may use any colour.
                if (InAnyLabelBox(x, y)) continue;
                const TColor color = bitmap.Canvas().Pixel(x, y);
                ASSERT_TRUE(screen.background.contains(color)) << x << "," << y << ": " << std::hex << color;
                seen.insert(color);
            }
        }
        EXPECT_EQ(seen, screen.background);
    }
}

TEST(EmbeddedPictures, EveryLabelBoxHoldsALabel) {
    for (const Screen& screen : kScreens) {
        TBitmap bitmap;
        screen.load(bitmap);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 3; ++column) {
                const TRect box = LabelBox(column, row);
                int labelPixels = 0;
                // A box passes if any of its pixels lies outside the background colours.
                for (int y = box.Top; y < box.Bottom; ++y) {
                    for (int x = box.Left; x < box.Right; ++x)
                        labelPixels += screen.background.contains(bitmap.Canvas().Pixel(x, y)) ? 0 : 1;
                }
                EXPECT_GT(labelPixels, 0) << screen.name << " column " << column << " row " << row;
            }
        }
    }
}

// Both styles share one soft-key bar, and it carries labels, not just a fill.
TEST(EmbeddedPictures, ScreensShareASoftKeyBarWithLabels) {
    TBitmap standard;
    TBitmap abstract;
    LoadStandardScreen(standard);
    LoadAbstractScreen(abstract);
    std::set<TColor> barColors;
    for (int y = kSoftKeyTop; y < standard.Height(); ++y) {
        for (int x = 0; x < standard.Width(); ++x) {
            // The bar's rows must match pixel for pixel between the two styles.
            ASSERT_EQ(standard.Canvas().Pixel(x, y), abstract.Canvas().Pixel(x, y)) << x << "," << y;
            barColors.insert(standard.Canvas().Pixel(x, y));
        }
    }
    EXPECT_TRUE(barColors.contains(clWhite));
    // Two or more colours with white among them is what counts as labels here.
    EXPECT_GE(barColors.size(), 2u);
}

}  // namespace
}  // namespace norvaldi
