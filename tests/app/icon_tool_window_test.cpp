/*
 * Tests the icon tool window: its pages and their sizes, where its controls sit, its open and save
 * dialogs, and how it is shown and hidden. The A3012CA page is tested on loading a sheet into its
 * preview and cursor, on the arrow keys and on files that fail to load. Saving is tested for file
 * names and for one-picture sheets. Every test starts from fresh windows made by IconToolFixture,
 * in Japanese, with each dialog answered from the script in modals and files kept in dir. A test
 * scripts a dialog's answer before the click that opens the dialog.
 */
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "app/icon_tool_fixture.h"
#include "app/main_window.h"
#include "desktop/application.h"
#include "desktop/picture_control.h"
#include "icontool/icon_tool_window.h"
#include "platform/palette.h"
#include "png/image.h"
#include "sheet/icon_sheet.h"
#include "support/peak_memory.h"
#include "support/png_chunks.h"
#include "support/png_test_file.h"
#include "support/qt_printers.h"
#include "support/scripted_modals.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

namespace fs = std::filesystem;

using testing::PixelOf;
using testing::SavePng;
using testing::SheetColor;
using testing::WritePatternSheet;

class IconToolWindowTest : public testing::IconToolFixture {
protected:
    // The script is set before the click, because the click opens the dialog it answers.
    void LoadA3012Sheet(const std::string& fileName) {
        modals.ChooseFiles({fileName});
        Form2->ButtonLoad3012->click();
    }

    // Calls the key handler directly, without Qt's key delivery; another test sends real key
    // events.
    void PressKey(int key) { Form2->Edit3012KeyDown(key); }

    // The page's preview bitmap and the cursor's bitmap, read as pixels.
    static const TBitmap& Preview() { return Form2->Image3012->Picture(); }
    static const TBitmap& Cursor() { return Form2->ImageCursor->Picture(); }
};

// --- the window ---

TEST_F(IconToolWindowTest, PagesAndTheirClientSizes) {
    EXPECT_EQ(Form2->windowTitle(), QStringLiteral("Icon Tool"));
    ASSERT_EQ(Form2->PageControl->count(), 3);
    const QString captions[] = {QStringLiteral("A3012CA"), QStringLiteral("A5403CA"), QStringLiteral("A5503SA")};
    const QSize sizes[] = {{325, 205}, {400, 360}, {340, 300}};
    // The pages are visited as 1, 2, 0, so every switch changes the size.
    for (int page : {1, 2, 0}) {
        Form2->PageControl->setCurrentIndex(page);
        EXPECT_EQ(Form2->PageControl->tabText(page), captions[page]);
        EXPECT_EQ(Form2->size(), sizes[page]) << page;
    }
    Form2->PageControl->setCurrentIndex(1);
    Form2->hide();
    // A fixed 10 by 10 size set while hidden is replaced when the window is shown again.
    Form2->setFixedSize(10, 10);
    Form2->show();
    EXPECT_EQ(Form2->size(), sizes[1]) << "showing sizes the window for the active page";
    // The QPointer would become null if the window were deleted. Flushing deferred deletes makes
    // sure a deleteLater after close would already have run.
    const QPointer<QWidget> window(Form2);
    Form2->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window.isNull()) << "closing only hides the window";
    EXPECT_TRUE(Form2->isHidden());
}

TEST_F(IconToolWindowTest, ControlsSitWhereTheLayoutPutsThem) {
    // The key receivers are placed at zero size: present and able to take keys, but never seen.
    const std::vector<std::pair<QWidget*, QRect>> places = {{Form2->ButtonLoad3012, {145, 5, 75, 25}},
                                                            {Form2->GroupOne3012, {145, 85, 165, 85}},
                                                            {Form2->EditOneSmall, {35, 15, 100, 20}},
                                                            {Form2->ButtonOne3012, {80, 55, 75, 20}},
                                                            {Form2->RadioButton2, {225, 18, 90, 12}},
                                                            {Form2->Image5403, {5, 5, 240, 320}},
                                                            {Form2->ButtonConv5403, {10, 20, 110, 25}},
                                                            {Form2->GroupOne5403, {255, 200, 130, 125}},
                                                            {Form2->ButtonOne5403, {45, 95, 75, 20}},
                                                            {Form2->ButtonConv5503, {250, 40, 75, 25}},
                                                            {Form2->Edit3012, {0, 0, 0, 0}},
                                                            {Form2->Edit5403, {0, 0, 0, 0}},
                                                            {Form2->Edit5503, {0, 0, 0, 0}}};
    for (const auto& [control, place] : places)
        EXPECT_EQ(control->geometry(), place) << control->metaObject()->className();
    // (&L) makes L the button's mnemonic.
    EXPECT_EQ(Form2->ButtonLoad3012->text(), QStringLiteral("読み込み(&L)"));
    EXPECT_EQ(Form2->ButtonConv5403->text(), QStringLiteral("A5403CA用へ変換"));
    EXPECT_EQ(Form2->LabelOneBase->buddy(), Form2->EditOneBase);
    EXPECT_TRUE(Form2->RadioButton1->isChecked());
    EXPECT_TRUE(Form2->ImageCursor->isHidden());
    // The cursor starts on cell (1, 1).
    EXPECT_EQ(Form2->CursorCol, 1);
    EXPECT_EQ(Form2->CursorRow, 1);
    EXPECT_TRUE(Form2->Edit3012->isReadOnly());
    EXPECT_EQ(Form2->Image1->Picture().Width(), 132);
    EXPECT_EQ(Form2->ImageCursor->Picture().Height(), 55);
}

TEST_F(IconToolWindowTest, TheOpenDialogStartsInTheFolderOfTheFirstArgument) {
    // Only the first argument counts. The open dialog starts in its folder, the save dialog's
    // folder is left unset, and starting again with no arguments clears it.
    StartWith({"/home/user/icons/a.png", "/elsewhere/b.png"});
    EXPECT_EQ(Form2->OpenDialog.InitialDir, "/home/user/icons");
    EXPECT_EQ(Form2->SaveDialog.InitialDir, "");
    StartWith({});
    EXPECT_EQ(Form2->OpenDialog.InitialDir, "");
}

TEST_F(IconToolWindowTest, BrowseButtonsFillTheirEditsAndACancelChangesNothing) {
    const std::vector<std::pair<QPushButton*, QLineEdit*>> pairs = {{Form2->ButtonOneSmall, Form2->EditOneSmall},
                                                                    {Form2->ButtonOneBig, Form2->EditOneBig},
                                                                    {Form2->ButtonOneBase, Form2->EditOneBase},
                                                                    {Form2->ButtonOneSel, Form2->EditOneSel}};
    // Each browse button fills its edit with the chosen file, and a cancelled dialog leaves the
    // edit as it was.
    for (const auto& [button, edit] : pairs) {
        modals.ChooseFiles({"/pictures/chosen.png"});
        button->click();
        EXPECT_EQ(edit->text(), QStringLiteral("/pictures/chosen.png"));
        modals.CancelFileDialog();
        button->click();
        EXPECT_EQ(edit->text(), QStringLiteral("/pictures/chosen.png"));
    }
    ASSERT_FALSE(modals.fileDialogs.empty());
    // Only the last request is checked, which comes from the last button's cancelled dialog.
    const TFileDialogRequest& asked = modals.fileDialogs.back();
    EXPECT_EQ(asked.title, "参照");
    EXPECT_EQ(asked.filter, "PNGファイル(*.png)|*.png|すべてのファイル(*.*)|*.*");
    EXPECT_EQ(asked.fileName, "*.png");
    EXPECT_EQ(asked.options, ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofNoReadOnlyReturn | ofEnableSizing);
}

TEST_F(IconToolWindowTest, CreatedHiddenShownByTheToolButtonAndOnlyHiddenByClosing) {
    EXPECT_TRUE(Form2->isHidden());
    Form1->ButtonTool->click();
    EXPECT_TRUE(Form2->isVisible());
    // The cursor is moved while the window is shown, to see that a close keeps it.
    Form2->CursorCol = 2;
    Form2->close();
    EXPECT_TRUE(Form2->isHidden());
    Form1->ButtonTool->click();
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(Form2->CursorCol, 2) << "the window keeps its state while hidden";
}

// --- the A3012CA page ---

TEST_F(IconToolWindowTest, ALoadedSheetShowsTheSmallIconsOnTheScreenAndTheBigOneInTheCursor) {
    // Focus is put on the load button first, so the focus on Edit3012 afterwards can only come
    // from the load.
    Form2->ButtonLoad3012->setFocus();
    LoadA3012Sheet(WritePatternSheet(dir, "sheet.png"));
    EXPECT_FALSE(Form2->ImageCursor->isHidden());
    // The cursor's position is 5 plus the table entries for its first cell, (1, 1).
    EXPECT_EQ(Form2->ImageCursor->pos(), QPoint(42, 36));
    EXPECT_EQ(Form2->focusWidget(), Form2->Edit3012) << "the arrow keys reach the cursor";
    for (int r = 0; r < kMenuRows; ++r) {
        for (int c = 0; c < kMenuColumns; ++c) {
            const TRect place = a3012ca::SmallIconOnScreen(c, r);
            const TRect source = a3012ca::SmallIconRect(c, r);
            // Three sample points per small icon match the sheet at the same offsets, so the icons
            // are copied unscaled.
            for (auto [dx, dy] : {std::pair{0, 0}, {37, 24}, {12, 7}})
                EXPECT_EQ(PixelOf(Preview(), place.Left + dx, place.Top + dy),
                          SheetColor(source.Left + dx, source.Top + dy))
                    << c << "," << r;
        }
    }
    // Cell (1, 1)'s big icon is the sheet's (54, 137) to (108, 174).
    EXPECT_EQ(PixelOf(Cursor(), 2, 2), SheetColor(54, 137));
    // The cursor's icon starts at (2, 2): (55, 38) is 53 and 36 past it, which is the sheet's
    // (107, 173), the big icon's last pixel.
    EXPECT_EQ(PixelOf(Cursor(), 55, 38), SheetColor(107, 173));
}

TEST_F(IconToolWindowTest, ArrowKeysWalkTheGridWithWrapAround) {
    LoadA3012Sheet(WritePatternSheet(dir, "sheet.png"));
    struct Walk {
        TMenuCursor from;
        int key;
        TMenuCursor to;
    };
    // The grid has three columns and four rows. Right at a row's end goes to the next row's start
    // and Right from (2, 3) to (0, 0); Up from row 0 goes to the previous column's bottom and Down
    // from row 3 to the next column's top. 'A' and 0 leave the cursor where it is.
    const std::vector<Walk> walks = {{{2, 3}, VK_RIGHT, {0, 0}}, {{0, 0}, VK_LEFT, {2, 3}},  {{2, 3}, VK_DOWN, {0, 0}},
                                     {{0, 0}, VK_UP, {2, 3}},    {{0, 2}, VK_LEFT, {2, 1}},  {{1, 0}, VK_UP, {0, 3}},
                                     {{0, 3}, VK_DOWN, {1, 0}},  {{2, 1}, VK_RIGHT, {0, 2}}, {{1, 1}, 'A', {1, 1}},
                                     {{1, 2}, 0, {1, 2}}};
    for (const Walk& walk : walks) {
        Form2->CursorCol = walk.from.Col;
        Form2->CursorRow = walk.from.Row;
        PressKey(walk.key);
        EXPECT_EQ((TMenuCursor{Form2->CursorCol, Form2->CursorRow}), walk.to) << walk.key;
        EXPECT_EQ(Form2->ImageCursor->pos(),
                  QPoint(5 + a3012ca::kCursorX[walk.to.Col], 5 + a3012ca::kCursorY[walk.to.Row]));
        const TRect big = a3012ca::BigIconRect(walk.to.Col, walk.to.Row);
        // The cursor's icon is redrawn from the big icon of the cell it reaches.
        EXPECT_EQ(PixelOf(Cursor(), 2, 2), SheetColor(big.Left, big.Top));
    }
}

TEST_F(IconToolWindowTest, TheArrowKeysReachTheHandlerThroughTheKeyReceiver) {
    LoadA3012Sheet(WritePatternSheet(dir, "sheet.png"));
    // Right then Down move the cursor from (1, 1) to (2, 1) and then to (2, 2).
    QTest::keyClick(Form2->Edit3012, Qt::Key_Right);
    QTest::keyClick(Form2->Edit3012, Qt::Key_Down);
    EXPECT_EQ((TMenuCursor{Form2->CursorCol, Form2->CursorRow}), (TMenuCursor{2, 2}));
}

TEST_F(IconToolWindowTest, ATransparentPaletteEntryShowsTheScreenUnderSmallIconsAndWhiteInTheCursor) {
    TBitmap sheet;
    // An 8-bit paletted sheet whose 16 entries are reds of i * 16, except entry 5, which is green.
    sheet.SetPixelFormat(pf8bit);
    std::vector<TPaletteEntry> entries(16);
    for (int i = 0; i < 16; ++i) entries[i] = TPaletteEntry{static_cast<std::uint8_t>(i * 16), 0, 0, 0};
    entries[5] = TPaletteEntry{0, 200, 0, 0};
    sheet.SetPalette(CreatePalette(entries.data(), 16));
    sheet.SetSize(162, 248);
    // Every pixel uses entry 5, except (8, 0), which uses entry 3, a red of 48.
    for (int y = 0; y < 248; ++y) std::fill_n(sheet.ScanLine(y), 162, std::uint8_t{5});
    sheet.ScanLine(0)[8] = 3;
    // The sheet is saved with a transparent colour, and the loaded sheet must report that same
    // value.
    SavePng(sheet, dir.File("keyed.png"), 0x01000005);

    LoadA3012Sheet(dir.File("keyed.png"));
    EXPECT_EQ(Form2->WorkPng->TransColor(), 0x01000005);
    TBitmap screen;
    screen.Assign(&Form2->Image1->Picture());
    // Small icon (0, 0) is drawn at the preview's x of 7, so the sheet's (8, 0) lands at (15, 0).
    // Around it the screen is shown unchanged.
    EXPECT_EQ(PixelOf(Preview(), 7, 0), PixelOf(screen, 7, 0)) << "the screen shows through";
    EXPECT_EQ(PixelOf(Preview(), 15, 0), RGB(48, 0, 0)) << "an opaque pixel of the icon";
    const TRect icon = a3012ca::kCursorIconArea;
    for (auto [x, y] : {std::pair{30, 20}, {icon.Left, icon.Top}, {icon.Right - 1, icon.Bottom - 1}})
        EXPECT_EQ(PixelOf(Cursor(), x, y), clWhite) << x << "," << y << ": the whole big icon is transparent";
    // The cursor's pixel (0, 0) is outside the icon area and stays the frame's colour.
    EXPECT_NE(PixelOf(Cursor(), 0, 0), clWhite) << "the cursor's frame stays around it";
}

TEST_F(IconToolWindowTest, TheStyleIsReadAtLoadTime) {
    const std::string sheet = WritePatternSheet(dir, "sheet.png");
    // The second style is chosen before the load, so the preview is drawn on Image2.
    Form2->RadioButton2->setChecked(true);
    LoadA3012Sheet(sheet);
    const TRect label = {7, 25, 45, 35};  // under the first small icon, outside every icon
    EXPECT_EQ(PixelOf(Preview(), 130, 140), PixelOf(Form2->Image2->Picture(), 130, 140));
    Form2->RadioButton1->setChecked(true);
    // Changing the style after the load changes nothing until the next load.
    EXPECT_EQ(PixelOf(Preview(), 130, 140), PixelOf(Form2->Image2->Picture(), 130, 140));
    LoadA3012Sheet(sheet);
    EXPECT_EQ(PixelOf(Preview(), 130, 140), PixelOf(Form2->Image1->Picture(), 130, 140));
    // A pixel just under the first small icon also matches the style's screen.
    EXPECT_EQ(PixelOf(Preview(), label.Left, label.Top + 1),
              PixelOf(Form2->Image1->Picture(), label.Left, label.Top + 1));
}

TEST_F(IconToolWindowTest, AFileThatCannotBeLoadedLeavesThePreviewAndTheCursorAsTheyWere) {
    LoadA3012Sheet(WritePatternSheet(dir, "sheet.png"));
    // One Right moves the cursor from (1, 1) to (2, 1), and every failed load must keep it there.
    PressKey(VK_RIGHT);
    TBitmap before;
    before.Assign(&Preview());
    const TColor cursorIconPixel = PixelOf(Cursor(), 2, 2);
    const std::pair<testing::Bytes, std::string> cases[] = {
        {testing::BytesOf("just some text, not a picture"), "PNG LoadStream: Not PNG Format"},
        // 67 bytes claiming 16000 x 16000 RGBA: the load fails at the data, having taken
        // address space but not memory for the bitmaps.
        {testing::HugeHeaderFile(testing::PNGHeader{16000, 16000, 8, 6}), "Read Image (PNG): Read Error"},
    };
    for (const auto& [bytes, message] : cases) {
        testing::WriteBytes(dir.File("bad.png"), bytes);
        const long residentBefore = testing::ProcessMemoryKiB("VmRSS");
        // The peak is reset so that VmHWM less the resident size measured before gives how much
        // this load grew the process.
        testing::ResetPeakMemory();
        LoadA3012Sheet(dir.File("bad.png"));
        EXPECT_EQ(modals.TakeExceptionReports(), std::vector<std::string>{message});
        // The memory check runs only where the process's memory figures reflect the program alone.
        if (testing::kMemoryIsThePrograms) {
            EXPECT_LT(testing::ProcessMemoryKiB("VmHWM") - residentBefore, testing::kHostileLoadLimitKiB) << message;
        }
        EXPECT_EQ(Form2->CursorCol, 2);
        EXPECT_EQ(PixelOf(Preview(), 50, 10), PixelOf(before, 50, 10));
        EXPECT_FALSE(Form2->ImageCursor->isHidden());
        // A key of 0 does not move the cursor but redraws its icon, which must still come from the
        // sheet loaded before.
        PressKey(0);  // no move: the cursor's icon is drawn again from the sheet still loaded
        EXPECT_EQ(PixelOf(Cursor(), 2, 2), cursorIconPixel) << message;
    }
}

TEST_F(IconToolWindowTest, ClicksFocusTheKeyReceiverOnlyWhileASheetIsShown) {
    Form2->show();
    Form2->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form2));
    Form2->ButtonLoad3012->setFocus();
    // Before any sheet is shown, a click on the preview leaves the focus where it was.
    QTest::mouseClick(Form2->Image3012, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(Form2->Edit3012->hasFocus());
    LoadA3012Sheet(WritePatternSheet(dir, "sheet.png"));
    EXPECT_TRUE(Form2->Edit3012->hasFocus());
    Form2->ButtonLoad3012->setFocus();
    // With a sheet shown, a click on the cursor hands the keys to the receiver.
    QTest::mouseClick(Form2->ImageCursor, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(Form2->Edit3012->hasFocus());
}

// --- saving sheets ---

class SheetNameTest : public IconToolWindowTest,
                      public ::testing::WithParamInterface<std::pair<std::string, std::string>> {};

TEST_P(SheetNameTest, TheSavedNameEndsInPng) {
    // .png is added unless the name already ends in it, in any case: icon.PNG is kept, icon.bmp
    // becomes icon.bmp.png, and a dot in a folder's name does not count as an extension.
    const auto& [typed, saved] = GetParam();
    TBitmap sheet;
    sheet.SetSize(4, 4);
    fs::create_directories(fs::path(dir.File(typed)).parent_path());
    modals.ChooseFiles({dir.File(typed)});
    Form2->SaveSheet(sheet, kKindA3012CA);
    EXPECT_TRUE(fs::exists(dir.File(saved))) << saved;
    EXPECT_EQ(Form2->SaveDialog.FileName, dir.File(saved));
    // A finished save sets Stopped on the main window.
    EXPECT_TRUE(Form1->Stopped);
    const TFileDialogRequest& asked = modals.fileDialogs.back();
    EXPECT_EQ(asked.title, "保存");
    EXPECT_EQ(asked.fileName, "*.png");
    EXPECT_EQ(asked.options,
              ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofNoReadOnlyReturn | ofEnableSizing);
}

INSTANTIATE_TEST_SUITE_P(Names, SheetNameTest,
                         ::testing::Values(std::pair{"icon", "icon.png"}, std::pair{"icon.PNG", "icon.PNG"},
                                           std::pair{"icon.bmp", "icon.bmp.png"},
                                           std::pair{"a.b/icon", "a.b/icon.png"}));

TEST_F(IconToolWindowTest, ACancelledSaveWritesNothingAndTagsNothing) {
    TBitmap sheet;
    sheet.SetSize(4, 4);
    // Stopped is cleared first, so a save that set it would show.
    Form1->Stopped = false;  // a batch would run
    modals.CancelFileDialog();
    Form2->SaveSheet(sheet, kKindA3012CA);
    // The folder is still empty after the cancelled save.
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_FALSE(Form1->Stopped) << "nothing was tagged, so the batch goes on";
}

TEST_F(IconToolWindowTest, OnePictureSheetsTakeTheScreenUnderEveryIcon) {
    const std::string screen = WritePatternSheet(dir, "screen.png", 132, 163);
    // The same screen is used once as the small picture only and once as the big picture only; the
    // sheet's samples must come out the same either way.
    for (bool smallOnly : {true, false}) {
        SCOPED_TRACE(smallOnly);
        Form2->EditOneSmall->setText(smallOnly ? QString::fromStdString(screen) : QString());
        Form2->EditOneBig->setText(smallOnly ? QString() : QString::fromStdString(screen));
        modals.ChooseFiles({dir.File("one")});
        Form2->ButtonOne3012->click();

        TBitmap sheet;
        TZYLPNG png;
        png.SetImage(&sheet);
        png.LoadFromFile(dir.File("one.png"));
        ASSERT_EQ(sheet.Width(), 162);
        ASSERT_EQ(sheet.Height(), 248);
        EXPECT_EQ(PixelOf(sheet, 0, 0), SheetColor(7, 0)) << "small icon (0, 0) is the screen from (7, 0)";
        EXPECT_EQ(PixelOf(sheet, 37, 24), SheetColor(44, 24));
        // Small icons take the screen from an offset of (7, 0) and big icons from (4, 4). Big icon
        // (1, 0) lies 54 pixels right in the sheet but takes the screen from 35 to the right, at
        // (39, 4).
        EXPECT_EQ(PixelOf(sheet, 0, 100), SheetColor(4, 4)) << "big icon (0, 0) is the screen from (4, 4)";
        EXPECT_EQ(PixelOf(sheet, 53, 136), SheetColor(57, 40));
        EXPECT_EQ(PixelOf(sheet, 54, 100), SheetColor(39, 4)) << "big icon (1, 0) starts at (39, 4)";
        EXPECT_EQ(PixelOf(sheet, 130, 50), clWhite) << "beside the small icons the sheet stays white";
        const testing::Bytes saved = testing::ReadBytes(dir.File("one.png"));
        // The writer's chunks, its Software text replaced by the A3012CA icon's text chunks.
        const std::string types = testing::ChunkTypes(saved);
        EXPECT_TRUE(types.starts_with("IHDR tEXt tEXt tIME tpNG gAMA IDAT") && types.ends_with(" IDAT IEND")) << types;
        const auto chunks = testing::ParseChunks(saved);
        // The first tEXt chunk's keyword is Description, ended by a NUL as tEXt keywords are.
        EXPECT_EQ(std::string(chunks[1].data.begin(), chunks[1].data.begin() + 12), std::string("Description\0", 12));
        EXPECT_EQ(Form2->ImageCursor->isHidden(), true) << "the preview is not touched";
    }
}

TEST_F(IconToolWindowTest, OnePictureSheetWithoutPicturesReportsTheFileError) {
    // With no picture given, the click reports a file error containing the same words as the
    // composer's missing-file message.
    Form2->ButtonOne3012->click();
    const std::vector<std::string> reports = modals.TakeExceptionReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("開けません"), std::string::npos) << reports[0];
}

}  // namespace
}  // namespace norvaldi
