/*
 * Gives screen readers descriptions of two custom widgets: TImage as a graphic, and
 * TUniformListView as a multi-selectable list whose rows are list items. A factory installed once
 * receives each queried object, and AccessibleControl tells the widgets apart by dynamic_cast. The
 * list interface makes item interfaces only when asked, registers them with QAccessible and keeps
 * their ids by row, then deletes them all when the model's rows change or the list interface goes.
 * Each item holds a guarded pointer to the view and a persistent index, so it reports itself
 * invalid once either is gone.
 */
#include "desktop/accessible_controls.h"

#include <map>

#include <QAccessibleWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>

#include "desktop/picture_control.h"
#include "desktop/uniform_list_view.h"

namespace norvaldi {

namespace {

// One item of a uniform list view: its text is its name, its place the view's row.
class TListItemAccessible : public QAccessibleInterface {
public:
    TListItemAccessible(TUniformListView& view, const QModelIndex& index) : view_(&view), index_(index) {}

    // QPointer turns null when the view is destroyed and the persistent index turns invalid when
    // its row is removed; the methods below check this, or view_, before they use the view.
    bool isValid() const override { return view_ != nullptr && index_.isValid(); }
    // An item is a model row, not a QObject of its own.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ != nullptr ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Ignored: the name always comes from the model.
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name || !isValid()) return {};
        // Read from the model on each call, so edited text is current without any cache being
        // dropped.
        return index_.data(Qt::DisplayRole).toString();
    }

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect item = view_->visualRect(index_);
        // visualRect is in viewport coordinates; screen readers expect global ones, so the
        // top-left corner is mapped out through the viewport and the size kept.
        return {view_->viewport()->mapToGlobal(item.topLeft()), item.size()};
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        // Guarded for a view with no selection model.
        state.selected = view_->selectionModel() != nullptr && view_->selectionModel()->isSelected(index_);
        // Focused only when the view has keyboard focus and this row is its current index.
        state.focused = view_->hasFocus() && view_->currentIndex() == index_;
        // Offscreen when the row's rectangle lies wholly outside the visible viewport, as when it
        // is scrolled away.
        state.offscreen = !view_->viewport()->rect().intersects(view_->visualRect(index_));
        return state;
    }

    // Used by the list's indexOfChild; the persistent index keeps the row current when rows move.
    int Row() const { return index_.row(); }

private:
    QPointer<TUniformListView> view_;
    QPersistentModelIndex index_;
};

// The list itself: a multi-select list whose children are its items. Item interfaces are made
// when a reader asks for one and forgotten whenever rows come or go, so that a long list costs
// nothing until it is read.
class TListAccessible : public QAccessibleWidget {
public:
    // These four signals can each shift rows, which would leave the cached row-to-interface map
    // stale. rowWatch_ is the connections' context, so they end when this interface is destroyed.
    // Only a model present at construction is watched.
    explicit TListAccessible(TUniformListView& view) : QAccessibleWidget(&view, QAccessible::List) {
        if (QAbstractItemModel* model = view.model()) {
            const auto forget = [this] { ForgetItems(); };
            QObject::connect(model, &QAbstractItemModel::rowsInserted, &rowWatch_, forget);
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, &rowWatch_, forget);
            QObject::connect(model, &QAbstractItemModel::modelReset, &rowWatch_, forget);
            QObject::connect(model, &QAbstractItemModel::layoutChanged, &rowWatch_, forget);
        }
    }
    ~TListAccessible() override { ForgetItems(); }

    int childCount() const override {
        QAbstractItemModel* model = View().model();
        return model != nullptr ? model->rowCount(View().rootIndex()) : 0;
    }

    QAccessibleInterface* child(int row) const override {
        // Out-of-range rows give nullptr before any interface is made.
        if (row < 0 || row >= childCount()) return nullptr;
        if (auto known = items_.find(row); known != items_.end()) {
            return QAccessible::accessibleInterface(known->second);
        }
        auto* item = new TListItemAccessible(View(), View().model()->index(row, 0, View().rootIndex()));
        // QAccessible owns the registered interface; the kept id is what ForgetItems uses to
        // delete it. items_ is mutable because child is const.
        items_[row] = QAccessible::registerAccessibleInterface(item);
        return item;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        // dynamic_cast gives null for interfaces not made by this list, and an item whose row has
        // gone gives -1.
        const auto* item = dynamic_cast<const TListItemAccessible*>(child);
        return item != nullptr && item->isValid() ? item->Row() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // The reverse of the item's rect: screen coordinates are mapped into the viewport before
        // indexAt.
        const QModelIndex index = View().indexAt(View().viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = View().currentIndex();
        // No focused child unless the view itself has focus and a current row.
        return View().hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiSelectable = true;
        state.extSelectable = true;
        return state;
    }

private:
    // widget() is the view given to the constructor, which is what makes this static_cast hold.
    TUniformListView& View() const { return static_cast<TUniformListView&>(*widget()); }

    void ForgetItems() const {
        // Deleting every registered item makes later calls to child build fresh interfaces for the
        // rows as they now stand.
        for (const auto& [row, id] : items_) QAccessible::deleteAccessibleInterface(id);
        items_.clear();
    }

    mutable std::map<int, QAccessible::Id> items_;  // by row
    QObject rowWatch_;                              // ends the model's calls when this interface goes
};

// Every class of an object's hierarchy is offered here, its own class first; neither control
// declares a class of its own, so they are told by their types.
QAccessibleInterface* AccessibleControl(const QString&, QObject* object) {
    // nullptr for any other object leaves it to Qt's own descriptions.
    if (auto* view = dynamic_cast<TUniformListView*>(object)) return new TListAccessible(*view);
    if (auto* image = dynamic_cast<TImage*>(object)) return new QAccessibleWidget(image, QAccessible::Graphic);
    return nullptr;
}

}  // namespace

void InstallAccessibleControls() {
    // The static's initializer runs only on the first call, so later calls do not install the
    // factory again; the (void) marks the flag as used.
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleControl);
        return true;
    }();
    (void)installed;
}

}  // namespace norvaldi
