// The A3012CA page: the preview of an A3012CA icon sheet on the handset's menu screen, its
// cursor, and one-picture sheets.
#include "desktop/picture_control.h"
#include "icontool/icon_tool_window.h"
#include "png/image.h"
#include "sheet/icon_sheet.h"

#include <QLineEdit>
#include <QRadioButton>

namespace norvaldi {

// A cancelled dialog changes nothing; when the load throws, ShowSheet3012 is not reached.
void TForm2::ButtonLoad3012Click() {
    if (!ExecuteOpenDialog()) return;
    LoadWorkSheet(OpenDialog.FileName);
    ShowSheet3012();
}

void TForm2::ShowSheet3012() {
    // The hidden Image1 or Image2, as the radio buttons choose, becomes the menu screen behind the
    // icons.
    const TBitmap& background = RadioButton1->isChecked() ? Image1->Picture() : Image2->Picture();
    a3012ca::DrawPreviewScreen(Image3012->Picture(), background, *WorkBitmap, WorkPng->TransColor());
    CursorCol = kCursorAfterLoad.Col;
    CursorRow = kCursorAfterLoad.Row;
    // Draws the cursor icon at the reset cell and moves the frame there before it is shown.
    RedrawAtCursor(&TForm2::Edit3012KeyDown);
    ImageCursor->show();
    Image3012Click();
}

void TForm2::Edit3012KeyDown(int& key) {
    MoveCursor(key);
    const TMenuCursor cell{CursorCol, CursorRow};
    a3012ca::DrawCursorIcon(ImageCursor->Picture(), *WorkBitmap, WorkPng->TransColor(), cell);
    // The frame follows the preview's position plus the cell's offset on the handset screen.
    ImageCursor->move(Image3012->x() + a3012ca::CursorLeftOnScreen(cell),
                      Image3012->y() + a3012ca::CursorTopOnScreen(cell));
}

void TForm2::Image3012Click() {
    // Until a sheet is loaded the frame is hidden, and the preview does not take the focus.
    if (ImageCursor->isHidden()) return;
    Edit3012->TakeFocus();
}

void TForm2::ButtonOne3012Click() {
    TBitmap small;
    TBitmap big;
    const std::string smallName = EditOneSmall->text().toStdString();
    const std::string bigName = EditOneBig->text().toStdString();
    // Each name stands in for the other when empty: with only "a.png" in the small edit, both
    // pictures load from a.png.
    LoadPictureFile(!smallName.empty() ? smallName : bigName, small);
    LoadPictureFile(!bigName.empty() ? bigName : smallName, big);
    const std::unique_ptr<TBitmap> sheet = a3012ca::BuildOnePictureSheet(small, big);
    SaveSheet(*sheet, kKindA3012CA);
}

}  // namespace norvaldi
