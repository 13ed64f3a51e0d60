#include "desktop/controls.h"

#include <algorithm>

#include <qdrawutil.h>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionGroupBox>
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

// A group box with its caption on the frame's top line, drawn the same whatever the window's
// style; every other control as that style has it.
class TCaptionOnFrameStyle : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        const auto* group = CaptionedGroup(control, option);
        if (group == nullptr) return QProxyStyle::subControlRect(control, option, part, widget);
        const QFontMetrics& metrics = group->fontMetrics;
        switch (part) {
            case SC_GroupBoxLabel:
                return {kCaptionLeft, 0, metrics.size(Qt::TextShowMnemonic, group->text).width(), metrics.height()};
            case SC_GroupBoxFrame: return option->rect.adjusted(0, metrics.height() / 2, 0, 0);
            case SC_GroupBoxContents:
                return option->rect.adjusted(kFrameWidth, metrics.height() + 1, -kFrameWidth, -kFrameWidth);
            default: return QProxyStyle::subControlRect(control, option, part, widget);
        }
    }

    // An etched frame with a gap in its top line for the caption, as a group box on Windows.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* group = CaptionedGroup(control, option);
        if (group == nullptr) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QRect caption = subControlRect(control, option, SC_GroupBoxLabel, widget);
        painter->save();
        painter->setClipRegion(QRegion(option->rect) - caption.adjusted(-kCaptionGap, 0, kCaptionGap, 0));
        qDrawShadeRect(painter, subControlRect(control, option, SC_GroupBoxFrame, widget), option->palette, true);
        painter->restore();
        int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
        if (!styleHint(SH_UnderlineShortcut, option, widget)) flags |= Qt::TextHideMnemonic;
        drawItemText(painter, caption, flags, option->palette, (option->state & State_Enabled) != 0, group->text,
                     QPalette::WindowText);
    }

private:
    static constexpr int kCaptionLeft = 8;
    static constexpr int kCaptionGap = 2;  // between the caption and the line on either side
    static constexpr int kFrameWidth = 2;  // the etched line's two pixels

    // The option of a group box with a caption and no check box, which this style draws.
    static const QStyleOptionGroupBox* CaptionedGroup(ComplexControl control, const QStyleOptionComplex* option) {
        const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || group == nullptr || group->text.isEmpty()) return nullptr;
        return (group->subControls & SC_GroupBoxCheckBox) != 0 ? nullptr : group;
    }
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

void PutCaptionOnFrame(QGroupBox& group) {
    auto* style = new TCaptionOnFrameStyle;
    style->setParent(&group);  // the group's own: a widget does not own the style it is given
    group.setStyle(style);
}

void SetTabOrder(std::initializer_list<QWidget*> order) {
    for (auto next = order.begin(); next != order.end() && next + 1 != order.end(); ++next) {
        QWidget::setTabOrder(*next, *(next + 1));
    }
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    button->setAutoDefault(true);
    return button;
}

}  // namespace norvaldi
