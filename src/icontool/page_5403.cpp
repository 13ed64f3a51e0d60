// The A5403CA page: the preview of an A5403CA icon sheet with the selected icon of the cursor
// cell, one-picture sheets, and the conversion of A3012CA sheets.
#include <QLineEdit>
#include <QPushButton>

#include "desktop/handler_guard.h"
#include "desktop/picture_control.h"
#include "icontool/icon_tool_window.h"
#include "png/image.h"
#include "sheet/a5403ca_sheet.h"

namespace norvaldi {

void TForm2::ConnectPage5403() {
    ConnectHandler(ButtonLoad5403, &QPushButton::clicked, this, &TForm2::ButtonLoad5403Click);
    ConnectHandler(ButtonOne5403, &QPushButton::clicked, this, &TForm2::ButtonOne5403Click);
    ConnectHandler(ButtonConv5403, &QPushButton::clicked, this, &TForm2::ButtonConv5403Click);
    Edit5403->OnKeyDown = [this](int& key) { Edit5403KeyDown(key); };
    Image5403->OnClick = [this] { Image5403Click(); };
    AddComposerAction(*Tab5403, {Image5403}, TSheetFamily::A5403CA);
}

void TForm2::ButtonLoad5403Click() {
    if (!ExecuteOpenDialog()) return;
    LoadWorkSheet(OpenDialog.FileName);
    ShowSheet5403();
}

void TForm2::ShowSheet5403() {
    CursorCol = kCursorAfterLoad.Col;
    CursorRow = kCursorAfterLoad.Row;
    // Draws the sheet and the selected icon of cell (1, 1).
    RedrawAtCursor(&TForm2::Edit5403KeyDown);
    // WorkBitmap no longer holds an A3012CA sheet.
    ImageCursor->hide();
    Image5403Click();
}

void TForm2::Edit5403KeyDown(int& key) {
    MoveCursor(key);
    a5403ca::DrawPreview(a5403ca::ScreenForDrawing(Image5403->Picture()), *WorkBitmap, WorkPng->TransColor(),
                         {CursorCol, CursorRow});
}

void TForm2::Image5403Click() { Edit5403->TakeFocus(); }

void TForm2::ButtonOne5403Click() {
    TBitmap base;
    TBitmap selection;
    LoadPictureFile(EditOneBase->text().toStdString(), base);
    LoadPictureFile(EditOneSel->text().toStdString(), selection);
    const std::unique_ptr<TBitmap> sheet = a5403ca::BuildOnePictureSheet(base, selection);
    // Kind 5 explicitly: the tag rewriter would take a 519 x 371 picture for an A5406CA icon.
    SaveSheet(*sheet, kKindA5403CA);
}

void TForm2::ButtonConv5403Click() {
    ImageCursor->hide();
    // The A3012CA page draws the preview even while it is not the page shown; it shows the
    // cursor only when a sheet was loaded.
    ButtonLoad3012Click();
    if (ImageCursor->isHidden()) return;
    auto paintCursor = [this](TMenuCursor cell) {
        CursorCol = cell.Col;
        CursorRow = cell.Row;
        RedrawAtCursor(&TForm2::Edit3012KeyDown);
    };
    const std::unique_ptr<TBitmap> sheet =
        a5403ca::PhotographA3012CAPreview(*WorkBitmap, Image3012->Picture(), ImageCursor->Picture(), paintCursor);
    SaveSheet(*sheet, kKindA5403CA);
}

}  // namespace norvaldi
