/*
 * Holds the pictures placed into a sheet family's slots and edits them with undo. pictures_ keeps
 * one picture pointer per cell of each kind, sized for the family's largest sheet, while slots_
 * maps each slot of the current size to a kind and index. places_ gives every slot its column and
 * row among the slots of its kind, which up and down moves use. Place and Empty push the pointers
 * they replace onto undo_, Undo restores the latest group, and Compose hands slots and pictures to
 * ComposeSheet.
 */
#include "sheet/sheet_composer.h"

#include <algorithm>
#include <utility>

#include "sheet/a5503sa_sheet.h"

namespace norvaldi {

namespace {

// The sheet of the family with the most cells.
TSheetSize LargestSize(const TSheetFamilyInfo& family) {
    // Compares by area, width times height; among equal areas max_element keeps the first.
    return *std::ranges::max_element(family.sizes, {}, [](const TSheetSize& size) { return size.width * size.height; });
}

// The distinct values, sorted: the columns or rows the cells of one kind stand in.
std::vector<int> Distinct(std::vector<int> values) {
    std::ranges::sort(values);
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

int IndexIn(const std::vector<int>& values, int value) {
    // values must be sorted and hold value, as Distinct gives them: lefts 40, 0, 40, 80 become 0,
    // 40, 80, and 80 has index 2.
    return static_cast<int>(std::ranges::lower_bound(values, value) - values.begin());
}

}  // namespace

TSheetComposer::TSheetComposer(const TSheetFamilyInfo& family) : family_(family), size_(LargestSize(family)) {
    for (std::size_t kind = 0; kind < kCellPictureKinds; ++kind) {
        // Sized once from the largest sheet; SetSize never resizes these, so pictures outside a
        // smaller layout are kept.
        pictures_[kind].resize(family.pictures[kind].cells(size_.width, size_.height).size());
    }
    LayOutSlots();
}

void TSheetComposer::SetSize(TSheetSize size) {
    size_ = size;
    LayOutSlots();
    // The cursor goes back to the first slot, since the old index may not exist in the new layout.
    current_ = 0;
}

void TSheetComposer::LayOutSlots() {
    slots_ = SheetSlots(family_, size_);
    places_.assign(slots_.size(), {});
    for (std::size_t kind = 0; kind < kCellPictureKinds; ++kind) {
        std::vector<int> lefts;
        std::vector<int> tops;
        for (const TSheetSlot& slot : slots_) {
            if (slot.kind != kind) continue;
            lefts.push_back(slot.cell.Left);
            tops.push_back(slot.cell.Top);
        }
        const std::vector<int> columns = Distinct(lefts);
        const std::vector<int> rows = Distinct(tops);
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].kind != kind) continue;
            // Columns and rows are ranked within each kind separately, so every kind forms its own
            // grid.
            places_[i] = {IndexIn(columns, slots_[i].cell.Left), IndexIn(rows, slots_[i].cell.Top)};
        }
    }
}

std::shared_ptr<const TSlotPicture>& TSheetComposer::PictureAt(PictureKey key) {
    return pictures_[key.kind][key.index];
}

std::shared_ptr<const TSlotPicture> TSheetComposer::PictureOf(std::size_t slot) const {
    return pictures_[slots_[slot].kind][slots_[slot].index];
}

void TSheetComposer::SetCurrent(std::size_t slot) {
    if (slot < slots_.size()) current_ = slot;
}

void TSheetComposer::MoveCurrent(int key) {
    const std::size_t count = slots_.size();
    // Left and right walk all slots in order, wrapping at either end; this needs at least one
    // slot.
    if (key == VK_LEFT) current_ = (current_ + count - 1) % count;
    if (key == VK_RIGHT) current_ = (current_ + 1) % count;
    if (key != VK_UP && key != VK_DOWN) return;
    const TSlotPlace here = places_[current_];
    const int row = here.row + (key == VK_DOWN ? 1 : -1);
    // Up and down go to the slot of the same kind in the same column one row away; past the top or
    // bottom row nothing matches and the cursor stays.
    for (std::size_t i = 0; i < count; ++i) {
        if (slots_[i].kind == slots_[current_].kind && places_[i].column == here.column && places_[i].row == row) {
            current_ = i;
            return;
        }
    }
}

TMenuCursor TSheetComposer::PreviewCursor() const {
    const TSheetSlot& slot = slots_[current_];
    if (family_.family != TSheetFamily::A5503SA) {
        // A kind with a picture per menu cell; the A5403CA base screen is one.
        const auto pictures = static_cast<std::size_t>(std::ranges::count(slots_, slot.kind, &TSheetSlot::kind));
        // slot.index picks the menu cell row by row, so index 4 is (1, 1); a kind with any other
        // number of pictures shows the centre cell.
        return pictures == kMenuCells.size() ? kMenuCells[slot.index] : kCursorAfterLoad;
    }
    const std::span<const a5503sa::TMenuPicture> icons = a5503sa::MenuPicturesOfSheet(size_.width, size_.height);
    // Kind 1 is the selected picture; for any other kind the cursor is put off the icon's own
    // position, on the centre cell or on (0, 0) when the icon is the centre one.
    const bool selected = slot.kind == 1;
    // The one-icon sheet's cursor is the switch between its pictures.
    if (a5503sa::IsOneIconSheet(size_.width, size_.height)) return selected ? kCursorAfterLoad : TMenuCursor{0, 0};
    const TMenuCursor position = icons[slot.index].position;
    if (selected) return position;
    return position == kCursorAfterLoad ? TMenuCursor{0, 0} : kCursorAfterLoad;
}

void TSheetComposer::Place(std::size_t first, const std::vector<std::shared_ptr<const TSlotPicture>>& pictures) {
    std::vector<Change> changes;
    for (std::size_t i = 0; i < pictures.size() && first + i < slots_.size(); ++i) {
        // Null entries are skipped, and pictures beyond the last slot are dropped.
        if (!pictures[i]) continue;
        const TSheetSlot& slot = slots_[first + i];
        const PictureKey key{slot.kind, slot.index};
        // std::exchange stores the new picture and returns the old one for undo.
        changes.push_back({key, std::exchange(PictureAt(key), pictures[i])});
    }
    // A call that changed nothing adds no undo step.
    if (!changes.empty()) undo_.push_back(std::move(changes));
}

void TSheetComposer::Empty(std::size_t slot) {
    // An out-of-range or already empty slot adds no undo step.
    if (slot >= slots_.size() || !PictureOf(slot)) return;
    const PictureKey key{slots_[slot].kind, slots_[slot].index};
    undo_.push_back({{key, std::exchange(PictureAt(key), nullptr)}});
}

bool TSheetComposer::Undo() {
    if (undo_.empty()) return false;
    // Restores every slot the step changed, so one Undo reverts a whole Place.
    for (Change& change : undo_.back()) PictureAt(change.key) = std::move(change.before);
    undo_.pop_back();
    return true;
}

TComposedSheet TSheetComposer::Compose() const {
    // Each slot's picture is looked up by its kind and index, and is null for a slot left empty.
    return ComposeSheet(slots_, size_, Choices,
                        [this](const TSheetSlot& slot) { return pictures_[slot.kind][slot.index]; });
}

}  // namespace norvaldi
