/*
 * Presents a growing list of file names to a TUniformListView as a Qt list model, while the view's
 * selection model holds which rows are selected. Each entry gets the next id at append time and
 * entries are only appended or erased, so entries_ stays sorted by id and rows can be found by
 * binary search. Work on several rows passes through runs of consecutive rows that Union sorts and
 * merges. A count per text width lets the view be told the widest name still in the list after
 * every append or removal.
 */
#include "app/file_list.h"

#include <algorithm>
#include <iterator>

#include <QItemSelectionModel>

#include "desktop/file_names.h"
#include "desktop/uniform_list_view.h"

namespace norvaldi {

// The model is parented to the view, so the view owns and destroys it.
TFileList::TFileList(TUniformListView& box) : QAbstractListModel(&box), box_(box) { box.setModel(this); }

int TFileList::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant TFileList::data(const QModelIndex& index, int role) const {
    // Only the display role is served; other roles and invalid indexes give an empty QVariant.
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    return Entry(index.row()).text;
}

bool TFileList::IsSelected(int row) const { return box_.selectionModel()->isSelected(index(row)); }

int TFileList::SelectedCount() const {
    int count = 0;
    // Counts rows of merged runs, so overlapping selection ranges are counted once: {2,4} and
    // {6,6} give 4.
    for (const TRowRun& run : SelectedRuns()) count += run.last - run.first + 1;
    return count;
}

// With ids 3, 5, 9: id 5 gives row 1, while the removed id 6 lands on row 2, whose id is 9, so the
// result is -1.
int TFileList::RowOf(std::uint64_t id) const {
    int row = FirstRowFrom(id);
    return row < rowCount() && Entry(row).id == id ? row : -1;
}

// The last row whose id is below id, or -1 if none is: with ids 3, 5, 9, id 6 gives 1.
int TFileList::LastRowBefore(std::uint64_t id) const { return FirstRowFrom(id) - 1; }

void TFileList::Append(const std::vector<std::string>& fileNames) {
    if (fileNames.empty()) return;
    int first = rowCount();
    int last = first + static_cast<int>(fileNames.size()) - 1;
    beginInsertRows(QModelIndex(), first, last);
    for (const std::string& fileName : fileNames) {
        QString text = QtFileName(fileName);
        int width = box_.TextWidth(text);
        CountTextWidth(width, 1);
        entries_.push_back({nextId_++, fileName, text, width});
    }
    endInsertRows();
    ShowWidestText();
    // The new rows are added to the selection; rows already selected stay selected.
    box_.selectionModel()->select(Selection({{first, last}}), QItemSelectionModel::Select);
}

void TFileList::RemoveSelected() { RemoveRuns(SelectedRuns()); }

void TFileList::Remove(const std::vector<std::uint64_t>& ids) { RemoveRuns(RowRunsOf(ids)); }

void TFileList::Deselect(const std::vector<std::uint64_t>& ids) {
    QItemSelection selection = Selection(RowRunsOf(ids));
    if (!selection.isEmpty()) box_.selectionModel()->select(selection, QItemSelectionModel::Deselect);
}

// Overlapping or touching runs merge: {5,6}, {1,2}, {3,3} become {1,3}, {5,6}, sorted by first
// row.
std::vector<TFileList::TRowRun> TFileList::Union(std::vector<TRowRun> runs) {
    std::sort(runs.begin(), runs.end(), [](const TRowRun& a, const TRowRun& b) { return a.first < b.first; });
    std::vector<TRowRun> joined;
    for (const TRowRun& run : runs) {
        if (!joined.empty() && run.first <= joined.back().last + 1) {
            joined.back().last = std::max(joined.back().last, run.last);
        } else {
            joined.push_back(run);
        }
    }
    return joined;
}

int TFileList::FirstRowFrom(std::uint64_t id) const {
    auto first = std::lower_bound(entries_.begin(), entries_.end(), id,
                                  [](const TFileEntry& entry, std::uint64_t wanted) { return entry.id < wanted; });
    return static_cast<int>(std::distance(entries_.begin(), first));
}

std::vector<TFileList::TRowRun> TFileList::RowRunsOf(const std::vector<std::uint64_t>& ids) const {
    std::vector<TRowRun> rows;
    for (std::uint64_t id : ids) {
        int row = RowOf(id);
        // Unknown ids are skipped, and a duplicate id merges into the same run.
        if (row >= 0) rows.push_back({row, row});
    }
    return Union(std::move(rows));
}

std::vector<TFileList::TRowRun> TFileList::SelectedRuns() const {
    std::vector<TRowRun> ranges;
    for (const QItemSelectionRange& range : box_.selectionModel()->selection()) {
        ranges.push_back({range.top(), range.bottom()});
    }
    return Union(std::move(ranges));  // the selection's ranges may overlap
}

QItemSelection TFileList::Selection(const std::vector<TRowRun>& runs) const {
    QItemSelection selection;
    for (const TRowRun& run : runs) selection.select(index(run.first), index(run.last));
    return selection;
}

// Last run first, so the rows of the runs still to go stay where they were.
void TFileList::RemoveRuns(const std::vector<TRowRun>& runs) {
    // Runs must be sorted and disjoint, as Union makes them; each run gets its own remove
    // notification.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        auto first = entries_.begin() + run->first;
        auto end = entries_.begin() + run->last + 1;
        beginRemoveRows(QModelIndex(), run->first, run->last);
        for (auto entry = first; entry != end; ++entry) CountTextWidth(entry->textWidth, -1);
        entries_.erase(first, end);
        endRemoveRows();
    }
    ShowWidestText();
}

// A width is erased when its count reaches zero, so the largest key is always a width still in
// use.
void TFileList::CountTextWidth(int width, int change) {
    int& count = textWidths_[width];
    count += change;
    if (count == 0) textWidths_.erase(width);
}

// The view is told 0 when the list is empty.
void TFileList::ShowWidestText() { box_.SetWidestText(textWidths_.empty() ? 0 : textWidths_.rbegin()->first); }

}  // namespace norvaldi
