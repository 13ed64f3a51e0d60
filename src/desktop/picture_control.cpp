/*
 * Implements the picture control and the key receiver. The picture control repaints, and resizes
 * if AutoSize is on, whenever its bitmap reports a change, and it turns a left press followed by a
 * release inside it into OnClick. The key receiver reports each key press as a virtual key code.
 * Calls to OnClick and OnKeyDown, and the painting, go through RunHandler, so exceptions reach the
 * application's report instead of Qt.
 */
#include "desktop/picture_control.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "desktop/handler_guard.h"

namespace norvaldi {

TImage::TImage(QWidget* parent) : QWidget(parent) {
    picture_.OnChange = [this](TObject&) { PictureChanged(); };
}

// Detaches the change callback, which captures this, before picture_ is destroyed.
TImage::~TImage() { picture_.OnChange = nullptr; }

void TImage::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    PictureChanged();
}

void TImage::PictureChanged() {
    // An empty picture keeps the current size.
    if (autoSize_ && !picture_.Empty()) resize(picture_.Width(), picture_.Height());
    update();
}

void TImage::paintEvent(QPaintEvent* /*event*/) {
    RunHandler([&] {
        if (picture_.Empty()) return;
        QPainter painter(this);
        painter.drawImage(0, 0, ToQImage(picture_));
    });
}

void TImage::mousePressEvent(QMouseEvent* event) {
    // Records only whether this press was the left button; a press of any other button clears it.
    pressed_ = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs the press to have started here and the release to fall inside the control, so
    // dragging off before releasing gives none.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && OnClick) RunHandler(OnClick);
    QWidget::mouseReleaseEvent(event);
}

QImage ToQImage(const TBitmap& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    // The canvas reads every pixel format the same way, palette and 15/16 bits included.
    TBitmap& readable = const_cast<TBitmap&>(bitmap);
    for (int y = 0; y < bitmap.Height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor color = readable.Canvas().Pixel(x, y);
            row[x] = qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
        }
    }
    return image;
}

int VirtualKeyCode(int qtKey) {
    // Qt's codes for these keys equal their upper-case ASCII codes, as the virtual codes do, so
    // they pass through unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    // F1 maps to 112, F2 to 113, and so on up to F24 at 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab: return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Shift: return 16;
        case Qt::Key_Control: return 17;
        case Qt::Key_Alt: return 18;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Space: return 32;
        case Qt::Key_PageUp: return 33;
        case Qt::Key_PageDown: return 34;
        case Qt::Key_End: return 35;
        case Qt::Key_Home: return 36;
        case Qt::Key_Left: return 37;
        case Qt::Key_Up: return 38;
        case Qt::Key_Right: return 39;
        case Qt::Key_Down: return 40;
        case Qt::Key_Insert: return 45;
        case Qt::Key_Delete: return 46;
        default: return 0;
    }
}

TKeyReceiver::TKeyReceiver(QWidget* parent) : QLineEdit(parent) {
    // Read-only keeps typed text out, click focus keeps Tab from stopping here, and with the input
    // method off, keys arrive as presses rather than composed text.
    setReadOnly(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void TKeyReceiver::TakeFocus() noexcept {
    try {
        setFocus();
    } catch (...) {
    }
}

void TKeyReceiver::keyPressEvent(QKeyEvent* event) {
    int key = VirtualKeyCode(event->key());
    if (OnKeyDown) RunHandler([&] { OnKeyDown(key); });
    // The key goes on to the edit, which, read-only, does nothing visible with it.
    QLineEdit::keyPressEvent(event);
}

}  // namespace norvaldi
