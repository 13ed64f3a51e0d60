// Composing a sheet one placement at a time, without a window.
#include "sheet/sheet_composer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "png/image.h"
#include "sheet/icon_sheet.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

// Canvas is only reached through a non-const bitmap, hence the cast for a read-only pixel lookup.
TColor PixelAt(const TBitmap& bitmap, int x, int y) { return const_cast<TBitmap&>(bitmap).Canvas().Pixel(x, y); }

// Each picture is a single-colour PNG written into the fixture's temporary directory and loaded
// back as a TSlotPicture from that file, so the composer works on real files.
class SheetComposerTest : public ::testing::Test {
protected:
    // A picture of one colour and the cell's size of the A3012CA small icons.
    std::shared_ptr<const TSlotPicture> Picture(TColor colour, int width = 38, int height = 25) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(width, height);
        bitmap.Canvas().BrushColor = colour;
        bitmap.Canvas().FillRect(TRect{0, 0, width, height});
        TZYLPNG png;
        png.SetImage(&bitmap);
        // The counter names the files p1.png, p2.png and so on, so each call writes a file of its
        // own.
        const std::string name = dir.File("p" + std::to_string(++written_) + ".png");
        png.SaveToFile(name);
        return std::make_shared<const TSlotPicture>(name);
    }

    testing::TempDir dir;

private:
    int written_ = 0;
};

TEST_F(SheetComposerTest, SlotsFollowComposesOrderAndTheSheetsLayout) {
    const TSheetComposer a3012ca(SheetFamilyInfo(TSheetFamily::A3012CA));
    // There are twenty-four slots. Slot 13 being index 1 of kind 1 means kind 0 fills slots 0 to
    // 11 and kind 1 starts at slot 12.
    ASSERT_EQ(a3012ca.Slots().size(), 24u);
    EXPECT_EQ(a3012ca.Slots()[13].kind, 1u);
    EXPECT_EQ(a3012ca.Slots()[13].index, 1u);
    EXPECT_EQ(a3012ca.Slots()[13].cell, (TRect{54, 100, 108, 137}));
    EXPECT_EQ(a3012ca.PlaceOf(13).column, 1);
    EXPECT_EQ(a3012ca.PlaceOf(13).row, 0);
    TSheetComposer a5503sa(SheetFamilyInfo(TSheetFamily::A5503SA));
    EXPECT_EQ(a5503sa.Size().width, 480);
    EXPECT_EQ(a5503sa.Size().height, 258);
    // Setting a smaller sheet size rebuilds the slots, leaving ten for this family.
    a5503sa.SetSize({480, 172});
    ASSERT_EQ(a5503sa.Slots().size(), 10u);
    // The cross: top, left, centre in the first row of cells, right and bottom in the second.
    EXPECT_EQ(a5503sa.PlaceOf(3).column, 0);
    EXPECT_EQ(a5503sa.PlaceOf(3).row, 1);
}

TEST_F(SheetComposerTest, ArrowsWalkFillOrderAcrossAndTheGridUpAndDown) {
    TSheetComposer composer(SheetFamilyInfo(TSheetFamily::A5403CA));
    const struct {
        std::size_t from;
        int key;
        std::size_t to;
    } moves[] = {{0, VK_LEFT, 12}, {12, VK_RIGHT, 0}, {0, VK_RIGHT, 1},  {1, VK_DOWN, 4}, {4, VK_UP, 1},
                 {1, VK_UP, 1},    {0, VK_DOWN, 0},   {12, VK_DOWN, 12}, {3, 'A', 3}};
    for (const auto& move : moves) {
        composer.SetCurrent(move.from);
        composer.MoveCurrent(move.key);
        EXPECT_EQ(composer.Current(), move.to) << move.from << " key " << move.key;
    }
}

TEST_F(SheetComposerTest, ThePreviewsCursorStandsWhereTheCurrentSlotsPictureShows) {
    const struct {
        TSheetFamily family;
        TSheetSize size;
        std::size_t slot;
        TMenuCursor cursor;
    } cases[] = {
        {TSheetFamily::A3012CA, {162, 248}, 4, {1, 1}},   // small icon 5
        {TSheetFamily::A3012CA, {162, 248}, 23, {2, 3}},  // big icon 12
        {TSheetFamily::A5403CA, {519, 371}, 0, {1, 1}},   // the base screen
        {TSheetFamily::A5403CA, {519, 371}, 3, {2, 0}},   // selected icon 3
        {TSheetFamily::A5503SA, {480, 172}, 8, {2, 1}},   // the cross's right icon, selected
        {TSheetFamily::A5503SA, {480, 172}, 3, {1, 1}},   // its normal picture: the cursor elsewhere
        {TSheetFamily::A5503SA, {480, 258}, 4, {0, 0}},   // the centre's normal picture
        {TSheetFamily::A5503SA, {320, 86}, 0, {0, 0}},    // the switch on the normal picture
        {TSheetFamily::A5503SA, {320, 86}, 1, {1, 1}},    // and on the selected one
    };
    for (const auto& c : cases) {
        TSheetComposer composer(SheetFamilyInfo(c.family));
        // The size is set before the slot, because the slots and their places change with the
        // sheet size.
        composer.SetSize(c.size);
        composer.SetCurrent(c.slot);
        EXPECT_EQ(composer.PreviewCursor(), c.cursor) << SheetFamilyInfo(c.family).name << " slot " << c.slot;
    }
}

TEST_F(SheetComposerTest, APlacementLeavesTheSlotsOfMissingPicturesAndIsTakenBackWhole) {
    TSheetComposer composer(SheetFamilyInfo(TSheetFamily::A3012CA));
    const auto red = Picture(RGB(255, 0, 0));
    const auto green = Picture(RGB(0, 255, 0));
    const auto blue = Picture(RGB(0, 0, 255));
    // Place fills consecutive slots from the given one. A null entry leaves its slot as it was, so
    // slot 1 keeps red while slots 0 and 2 take green and blue.
    composer.Place(1, {red});
    composer.Place(0, {green, nullptr, blue});
    EXPECT_EQ(composer.PictureOf(0), green);
    EXPECT_EQ(composer.PictureOf(1), red);
    EXPECT_EQ(composer.PictureOf(2), blue);
    composer.Empty(1);
    EXPECT_EQ(composer.PictureOf(1), nullptr);
    // Each Undo takes back one whole action. The first restores the emptied slot. The second takes
    // back the three-slot placement, emptying slots 0 and 2 but leaving red in 1. The third
    // removes the first placement.
    ASSERT_TRUE(composer.Undo());
    EXPECT_EQ(composer.PictureOf(1), red);
    ASSERT_TRUE(composer.Undo());
    EXPECT_EQ(composer.PictureOf(0), nullptr);
    EXPECT_EQ(composer.PictureOf(1), red);
    EXPECT_EQ(composer.PictureOf(2), nullptr);
    ASSERT_TRUE(composer.Undo());
    // With all three actions undone there is nothing left to take back, and Undo reports false.
    EXPECT_FALSE(composer.Undo());
}

TEST_F(SheetComposerTest, PicturesOutlastAChangeOfSheetSize) {
    TSheetComposer composer(SheetFamilyInfo(TSheetFamily::A5503SA));
    const auto picture = Picture(RGB(1, 2, 3), 80, 86);
    composer.Place(7, {picture});  // normal picture 8
    // This size keeps only two slots, yet the picture in slot 7 survives and comes back when the
    // larger size is set again.
    composer.SetSize({320, 86});
    EXPECT_EQ(composer.Slots().size(), 2u);
    composer.SetSize({480, 258});
    EXPECT_EQ(composer.PictureOf(7), picture);
}

TEST_F(SheetComposerTest, EmptySlotsShowTheTransparentColourElseTheBackground) {
    TSheetComposer composer(SheetFamilyInfo(TSheetFamily::A3012CA));
    composer.Place(0, {Picture(RGB(9, 9, 9))});
    composer.Choices.colours.background = RGB(200, 100, 50);
    const TComposedSheet plain = composer.Compose();
    // (5, 5) lies inside slot 0's cell and (40, 5) inside the empty cell beside it.
    EXPECT_EQ(PixelAt(*plain.sheet, 5, 5), RGB(9, 9, 9));
    EXPECT_EQ(PixelAt(*plain.sheet, 40, 5), RGB(200, 100, 50));
    // Once a transparent colour is chosen, empty cells take it instead of the background, and
    // Compose returns it along with the sheet.
    composer.Choices.colours.transColor = RGB(0, 255, 0);
    const TComposedSheet keyed = composer.Compose();
    EXPECT_EQ(keyed.transColor, RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(*keyed.sheet, 40, 5), RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(*keyed.sheet, 140, 5), RGB(200, 100, 50));  // beside the cells: the background
}

}  // namespace
}  // namespace norvaldi
