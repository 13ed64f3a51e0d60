#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QItemSelection>

namespace norvaldi {

class TUniformListView;

// One entry of the file list: the path's bytes exactly as they came, the text that shows
// them, and an id of its own.
struct TFileEntry {
    std::uint64_t id;
    std::string fileName;
    QString text;
    int textWidth;
};

// The main window's file list, shown by its list box, which owns it. Entries are appended and
// removed in blocks, so that neither costs more per entry in a long list than in a short one.
//
// Every entry appended gets a greater id than all before it, and entries are never moved, so
// ids grow from the first row to the last: an entry is found again by its id with a binary
// search, however the list changed since. Rows are valid until messages are next handled.
class TFileList : public QAbstractListModel {
public:
    static constexpr std::uint64_t kPastTheLastId = std::numeric_limits<std::uint64_t>::max();

    explicit TFileList(TUniformListView& box);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const TFileEntry& Entry(int row) const { return entries_[static_cast<std::size_t>(row)]; }
    bool IsSelected(int row) const;
    int SelectedCount() const;

    // The row of the entry with the id, or -1 when it is gone.
    int RowOf(std::uint64_t id) const;
    // The row of the last entry above the one with the id (whether that one is still listed or
    // not), or -1 when there is none; kPastTheLastId gives the last row of the list.
    int LastRowBefore(std::uint64_t id) const;

    // Appends an entry for each file, in order, each selected.
    void Append(const std::vector<std::string>& fileNames);
    // Removes every selected entry.
    void RemoveSelected();
    // Removes or deselects the entries with these ids that are still listed.
    void Remove(const std::vector<std::uint64_t>& ids);
    void Deselect(const std::vector<std::uint64_t>& ids);

private:
    struct TRowRun {
        int first;
        int last;
    };

    // Runs that neither overlap nor touch, first to last, holding the same rows as runs.
    static std::vector<TRowRun> Union(std::vector<TRowRun> runs);

    int FirstRowFrom(std::uint64_t id) const;  // the first row whose id is not less than id
    std::vector<TRowRun> RowRunsOf(const std::vector<std::uint64_t>& ids) const;
    std::vector<TRowRun> SelectedRuns() const;
    QItemSelection Selection(const std::vector<TRowRun>& runs) const;
    void RemoveRuns(const std::vector<TRowRun>& runs);
    void CountTextWidth(int width, int change);
    void ShowWidestText();

    TUniformListView& box_;
    std::vector<TFileEntry> entries_;
    std::uint64_t nextId_ = 0;
    // How many entries have a text of each width: the widest is found without walking the list.
    std::map<int, int> textWidths_;
};

}  // namespace norvaldi
