/*
 * Holds the one table of handset families and the lookups over it. Each entry gives a family's
 * cursor grid, its two picture kinds with their options and cell functions, the sheet sizes it
 * takes, its tag kind and how it is saved. SheetFamilyInfo indexes the table by the enum value, so
 * the entries must stay in the enum's order. The A5503SA sizes are taken from the .sli layouts, so
 * every sheet it composes has arrangement bytes.
 */
#include "sheet/sheet_families.h"

#include <algorithm>
#include <string>

#include "platform/path.h"
#include "sheet/a5403ca_sheet.h"
#include "sheet/a5503sa_sheet.h"
#include "sheet/icon_sheet.h"
#include "sli/sli_format.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi {

namespace {

// A3012CA and A5403CA each take one fixed size, and their cell functions ignore the size they are
// given.
constexpr TSheetSize kA3012CASizes[] = {{a3012ca::kSheetWidth, a3012ca::kSheetHeight}};
constexpr TSheetSize kA5403CASizes[] = {{a5403ca::kSheetWidth, a5403ca::kSheetHeight}};
// One, five and nine icons: the sizes the .sli arrangement bytes tell apart.
constexpr auto kA5503SASizes = [] {
    // The array is built at compile time in the layouts' order: 320 x 86, 480 x 172, 480 x 258.
    std::array<TSheetSize, kSliSheetLayouts.size()> sizes{};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        sizes[i] = {static_cast<int>(kSliSheetLayouts[i].width), static_cast<int>(kSliSheetLayouts[i].height)};
    }
    return sizes;
}();

// The entries follow TSheetFamily's order: A3012CA, A5403CA, A5503SA.
const TSheetFamilyInfo kFamilies[] = {
    {TSheetFamily::A3012CA,
     "a3012ca",
     kMenuColumns,
     kMenuRows,
     {{{"--small", "", "small icon", [](int, int) { return a3012ca::SmallIconCells(); }},
       {"--big", "", "big icon", [](int, int) { return a3012ca::BigIconCells(); }}}},
     kA3012CASizes,
     kKindA3012CA,
     TSheetSaving::TaggedPng},
    {TSheetFamily::A5403CA,
     "a5403ca",
     kMenuColumns,
     kMenuRows,
     {{{"--base", "", "base screen", [](int, int) { return std::vector<TRect>{a5403ca::kBaseScreen}; }},
       {"--selected", "--sel", "selected icon", [](int, int) { return a5403ca::SelectedIconCells(); }}}},
     kA5403CASizes,
     kKindA5403CA,
     TSheetSaving::TaggedPng},
    {TSheetFamily::A5503SA,
     "a5503sa",
     a5503sa::kGridColumns,
     a5503sa::kGridRows,
     {{{"--normal", "", "normal picture", a5503sa::NormalPictureCells},
       {"--selected", "", "selected picture", a5503sa::SelectedPictureCells}}},
     kA5503SASizes,
     kKindAuto,
     TSheetSaving::SliOrPng},
};

}  // namespace

std::span<const TSheetFamilyInfo> SheetFamilies() { return kFamilies; }

// The enum value is used directly as the table index.
const TSheetFamilyInfo& SheetFamilyInfo(TSheetFamily family) { return kFamilies[static_cast<std::size_t>(family)]; }

const TSheetFamilyInfo* FindSheetFamily(std::string_view name) {
    // Table names are lower case, so the name is lowered before comparing; "A5503SA" finds
    // a5503sa.
    const std::string lower = LowerCase(name);
    // The projection compares each entry's name field with the lowered name.
    const auto known = std::ranges::find(kFamilies, std::string_view(lower), &TSheetFamilyInfo::name);
    return known == std::ranges::end(kFamilies) ? nullptr : &*known;
}

std::optional<TSheetFamily> FamilyOfSheetSize(int width, int height) {
    for (const TSheetFamilyInfo& family : kFamilies) {
        for (const TSheetSize& size : family.sizes) {
            // The first family in table order that has this exact width and height is returned.
            if (size.width == width && size.height == height) return family.family;
        }
    }
    return std::nullopt;
}

std::optional<TSheetSize> SheetSizeForCount(const TSheetFamilyInfo& family, std::size_t count) {
    // A family of one size has its sheet whatever the count; the count is checked against it.
    if (family.sizes.size() == 1) return family.sizes[0];
    for (const TSheetSize& size : family.sizes) {
        // This returns the first size, in the family's order, whose count of first-kind cells
        // equals count; when no size matches, the result is nothing.
        if (family.pictures[0].cells(size.width, size.height).size() == count) return size;
    }
    return std::nullopt;
}

}  // namespace norvaldi
