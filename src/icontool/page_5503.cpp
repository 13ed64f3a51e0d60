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
#include "platform/exceptions.h"
#include "platform/file_replace.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "png/image.h"
#include "sheet/a5503sa_sheet.h"
#include "sheet/icon_file.h"
#include "sli/sli_format.h"
#include "sli/sli_writer.h"

namespace norvaldi {

namespace {

constexpr char kSliPattern[] = "*.sli";

QString LoadFilter() { return TForm2::tr("A5503SA icons (*.sli)|*.sli|PNG files (*.png)|*.png|All files (*.*)|*.*"); }
QString SaveFilter() { return TForm2::tr("A5503SA icon files (*.sli)|*.sli|All files (*.*)|*.*"); }

// The container's reasons in the reader's language: the reader words them in English for the
// command line. A headline and the reason on a line of its own keep the message box narrow.
QString DamagedSliText(const ESliFileError& error) {
    const QString offset = QString::number(error.Offset());
    QString reason;
    switch (error.Damage()) {
        case SliDamage::NoMagic: return TForm2::tr("This is not an icon file.");
        case SliDamage::EndsInHeader: reason = TForm2::tr("The file ends inside its header."); break;
        case SliDamage::EndsInBlockLength:
            reason = TForm2::tr("The file ends inside the block length at offset %1.").arg(offset);
            break;
        case SliDamage::LengthOutside:
            reason = TForm2::tr("The block length %1 at offset %2 points outside the file.")
                         .arg(QString::number(error.Length()), offset);
            break;
        case SliDamage::NoSheet: reason = TForm2::tr("No PNG follows the DLID block header."); break;
        case SliDamage::ShortTitleBlock:
            reason = TForm2::tr("The TITL block length %1 is shorter than its block header.")
                         .arg(QString::number(error.Length()));
            break;
        case SliDamage::EndsBeforeArrangement:
            reason = TForm2::tr("The file ends before the DLIH block's arrangement bytes.");
            break;
    }
    return TForm2::tr("The .sli file is damaged.") + '\n' + reason;
}

void ShowError(const QString& text) {
    Application->MessageBox(text.toStdString(), TForm2::tr("Error").toStdString(), MB_OK | MB_ICONSTOP);
}
void ShowNotAnIconFile() { ShowError(TForm2::tr("This is not an icon file.")); }
void ShowSizeOutOfRange() { ShowError(TForm2::tr("The sheet must be 320 x 86, 480 x 172 or 480 x 258 pixels.")); }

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
    bool loaded = false;
    try {
        loaded = LoadWorkSheet([&fileName](TZYLPNG& png) { return LoadIconFile(png, fileName); });
    } catch (const ESliFileError& damaged) {
        // Reported as any failed load is, in words of the window's language.
        throw Exception(DamagedSliText(damaged).toStdString());
    }
    if (!loaded) {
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
    RedrawAtCursor(&TForm2::Edit5503KeyDown);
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

void TForm2::Image5503Click() { Edit5503->TakeFocus(); }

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
    TAtomicFileStream sli(SaveDialog.FileName);
    WriteSliFile(sli, SliTitleForFileName(SaveDialog.FileName), *arrangement, png.Bytes());
    sli.Commit();
}

}  // namespace norvaldi
