#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/palette.h"
#include "png/image.h"
#include "sheet/cell_fitting.h"
#include "sheet/sheet_families.h"

namespace norvaldi {

// A sheet composed from one picture per cell. The command line's compose and the icon tool's
// composer both compose through here, so that the same pictures and choices give the same sheet.

// One place for a picture: the family's kind of picture it takes, its number among the
// pictures of that kind (from 0), and its cell in the sheet.
struct TSheetSlot {
    std::size_t kind = 0;
    std::size_t index = 0;
    TRect cell;
};

// The slots of the family's sheet of this size, in the order compose fills them from its
// command line: every picture of the first kind, then every one of the second.
std::vector<TSheetSlot> SheetSlots(const TSheetFamilyInfo& family, TSheetSize size);

// A picture file read for a slot: its image and, when the file had alpha, the alpha beside it.
class TSlotPicture {
public:
    // Reads the PNG file; raises the reader's error when it cannot.
    explicit TSlotPicture(const std::string& fileName);
    TSlotPicture(const TSlotPicture&) = delete;
    TSlotPicture& operator=(const TSlotPicture&) = delete;

    const std::string& FileName() const { return fileName_; }
    const TBitmap& Image() const { return image_; }
    TCellPicture View() const;

private:
    std::string fileName_;
    TBitmap image_;
    TZYLPNG png_;  // decodes into image_ and keeps the alpha
};

// How the pictures are sized and coloured, with the command line's defaults.
struct TComposeChoices {
    TSizing sizing = TSizing::Fit;
    TCellColours colours;
    bool palette = false;                     // an 8-bit palette sheet
    int paletteColours = kMaxPaletteEntries;  // the most entries, 2 to 256
    bool dither = false;
};

// A composed sheet and the transparent colour value it is saved with: none, an RGB colour, or
// palette entry 0 for a palette sheet with a transparent colour.
struct TComposedSheet {
    std::unique_ptr<TBitmap> sheet;
    TColor transColor = clNone;
};

// The picture of a slot, or null for a slot left empty.
using TSlotPictureSource = std::function<std::shared_ptr<const TSlotPicture>(const TSheetSlot& slot)>;

// Composes a sheet of this size: each slot's picture painted into its cell as the choices say
// (PaintCell), the pictures asked for one at a time, so that a caller may read each only when
// it is painted. An empty slot shows what padding shows: the transparent colour when there is
// one, else the background colour. With choices.palette the sheet becomes a palette sheet:
// its own colours when they fit, else reduced to them (ReduceColours).
TComposedSheet ComposeSheet(std::span<const TSheetSlot> slots, TSheetSize size, const TComposeChoices& choices,
                            const TSlotPictureSource& pictureOf);

}  // namespace norvaldi
