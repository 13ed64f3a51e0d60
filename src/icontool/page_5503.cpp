// The A5503SA page: the preview of an A5503SA icon sheet as the handset's 3 x 3 menu, its
// cursor, and the conversion of a PNG sheet into an ".sli" icon file.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <QPushButton>

#include "desktop/application.h"
#include "desktop/handler_guard.h"
#include "desktop/picture_control.h"
#include "icontool/icon_tool_window.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "png/png_types.h"
#include "png/zyl_png.h"
#include "sheet/a5503sa_sheet.h"
#include "sli/sli_reader.h"
#include "sli/sli_writer.h"

namespace norvaldi {

namespace {

constexpr char kLoadFilter[] = "A5503SAアイコン(*.sli)|*.sli|PNGファイル(*.png)|*.png|すべてのファイル(*.*)|*.*";
constexpr char kSaveFilter[] = "A5503SA用アイコン(*.sli)|*.sli|すべてのファイル(*.*)|*.*";
constexpr char kSliPattern[] = "*.sli";
constexpr char kSliExtension[] = ".sli";
constexpr char kNotAnIconFile[] = "アイコンファイルではありません";
constexpr char kSizeOutOfRange[] = "サイズが規定外です";
constexpr char kErrorCaption[] = "エラー";

void ShowError(const char* text) { Application->MessageBox(text, kErrorCaption, MB_OK | MB_ICONSTOP); }

std::span<const std::uint8_t> BytesOf(TMemoryStream& stream) {
    return {stream.Memory(), static_cast<std::size_t>(stream.Size())};
}

bool HasPngSignature(std::span<const std::uint8_t> file) {
    return file.size() >= kPNGSignature.size() && std::equal(kPNGSignature.begin(), kPNGSignature.end(), file.begin());
}

// Decodes an icon file, an .sli file or a plain PNG as its first bytes tell, into png's image;
// false for a file that is neither. A plain PNG is read again by its name.
bool LoadIconFile(TZYLPNG& png, const std::string& fileName) {
    TMemoryStream file;
    file.LoadFromFile(fileName);
    const std::span<const std::uint8_t> bytes = BytesOf(file);
    if (HasSliMagic(bytes)) {
        // Lengths that lead outside the file end here with the container's error.
        file.SetPosition(static_cast<std::int64_t>(FindEmbeddedPng(bytes)));
        png.LoadFromStream(file);
        return true;
    }
    if (!HasPngSignature(bytes)) return false;
    png.LoadFromFile(fileName);
    return true;
}

}  // namespace

void TForm2::ConnectPage5503() {
    ConnectHandler(ButtonLoad5503, &QPushButton::clicked, this, &TForm2::ButtonLoad5503Click);
    ConnectHandler(ButtonConv5503, &QPushButton::clicked, this, &TForm2::ButtonConv5503Click);
    Edit5503->OnKeyDown = [this](int& key) { Edit5503KeyDown(key); };
    Image5503->OnClick = [this] { Image5503Click(); };
}

void TForm2::ButtonLoad5503Click() {
    OpenDialog.Filter = kLoadFilter;
    OpenDialog.FileName = kSliPattern;
    if (!OpenDialog.Execute()) return;
    if (!LoadIconFile(*WorkPng, OpenDialog.FileName)) {
        ShowError(kNotAnIconFile);
        return;
    }
    a5503sa::ClearMenuPreview(Image5503->Picture());
    if (a5503sa::MenuPicturesOfSheet(WorkBitmap->Width(), WorkBitmap->Height()).empty()) {
        ShowError(kSizeOutOfRange);
        return;
    }
    CursorCol = 1;
    CursorRow = 1;
    // A one-icon sheet's switch flips from (1, 1) here, so its normal picture shows first.
    int noKey = 0;
    Edit5503KeyDown(noKey);
    ImageCursor->hide();
    Image5503Click();
}

void TForm2::Edit5503KeyDown(int& key) {
    TMenuCursor cursor{CursorCol, CursorRow};
    if (a5503sa::IsOneIconSheet(WorkBitmap->Width(), WorkBitmap->Height())) {
        cursor = a5503sa::FlipOneIconSwitch(cursor);
        key = 0;
    }
    cursor = a5503sa::MoveGridCursor(cursor, key);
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
    WorkPng->LoadFromFile(pngName);
    const std::optional<SliArrangement> arrangement = ArrangementForSheetSize(
        static_cast<std::uint32_t>(WorkBitmap->Width()), static_cast<std::uint32_t>(WorkBitmap->Height()));
    if (!arrangement) {
        ShowError(kSizeOutOfRange);
        return;
    }
    // The handset gets the PNG file exactly as it is on disk, not a re-encoding of the picture.
    TMemoryStream png;
    png.LoadFromFile(pngName);
    SaveDialog.Filter = kSaveFilter;
    SaveDialog.FileName = ChangeFileExt(ExtractFileName(pngName), kSliExtension);
    if (!SaveDialog.Execute()) return;
    if (LowerCase(ExtractFileExt(SaveDialog.FileName)) != kSliExtension) SaveDialog.FileName += kSliExtension;
    TMemoryStream sli;
    WriteSliFile(sli, SliTitleForFileName(SaveDialog.FileName), *arrangement, BytesOf(png));
    sli.SaveToFile(SaveDialog.FileName);
}

}  // namespace norvaldi
