#include "icontool/icon_tool_window.h"

#include "desktop/controls.h"
#include "desktop/fonts.h"

namespace norvaldi {

TForm2* Form2 = nullptr;

namespace {

constexpr int kDesignClientWidth = 400;
constexpr int kDesignClientHeight = 360;

}  // namespace

TForm2::TForm2() {
    // A fixed-size window with a close and a minimise button only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Icon Tool"));
    setFont(MakeFont(kFontPGothic, 12));
    setFixedSize(kDesignClientWidth, kDesignClientHeight);
    CenterOnScreen(*this);
}

}  // namespace norvaldi
