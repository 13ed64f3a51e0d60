#include "desktop/controls.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QWidget>

namespace norvaldi {

namespace {

class TFixedHeightDelegate : public QStyledItemDelegate {
public:
    TFixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

    // Never less than a line of the font: a stand-in font may be a pixel taller than the one
    // the height was chosen for, and its descenders would be cut.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), std::max(height_, option.fontMetrics.height())};
    }

private:
    int height_;
};

}  // namespace

void CenterOnScreen(QWidget& window) {
    QScreen* screen = window.screen();
    if (screen == nullptr) return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void SetItemHeight(QAbstractItemView& view, int height) {
    view.setItemDelegate(new TFixedHeightDelegate(height, &view));
}

}  // namespace norvaldi
