#pragma once

#include <initializer_list>

class QAbstractItemView;
class QGroupBox;
class QPushButton;
class QRect;
class QString;
class QWidget;

namespace norvaldi {

// Places a top-level window so that it is centred on its screen.
void CenterOnScreen(QWidget& window);

// Gives every item of view the same height in pixels, or the font's line height where that
// is more.
void SetItemHeight(QAbstractItemView& view, int height);

// Draws the group box as the windows were laid out for: its caption stands on the frame's top
// line, a little in from the left, and the controls placed below the caption are inside the
// frame. (Some styles put the caption above the frame, whose line then runs through them.)
void PutCaptionOnFrame(QGroupBox& group);

// A push button at geometry (in its parent's coordinates). Enter presses the button that has the
// focus, as it does in a dialog, so the windows work from the keyboard alone.
QPushButton* MakeButton(QWidget* parent, const QString& caption, const QRect& geometry);

// Tab walks the controls in this order, the order in which a person reads them.
void SetTabOrder(std::initializer_list<QWidget*> order);

}  // namespace norvaldi
