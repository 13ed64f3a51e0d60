#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"

namespace norvaldi {

// The handset families whose icon sheets the program builds, each described once: the command
// line, the previews and the icon tool read this table.

enum class TSheetFamily { A3012CA, A5403CA, A5503SA };

// How a finished sheet is saved.
enum class TSheetSaving {
    TaggedPng,  // a PNG file at level 9, tagged with the family's kind
    SliOrPng,   // packed into an .sli file, or an untagged PNG file
};

// One kind of picture a family's cells take, with the command-line option that supplies it.
struct TCellPictureKind {
    std::string_view option;  // the documented spelling: "--selected"
    std::string_view alias;   // an older spelling still taken ("--sel"), or empty
    std::string_view name;    // what one of them is, for messages: "selected icon"
    // The cells of a sheet of this size that take this picture, row by row.
    std::vector<TRect> (*cells)(int sheetWidth, int sheetHeight);

    bool IsNamedBy(std::string_view optionName) const {
        return optionName == option || (!alias.empty() && optionName == alias);
    }
};

struct TSheetSize {
    int width;
    int height;
};

constexpr std::size_t kCellPictureKinds = 2;

struct TSheetFamilyInfo {
    TSheetFamily family;
    std::string_view name;  // lower case: "a3012ca"
    int gridColumns;        // the grid the page's cursor moves over
    int gridRows;
    std::array<TCellPictureKind, kCellPictureKinds> pictures;
    std::span<const TSheetSize> sizes;  // the sheet sizes the handset takes
    std::uint8_t kind;                  // the tag kind of its sheets; kKindAuto: untagged
    TSheetSaving saving;
};

std::span<const TSheetFamilyInfo> SheetFamilies();
const TSheetFamilyInfo& SheetFamilyInfo(TSheetFamily family);
// The family a name gives, in any case; nothing for an unknown name.
const TSheetFamilyInfo* FindSheetFamily(std::string_view name);
// The family whose sheets have this size; nothing for any other size.
std::optional<TSheetFamily> FamilyOfSheetSize(int width, int height);
// The family's sheet that holds count pictures of the first kind; nothing when none does.
std::optional<TSheetSize> SheetSizeForCount(const TSheetFamilyInfo& family, std::size_t count);

}  // namespace norvaldi
