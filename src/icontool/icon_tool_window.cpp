/*
 * Builds the icon tool window and the code its three handset pages share. The constructor sets up
 * the open and save dialogs, creates the pages in tab order, fixes the window at the design size,
 * centres it, connects the handlers and then runs FormCreate, which ties WorkPng to WorkBitmap and
 * hides the cursor frame until a sheet is loaded. Each page change, including the first show, fits
 * the window to that page's client size. LoadWorkSheet swaps in a fresh PNG and bitmap pair only
 * after a load succeeds. SaveSheet asks for a name and writes the sheet either as encoded or, when
 * a tagger is set, tagged inside a TTaggingRun.
 */
#include "icontool/icon_tool_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "desktop/application.h"
#include "desktop/controls.h"
#include "desktop/fonts.h"
#include "desktop/handler_guard.h"
#include "desktop/picture_control.h"
#include "platform/file_replace.h"
#include "platform/path.h"
#include "png/chunks/chunks.h"
#include "png/image.h"
#include "sheet/embedded_pictures.h"
#include "sheet/icon_sheet.h"
#include "sheet/sheet_file.h"

namespace norvaldi {

TForm2* Form2 = nullptr;

namespace {

struct TClientSize {
    int Width;
    int Height;
};
// The client area each page asks for, in page order.
constexpr TClientSize kPageClientSizes[] = {{325, 205}, {400, 360}, {340, 300}};
// The same size as the A5403CA entry of kPageClientSizes. The constructor lays the pages out at
// this size, and PageControlChange shrinks the window to the shown page's size when it is shown.
constexpr TClientSize kDesignClientSize = {400, 360};
constexpr int kRadioWidth = 90;
// QFont::setStretch takes 100 as the normal width, so 90 draws the glyphs at nine tenths of it.
constexpr int kNarrowerStretch = 90;  // per cent of the font's width

// Captions that several pages share.
QString LoadCaption() { return TForm2::tr("&Load"); }
// The A3012CA and A5403CA one-picture group boxes both take this caption.
QString OnePictureCaption() { return TForm2::tr("Sheet from p&ictures"); }
QString MakeCaption() { return TForm2::tr("&Make"); }

// Sets the geometry and returns the same pointer with its own type, so a control can be created,
// placed and stored in one expression.
template <class TControl>
TControl* Place(TControl* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
    return control;
}

// Only the top-left corner is given; adjustSize fits the label to its caption.
QLabel* MakeLabel(QWidget* parent, const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

TImage* MakeImage(QWidget* parent, int left, int top, int width, int height) {
    return Place(new TImage(parent), left, top, width, height);
}

// The label's caption names the edit and its accelerator focuses it. Sized again: without a
// buddy a label shows its "&" as it stands.
void SetBuddy(QLabel& label, QLineEdit& edit) {
    label.setBuddy(&edit);
    label.adjustSize();
}

// The edits begin a few pixels after the widest of the labels before them, keeping their right
// edge: the captions "小(&S)" and "大(&B)" leave that room, the English "Small" would touch.
void StartEditsAfterLabels(std::initializer_list<const QLabel*> labels, std::initializer_list<QLineEdit*> edits) {
    constexpr int kLabelGap = 2;
    int left = 0;
    // right() is the last pixel column, hence the + 1: a label at x 5 that is 26 pixels wide has
    // right() 30, so the edits may begin at 33.
    for (const QLabel* label : labels) left = std::max(left, label->geometry().right() + 1 + kLabelGap);
    for (QLineEdit* edit : edits) {
        QRect geometry = edit->geometry();
        // setLeft moves only the left edge: an edit spanning 35 to 134 whose labels end at 40
        // becomes 43 to 134, narrower and never wider than it was.
        geometry.setLeft(std::max(geometry.left(), left));
        edit->setGeometry(geometry);
    }
}

// The zero-size edits that only take key presses once a handler gives them the focus.
TKeyReceiver* MakeKeyReceiver(QWidget* parent) { return Place(new TKeyReceiver(parent), 0, 0, 0, 0); }

// What a screen reader says of a control that has no caption to say.
void NameControl(QWidget& control, const QString& name, const QString& description = {}) {
    // The default empty description also clears one set earlier.
    control.setAccessibleName(name);
    control.setAccessibleDescription(description);
}

QGroupBox* MakeGroup(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
    QGroupBox* group = Place(new QGroupBox(caption, parent), left, top, width, height);
    PutCaptionOnFrame(*group);
    return group;
}

// Keeps the main window's stop flag false while a saved sheet is tagged, and sets it to true
// afterwards on every way out, as the tagging of a sheet always ends the main window's batch.
class TTaggingRun {
public:
    explicit TTaggingRun(TSheetTagger& tagger) : tagger_(tagger) { tagger_.SetStopped(false); }
    ~TTaggingRun() { tagger_.SetStopped(true); }
    // Not copyable, so that no copy's destructor can set the flag a second time or too early.
    TTaggingRun(const TTaggingRun&) = delete;
    TTaggingRun& operator=(const TTaggingRun&) = delete;

private:
    TSheetTagger& tagger_;
};

}  // namespace

// Both work objects exist from the start; FormCreate links WorkPng to WorkBitmap.
TForm2::TForm2() : WorkBitmap(std::make_unique<TBitmap>()), WorkPng(std::make_unique<TZYLPNG>()) {
    // A fixed-size window with a close and a minimise button only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Icon Tool"));
    setFont(MakeFont(kFontPGothic, 12));
    OpenDialog.Title = tr("Open").toStdString();
    OpenDialog.Filter = PngFileFilter();
    // The open dialog accepts only existing files in existing folders; the save dialog below drops
    // ofFileMustExist and asks before overwriting.
    OpenDialog.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofNoReadOnlyReturn | ofEnableSizing;
    SaveDialog.Title = tr("Save").toStdString();
    SaveDialog.Filter = PngFileFilter();
    SaveDialog.Options = ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofNoReadOnlyReturn | ofEnableSizing;
    CreateControls();
    setFixedSize(kDesignClientSize.Width, kDesignClientSize.Height);
    PageControl->setGeometry(0, 0, kDesignClientSize.Width, kDesignClientSize.Height);
    // Centred after the size is fixed, so the centring uses the design size.
    CenterOnScreen(*this);
    ConnectHandlers();
    // Runs after ConnectHandlers, as the last step of construction.
    FormCreate();
}

TForm2::~TForm2() = default;

void TForm2::CreateControls() {
    PageControl = new QTabWidget(this);
    // The pages are added in this order so that their tab indexes match kPageClientSizes.
    CreateTab3012();
    CreateTab5403();
    CreateTab5503();
    PageControl->setCurrentIndex(0);
    // Runs after all three pages exist, as it names controls on each of them.
    NameForScreenReaders();
    // The zero-size key receivers are not in the tab chains; clicking a preview gives them the
    // focus.
    SetTabOrder({ButtonLoad3012, RadioButton1, RadioButton2, EditOneSmall, ButtonOneSmall, EditOneBig, ButtonOneBig,
                 ButtonOne3012});
    SetTabOrder({ButtonLoad5403, ButtonConv5403, EditOneBase, ButtonOneBase, EditOneSel, ButtonOneSel, ButtonOne5403});
    SetTabOrder({ButtonLoad5503, ButtonConv5503});
}

// Captions name the buttons and the labelled edits; the previews, their key receivers (which
// hold the focus while the arrow keys move the cursor) and the browse buttons are named here.
void TForm2::NameForScreenReaders() {
    const QString arrowKeys = tr("The arrow keys move the cursor over the menu.");
    NameControl(*PageControl, tr("Handsets"));
    NameControl(*Image3012, tr("A3012CA preview"), tr("The sheet's small icons on the handset's menu screen."));
    NameControl(*ImageCursor, tr("Menu cursor"), tr("The big icon of the item under the cursor."));
    NameControl(*Edit3012, tr("A3012CA preview"), arrowKeys);
    NameControl(*ButtonOneSmall, tr("Browse for the small picture"));
    NameControl(*ButtonOneBig, tr("Browse for the big picture"));
    NameControl(*Image5403, tr("A5403CA preview"),
                tr("The sheet's menu screen with the selected icon of the item under the cursor."));
    NameControl(*Edit5403, tr("A5403CA preview"), arrowKeys);
    NameControl(*ButtonOneBase, tr("Browse for the base picture"));
    NameControl(*ButtonOneSel, tr("Browse for the selected picture"));
    NameControl(*Image5503, tr("A5503SA preview"),
                tr("The sheet's icons in the handset's 3 x 3 menu; the icon under the cursor shows its selected "
                   "picture."));
    NameControl(*Edit5503, tr("A5503SA preview"), arrowKeys);
}

void TForm2::CreateTab3012() {
    Tab3012 = new QWidget;
    PageControl->addTab(Tab3012, QStringLiteral("A3012CA"));
    Image3012 = Place(new TImage(Tab3012), 5, 5, 132, 163);
    Image3012->SetAutoSize(true);
    // Image1 and Image2 stay hidden: they only hold the two menu backgrounds that RadioButton1 and
    // RadioButton2 choose between.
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
    ButtonLoad3012 = MakeButton(Tab3012, LoadCaption(), {145, 5, 75, 25});
    // Zero-size at the page's corner, so it is never seen; it takes the arrow keys once a click on
    // the preview focuses it.
    Edit3012 = MakeKeyReceiver(Tab3012);
    CreateGroupOne3012();
    // Wider than the original 65 pixels: the IPA fonts draw the captions wider.
    RadioButton1 = Place(new QRadioButton(tr("Standard"), Tab3012), 225, 5, kRadioWidth, 12);
    RadioButton2 = Place(new QRadioButton(tr("Abstract"), Tab3012), 225, 18, kRadioWidth, 12);
    // The standard background is drawn until the user picks the other.
    RadioButton1->setChecked(true);
}

void TForm2::CreateGroupOne3012() {
    GroupOne3012 = MakeGroup(Tab3012, OnePictureCaption(), 145, 85, 165, 85);
    LabelOneSmall = MakeLabel(GroupOne3012, tr("&Small"), 5, 20);
    LabelOneBig = MakeLabel(GroupOne3012, tr("&Big"), 5, 40);
    EditOneSmall = Place(new QLineEdit(GroupOne3012), 35, 15, 100, 20);
    EditOneBig = Place(new QLineEdit(GroupOne3012), 35, 35, 100, 20);
    SetBuddy(*LabelOneSmall, *EditOneSmall);
    SetBuddy(*LabelOneBig, *EditOneBig);
    // After SetBuddy, because SetBuddy resizes the labels and the edits' left edge depends on
    // their final right edges.
    StartEditsAfterLabels({LabelOneSmall, LabelOneBig}, {EditOneSmall, EditOneBig});
    ButtonOneSmall = MakeButton(GroupOne3012, "...", {135, 15, 20, 20});
    ButtonOneBig = MakeButton(GroupOne3012, "...", {135, 35, 20, 20});
    ButtonOne3012 = MakeButton(GroupOne3012, MakeCaption(), {80, 55, 75, 20});
}

void TForm2::CreateTab5403() {
    Tab5403 = new QWidget;
    PageControl->addTab(Tab5403, QStringLiteral("A5403CA"));
    Image5403 = MakeImage(Tab5403, 5, 5, 240, 320);
    ButtonLoad5403 = MakeButton(Tab5403, LoadCaption(), {250, 5, 75, 25});
    GroupConv = MakeGroup(Tab5403, tr("A3012CA sheet"), 255, 130, 130, 60);
    ButtonConv5403 = MakeButton(GroupConv, tr("To A5403CA"), {10, 20, 110, 25});
    GroupOne5403 = MakeGroup(Tab5403, OnePictureCaption(), 255, 200, 130, 125);
    LabelOneBase = MakeLabel(GroupOne5403, tr("&Base picture"), 10, 15);
    EditOneBase = Place(new QLineEdit(GroupOne5403), 10, 30, 90, 20);
    ButtonOneBase = MakeButton(GroupOne5403, "...", {100, 30, 20, 20});
    LabelOneSel = MakeLabel(GroupOne5403, tr("&Selected picture"), 10, 55);
    EditOneSel = Place(new QLineEdit(GroupOne5403), 10, 70, 90, 20);
    ButtonOneSel = MakeButton(GroupOne5403, "...", {100, 70, 20, 20});
    ButtonOne5403 = MakeButton(GroupOne5403, MakeCaption(), {45, 95, 75, 20});
    // The labels stand above their edits here, so the edits need no shift after the buddies are
    // set.
    SetBuddy(*LabelOneBase, *EditOneBase);
    SetBuddy(*LabelOneSel, *EditOneSel);
    Edit5403 = MakeKeyReceiver(Tab5403);
}

void TForm2::CreateTab5503() {
    Tab5503 = new QWidget;
    PageControl->addTab(Tab5503, QStringLiteral("A5503SA"));
    Image5503 = MakeImage(Tab5503, 5, 5, 240, 258);
    ButtonLoad5503 = MakeButton(Tab5503, LoadCaption(), {250, 5, 75, 25});
    ButtonConv5503 = MakeButton(Tab5503, tr("From PNG"), {250, 40, 75, 25});
    // "PNGから変換" fills 75 pixels in the window's font; a slightly narrower cut of it leaves
    // the caption a margin inside the button's frame.
    QFont narrower = ButtonConv5503->font();
    narrower.setStretch(kNarrowerStretch);
    ButtonConv5503->setFont(narrower);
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
    // The receiver passes the key by reference, as the page's key handler takes it.
    Edit3012->OnKeyDown = [this](int& key) { Edit3012KeyDown(key); };
    Image3012->OnClick = [this] { Image3012Click(); };
    // The cursor frame stands over the preview, so a click on it acts as a click on the preview.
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
    // The open dialog starts in the folder of the first command-line argument; with no arguments
    // its start folder is left as it is.
    if (!arguments.empty()) OpenDialog.InitialDir = ExtractFileDir(arguments.front());
}

void TForm2::showEvent(QShowEvent* event) {
    // FormShow runs through RunHandler before the base class handles the event.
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
    // Guards against -1, the index of a tab widget with no pages, and against indexes past the
    // table; page 2, for example, gets 340 x 300.
    if (page < 0 || page >= static_cast<int>(std::size(kPageClientSizes))) return;
    const TClientSize size = kPageClientSizes[page];
    setFixedSize(size.Width, size.Height);
    PageControl->setGeometry(0, 0, size.Width, size.Height);
}

bool TForm2::LoadWorkSheet(const std::function<bool(TZYLPNG&)>& load) {
    auto bitmap = std::make_unique<TBitmap>();
    auto png = std::make_unique<TZYLPNG>();
    png->SetImage(bitmap.get());
    // A load that returns false or throws leaves the fresh pair to be destroyed here, and WorkPng
    // and WorkBitmap keep the last good sheet.
    if (!load(*png)) return false;
    WorkPng = std::move(png);  // first, while the bitmap the old one points to still exists
    WorkBitmap = std::move(bitmap);
    return true;
}

void TForm2::LoadWorkSheet(const std::string& pngName) {
    // The lambda always returns true, so the old sheet is kept only when LoadFromFile throws.
    LoadWorkSheet([&pngName](TZYLPNG& png) {
        png.LoadFromFile(pngName);
        return true;
    });
}

bool TForm2::ExecuteOpenDialog() {
    // Filter and name are set again on every call, so the dialog always opens on the PNG filter
    // and name pattern.
    OpenDialog.Filter = PngFileFilter();
    OpenDialog.FileName = kPngFileNamePattern;
    return OpenDialog.Execute();
}

void TForm2::BrowseInto(QLineEdit& edit) {
    // A cancelled dialog leaves the edit's text as it was.
    if (ExecuteOpenDialog()) edit.setText(QString::fromStdString(OpenDialog.FileName));
}

void TForm2::ButtonOneSmallClick() { BrowseInto(*EditOneSmall); }
void TForm2::ButtonOneBigClick() { BrowseInto(*EditOneBig); }
void TForm2::ButtonOneBaseClick() { BrowseInto(*EditOneBase); }
void TForm2::ButtonOneSelClick() { BrowseInto(*EditOneSel); }

void TForm2::MoveCursor(int key) {
    // The qualified name calls the namespace's cursor function, not this member, which would
    // otherwise call itself.
    const TMenuCursor moved = norvaldi::MoveCursor(TMenuCursor{CursorCol, CursorRow}, key);
    CursorCol = moved.Col;
    CursorRow = moved.Row;
}

void TForm2::RedrawAtCursor(void (TForm2::*keyDown)(int& key)) {
    // Key 0 passes through the page's handler as a key that leaves the cursor where it is, so the
    // handler only redraws.
    int noKey = 0;
    (this->*keyDown)(noKey);
}

void TForm2::SaveSheet(TBitmap& sheet, std::uint8_t kind) {
    SaveDialog.Filter = PngFileFilter();
    SaveDialog.FileName = kPngFileNamePattern;
    if (!SaveDialog.Execute()) return;
    // A name typed without the extension gets it: "icons" is saved as "icons.png".
    if (!HasExtension(SaveDialog.FileName, kPngExtension)) SaveDialog.FileName += kPngExtension;
    if (Tagger == nullptr) {  // no main window to tag with: the sheet stays as encoded
        TAtomicFileStream file(SaveDialog.FileName);
        EncodeSheet(sheet, file);
        // Commit is reached only when EncodeSheet returns, so a throw from the encoder does not
        // reach Commit.
        file.Commit();
        return;
    }
    // The stop flag is false during SaveTaggedSheet and true again when this function leaves,
    // normally or by a throw.
    TTaggingRun run(*Tagger);
    SaveTaggedSheet(sheet, SaveDialog.FileName, kind, clNone, Tagger->TagHooks());
}

}  // namespace norvaldi
