/*
 * Lays out a flat list whose rows all share one height, so every placement is plain arithmetic on
 * the row number, the item height and the scroll bars. The scroll bars' values are the offsets.
 * updateGeometries sets their ranges from the row count and the item width. visualRect, indexAt
 * and RowsBetween convert between rows and pixels. paintEvent asks the delegate to paint only the
 * rows that RowsBetween finds in the exposed rectangle. Row insertion, removal, model reset, font
 * changes and SetWidestText all end in updateGeometries; RowsChanged repaints only when the change
 * reaches the rows on screen.
 */
#include "desktop/uniform_list_view.h"

#include <algorithm>

#include <QAccessible>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace norvaldi {

TUniformListView::TUniformListView(int itemHeight, QWidget* parent)
    : QAbstractItemView(parent), itemHeight_(itemHeight) {
    // The scroll bars here count pixels, not items: updateGeometries gives their ranges in pixels,
    // and the offsets are their values.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
}

// A font taller than the requested height wins, so rows never clip their text; e.g. itemHeight 16
// with a 19-pixel line gives 19.
int TUniformListView::ItemHeight() const { return std::max(itemHeight_, fontMetrics().height()); }

int TUniformListView::TextWidth(const QString& text) const { return fontMetrics().horizontalAdvance(text); }

void TUniformListView::SetWidestText(int width) {
    // Reporting the same width again returns here, costing no relayout or repaint.
    if (width == widestText_) return;
    widestText_ = width;
    ItemsChanged();
}

void TUniformListView::setModel(QAbstractItemModel* model) {
    QAbstractItemView::setModel(model);
    // With no model there is nothing to connect; RowCount then reads 0.
    if (model == nullptr) return;
    // Only the first removed row matters: rows at or past it shift. Insertion arrives through the
    // rowsInserted override instead.
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& parent, int first, int) { RowsChanged(parent, first); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { ItemsChanged(); });
}

QRect TUniformListView::visualRect(const QModelIndex& index) const {
    // Rows under another parent, or past the end, get the empty rectangle, which scrollTo and the
    // other callers take as "not placed".
    if (!index.isValid() || index.parent() != rootIndex() || index.row() >= RowCount()) return {};
    // E.g. row 10 at height 20 with the bar at 150 has top 200 - 150 = 50; the width is ItemWidth,
    // so a highlight spans the whole scrollable width.
    return {-horizontalOffset(), index.row() * ItemHeight() - verticalOffset(), ItemWidth(), ItemHeight()};
}

void TUniformListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!visualRect(index).isValid()) return;
    // Positions are content pixels, on the scroll bar's scale. E.g. row 5 at height 20 in a
    // 100-pixel viewport with the bar at 0: bottom 120 > 100, so EnsureVisible sets 20.
    int top = index.row() * ItemHeight();
    int bottom = top + ItemHeight();
    int height = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    // QScrollBar clamps values outside its range, so a hint that would scroll past either end
    // stops there.
    switch (hint) {
        case EnsureVisible:
            if (top < bar->value()) {
                bar->setValue(top);
            } else if (bottom > bar->value() + height) {
                bar->setValue(bottom - height);
            }
            break;
        case PositionAtTop: bar->setValue(top); break;
        case PositionAtBottom: bar->setValue(bottom - height); break;
        // Centring subtracts half the space beyond one row: height 100 and item 20 turn top 100
        // into 100 - 40 = 60.
        case PositionAtCenter: bar->setValue(top - (height - ItemHeight()) / 2); break;
    }
}

QModelIndex TUniformListView::indexAt(const QPoint& point) const {
    int y = point.y() + verticalOffset();
    // Points above the content give no index; points below the last row give none either, because
    // Row rejects rows past the end.
    if (point.y() < 0 || y < 0) return {};
    return Row(y / ItemHeight());
}

QModelIndex TUniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    int count = RowCount();
    if (count == 0) return {};
    QModelIndex current = currentIndex();
    // With no current row, any action lands on the first row.
    if (!current.isValid()) return Row(0);
    int row = current.row();
    // A page is the number of whole rows that fit, at least one: a 95-pixel viewport with 20-pixel
    // rows pages by 4. The clamp below keeps every move within 0..count-1.
    int page = std::max(1, viewport()->height() / ItemHeight());
    switch (cursorAction) {
        case MoveUp:
        case MovePrevious: row -= 1; break;
        case MoveDown:
        case MoveNext: row += 1; break;
        case MovePageUp: row -= page; break;
        case MovePageDown: row += page; break;
        case MoveHome: row = 0; break;
        case MoveEnd: row = count - 1; break;
        case MoveLeft:
        case MoveRight: break;
    }
    return Row(std::clamp(row, 0, count - 1));
}

int TUniformListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int TUniformListView::verticalOffset() const { return verticalScrollBar()->value(); }

// The view hides no row.
bool TUniformListView::isIndexHidden(const QModelIndex&) const { return false; }

// A rectangle over no item selects nothing, so that a click below the last item clears the
// selection as a list box does.
void TUniformListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    // A drag upward gives a rectangle with top below bottom; normalising it puts top above bottom
    // again.
    QRect area = rect.normalized();
    auto [first, last] = RowsBetween(area.top(), area.bottom());
    QItemSelection selection;
    // An empty range still reaches select, so a clearing command clears the selection.
    if (first <= last) selection.select(Row(first), Row(last));
    selectionModel()->select(selection, command);
}

QRegion TUniformListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex()) continue;
        // A range is a block of consecutive rows, so its outline is the union of its top and
        // bottom rows' rectangles, trimmed to the viewport.
        QRect rows = visualRect(Row(range.top())).united(visualRect(Row(range.bottom())));
        region += rows.intersected(viewport()->rect());
    }
    return region;
}

void TUniformListView::updateGeometries() {
    QSize area = viewport()->size();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setSingleStep(ItemHeight());
    vertical->setPageStep(area.height());
    // E.g. 1000 rows of 20 pixels in a 300-pixel viewport give 0..19700, where the last row's
    // bottom meets the viewport's bottom. A list shorter than the viewport gets 0..0.
    vertical->setRange(0, std::max(0, RowCount() * ItemHeight() - area.height()));
    QScrollBar* horizontal = horizontalScrollBar();
    // One horizontal step is two average characters wide.
    horizontal->setSingleStep(fontMetrics().averageCharWidth() * 2);
    horizontal->setPageStep(area.width());
    horizontal->setRange(0, std::max(0, ItemWidth() - area.width()));
    QAbstractItemView::updateGeometries();
}

void TUniformListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // The base class handles the insertion first; RowsChanged then updates the ranges and repaints
    // if needed.
    RowsChanged(parent, start);
}

// A screen reader follows the keyboard from item to item (the list's accessible children are
// its rows).
void TUniformListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    // The event is raised only while a screen reader listens, the list has focus and a row is
    // current, so moving the current row from code while focus is elsewhere announces nothing.
    if (!QAccessible::isActive() || !hasFocus() || !current.isValid()) return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(current.row());
    QAccessible::updateAccessibility(&focus);
}

// Only the rows the exposed part of the viewport shows; the item states as a list view gives
// them to its delegate.
void TUniformListView::paintEvent(QPaintEvent* event) {
    if (model() == nullptr) return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Each row starts from the base state again, so one row's selected and focus flags never carry
    // over to the next.
    const QStyle::State baseState = option.state;
    // Focus may rest on the viewport rather than on the view itself.
    const bool focused = hasFocus() || viewport()->hasFocus();
    const QModelIndex current = currentIndex();
    // The exposed rectangle is in viewport coordinates, as RowsBetween expects.
    auto [first, last] = RowsBetween(event->rect().top(), event->rect().bottom());
    for (int row = first; row <= last; ++row) {
        QModelIndex index = Row(row);
        option.rect = visualRect(index);
        option.state = baseState;
        if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        if (focused && index == current) option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void TUniformListView::changeEvent(QEvent* event) {
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange) ItemsChanged();
}

// Without a model the count is 0, so the other methods need no null check.
int TUniformListView::RowCount() const { return model() != nullptr ? model()->rowCount(rootIndex()) : 0; }

QModelIndex TUniformListView::Row(int row) const {
    // Out-of-range rows give the invalid index, which is how callers pass over positions beyond
    // the list.
    return row >= 0 && row < RowCount() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

// A text, the margins the style keeps around it, and no less than the view is wide.
int TUniformListView::ItemWidth() const {
    int textMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // E.g. a widest text of 300 with a focus margin of 2 gives 300 + 2 × 3 = 306, or the viewport
    // width if that is wider.
    return std::max(widestText_ + 2 * textMargin, viewport()->width());
}

std::pair<int, int> TUniformListView::RowsBetween(int top, int bottom) const {
    // E.g. top 0, bottom 99, offset 150 and height 20 give rows 7..12; last is cut to the final
    // row, and is -1 for an empty list.
    int first = std::max(0, (top + verticalOffset()) / ItemHeight());
    int last = std::min(RowCount() - 1, (bottom + verticalOffset()) / ItemHeight());
    // Integer division rounds toward zero, so edges just above the content would land in row 0;
    // when both lie above the content, the range is made empty instead.
    if (top + verticalOffset() < 0 && bottom + verticalOffset() < 0) last = -1;
    return {first, last};
}

// Rows taken in or out below the last row shown leave the shown ones as they are: a long
// batch that works at the end of the list repaints no item.
void TUniformListView::RowsChanged(const QModelIndex& parent, int first) {
    // Changes under any other parent do not touch the rows this view shows.
    if (parent != rootIndex()) return;
    // This is read before updateGeometries, because narrowing the range can clamp the scroll bar
    // and move the offset.
    bool shownRowsMove = first <= LastRowShown();
    updateGeometries();
    if (shownRowsMove) viewport()->update();
}

// This is the row under the viewport's last pixel: offset 150, viewport 100 and height 20 give 249
// / 20 = 12. It may lie past the last row, which only makes RowsChanged repaint.
int TUniformListView::LastRowShown() const { return (verticalOffset() + viewport()->height() - 1) / ItemHeight(); }

void TUniformListView::ItemsChanged() {
    // Used when the height, width or whole content may have changed: new ranges and a full
    // repaint.
    updateGeometries();
    viewport()->update();
}

}  // namespace norvaldi
