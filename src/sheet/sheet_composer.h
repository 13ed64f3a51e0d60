#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "sheet/icon_sheet.h"
#include "sheet/sheet_composition.h"
#include "sheet/sheet_families.h"

namespace norvaldi {

// Where a slot stands among the slots of its kind, laid out as the sheet lays out their cells.
struct TSlotPlace {
    int column = 0;
    int row = 0;
};

// A sheet being composed, one placement at a time, without a window: the slots of the family's
// sheet, the picture each holds, the current slot, and the placements that can be taken back.
class TSheetComposer {
public:
    // Starts with every slot empty on the family's largest sheet, the first slot current.
    explicit TSheetComposer(const TSheetFamilyInfo& family);

    const TSheetFamilyInfo& Family() const { return family_; }
    TSheetSize Size() const { return size_; }
    // Changes to another of the family's sheet sizes (the A5503SA sheets of 1, 5 and 9 icons).
    // Each kind's pictures stay with their numbers, so that going back shows them again.
    void SetSize(TSheetSize size);

    // The slots in the order compose fills them.
    const std::vector<TSheetSlot>& Slots() const { return slots_; }
    TSlotPlace PlaceOf(std::size_t slot) const { return places_[slot]; }
    std::shared_ptr<const TSlotPicture> PictureOf(std::size_t slot) const;

    std::size_t Current() const { return current_; }
    void SetCurrent(std::size_t slot);
    // The arrow keys (virtual key codes): left and right go to the slot before and after in
    // fill order, wrapping around; up and down to the slot above and below of the same kind,
    // where there is one. Other keys leave the current slot.
    void MoveCurrent(int key);

    // Where the page's cursor stands so that the preview shows the current slot's picture: on
    // the slot's menu cell; for the A3012CA and A5403CA base screen the page's cell after a
    // load; for an A5503SA normal picture off the icon, whose selected picture the cursor would
    // show instead.
    TMenuCursor PreviewCursor() const;

    // Puts pictures into the slots from first on, in fill order; those beyond the last slot are
    // left out, and a null one leaves its slot as it is. One placement, taken back by one Undo.
    void Place(std::size_t first, const std::vector<std::shared_ptr<const TSlotPicture>>& pictures);
    // Empties a slot; Undo takes that back too. An empty slot stays as it is.
    void Empty(std::size_t slot);
    // Takes back the last placement or emptying; false when there is none.
    bool Undo();

    TComposeChoices Choices;

    // The sheet the pictures and the choices make, as compose makes it.
    TComposedSheet Compose() const;

private:
    // A picture's home: its kind and number, which outlive a change of size.
    struct PictureKey {
        std::size_t kind;
        std::size_t index;
    };
    struct Change {
        PictureKey key;
        std::shared_ptr<const TSlotPicture> before;
    };

    void LayOutSlots();
    std::shared_ptr<const TSlotPicture>& PictureAt(PictureKey key);

    const TSheetFamilyInfo& family_;
    TSheetSize size_;
    std::vector<TSheetSlot> slots_;
    std::vector<TSlotPlace> places_;
    std::array<std::vector<std::shared_ptr<const TSlotPicture>>, kCellPictureKinds> pictures_;
    std::size_t current_ = 0;
    std::vector<std::vector<Change>> undo_;  // the last placement last
};

}  // namespace norvaldi
