// The icon tool's composer: pictures placed by drops and by the keys, taken back, refused when
// unreadable, the preview it draws, and the files it saves, which must be those of compose.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QTest>
#include <QUrl>

#include "app/icon_tool_fixture.h"
#include "cli/cli_run.h"
#include "desktop/picture_control.h"
#include "icontool/composer_window.h"
#include "icontool/icon_tool_window.h"
#include "sheet/icon_sheet.h"

namespace norvaldi {
namespace {

using testing::Bytes;
using testing::PixelOf;
using testing::RunCli;

// A picture of its own size and colours for every number, none of them a cell's size, so that
// every one is sized by the choices.
std::string WritePicture(const testing::TempDir& dir, int number) {
    // A 24-bit picture, so each pixel keeps the three channel values written below without a
    // palette.
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    // Widths cycle through five values and heights through four, so the sizes repeat only every 20
    // numbers; number 3, for one, is 17 + 39 = 56 wide and 11 + 21 = 32 high.
    picture.SetSize(17 + 13 * (number % 5), 11 + 7 * (number % 4));
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.Canvas().SetPixel(
                x, y,
                RGB(static_cast<std::uint8_t>(40 * number + 9 * x), static_cast<std::uint8_t>(200 - 6 * y),
                    static_cast<std::uint8_t>(31 * number)));
    // The name carries the number, which lets the tests check a slot's description against a name
    // such as picture1.png.
    const std::string name = dir.File("picture" + std::to_string(number) + ".png");
    testing::SavePng(picture, name);
    return name;
}

// files[i] is always picture i, so slot checks can name the file by its index.
std::vector<std::string> WritePictures(const testing::TempDir& dir, std::size_t count) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < count; ++i) files.push_back(WritePicture(dir, static_cast<int>(i)));
    return files;
}

// Drops files on a slot as a file manager does.
void DropFiles(QWidget& slot, const std::vector<std::string>& files) {
    // The enter event must be accepted first. A fatal assertion inside this helper only returns
    // from the helper, so a refused enter sends no drop and the test goes on with a failure
    // already recorded.
    QMimeData data;
    QList<QUrl> urls;
    // The URLs keep the order of files, and the composer fills slots in that order.
    for (const std::string& file : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file)));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&slot, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&slot, &drop);
}

// A PNG file, or an .sli file around one, with the time of every tIME chunk blanked: the one
// part of a saved sheet that depends on when it was saved.
Bytes WithoutTime(Bytes file) {
    // A tIME chunk's data is seven bytes of date and time, and the four-byte CRC after it also
    // changes with them, so both are blanked.
    static const std::string kTime = "tIME";
    constexpr std::size_t kTimeAndCrc = 7 + 4;
    // Each search starts one past the last hit, so every occurrence is found. Four such bytes
    // inside image data are blanked too; since both compared files go through the same blanking,
    // equal files stay equal.
    for (auto at = std::search(file.begin(), file.end(), kTime.begin(), kTime.end()); at != file.end();
         at = std::search(at + 1, file.end(), kTime.begin(), kTime.end())) {
        const auto data = at + static_cast<std::ptrdiff_t>(kTime.size());
        // The fill stops at the end of the buffer when the type sits within the last 11 bytes.
        std::fill(data, std::min(file.end(), data + kTimeAndCrc), 0);
    }
    return file;
}

// The picture file the composer's slot holds, or "" when it is empty.
std::string FileInSlot(const TSheetComposerWindow& composer, std::size_t slot) {
    // An empty slot gives no picture, which becomes the empty string the tests compare against.
    const auto picture = composer.Composer().PictureOf(slot);
    return picture ? picture->FileName() : std::string();
}

class ComposerWindowTest : public testing::IconToolFixture {
protected:
    // The main window is shown before the composer opens. The composer is then looked up by the
    // family's enum value, so Composers is indexed by TSheetFamily.
    TSheetComposerWindow& OpenComposer(TSheetFamily family) {
        Form2->show();
        Form2->OpenComposer(family);
        return *Form2->Composers[static_cast<std::size_t>(family)];
    }
};

// On every page the preview's context menu holds exactly one action. The page holds the same
// action, so Ctrl+N works while the page has the keys, and triggering it opens that family's
// composer.
TEST_F(ComposerWindowTest, EveryPageOffersItsComposerOnCtrlNAndInItsPreviewsMenu) {
    const struct {
        QWidget* page;
        QWidget* preview;
        TSheetFamily family;
    } pages[] = {{Form2->Tab3012, Form2->Image3012, TSheetFamily::A3012CA},
                 {Form2->Tab5403, Form2->Image5403, TSheetFamily::A5403CA},
                 {Form2->Tab5503, Form2->Image5503, TSheetFamily::A5503SA}};
    for (const auto& page : pages) {
        ASSERT_EQ(page.preview->contextMenuPolicy(), Qt::ActionsContextMenu);
        ASSERT_EQ(page.preview->actions().size(), 1);
        QAction* action = page.preview->actions().front();
        // The caption is in Japanese because the fixture runs every test in Japanese.
        EXPECT_EQ(action->text(), QString::fromUtf8("画像から新規作成…"));
        EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        EXPECT_TRUE(page.page->actions().contains(action));
        action->trigger();
        TSheetComposerWindow* composer = Form2->Composers[static_cast<std::size_t>(page.family)];
        ASSERT_NE(composer, nullptr);
        EXPECT_TRUE(composer->isVisible());
        // Addresses are compared, so the composer must hold the very info object SheetFamilyInfo
        // returns, not a copy of it.
        EXPECT_EQ(&composer->Composer().Family(), &SheetFamilyInfo(page.family));
    }
}

// The window must be active for a real key event to reach the shortcut.
TEST_F(ComposerWindowTest, CtrlNWhileThePageHasTheKeysOpensItsComposer) {
    Form2->show();
    Form2->PageControl->setCurrentWidget(Form2->Tab5503);
    Form2->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form2));
    // The click on the preview is made first, and then Ctrl+N is typed into the page's key
    // receiver.
    Form2->Image5503Click();
    QTest::keyClick(Form2->Edit5503, Qt::Key_N, Qt::ControlModifier);
    const TSheetComposerWindow* composer = Form2->Composers[static_cast<std::size_t>(TSheetFamily::A5503SA)];
    ASSERT_NE(composer, nullptr);
    EXPECT_TRUE(composer->isVisible());
    // Only the current page's composer is created; the A3012CA slot of Composers stays null.
    EXPECT_EQ(Form2->Composers[static_cast<std::size_t>(TSheetFamily::A3012CA)], nullptr);
}

// Three files dropped on slot 11 go to 11, 12 and 13, and slot 10 before them is left empty.
TEST_F(ComposerWindowTest, DroppedFilesFillTheSlotsFromTheOneDroppedOnInCommandLineOrder) {
    TSheetComposerWindow& composer = OpenComposer(TSheetFamily::A3012CA);
    const std::vector<std::string> files = WritePictures(dir, 3);
    DropFiles(*composer.Slots[11], files);
    // The last small icon, then the first two big ones: compose takes --small before --big.
    EXPECT_EQ(FileInSlot(composer, 11), files[0]);
    EXPECT_EQ(FileInSlot(composer, 12), files[1]);
    EXPECT_EQ(FileInSlot(composer, 13), files[2]);
    EXPECT_EQ(FileInSlot(composer, 10), "");
    // The slot dropped on becomes the current one, not the last slot filled.
    EXPECT_EQ(composer.Composer().Current(), 11u);
    // The description is the file's name without its folder.
    EXPECT_EQ(composer.Slots[12]->accessibleDescription(), QStringLiteral("picture1.png"));
}

// On A5503SA, Right and then Down move the current slot from 0 to 1 to 4, so a row of the grid is
// three slots wide.
TEST_F(ComposerWindowTest, TheKeysMoveChooseEmptyAndTakeBack) {
    TSheetComposerWindow& composer = OpenComposer(TSheetFamily::A5503SA);
    const std::vector<std::string> files = WritePictures(dir, 3);
    EXPECT_EQ(composer.Composer().Current(), 0u);
    QTest::keyClick(composer.Slots[0], Qt::Key_Right);
    QTest::keyClick(composer.Slots[1], Qt::Key_Down);  // normal picture 5, below 2 in the grid
    ASSERT_EQ(composer.Composer().Current(), 4u);
    // The next open dialog is scripted to return two files. Return on slot 4 opens a dialog that
    // allows several files, and the two files fill slots 4 and 5.
    modals.ChooseFiles({files[0], files[1]});
    QTest::keyClick(composer.Slots[4], Qt::Key_Return);
    ASSERT_EQ(modals.fileDialogs.size(), 1u);
    EXPECT_NE(modals.fileDialogs[0].options & ofAllowMultiSelect, 0u);
    EXPECT_EQ(FileInSlot(composer, 4), files[0]);
    EXPECT_EQ(FileInSlot(composer, 5), files[1]);
    // Five Lefts step from 4 to 3, 2, 1, 0, and the last one wraps to slot 17.
    QTest::keyClick(composer.Slots[4], Qt::Key_Left);
    QTest::keyClick(composer.Slots[3], Qt::Key_Left);
    QTest::keyClick(composer.Slots[2], Qt::Key_Left);
    QTest::keyClick(composer.Slots[1], Qt::Key_Left);
    QTest::keyClick(composer.Slots[0], Qt::Key_Left);  // wraps to the last selected picture
    EXPECT_EQ(composer.Composer().Current(), 17u);
    // Slot 5 is made current before Delete, so the key empties that slot.
    composer.SetCurrentSlot(5);
    QTest::keyClick(composer.Slots[5], Qt::Key_Delete);
    EXPECT_EQ(FileInSlot(composer, 5), "");
    composer.Undo();  // the emptying
    EXPECT_EQ(FileInSlot(composer, 5), files[1]);
    // Two files chosen in one dialog are a single undo step, so one Undo empties both slots.
    composer.Undo();  // the two files chosen at once
    EXPECT_EQ(FileInSlot(composer, 4), "");
    EXPECT_EQ(FileInSlot(composer, 5), "");
}

// The composer must be the active window for Ctrl+Z and Ctrl+S to reach it.
TEST_F(ComposerWindowTest, CtrlZAndCtrlSReachTheComposer) {
    TSheetComposerWindow& composer = OpenComposer(TSheetFamily::A5403CA);
    composer.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&composer));
    DropFiles(*composer.Slots[0], WritePictures(dir, 1));
    QTest::keyClick(composer.Slots[0], Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FileInSlot(composer, 0), "");
    // Cancelling the scripted save means nothing is written. The recorded request still shows that
    // Ctrl+S opened a Save dialog.
    modals.CancelFileDialog();
    QTest::keyClick(composer.Slots[0], Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(modals.fileDialogs.size(), 1u);
    EXPECT_EQ(modals.fileDialogs[0].kind, TFileDialogKind::Save);
}

// One file is placed in slot 1 first, to show that a refused file leaves the slot it would have
// taken untouched.
TEST_F(ComposerWindowTest, AnUnreadableFileIsReportedInTheUsersLanguageAndLeavesItsSlot) {
    TSheetComposerWindow& composer = OpenComposer(TSheetFamily::A3012CA);
    const std::vector<std::string> files = WritePictures(dir, 3);
    DropFiles(*composer.Slots[1], {files[0]});
    const std::string missing = dir.File("missing.png");
    const std::string notPng = dir.File("notes.png");
    // Four bytes that are not a PNG signature.
    testing::WriteBytes(notPng, Bytes{'n', 'o', 'n', 'e'});
    // Four files dropped on slot 0 map to slots 0 to 3. The missing file's slot keeps its earlier
    // picture, and the non-PNG file's slot stays empty.
    DropFiles(*composer.Slots[0], {files[1], missing, files[2], notPng});
    EXPECT_EQ(FileInSlot(composer, 0), files[1]);
    EXPECT_EQ(FileInSlot(composer, 1), files[0]);  // as it was
    EXPECT_EQ(FileInSlot(composer, 2), files[2]);
    EXPECT_EQ(FileInSlot(composer, 3), "");
    // One report is made for each refused file, in drop order. The missing file's message is in
    // the user's language and names the path, while the PNG reader's message is passed on as it
    // is.
    const std::vector<std::string> reports = modals.TakeExceptionReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "ファイル " + missing + " を開けません");
    EXPECT_EQ(reports[1], "PNG LoadStream: Not PNG Format");
}

// Twenty-four pictures dropped on slot 0 fill every slot of A3012CA.
TEST_F(ComposerWindowTest, UseHandsTheSheetToThePageAsIfLoaded) {
    TSheetComposerWindow& composer = OpenComposer(TSheetFamily::A3012CA);
    DropFiles(*composer.Slots[0], WritePictures(dir, 24));
    // Use switches to the A3012CA page, shows the cursor and makes the composed sheet the page's
    // work bitmap.
    composer.Use();
    EXPECT_EQ(Form2->PageControl->currentWidget(), Form2->Tab3012);
    EXPECT_TRUE(Form2->ImageCursor->isVisible());
    ASSERT_EQ(Form2->WorkBitmap->Width(), 162);
    ASSERT_EQ(Form2->WorkBitmap->Height(), 248);
    const TBitmap& sheet = *composer.Composed().sheet;
    // The samples include both corners, (0, 0) and (161, 247), of the 162 by 248 sheet.
    for (const auto& [x, y] : {std::pair{0, 0}, {40, 30}, {161, 247}, {100, 150}}) {
        EXPECT_EQ(PixelOf(*Form2->WorkBitmap, x, y), PixelOf(sheet, x, y)) << x << "," << y;
    }
}

// What a screen reader says of a control: its accessible name, or else its caption.
QString SpokenName(QWidget& control) {
    // A control with no accessible name that is not a button counts as having no name.
    if (!control.accessibleName().isEmpty()) return control.accessibleName();
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) return button->text();
    return {};
}

// Each language is tested on a composer built inside its own LanguageScope, so every caption and
// name is made in that language.
TEST_F(ComposerWindowTest, EverySlotAndControlHasANameInBothLanguagesAndRoomForItsCaption) {
    const struct {
        Language language;
        QString firstSlot;
        QString lastSlot;
    } languages[] = {{Language::Japanese, QString::fromUtf8("小アイコン 1"), QString::fromUtf8("大アイコン 12")},
                     {Language::English, QStringLiteral("Small icon 1"), QStringLiteral("Big icon 12")}};
    for (const auto& language : languages) {
        testing::LanguageScope scope(language.language);
        TSheetComposerWindow composer(TSheetFamily::A3012CA, nullptr);
        EXPECT_EQ(composer.Slots.front()->accessibleName(), language.firstSlot);
        EXPECT_EQ(composer.Slots.back()->accessibleName(), language.lastSlot);
        composer.show();
        std::size_t checked = 0;
        for (QWidget* control : composer.findChildren<QWidget*>()) {
            // The preview is checked even though it takes no focus, because it is the one
            // unfocusable control the user reads.
            const bool operable = control->focusPolicy() != Qt::NoFocus || control == composer.Preview;
            // Group boxes, parentless widgets and Qt's own inner widgets, whose object names start
            // with qt_, are left out.
            if (!operable || qobject_cast<QGroupBox*>(control) || control->parent() == nullptr ||
                control->objectName().startsWith(QStringLiteral("qt_"))) {
                continue;
            }
            ++checked;
            EXPECT_FALSE(SpokenName(*control).isEmpty()) << control->metaObject()->className();
            // A control narrower or lower than its minimum size hint would cut its caption.
            EXPECT_GE(control->width(), control->minimumSizeHint().width()) << SpokenName(*control).toStdString();
            EXPECT_GE(control->height(), control->minimumSizeHint().height()) << SpokenName(*control).toStdString();
        }
        // The slots, the preview, seven choices and five buttons.
        EXPECT_GE(checked, composer.Slots.size() + 1 + 7 + 5);
    }
}

// One family's sheet made in the window and by compose from the same pictures and choices.
struct SameFileCase {
    std::string name;
    TSheetFamily family;
    int icons;                         // the A5503SA sheet's entry in the icons box; -1 elsewhere
    std::string output;                // its extension decides between PNG and .sli
    std::vector<std::string> options;  // compose's options for what choose sets in the window
    std::function<void(TSheetComposerWindow&)> choose;
};

// gtest prints a parameter with this function, so a failure shows the case's name.
void PrintTo(const SameFileCase& c, std::ostream* out) { *out << c.name; }

// Colours are written the same in both places with their bytes in opposite order: #FF8000 in the
// window is 0x0080FF for compose, and #604020 is 0x204060.
const std::vector<SameFileCase> kSameFileCases = {
    {"a3012ca_fit", TSheetFamily::A3012CA, -1, "icons.png", {"--fit"}, [](TSheetComposerWindow&) {}},
    {"a3012ca_fill_palette_transparent",
     TSheetFamily::A3012CA,
     -1,
     "icons.png",
     {"--fill", "--transparent", "0x0080FF", "--colors", "24", "--dither"},
     [](TSheetComposerWindow& w) {
         // The combo's index is the TSizing value, so the combo's entries follow the enum's order.
         w.ComboSizing->setCurrentIndex(static_cast<int>(TSizing::Fill));
         // The colour is typed before the box is checked, so the check turns on an already set
         // colour.
         w.EditTransparent->setText(QStringLiteral("#FF8000"));
         w.CheckTransparent->setChecked(true);
         w.CheckPalette->setChecked(true);
         w.SpinColours->setValue(24);
         w.CheckDither->setChecked(true);
     }},
    {"a5403ca_stretch_background",
     TSheetFamily::A5403CA,
     -1,
     "icons.png",
     {"--stretch", "--background", "0x204060"},
     [](TSheetComposerWindow& w) {
         w.ComboSizing->setCurrentIndex(static_cast<int>(TSizing::Stretch));
         w.EditBackground->setText(QStringLiteral("#604020"));
         // Return commits the typed background as a user would.
         QTest::keyClick(w.EditBackground, Qt::Key_Return);
     }},
    {"a5503sa_grid_sli_pixel_art",
     TSheetFamily::A5503SA,
     2,
     "grid.sli",
     {"--pixel-art", "--palette"},
     [](TSheetComposerWindow& w) {
         // Pixel-art sizing with a palette, saved as an .sli file.
         w.ComboSizing->setCurrentIndex(static_cast<int>(TSizing::PixelArt));
         // The window's palette box stands for compose's --palette here.
         w.CheckPalette->setChecked(true);
     }},
    {"a5503sa_cross_png", TSheetFamily::A5503SA, 1, "cross.png", {"--fit"}, [](TSheetComposerWindow&) {}},
    {"a5503sa_one_icon_sli", TSheetFamily::A5503SA, 0, "one.sli", {"--fit"}, [](TSheetComposerWindow&) {}},
};

// The window fixture, parameterised by one SameFileCase per instance.
class ComposerSameFileTest : public ComposerWindowTest, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(ComposerSameFileTest, TheWindowSavesTheFileComposeWritesAndPreviewsItAsPreviewDoes) {
    const SameFileCase& c = GetParam();
    TSheetComposerWindow& composer = OpenComposer(c.family);
    // Only A5503SA cases set the icons box; the others carry -1 and skip this.
    if (c.icons >= 0) composer.ComboIcons->setCurrentIndex(c.icons);
    // One picture for each slot, so every slot is filled.
    const std::vector<std::string> files = WritePictures(dir, composer.Slots.size());
    // The choices are set before the drop, so the pictures are fitted under those choices.
    c.choose(composer);
    DropFiles(*composer.Slots[0], files);
    // The preview's cursor follows the current slot: one of the last ones, off the centre.
    composer.SetCurrentSlot(composer.Slots.size() - 2);

    // In folders of their own, so that both files have the same name, which an .sli file's title is.
    std::filesystem::create_directory(dir.File("window"));
    std::filesystem::create_directory(dir.File("command"));
    const std::string windowFile = dir.File("window/" + c.output);
    // The save dialog is scripted to return the window's file.
    modals.ChooseFiles({windowFile});
    composer.Save();

    const TSheetFamilyInfo& family = SheetFamilyInfo(c.family);
    // Compose's arguments are the family name, then each picture kind's option followed by the
    // files of the slots of that kind in slot order, then the case's options, then the output
    // file.
    std::vector<std::string> arguments = {"compose", std::string(family.name)};
    for (std::size_t kind = 0; kind < kCellPictureKinds; ++kind) {
        arguments.emplace_back(family.pictures[kind].option);
        for (std::size_t slot = 0; slot < files.size(); ++slot) {
            if (composer.Composer().Slots()[slot].kind == kind) arguments.push_back(files[slot]);
        }
    }
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const std::string commandFile = dir.File("command/" + c.output);
    arguments.push_back(commandFile);
    const testing::CliRun compose = RunCli(arguments);
    ASSERT_EQ(compose.status, 0) << compose.err;
    // The two files must be equal byte for byte once their save times are blanked.
    EXPECT_EQ(WithoutTime(testing::ReadBytes(windowFile)), WithoutTime(testing::ReadBytes(commandFile)));

    // The preview command gets the cursor's cell as col,row, so it draws the same cell the window
    // does.
    const TMenuCursor cursor = composer.Composer().PreviewCursor();
    const std::string cell = std::to_string(cursor.Col) + "," + std::to_string(cursor.Row);
    const testing::CliRun preview = RunCli({"preview", windowFile, dir.File("preview.png"), "--cell", cell});
    ASSERT_EQ(preview.status, 0) << preview.err;
    TBitmap expected;
    LoadPictureFile(dir.File("preview.png"), expected);
    const TBitmap& shown = composer.Preview->Picture();
    ASSERT_EQ(shown.Width(), expected.Width());
    ASSERT_EQ(shown.Height(), expected.Height());
    for (int y = 0; y < shown.Height(); ++y)
        for (int x = 0; x < shown.Width(); ++x)
            ASSERT_EQ(PixelOf(shown, x, y), PixelOf(expected, x, y)) << x << "," << y;
}

// Each instance is named by its case's name.
INSTANTIATE_TEST_SUITE_P(Families, ComposerSameFileTest, ::testing::ValuesIn(kSameFileCases),
                         [](const ::testing::TestParamInfo<SameFileCase>& param) { return param.param.name; });

}  // namespace
}  // namespace norvaldi
