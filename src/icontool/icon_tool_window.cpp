#include "icontool/icon_tool_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <utility>

#include "desktop/application.h"
#include "desktop/controls.h"
#include "desktop/fonts.h"
#include "desktop/handler_guard.h"
#include "desktop/picture_control.h"
#include "platform/path.h"
#include "png/png_chunks.h"
#include "png/zyl_png.h"
#include "sheet/embedded_pictures.h"
#include "sheet/icon_sheet.h"

namespace norvaldi {

TForm2* Form2 = nullptr;

namespace {

struct TClientSize {
    int Width;
    int Height;
};
// The client area each page asks for, in page order.
constexpr TClientSize kPageClientSizes[] = {{325, 205}, {400, 360}, {340, 300}};
constexpr TClientSize kDesignClientSize = {400, 360};
constexpr int kRadioWidth = 90;

// Captions that several pages share.
QString LoadCaption() { return TForm2::tr("&Load"); }
QString OnePictureCaption() { return TForm2::tr("One p&icture"); }
QString MakeCaption() { return TForm2::tr("&Make"); }

template <class TControl>
TControl* Place(TControl* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
    return control;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
    return Place(new QPushButton(caption, parent), left, top, width, height);
}

QLabel* MakeLabel(QWidget* parent, const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

TImage* MakeImage(QWidget* parent, int left, int top, int width, int height) {
    return Place(new TImage(parent), left, top, width, height);
}

// The zero-size edits that only take key presses once a handler gives them the focus.
TKeyReceiver* MakeKeyReceiver(QWidget* parent) { return Place(new TKeyReceiver(parent), 0, 0, 0, 0); }

QGroupBox* MakeGroup(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
    return Place(new QGroupBox(caption, parent), left, top, width, height);
}

// Keeps the main window's stop flag false while a saved sheet is tagged, and sets it to true
// afterwards on every way out, as the tagging of a sheet always ends the main window's batch.
class TTaggingRun {
public:
    explicit TTaggingRun(TSheetTagger& tagger) : tagger_(tagger) { tagger_.SetStopped(false); }
    ~TTaggingRun() { tagger_.SetStopped(true); }
    TTaggingRun(const TTaggingRun&) = delete;
    TTaggingRun& operator=(const TTaggingRun&) = delete;

private:
    TSheetTagger& tagger_;
};

}  // namespace

TForm2::TForm2() : WorkBitmap(std::make_unique<TBitmap>()), WorkPng(std::make_unique<TZYLPNG>()) {
    // A fixed-size window with a close and a minimise button only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Icon Tool"));
    setFont(MakeFont(kFontPGothic, 12));
    OpenDialog.Title = tr("Open").toStdString();
    OpenDialog.Filter = PngFileFilter();
    OpenDialog.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofNoReadOnlyReturn | ofEnableSizing;
    SaveDialog.Title = tr("Save").toStdString();
    SaveDialog.Filter = PngFileFilter();
    SaveDialog.Options = ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofNoReadOnlyReturn | ofEnableSizing;
    CreateControls();
    setFixedSize(kDesignClientSize.Width, kDesignClientSize.Height);
    PageControl->setGeometry(0, 0, kDesignClientSize.Width, kDesignClientSize.Height);
    CenterOnScreen(*this);
    ConnectHandlers();
    FormCreate();
}

TForm2::~TForm2() = default;

void TForm2::CreateControls() {
    PageControl = new QTabWidget(this);
    CreateTab3012();
    CreateTab5403();
    CreateTab5503();
    PageControl->setCurrentIndex(0);
}

void TForm2::CreateTab3012() {
    Tab3012 = new QWidget;
    PageControl->addTab(Tab3012, QStringLiteral("A3012CA"));
    Image3012 = Place(new TImage(Tab3012), 5, 5, 132, 163);
    Image3012->SetAutoSize(true);
    Image1 = MakeImage(Tab3012, 50, 145, 20, 20);
    Image2 = MakeImage(Tab3012, 75, 145, 20, 20);
    LoadStandardScreen(Image1->Picture());
    LoadAbstractScreen(Image2->Picture());
    Image1->hide();
    Image2->hide();
    // Created after the preview, so that it stands over it.
    ImageCursor = Place(new TImage(Tab3012), 42, 36, 58, 55);
    ImageCursor->SetAutoSize(true);
    LoadCursorFrame(ImageCursor->Picture());
    ButtonLoad3012 = MakeButton(Tab3012, LoadCaption(), 145, 5, 75, 25);
    Edit3012 = MakeKeyReceiver(Tab3012);
    CreateGroupOne3012();
    // Wider than the original 65 pixels: the IPA fonts draw the captions wider.
    RadioButton1 = Place(new QRadioButton(tr("Standard"), Tab3012), 225, 5, kRadioWidth, 12);
    RadioButton2 = Place(new QRadioButton(tr("Abstract"), Tab3012), 225, 18, kRadioWidth, 12);
    RadioButton1->setChecked(true);
}

void TForm2::CreateGroupOne3012() {
    GroupOne3012 = MakeGroup(Tab3012, OnePictureCaption(), 145, 85, 165, 85);
    LabelOneSmall = MakeLabel(GroupOne3012, tr("&Small"), 5, 20);
    LabelOneBig = MakeLabel(GroupOne3012, tr("&Big"), 5, 40);
    EditOneSmall = Place(new QLineEdit(GroupOne3012), 35, 15, 100, 20);
    EditOneBig = Place(new QLineEdit(GroupOne3012), 35, 35, 100, 20);
    LabelOneSmall->setBuddy(EditOneSmall);
    LabelOneBig->setBuddy(EditOneBig);
    ButtonOneSmall = MakeButton(GroupOne3012, "...", 135, 15, 20, 20);
    ButtonOneBig = MakeButton(GroupOne3012, "...", 135, 35, 20, 20);
    ButtonOne3012 = MakeButton(GroupOne3012, MakeCaption(), 80, 55, 75, 20);
}

void TForm2::CreateTab5403() {
    Tab5403 = new QWidget;
    PageControl->addTab(Tab5403, QStringLiteral("A5403CA"));
    Image5403 = MakeImage(Tab5403, 5, 5, 240, 320);
    ButtonLoad5403 = MakeButton(Tab5403, LoadCaption(), 250, 5, 75, 25);
    GroupConv = MakeGroup(Tab5403, tr("A3012CA sheet"), 255, 130, 130, 60);
    ButtonConv5403 = MakeButton(GroupConv, tr("To A5403CA"), 10, 20, 110, 25);
    GroupOne5403 = MakeGroup(Tab5403, OnePictureCaption(), 255, 200, 130, 125);
    LabelOneBase = MakeLabel(GroupOne5403, tr("&Base picture"), 10, 15);
    EditOneBase = Place(new QLineEdit(GroupOne5403), 10, 30, 90, 20);
    ButtonOneBase = MakeButton(GroupOne5403, "...", 100, 30, 20, 20);
    LabelOneSel = MakeLabel(GroupOne5403, tr("&Selected picture"), 10, 55);
    EditOneSel = Place(new QLineEdit(GroupOne5403), 10, 70, 90, 20);
    ButtonOneSel = MakeButton(GroupOne5403, "...", 100, 70, 20, 20);
    ButtonOne5403 = MakeButton(GroupOne5403, MakeCaption(), 45, 95, 75, 20);
    LabelOneBase->setBuddy(EditOneBase);
    LabelOneSel->setBuddy(EditOneSel);
    Edit5403 = MakeKeyReceiver(Tab5403);
}

void TForm2::CreateTab5503() {
    Tab5503 = new QWidget;
    PageControl->addTab(Tab5503, QStringLiteral("A5503SA"));
    Image5503 = MakeImage(Tab5503, 5, 5, 240, 258);
    ButtonLoad5503 = MakeButton(Tab5503, LoadCaption(), 250, 5, 75, 25);
    ButtonConv5503 = MakeButton(Tab5503, tr("From PNG"), 250, 40, 75, 25);
    Edit5503 = MakeKeyReceiver(Tab5503);
}

void TForm2::ConnectHandlers() {
    ConnectHandler(PageControl, &QTabWidget::currentChanged, this, &TForm2::PageControlChange);
    ConnectHandler(ButtonOneSmall, &QPushButton::clicked, this, &TForm2::ButtonOneSmallClick);
    ConnectHandler(ButtonOneBig, &QPushButton::clicked, this, &TForm2::ButtonOneBigClick);
    ConnectHandler(ButtonOneBase, &QPushButton::clicked, this, &TForm2::ButtonOneBaseClick);
    ConnectHandler(ButtonOneSel, &QPushButton::clicked, this, &TForm2::ButtonOneSelClick);
    ConnectHandler(ButtonLoad3012, &QPushButton::clicked, this, &TForm2::ButtonLoad3012Click);
    ConnectHandler(ButtonOne3012, &QPushButton::clicked, this, &TForm2::ButtonOne3012Click);
    Edit3012->OnKeyDown = [this](int& key) { Edit3012KeyDown(key); };
    Image3012->OnClick = [this] { Image3012Click(); };
    ImageCursor->OnClick = [this] { Image3012Click(); };
    AddComposerAction(*Tab3012, {Image3012, ImageCursor}, TSheetFamily::A3012CA);
    ConnectPage5403();
    ConnectPage5503();
}

void TForm2::FormCreate() {
    WorkPng->SetImage(WorkBitmap.get());
    CursorCol = 1;
    CursorRow = 1;
    ImageCursor->hide();
    const std::vector<std::string>& arguments = Application->Arguments();
    if (!arguments.empty()) OpenDialog.InitialDir = ExtractFileDir(arguments.front());
}

void TForm2::showEvent(QShowEvent* event) {
    RunHandler([this] { FormShow(); });
    QWidget::showEvent(event);
}

void TForm2::FormShow() { PageControlChange(); }

void TForm2::ShowInFront() {
    show();
    raise();
    activateWindow();
}

void TForm2::PageControlChange() {
    const int page = PageControl->currentIndex();
    if (page < 0 || page >= static_cast<int>(std::size(kPageClientSizes))) return;
    const TClientSize size = kPageClientSizes[page];
    setFixedSize(size.Width, size.Height);
    PageControl->setGeometry(0, 0, size.Width, size.Height);
}

bool TForm2::LoadWorkSheet(const std::function<bool(TZYLPNG&)>& load) {
    auto bitmap = std::make_unique<TBitmap>();
    auto png = std::make_unique<TZYLPNG>();
    png->SetImage(bitmap.get());
    if (!load(*png)) return false;
    WorkPng = std::move(png);  // first, while the bitmap the old one points to still exists
    WorkBitmap = std::move(bitmap);
    return true;
}

void TForm2::LoadWorkSheet(const std::string& pngName) {
    LoadWorkSheet([&pngName](TZYLPNG& png) {
        png.LoadFromFile(pngName);
        return true;
    });
}

bool TForm2::ExecuteOpenDialog() {
    OpenDialog.Filter = PngFileFilter();
    OpenDialog.FileName = kPngFileNamePattern;
    return OpenDialog.Execute();
}

void TForm2::BrowseInto(QLineEdit& edit) {
    if (ExecuteOpenDialog()) edit.setText(QString::fromStdString(OpenDialog.FileName));
}

void TForm2::ButtonOneSmallClick() { BrowseInto(*EditOneSmall); }
void TForm2::ButtonOneBigClick() { BrowseInto(*EditOneBig); }
void TForm2::ButtonOneBaseClick() { BrowseInto(*EditOneBase); }
void TForm2::ButtonOneSelClick() { BrowseInto(*EditOneSel); }

void TForm2::MoveCursor(int key) {
    const TMenuCursor moved = norvaldi::MoveCursor(TMenuCursor{CursorCol, CursorRow}, key);
    CursorCol = moved.Col;
    CursorRow = moved.Row;
}

void TForm2::SaveSheet(TBitmap& sheet, std::uint8_t kind) {
    SaveDialog.Filter = PngFileFilter();
    SaveDialog.FileName = kPngFileNamePattern;
    if (!SaveDialog.Execute()) return;
    if (!HasExtension(SaveDialog.FileName, kPngExtension)) SaveDialog.FileName += kPngExtension;
    TZYLPNG png;
    png.SetImage(&sheet);
    png.CompressionLevel = 9;
    png.Interlace = gptNone;
    png.SaveToFile(SaveDialog.FileName);
    if (Tagger == nullptr) return;
    TTaggingRun run(*Tagger);
    Tagger->ConvertFile(SaveDialog.FileName, kind);
}

}  // namespace norvaldi
