/*
 * Composes icon sheets. SheetSlots lists every cell of the first picture kind and then every cell
 * of the second, and ComposeSheet walks that list over a blank sheet in the background colour,
 * asking the caller for each slot's picture as it reaches the slot. A filled slot is painted from
 * the picture's image and alpha, and an empty slot gets the transparent colour. The palette step
 * runs last and may change the saved transparent value from an RGB colour to entry 0.
 */
#include "sheet/sheet_composition.h"

#include <utility>

#include "platform/stream.h"
#include "sheet/colour_quantizer.h"
#include "sheet/sheet_compose.h"

namespace norvaldi {

namespace {

// The sheet's own colours when they fit the palette asked for, else the colours it is reduced
// to; the transparent colour is entry 0 either way.
void MakePaletteSheet(const TComposeChoices& choices, TComposedSheet& composed) {
    const TColor transColor = choices.colours.transColor;
    std::vector<TColor> leading;
    if (transColor != clNone) leading.push_back(transColor);
    TPaletteSheet exact = ToPaletteSheet(*composed.sheet, leading);
    // The exact sheet is kept only when ToPaletteSheet returned one with no more colours than
    // asked; with paletteColours at 16, a sheet of 20 colours goes to ReduceColours instead.
    const bool fits = exact.sheet && exact.colourCount <= static_cast<std::size_t>(choices.paletteColours);
    composed.sheet = fits ? std::move(exact.sheet)
                          : ReduceColours(*composed.sheet, {choices.paletteColours, transColor, choices.dither});
    // The value changes only when there is a transparent colour to turn into an index; without one
    // it stays clNone.
    if (transColor != clNone) composed.transColor = PaletteIndex(0);
}

void PaintEmptyCell(TBitmap& sheet, const TRect& cell, const TCellColours& colours) {
    if (colours.transColor == clNone) return;  // the blank sheet has the background there already
    // Empty cells are filled with the transparent colour, so they read as transparent once saved.
    sheet.Canvas().BrushColor = colours.transColor;
    sheet.Canvas().FillRect(cell);
}

}  // namespace

std::vector<TSheetSlot> SheetSlots(const TSheetFamilyInfo& family, TSheetSize size) {
    std::vector<TSheetSlot> slots;
    for (std::size_t kind = 0; kind < family.pictures.size(); ++kind) {
        // The sheet size is passed because a family's cell list can depend on it.
        const std::vector<TRect> cells = family.pictures[kind].cells(size.width, size.height);
        // index restarts at 0 for each kind, so a slot is named by kind and index together.
        for (std::size_t index = 0; index < cells.size(); ++index) slots.push_back({kind, index, cells[index]});
    }
    return slots;
}

TSlotPicture::TSlotPicture(const std::string& fileName) : fileName_(fileName) {
    // The decoder is pointed at image_ before loading, so the file's pixels land in this object.
    png_.SetImage(&image_);
    // A file that cannot be opened or decoded throws out of the constructor, so no half-read
    // picture exists.
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    png_.LoadFromStream(stream);
}

// The alpha pointer is null when the PNG had no alpha, and the painter then uses the image alone.
TCellPicture TSlotPicture::View() const { return {&image_, png_.HasAlpha ? &png_.GetAlphaBitmap() : nullptr}; }

TComposedSheet ComposeSheet(std::span<const TSheetSlot> slots, TSheetSize size, const TComposeChoices& choices,
                            const TSlotPictureSource& pictureOf) {
    TComposedSheet composed{BlankSheet(size.width, size.height, choices.colours.background),
                            choices.colours.transColor};
    for (const TSheetSlot& slot : slots) {
        // pictureOf is called exactly once per slot, in the slots' order.
        const std::shared_ptr<const TSlotPicture> picture = pictureOf(slot);
        if (picture) {
            PaintCell(*composed.sheet, slot.cell, picture->View(), choices.sizing, choices.colours);
        } else {
            PaintEmptyCell(*composed.sheet, slot.cell, choices.colours);
        }
    }
    if (choices.palette) MakePaletteSheet(choices, composed);
    return composed;
}

}  // namespace norvaldi
