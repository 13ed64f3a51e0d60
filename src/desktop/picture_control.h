#pragma once

#include <functional>

#include <QLineEdit>
#include <QWidget>

#include "platform/bitmap.h"

namespace norvaldi {

// Shows a bitmap at 1:1 from its top-left corner. With AutoSize it takes its picture's size
// whenever the picture changes; a fixed size stays. Changes made through the bitmap's own
// operations repaint it; after writing through ScanLine call Picture().Changed().
class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);
    ~TImage() override;

    TBitmap& Picture() { return picture_; }
    const TBitmap& Picture() const { return picture_; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    // A click: the left button pressed and released over the control.
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PictureChanged();

    TBitmap picture_;
    bool autoSize_ = false;
    bool pressed_ = false;
};

// The bitmap's pixels as a Qt image, for painting.
QImage ToQImage(const TBitmap& bitmap);

// Keys as the handlers know them: Windows' virtual key codes (arrows 37 to 40, letters and
// digits their upper-case ASCII codes); 0 for a key without one.
int VirtualKeyCode(int qtKey);

// A read-only edit that only receives keys: it reports each key press with its virtual key
// code; input methods are off and the Tab key never stops on it.
class TKeyReceiver : public QLineEdit {
public:
    explicit TKeyReceiver(QWidget* parent);

    std::function<void(int& key)> OnKeyDown;

    // Takes the focus so that the arrow keys reach OnKeyDown; a focus that cannot be given
    // changes nothing the user needs, so any error of it is dropped.
    void TakeFocus() noexcept;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace norvaldi
