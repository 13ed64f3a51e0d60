/*
 * Tests the table of sheet families. Each family lists its sheet sizes and its picture kinds, and
 * each kind computes its cell rectangles from a sheet's width and height. FamilyOfSheetSize maps a
 * size back to its family, and SheetSizeForCount picks a size from how many first pictures there
 * are. FindSheetFamily and IsNamedBy match family and option names.
 */
#include "sheet/sheet_families.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace norvaldi {
namespace {

TEST(SheetFamilies, EveryCellOfEverySheetSizeLiesInTheSheetAndNoTwoOverlap) {
    for (const TSheetFamilyInfo& family : SheetFamilies()) {
        for (const TSheetSize& size : family.sizes) {
            SCOPED_TRACE(std::string(family.name) + " " + std::to_string(size.width) + " x " +
                         std::to_string(size.height));
            // Every size must lead back to its own family, so no two families share a sheet size.
            EXPECT_EQ(FamilyOfSheetSize(size.width, size.height), family.family);
            // Each pixel of each cell goes into this set, so a failed insert means two cells
            // overlap.
            std::set<std::pair<int, int>> covered;
            for (const TCellPictureKind& kind : family.pictures) {
                const std::vector<TRect> cells = kind.cells(size.width, size.height);
                EXPECT_FALSE(cells.empty()) << kind.option;
                for (const TRect& cell : cells) {
                    EXPECT_TRUE(cell.Left >= 0 && cell.Top >= 0 && cell.Right <= size.width &&
                                cell.Bottom <= size.height);
                    for (int y = cell.Top; y < cell.Bottom; ++y)
                        for (int x = cell.Left; x < cell.Right; ++x)
                            ASSERT_TRUE(covered.insert({x, y}).second) << x << ", " << y;
                }
            }
        }
    }
}

TEST(SheetFamilies, TheSheetForACountOfFirstPictures) {
    const TSheetFamilyInfo& a5503sa = SheetFamilyInfo(TSheetFamily::A5503SA);
    struct Case {
        std::size_t count;
        std::optional<std::pair<int, int>> size;
    };
    // For A5503SA, counts of 1, 5 and 9 pick its three sizes, while 2 and 0 match none of them.
    for (const Case& c : {Case{1, {{320, 86}}}, Case{5, {{480, 172}}}, Case{9, {{480, 258}}}, Case{2, std::nullopt},
                          Case{0, std::nullopt}}) {
        const std::optional<TSheetSize> size = SheetSizeForCount(a5503sa, c.count);
        EXPECT_EQ(size.has_value(), c.size.has_value()) << c.count;
        if (size && c.size) {
            EXPECT_EQ(std::make_pair(size->width, size->height), *c.size) << c.count;
        }
    }
    // A family of one sheet size has it whatever the count, which is then checked against it.
    const std::optional<TSheetSize> a3012ca = SheetSizeForCount(SheetFamilyInfo(TSheetFamily::A3012CA), 3);
    ASSERT_TRUE(a3012ca.has_value());
    EXPECT_EQ(std::make_pair(a3012ca->width, a3012ca->height), std::make_pair(162, 248));
}

TEST(SheetFamilies, NamesInAnyCaseAndTheSelectedIconsOlderSpelling) {
    ASSERT_NE(FindSheetFamily("A5403CA"), nullptr);
    EXPECT_EQ(FindSheetFamily("A5403CA")->family, TSheetFamily::A5403CA);
    EXPECT_EQ(FindSheetFamily("a9999"), nullptr);
    // pictures[1] of A5403CA is its selected-icon kind, which answers to both option spellings.
    const TCellPictureKind& selected = SheetFamilyInfo(TSheetFamily::A5403CA).pictures[1];
    EXPECT_TRUE(selected.IsNamedBy("--selected"));
    EXPECT_TRUE(selected.IsNamedBy("--sel"));
    // An empty name matches no kind.
    EXPECT_FALSE(SheetFamilyInfo(TSheetFamily::A3012CA).pictures[0].IsNamedBy(""));
}

}  // namespace
}  // namespace norvaldi
