#pragma once

#include <QAbstractItemView>

namespace norvaldi {

// A list view whose items all have one height, as a list box's do, so that it places each
// item by arithmetic: taking rows in or out, scrolling and painting cost the same whether the
// list holds ten items or a hundred thousand. (Qt's list view lays every item out anew after
// each change.) Items are as wide as the widest text that the list's owner reports, or as the
// view where that is more; a text wider than the view scrolls sideways.
class TUniformListView : public QAbstractItemView {
public:
    // itemHeight in pixels; never less than a line of the font, whose descenders would be cut.
    explicit TUniformListView(int itemHeight, QWidget* parent = nullptr);

    int ItemHeight() const;
    // How wide text is in the view's font.
    int TextWidth(const QString& text) const;
    // The widest text that the items now hold.
    void SetWidestText(int width);

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int RowCount() const;
    QModelIndex Row(int row) const;
    int ItemWidth() const;
    // The rows that lie on the part of the viewport between top and bottom.
    std::pair<int, int> RowsBetween(int top, int bottom) const;
    int LastRowShown() const;
    void RowsChanged(const QModelIndex& parent, int first);
    void ItemsChanged();

    int itemHeight_;
    int widestText_ = 0;
};

}  // namespace norvaldi
