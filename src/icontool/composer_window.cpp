/*
 * Builds the window that composes a sheet of one family from separate pictures: one slot widget
 * per sheet cell, a preview of the whole sheet, the composing choices and the buttons. The window
 * holds no pictures itself. composer_ keeps the slots, their pictures, the current slot, the
 * choices and undo; every change goes to it and then through Recompose. Recompose composes the
 * sheet into composed_ and redraws the preview and each slot's thumbnail from that sheet. Each
 * TComposerSlot passes its clicks, drops and keys to the window through RunHandler. Changing the
 * sheet size rebuilds the slot widgets, since the cells depend on the size.
 */
#include "icontool/composer_window.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

#include "desktop/application.h"
#include "desktop/handler_guard.h"
#include "desktop/picture_control.h"
#include "platform/path.h"
#include "png/chunks/chunks.h"
#include "sheet/page_preview.h"
#include "sheet/sheet_file.h"
#include "sli/sli_format.h"

namespace norvaldi {

namespace {

// The family table's names of the kinds of picture, in the words the window speaks.
[[maybe_unused]] constexpr const char* kPictureNames[] = {
    QT_TRANSLATE_NOOP("TSheetComposerWindow", "small icon"),
    QT_TRANSLATE_NOOP("TSheetComposerWindow", "big icon"),
    QT_TRANSLATE_NOOP("TSheetComposerWindow", "base screen"),
    QT_TRANSLATE_NOOP("TSheetComposerWindow", "selected icon"),
    QT_TRANSLATE_NOOP("TSheetComposerWindow", "normal picture"),
    QT_TRANSLATE_NOOP("TSheetComposerWindow", "selected picture"),
};

QString Capitalised(QString text) {
    // An empty text is returned unchanged.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

QString PictureName(const TCellPictureKind& kind) {
    // The name is looked up in the window's translation context, the same one the table above
    // registers names in.
    return Capitalised(TSheetComposerWindow::tr(std::string(kind.name).c_str()));
}

// Slots are shown at their cell's size, but no larger than this: the one big slot of a kind
// (the A5403CA base screen) at most kLoneSlotSide.
constexpr int kSlotSide = 64;
constexpr int kLoneSlotSide = 128;
// The space around the thumbnail and around the number beneath it.
constexpr int kSlotMargin = 4;
// The pen width of the current slot's frame.
constexpr int kCurrentFrame = 2;

QSize ThumbnailSize(const TRect& cell, bool lone) {
    const double side = lone ? kLoneSlotSide : kSlotSide;
    // This only scales down, keeping the shape: a 176x208 cell at side 64 gives scale 64/208 and
    // 54x64, while a 32x32 cell stays 32x32. The max with 1 keeps a very thin cell from collapsing
    // to zero.
    const double scale = std::min(1.0, side / std::max(cell.Width(), cell.Height()));
    return {std::max(1, static_cast<int>(cell.Width() * scale)), std::max(1, static_cast<int>(cell.Height() * scale))};
}

// Whether the cells of the second kind stand right of those of the first in the sheet (the
// A5403CA and A5503SA sheets) rather than below them (A3012CA).
bool SecondKindStandsRight(const std::vector<TSheetSlot>& sheetSlots) {
    // Compares the rightmost edge of kind 0 with the leftmost edge of every other kind. With no
    // other kind, secondLeft stays at the int maximum and the answer is true.
    int firstRight = 0;
    int secondLeft = std::numeric_limits<int>::max();
    for (const TSheetSlot& slot : sheetSlots) {
        if (slot.kind == 0)
            firstRight = std::max(firstRight, slot.cell.Right);
        else
            secondLeft = std::min(secondLeft, slot.cell.Left);
    }
    return secondLeft >= firstRight;
}

// "#RRGGBB" or a colour name, as the colour edits take them; nothing for any other text.
std::optional<TColor> ColourOfText(const QString& text) {
    // QColor reads "#RRGGBB" and colour names; surrounding spaces are dropped and any alpha is
    // ignored.
    const QColor colour(text.trimmed());
    if (!colour.isValid()) return std::nullopt;
    return RGB(static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
               static_cast<std::uint8_t>(colour.blue()));
}

QPushButton* MakeButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TComposerSlot::TComposerSlot(TSheetComposerWindow& composer, std::size_t slot, QSize thumbnail, QWidget* parent)
    : QFrame(parent), composer_(composer), slot_(slot), thumbnail_(thumbnail) {
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    const QFontMetrics metrics(font());
    // The slot is at least two digits wide for its number. Its height holds the thumbnail, a text
    // line and three margins: above, between and below.
    const int width = std::max(thumbnail.width(), metrics.horizontalAdvance(QStringLiteral("00")));
    // A fixed size keeps the grid regular whatever the cell's picture.
    setFixedSize(width + 2 * kSlotMargin, thumbnail.height() + metrics.height() + 3 * kSlotMargin);
}

void TComposerSlot::Show(const QImage& cell, bool current) {
    // The slot keeps its own copy of its cell's picture and repaints from it.
    cell_ = cell;
    current_ = current;
    // The current slot alone stops the Tab key, so that Tab leaves the sheetSlots in one step.
    setFocusPolicy(current ? Qt::StrongFocus : Qt::ClickFocus);
    update();
}

void TComposerSlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The thumbnail is centred across the slot, one margin below its top edge.
    const QRect box((width() - thumbnail_.width()) / 2, kSlotMargin, thumbnail_.width(), thumbnail_.height());
    painter.drawImage(box, cell_);
    painter.setPen(palette().color(QPalette::Mid));
    // The border falls one pixel outside the picture.
    painter.drawRect(box.adjusted(-1, -1, 0, 0));
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect number(0, box.bottom() + kSlotMargin, width(), height() - box.bottom() - kSlotMargin);
    // The number is the slot's index within its kind, shown counting from 1.
    const std::size_t index = composer_.Composer().Slots()[slot_].index;
    painter.drawText(number, Qt::AlignHCenter | Qt::AlignTop, QString::number(index + 1));
    if (!current_) return;
    // The frame of the current slot is highlighted only while that slot has keyboard focus.
    QPen frame(palette().color(hasFocus() ? QPalette::Highlight : QPalette::Dark), kCurrentFrame);
    painter.setPen(frame);
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void TComposerSlot::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool ours = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down ||
                      key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete;
    // Other keys, and these keys with any modifier, go to QFrame, which leaves them to the parent
    // widgets.
    if (!ours || event->modifiers() != Qt::NoModifier) {
        QFrame::keyPressEvent(event);
        return;
    }
    RunHandler([&] { composer_.SlotKeyDown(key); });
}

void TComposerSlot::mousePressEvent(QMouseEvent* event) {
    // The slot becomes current before the base class handles the press.
    RunHandler([&] { composer_.SetCurrentSlot(slot_); });
    QFrame::mousePressEvent(event);
}

void TComposerSlot::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted; files that are not local are filtered out at the
    // drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TComposerSlot::dropEvent(QDropEvent* event) {
    std::vector<std::string> files;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    }
    // A drop with no local file is not accepted and changes nothing.
    if (files.empty()) return;
    event->acceptProposedAction();
    RunHandler([&] {
        // The target slot becomes current first, then the files are placed starting there.
        composer_.SetCurrentSlot(slot_);
        composer_.PlaceFiles(slot_, files);
    });
}

// Handlers are connected only after the controls have their starting values, so building them
// fires no ChoicesChange. The final Recompose fills composed_, which ShowSheet, Save and Use all
// read.
TSheetComposerWindow::TSheetComposerWindow(TSheetFamily family, QWidget* parent)
    : QWidget(parent, Qt::Window), composer_(SheetFamilyInfo(family)) {
    const QString familyName = QString::fromLatin1(SheetFamilyInfo(family).name.data(),
                                                   static_cast<qsizetype>(SheetFamilyInfo(family).name.size()));
    setWindowTitle(tr("%1 sheet from pictures").arg(familyName.toUpper()));
    OpenDialog.Title = tr("Open").toStdString();
    OpenDialog.Options = ofHideReadOnly | ofAllowMultiSelect | ofPathMustExist | ofFileMustExist | ofEnableSizing;
    SaveDialog.Title = tr("Save").toStdString();
    SaveDialog.Options = ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofNoReadOnlyReturn | ofEnableSizing;
    CreateControls();
    CreateShortcuts();
    ConnectHandlers();
    NameControls();
    Recompose();
}

TSheetComposerWindow::~TSheetComposerWindow() = default;

void TSheetComposerWindow::CreateControls() {
    layout_ = new QHBoxLayout(this);
    // The window takes the size its controls need, in any font and at any scale.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    // The area is kept in slotArea_ so that RebuildSlots can swap it for a new one.
    slotArea_ = CreateSlots();
    layout_->addWidget(slotArea_, 0, Qt::AlignTop);
    auto* previewGroup = new QGroupBox(tr("Preview"), this);
    auto* previewLayout = new QVBoxLayout(previewGroup);
    Preview = new TImage(previewGroup);
    previewLayout->addWidget(Preview, 0, Qt::AlignTop | Qt::AlignHCenter);
    layout_->addWidget(previewGroup, 0, Qt::AlignTop);
    auto* side = new QVBoxLayout;
    side->addWidget(CreateChoices());
    side->addWidget(CreateButtons());
    side->addStretch();
    layout_->addLayout(side);
}

// There is one group box per kind of picture, with a slot widget for each sheet slot of that kind
// at the row and column the composer gives. Slots and slotGroups_ are cleared first because
// RebuildSlots calls this again; the old widgets are deleted with the old area.
QWidget* TSheetComposerWindow::CreateSlots() {
    auto* area = new QWidget(this);
    const std::vector<TSheetSlot>& sheetSlots = composer_.Slots();
    // The groups stand side by side or stacked, as the two kinds' cells do in the sheet.
    QBoxLayout* groups = SecondKindStandsRight(sheetSlots) ? static_cast<QBoxLayout*>(new QHBoxLayout(area))
                                                           : static_cast<QBoxLayout*>(new QVBoxLayout(area));
    groups->setContentsMargins(0, 0, 0, 0);
    Slots.clear();
    slotGroups_.clear();
    for (std::size_t kind = 0; kind < kCellPictureKinds; ++kind) {
        const TCellPictureKind& pictures = composer_.Family().pictures[kind];
        auto* group = new QGroupBox(PictureName(pictures), area);
        auto* grid = new QGridLayout(group);
        grid->setSpacing(2);
        // A kind with exactly one slot gets the larger thumbnail side.
        const auto count = std::ranges::count(sheetSlots, kind, &TSheetSlot::kind);
        for (std::size_t i = 0; i < sheetSlots.size(); ++i) {
            if (sheetSlots[i].kind != kind) continue;
            auto* slot = new TComposerSlot(*this, i, ThumbnailSize(sheetSlots[i].cell, count == 1), group);
            const TSlotPlace place = composer_.PlaceOf(i);
            grid->addWidget(slot, place.row, place.column, Qt::AlignTop | Qt::AlignLeft);
            Slots.push_back(slot);
        }
        groups->addWidget(group, 0, Qt::AlignTop);
        slotGroups_.push_back(group);
    }
    // The sheetSlots were made kind by kind, which is their fill order.
    std::ranges::sort(Slots, {}, &TComposerSlot::Slot);
    return area;
}

QWidget* TSheetComposerWindow::CreateChoices() {
    auto* group = new QGroupBox(tr("Pictures"), this);
    auto* form = new QFormLayout(group);
    // The icons box exists only for families with more than one size; otherwise ComboIcons stays
    // unset, and each later use checks it.
    if (composer_.Family().sizes.size() > 1) {
        ComboIcons = new QComboBox(group);
        for (const TSheetSize& size : composer_.Family().sizes) {
            // Each entry shows how many cells of the first kind the sheet has at that size.
            const auto icons = composer_.Family().pictures[0].cells(size.width, size.height).size();
            ComboIcons->addItem(QString::number(icons));
        }
        ComboIcons->setCurrentIndex(ComboIcons->count() - 1);  // the largest sheet, as the composer starts
        form->addRow(tr("&Icons"), ComboIcons);
    }
    // These starting texts and unchecked boxes reach composer_.Choices only when ChoicesChange
    // first runs; until then the composer uses its own starting choices.
    ComboSizing = new QComboBox(group);
    // In the order of TSizing.
    ComboSizing->addItems({tr("Fit"), tr("Fill"), tr("Stretch"), tr("Pixel art")});
    form->addRow(tr("Si&ze"), ComboSizing);
    CheckTransparent = new QCheckBox(tr("&Transparent colour"), group);
    EditTransparent = new QLineEdit(QStringLiteral("#FF00FF"), group);
    form->addRow(CheckTransparent, EditTransparent);
    EditBackground = new QLineEdit(QStringLiteral("#FFFFFF"), group);
    form->addRow(tr("Back&ground"), EditBackground);
    CheckPalette = new QCheckBox(tr("&Palette"), group);
    form->addRow(CheckPalette);
    SpinColours = new QSpinBox(group);
    // From 2 colours up to kMaxPaletteEntries.
    SpinColours->setRange(2, kMaxPaletteEntries);
    SpinColours->setValue(composer_.Choices.paletteColours);
    form->addRow(tr("Colou&rs"), SpinColours);
    CheckDither = new QCheckBox(tr("&Dither"), group);
    form->addRow(CheckDither);
    return group;
}

QWidget* TSheetComposerWindow::CreateButtons() {
    auto* buttons = new QWidget(this);
    auto* column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    ButtonOpen = MakeButton(tr("&Open pictures..."), buttons);
    ButtonEmpty = MakeButton(tr("&Empty slot"), buttons);
    ButtonUndo = MakeButton(tr("U&ndo"), buttons);
    ButtonSave = MakeButton(tr("&Save..."), buttons);
    ButtonUse = MakeButton(tr("&Use"), buttons);
    for (QPushButton* button : {ButtonOpen, ButtonEmpty, ButtonUndo, ButtonSave, ButtonUse}) column->addWidget(button);
    return buttons;
}

void TSheetComposerWindow::CreateShortcuts() {
    // Each key sequence goes on an action added to the window, whose default shortcut context is
    // the whole window, so the keys work from any control in it.
    auto addShortcut = [this](const QKeySequence& keys, void (TSheetComposerWindow::*handler)()) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        addAction(action);
        ConnectHandler(action, &QAction::triggered, this, handler);
    };
    addShortcut(QKeySequence::Undo, &TSheetComposerWindow::Undo);
    addShortcut(QKeySequence::Save, &TSheetComposerWindow::Save);
}

void TSheetComposerWindow::ConnectHandlers() {
    if (ComboIcons) {
        ConnectHandler(ComboIcons, &QComboBox::currentIndexChanged, this, &TSheetComposerWindow::IconsChange);
    }
    ConnectHandler(ComboSizing, &QComboBox::currentIndexChanged, this, &TSheetComposerWindow::ChoicesChange);
    ConnectHandler(CheckTransparent, &QCheckBox::toggled, this, &TSheetComposerWindow::ChoicesChange);
    // The colour edits report on editingFinished, so a half-typed colour never recomposes.
    ConnectHandler(EditTransparent, &QLineEdit::editingFinished, this, &TSheetComposerWindow::ChoicesChange);
    ConnectHandler(EditBackground, &QLineEdit::editingFinished, this, &TSheetComposerWindow::ChoicesChange);
    ConnectHandler(CheckPalette, &QCheckBox::toggled, this, &TSheetComposerWindow::ChoicesChange);
    ConnectHandler(SpinColours, &QSpinBox::valueChanged, this, &TSheetComposerWindow::ChoicesChange);
    ConnectHandler(CheckDither, &QCheckBox::toggled, this, &TSheetComposerWindow::ChoicesChange);
    ConnectHandler(ButtonOpen, &QPushButton::clicked, this, &TSheetComposerWindow::ChooseFiles);
    ConnectHandler(ButtonEmpty, &QPushButton::clicked, this, &TSheetComposerWindow::EmptySlot);
    ConnectHandler(ButtonUndo, &QPushButton::clicked, this, &TSheetComposerWindow::Undo);
    ConnectHandler(ButtonSave, &QPushButton::clicked, this, &TSheetComposerWindow::Save);
    ConnectHandler(ButtonUse, &QPushButton::clicked, this, &TSheetComposerWindow::Use);
}

// Captions name the buttons, boxes and labelled fields; the rest is named here.
void TSheetComposerWindow::NameControls() {
    if (ComboIcons) ComboIcons->setAccessibleName(tr("Icons"));
    ComboSizing->setAccessibleName(tr("Size"));
    EditTransparent->setAccessibleName(tr("Transparent colour"));
    EditTransparent->setAccessibleDescription(tr("#RRGGBB"));
    EditBackground->setAccessibleName(tr("Background"));
    EditBackground->setAccessibleDescription(tr("#RRGGBB"));
    SpinColours->setAccessibleName(tr("Colours"));
    Preview->setAccessibleName(tr("Preview"));
    Preview->setAccessibleDescription(tr("The sheet as the handset shows it."));
}

void TSheetComposerWindow::NameSlot(TComposerSlot& slot) {
    const TSheetSlot& place = composer_.Slots()[slot.Slot()];
    // E.g. the accessible name is the kind's name followed by the slot's number counting from 1;
    // the description is the picture's file name, or "Empty".
    slot.setAccessibleName(tr("%1 %2").arg(PictureName(composer_.Family().pictures[place.kind])).arg(place.index + 1));
    const std::shared_ptr<const TSlotPicture> picture = composer_.PictureOf(slot.Slot());
    slot.setAccessibleDescription(picture ? QString::fromStdString(ExtractFileName(picture->FileName())) : tr("Empty"));
    slot.setToolTip(slot.accessibleName() + QStringLiteral("\n") + slot.accessibleDescription());
}

void TSheetComposerWindow::RebuildSlots() {
    // Whether a slot had focus is read before the old widgets are deleted.
    const bool focused = std::ranges::any_of(Slots, [](const TComposerSlot* slot) { return slot->hasFocus(); });
    QWidget* area = CreateSlots();
    // replaceWidget puts the new area where the old one stood in the layout; only then is the old
    // area deleted.
    layout_->replaceWidget(slotArea_, area);
    delete slotArea_;
    slotArea_ = area;
    if (focused) Slots[composer_.Current()]->setFocus();
}

void TSheetComposerWindow::IconsChange() {
    // The combo's entries follow the family's sizes in order, as CreateChoices added them.
    composer_.SetSize(composer_.Family().sizes[static_cast<std::size_t>(ComboIcons->currentIndex())]);
    // The slot widgets are rebuilt before Recompose, because ShowSlots matches Slots against the
    // composer's slots for the new size.
    RebuildSlots();
    Recompose();
}

void TSheetComposerWindow::ChoicesChange() {
    TComposeChoices& choices = composer_.Choices;
    choices.sizing = static_cast<TSizing>(ComboSizing->currentIndex());
    const std::optional<TColor> transparent = ColourOfText(EditTransparent->text());
    // With the box unchecked there is no transparent colour. When it is checked, unreadable text
    // leaves the previous colour in place, and the background does the same.
    if (!CheckTransparent->isChecked())
        choices.colours.transColor = clNone;
    else if (transparent)
        choices.colours.transColor = *transparent;
    if (const std::optional<TColor> background = ColourOfText(EditBackground->text())) {
        choices.colours.background = *background;
    }
    choices.palette = CheckPalette->isChecked();
    choices.paletteColours = SpinColours->value();
    choices.dither = CheckDither->isChecked();
    // The colour count and dithering apply only with a palette, so their controls follow that box.
    SpinColours->setEnabled(choices.palette);
    CheckDither->setEnabled(choices.palette);
    Recompose();
}

void TSheetComposerWindow::Recompose() {
    composed_ = composer_.Compose();
    ShowSheet();
}

void TSheetComposerWindow::ShowSheet() {
    const TPagePreviewRequest request{composer_.Family().family, composer_.PreviewCursor()};
    // The preview draws the composed sheet with the composer's preview cursor, which follows the
    // current slot.
    DrawPagePreview(Preview->Picture(), *composed_.sheet, composed_.transColor, request);
    // A layout keeps the size it gave a control; the preview asks for its picture's.
    Preview->setFixedSize(Preview->Picture().Width(), Preview->Picture().Height());
    ShowSlots();
}

void TSheetComposerWindow::ShowSlots() {
    // The sheet is converted once; each slot then copies its own cell's rectangle out of it.
    const QImage sheet = ToQImage(*composed_.sheet);
    for (TComposerSlot* slot : Slots) {
        const TRect& cell = composer_.Slots()[slot->Slot()].cell;
        slot->Show(sheet.copy(cell.Left, cell.Top, cell.Width(), cell.Height()), slot->Slot() == composer_.Current());
        NameSlot(*slot);
    }
}

void TSheetComposerWindow::SetCurrentSlot(std::size_t slot) {
    // The slot number is read back from Current() rather than taken from the argument. Nothing is
    // recomposed, because only the preview cursor and the current-slot marks change.
    composer_.SetCurrent(slot);
    ShowSheet();
    Slots[composer_.Current()]->setFocus();
}

void TSheetComposerWindow::SlotKeyDown(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter: ChooseFiles(); break;
        case Qt::Key_Delete: EmptySlot(); break;
        // Only arrow keys reach this branch, since TComposerSlot::keyPressEvent passes nothing
        // else. They are converted to virtual key codes for the composer.
        default: composer_.MoveCurrent(VirtualKeyCode(qtKey)); SetCurrentSlot(composer_.Current());
    }
}

void TSheetComposerWindow::PlaceFiles(std::size_t slot, const std::vector<std::string>& files) {
    std::vector<std::shared_ptr<const TSlotPicture>> pictures;
    for (const std::string& file : files) {
        try {
            pictures.push_back(std::make_shared<const TSlotPicture>(file));
        } catch (const std::exception& error) {
            // A picture that fails to load leaves a null entry, so the list keeps one entry per
            // chosen file, in order; the error is reported and the other files still load.
            pictures.push_back(nullptr);
            Application->ShowException(error);
        }
    }
    composer_.Place(slot, pictures);
    Recompose();
}

void TSheetComposerWindow::ChooseFiles() {
    // The filter and name pattern are set on every call; a cancelled dialog changes nothing.
    OpenDialog.Filter = PngFileFilter();
    OpenDialog.FileName = kPngFileNamePattern;
    if (!OpenDialog.Execute()) return;
    PlaceFiles(composer_.Current(), OpenDialog.Files);
}

void TSheetComposerWindow::EmptySlot() {
    composer_.Empty(composer_.Current());
    Recompose();
}

void TSheetComposerWindow::Undo() {
    // Recompose runs only when the composer reports that something was undone.
    if (composer_.Undo()) Recompose();
}

void TSheetComposerWindow::Save() {
    // Families saved as SLI or PNG offer the SLI format first.
    const bool sli = composer_.Family().saving == TSheetSaving::SliOrPng;
    SaveDialog.Filter =
        sli ? tr("A5503SA icon files (*.sli)|*.sli|PNG files (*.png)|*.png|All files (*.*)|*.*").toStdString()
            : PngFileFilter();
    SaveDialog.FileName = sli ? "*.sli" : kPngFileNamePattern;
    if (!SaveDialog.Execute()) return;
    // A name without the extension of what is saved gets it, as the icon tool's saves do.
    std::string& fileName = SaveDialog.FileName;
    const bool named = HasExtension(fileName, kPngExtension) || (sli && HasExtension(fileName, kSliExtension));
    // E.g. "sheet" becomes "sheet.sli" for an SLI family and "sheet.png" otherwise, while
    // "sheet.png" is kept as it is in either case.
    if (!named) fileName += sli ? std::string(kSliExtension) : std::string(kPngExtension);
    SaveSheetFile(composed_, composer_.Family(), fileName);
}

void TSheetComposerWindow::Use() {
    TMemoryStream png;
    EncodeSheet(*composed_.sheet, png, composed_.transColor);
    // The stream is rewound so that OnUse reads the PNG from its first byte. With no OnUse set,
    // the encoded sheet is simply dropped.
    png.SetPosition(0);
    if (OnUse) OnUse(png);
}

}  // namespace norvaldi
