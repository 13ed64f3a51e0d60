// The A5503SA page: the preview of an A5503SA icon sheet as the handset's 3 x 3 menu, its
// cursor, and the conversion of a PNG sheet into an ".sli" icon file.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <QPushButton>
#include <QTabWidget>

#include "desktop/application.h"
#include "desktop/handler_guard.h"
#include "desktop/picture_control.h"
#include "icontool/icon_tool_window.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "png/zyl_png.h"
#include "sheet/a5503sa_sheet.h"
#include "sheet/icon_file.h"
#include "sli/sli_format.h"
#include "sli/sli_writer.h"

namespace norvaldi {

namespace {

constexpr char kSliPattern[] = "*.sli";

QString LoadFilter() { return TForm2::tr("A5503SA icons (*.sli)|*.sli|PNG files (*.png)|*.png|All files (*.*)|*.*"); }
QString SaveFilter() { return TForm2::tr("A5503SA icon files (*.sli)|*.sli|All files (*.*)|*.*"); }

void ShowError(const QString& text) {
    Application->MessageBox(text.toStdString(), TForm2::tr("Error").toStdString(), MB_OK | MB_ICONSTOP);
}
void ShowNotAnIconFile() { ShowError(TForm2::tr("This is not an icon file.")); }
void ShowSizeOutOfRange() {
    ShowError(TForm2::tr("The sheet must be 320 x 86, 480 x 172 or 480 x 258 pixels."));
}

}  // namespace

void TForm2::ConnectPage5503() {
    ConnectHandler(ButtonLoad5503, &QPushButton::clicked, this, &TForm2::ButtonLoad5503Click);
    ConnectHandler(ButtonConv5503, &QPushButton::clicked, this, &TForm2::ButtonConv5503Click);
    Edit5503->OnKeyDown = [this](int& key) { Edit5503KeyDown(key); };
    Image5503->OnClick = [this] { Image5503Click(); };
    AddComposerAction(*Tab5503, {Image5503}, TSheetFamily::A5503SA);
}

void TForm2::ButtonLoad5503Click() {
    OpenDialog.Filter = LoadFilter().toStdString();
    OpenDialog.FileName = kSliPattern;
    if (!OpenDialog.Execute()) return;
    LoadSheet5503(OpenDialog.FileName);
}

void TForm2::OpenIconFile(const std::string& fileName) {
    PageControl->setCurrentWidget(Tab5503);
    ShowInFront();  // before the load, so that its messages stand over the window
    LoadSheet5503(fileName);
}

void TForm2::LoadSheet5503(const std::string& fileName) {
    if (!LoadWorkSheet([&fileName](TZYLPNG& png) { return LoadIconFile(png, fileName); })) {
        ShowNotAnIconFile();
        return;
    }
    ShowSheet5503();
}

void TForm2::ShowSheet5503() {
    a5503sa::ClearMenuPreview(Image5503->Picture());
    if (a5503sa::MenuPicturesOfSheet(WorkBitmap->Width(), WorkBitmap->Height()).empty()) {
        ShowSizeOutOfRange();
        return;
    }
    CursorCol = kCursorAfterLoad.Col;
    CursorRow = kCursorAfterLoad.Row;
    // A one-icon sheet's switch flips from (1, 1) here, so its normal picture shows first.
    int noKey = 0;
    Edit5503KeyDown(noKey);
    ImageCursor->hide();
    Image5503Click();
}

void TForm2::Edit5503KeyDown(int& key) {
    const TMenuCursor cursor =
        a5503sa::CursorAfterKey({CursorCol, CursorRow}, key, WorkBitmap->Width(), WorkBitmap->Height());
    CursorCol = cursor.Col;
    CursorRow = cursor.Row;
    a5503sa::DrawMenuPreview(Image5503->Picture(), *WorkBitmap, cursor);
}

void TForm2::Image5503Click() {
    Edit5503->TakeFocus();
}

void TForm2::ButtonConv5503Click() {
    if (!ExecuteOpenDialog()) return;
    const std::string pngName = OpenDialog.FileName;
    LoadWorkSheet(pngName);
    const std::optional<SliArrangement> arrangement = ArrangementForSheetSize(
        static_cast<std::uint32_t>(WorkBitmap->Width()), static_cast<std::uint32_t>(WorkBitmap->Height()));
    if (!arrangement) {
        ShowSizeOutOfRange();
        return;
    }
    // The handset gets the PNG file exactly as it is on disk, not a re-encoding of the picture.
    TMemoryStream png;
    png.LoadFromFile(pngName);
    SaveDialog.Filter = SaveFilter().toStdString();
    SaveDialog.FileName = ChangeFileExt(ExtractFileName(pngName), kSliExtension);
    if (!SaveDialog.Execute()) return;
    if (!HasExtension(SaveDialog.FileName, kSliExtension)) SaveDialog.FileName += kSliExtension;
    TMemoryStream sli;
    WriteSliFile(sli, SliTitleForFileName(SaveDialog.FileName), *arrangement, png.Bytes());
    sli.SaveToFile(SaveDialog.FileName);
}

}  // namespace norvaldi
