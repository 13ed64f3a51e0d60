#pragma once

class QAbstractItemView;
class QWidget;

namespace norvaldi {

// Places a top-level window so that it is centred on its screen.
void CenterOnScreen(QWidget& window);

// Gives every item of view the same height in pixels, or the font's line height where that
// is more.
void SetItemHeight(QAbstractItemView& view, int height);

}  // namespace norvaldi
