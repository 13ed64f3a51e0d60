/*
 * Tests the A5403CA page of the icon tool window through its buttons and key handler. They cover
 * loading a sheet into the 240 x 320 preview, moving the selected icon with arrow keys, building a
 * sheet from a base and a selection picture, and converting an A3012CA sheet into a 519 x 371
 * A5403CA sheet. File dialogs are answered in the order they open from answers queued on the
 * fixture's modals, which also collect exception reports. Results are checked pixel by pixel
 * against the colour patterns the test pictures were written with.
 */
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "app/icon_tool_fixture.h"
#include "desktop/picture_control.h"
#include "icontool/icon_tool_window.h"
#include "platform/palette.h"
#include "sheet/a5403ca_sheet.h"
#include "sheet/embedded_pictures.h"
#include "support/png_chunks.h"
#include "support/qt_printers.h"

namespace norvaldi {
namespace {

namespace fs = std::filesystem;
using testing::PixelOf;
using testing::SavePng;
using testing::SheetColor;
using testing::WritePatternSheet;

// The colour the converted sheet's cursor frame is expected to show around cell (0, 0).
constexpr TColor kLightGrey = RGB(192, 192, 192);

// A colour per pixel of a 240 x 320 selection picture, unlike any of SheetColor's blue parts.
TColor SelectionColor(int x, int y) {
    // Red is x and green is y, wrapped into a byte; blue is 250 for rows below 256 and 249 from
    // there on. For example, (10, 300) gives RGB(10, 44, 249).
    return RGB(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(250 - (y >> 8)));
}

// Writes a 24-bit picture of the screen size filled with SelectionColor, saves it as a PNG and
// returns its path.
std::string WriteSelectionPicture(const testing::TempDir& dir, const std::string& name) {
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(a5403ca::kScreenWidth, a5403ca::kScreenHeight);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) picture.Canvas().SetPixel(x, y, SelectionColor(x, y));
    SavePng(picture, dir.File(name));
    return dir.File(name);
}

// Decodes a saved PNG into a new bitmap so that tests can read its size and pixels.
std::unique_ptr<TBitmap> LoadPicture(const std::string& fileName) {
    auto picture = std::make_unique<TBitmap>();
    TZYLPNG png;
    png.SetImage(picture.get());
    png.LoadFromFile(fileName);
    return picture;
}

class A5403CAPageTest : public testing::IconToolFixture {
protected:
    // The chosen name is queued before the click, because the button opens its file dialog at
    // once.
    void Load5403Sheet(const std::string& fileName) {
        modals.ChooseFiles({fileName});
        Form2->ButtonLoad5403->click();
    }

    void Load3012Sheet(const std::string& fileName) {
        modals.ChooseFiles({fileName});
        Form2->ButtonLoad3012->click();
    }

    // The conversion opens two dialogs in turn: first the A3012CA sheet to read, then the name to
    // save under.
    void Convert(const std::string& sheet, const std::string& saveAs) {
        modals.ChooseFiles({sheet});
        modals.ChooseFiles({saveAs});
        Form2->ButtonConv5403->click();
    }

    // Calls the key handler directly. Key 0 moves nothing and only redraws the preview at the
    // current cell.
    static void PressKey(int key) { Form2->Edit5403KeyDown(key); }
    // Column first, then row.
    static TMenuCursor Cursor() { return {Form2->CursorCol, Form2->CursorRow}; }
    static const TBitmap& Preview() { return Form2->Image5403->Picture(); }
};

// --- the preview ---

TEST_F(A5403CAPageTest, ALoadShowsTheBaseScreenAndTheSelectedIconOfCell11) {
    // Loading an A3012CA sheet first, with the column moved to 0, shows that an A5403CA load
    // resets the cursor to (1, 1) and hides the A3012CA cursor.
    Load3012Sheet(WritePatternSheet(dir, "a3012ca.png"));
    Form2->CursorCol = 0;
    Load5403Sheet(WritePatternSheet(dir, "a5403ca.png", 519, 371));
    ASSERT_EQ(Preview().Width(), 240);
    ASSERT_EQ(Preview().Height(), 320);
    EXPECT_EQ(Cursor(), (TMenuCursor{1, 1}));
    EXPECT_TRUE(Form2->ImageCursor->isHidden()) << "WorkBitmap holds no A3012CA sheet now";
    // The base screen is the sheet's top-left 240 x 320, copied unchanged; (73, 88) lies one pixel
    // left of the icon.
    EXPECT_EQ(PixelOf(Preview(), 0, 0), SheetColor(0, 0));
    EXPECT_EQ(PixelOf(Preview(), 239, 319), SheetColor(239, 319));
    EXPECT_EQ(PixelOf(Preview(), 73, 88), SheetColor(73, 88));
    // Cell (1, 1)'s selected icon, the sheet's (334, 93) to (426, 185), at (74, 88).
    EXPECT_EQ(PixelOf(Preview(), 74, 88), SheetColor(334, 93));
    // The icon's last pixel: 74 + 91 = 165 and 88 + 91 = 179 on screen, which is 334 + 91 = 425
    // and 93 + 91 = 184 on the sheet.
    EXPECT_EQ(PixelOf(Preview(), 165, 179), SheetColor(425, 184));
}

TEST_F(A5403CAPageTest, ArrowKeysMoveTheSelectedIconAndTheBaseComesBackWhereItWas) {
    Load5403Sheet(WritePatternSheet(dir, "a5403ca.png", 519, 371));
    struct Walk {
        TMenuCursor from;
        int key;
        TMenuCursor to;
        QPoint place;
    };
    // The cases wrap around: right from the last column goes to the next row's first cell, down
    // from the last cell goes to the first cell, left from the first cell goes to the last, up
    // from row 0 goes to column 0 of row 3, and a non-arrow key leaves the cursor where it is.
    const std::vector<Walk> walks = {{{2, 1}, VK_RIGHT, {0, 2}, {5, 130}},
                                     {{2, 3}, VK_DOWN, {0, 0}, {5, 27}},
                                     {{0, 0}, VK_LEFT, {2, 3}, {143, 191}},
                                     {{1, 0}, VK_UP, {0, 3}, {5, 191}},
                                     {{1, 2}, 'A', {1, 2}, {74, 130}}};
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.key);
        Form2->CursorCol = walk.from.Col;
        Form2->CursorRow = walk.from.Row;
        // Draws the starting cell first, so the icon really sits at before when the key moves it.
        PressKey(0);
        const TRect before = a5403ca::SelectedIconOnScreen(walk.from);
        PressKey(walk.key);
        EXPECT_EQ(Cursor(), walk.to);
        const TRect icon = a5403ca::SelectedIconRect(walk.to);
        EXPECT_EQ(PixelOf(Preview(), walk.place.x(), walk.place.y()), SheetColor(icon.Left, icon.Top));
        // The opposite corner of the 92-pixel icon, 91 pixels in along each axis.
        EXPECT_EQ(PixelOf(Preview(), walk.place.x() + 91, walk.place.y() + 91),
                  SheetColor(icon.Left + 91, icon.Top + 91));
        // The 'A' case does not move, so its old place still holds the icon.
        if (walk.from == walk.to) continue;
        EXPECT_EQ(PixelOf(Preview(), before.Right - 1, before.Bottom - 1),
                  SheetColor(before.Right - 1, before.Bottom - 1))
            << "where the icon was, the base again";
    }
}

TEST_F(A5403CAPageTest, ATransparentPaletteEntryShowsTheBaseBeneathTheSelectedIcon) {
    TBitmap sheet;
    sheet.SetPixelFormat(pf8bit);
    std::vector<TPaletteEntry> entries(8);
    entries[0] = {0, 255, 0, 0};
    entries[3] = {30, 60, 90, 0};
    entries[7] = {200, 10, 10, 0};
    sheet.SetPalette(CreatePalette(entries.data(), 8));
    sheet.SetSize(519, 371);
    for (int y = 0; y < 371; ++y) std::fill_n(sheet.ScanLine(y), 519, std::uint8_t{3});
    // Index 0 fills the whole selected icon of cell (1, 1); every other pixel is index 3.
    for (int y = 93; y < 185; ++y) std::fill_n(sheet.ScanLine(y) + 334, 92, std::uint8_t{0});
    // Sheet (340, 100) is offset (6, 7) inside that icon, so on screen it appears at (74 + 6, 88 +
    // 7) = (80, 95).
    sheet.ScanLine(100)[340] = 7;
    // A transparent pixel inside the base part of the sheet rather than inside the icon.
    sheet.ScanLine(5)[5] = 0;
    SavePng(sheet, dir.File("keyed.png"), 0x01000000);

    Load5403Sheet(dir.File("keyed.png"));
    // The transparent colour read from the file is the one SavePng was given.
    EXPECT_EQ(Form2->WorkPng->TransColor(), 0x01000000);
    EXPECT_EQ(PixelOf(Preview(), 74, 88), RGB(30, 60, 90)) << "the base beneath the icon";
    EXPECT_EQ(PixelOf(Preview(), 80, 95), RGB(200, 10, 10)) << "an opaque pixel of the icon";
    EXPECT_EQ(PixelOf(Preview(), 5, 5), clWhite) << "the base's own transparent pixel keeps the new preview's white";
}

TEST_F(A5403CAPageTest, AClickFocusesTheKeyReceiverAlsoBeforeALoad) {
    Form2->show();
    Form2->PageControl->setCurrentWidget(Form2->Tab5403);
    Form2->activateWindow();
    // Focus is only reported in an active window, so the test waits for activation before setting
    // and checking it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form2));
    Form2->ButtonLoad5403->setFocus();
    QTest::mouseClick(Form2->Image5403, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(Form2->Edit5403->hasFocus());
    QTest::keyClick(Form2->Edit5403, Qt::Key_Right);
    // With no sheet loaded, the cursor starts at (1, 1) and one press of the right arrow moves it
    // to (2, 1).
    EXPECT_EQ(Cursor(), (TMenuCursor{2, 1}));
    EXPECT_EQ(Preview().Width(), 240) << "the first drawing makes the preview's picture";
    // Where nothing has been drawn, the new preview shows white.
    EXPECT_EQ(PixelOf(Preview(), 100, 100), clWhite);
}

TEST_F(A5403CAPageTest, AFileThatIsNoPNGLeavesThePreviewAndTheA3012CACursorAsTheyWere) {
    Load5403Sheet(WritePatternSheet(dir, "a5403ca.png", 519, 371));
    Load3012Sheet(WritePatternSheet(dir, "a3012ca.png"));
    TBitmap before;
    before.Assign(&Preview());
    testing::WriteBytes(dir.File("notes.png"), testing::BytesOf("just some text, not a picture"));
    // Set before the failing load, so the unchanged cursor below shows that the load stopped
    // before resetting it.
    Form2->CursorCol = 2;
    Load5403Sheet(dir.File("notes.png"));
    EXPECT_EQ(modals.TakeExceptionReports(), std::vector<std::string>{"PNG LoadStream: Not PNG Format"});
    // The cursor image stays visible because the A3012CA sheet loaded last is still in place.
    EXPECT_FALSE(Form2->ImageCursor->isHidden());
    EXPECT_EQ(Cursor(), (TMenuCursor{2, 1}));
    EXPECT_EQ(PixelOf(Preview(), 80, 90), PixelOf(before, 80, 90));
}

// --- one-picture sheets ---

TEST_F(A5403CAPageTest, AOnePictureSheetPreviewsTheSelectionOverTheBaseAtEveryCell) {
    Form2->EditOneBase->setText(QString::fromStdString(WritePatternSheet(dir, "base.png", 240, 320)));
    Form2->EditOneSel->setText(QString::fromStdString(WriteSelectionPicture(dir, "selection.png")));
    // Answers the save dialog; the page adds the .png extension, as the name read back below
    // shows.
    modals.ChooseFiles({dir.File("built")});
    Form2->ButtonOne5403->click();
    EXPECT_TRUE(Form2->WorkBitmap->Empty()) << "building does not touch the preview's sheet";
    EXPECT_TRUE(Preview().Empty());
    const std::string built = dir.File("built.png");
    // Detection by size would tag 519 x 371 as A5406CA, so this Description shows that the kind is
    // set explicitly.
    EXPECT_EQ(testing::TextChunkText(testing::ReadBytes(built), "Description"), "-ICNA5403CA-a02")
        << "tagged as an A5403CA icon, not as its size would say";
    const auto sheet = LoadPicture(built);
    EXPECT_EQ(sheet->Width(), 519);
    EXPECT_EQ(sheet->Height(), 371);

    Load5403Sheet(built);
    // At every cell, the selected icon shows the selection picture's pixels at the same screen
    // coordinates, while the pixel just left of the icon and the row just below it still show the
    // base.
    for (int r = 0; r < kMenuRows; ++r) {
        for (int c = 0; c < kMenuColumns; ++c) {
            SCOPED_TRACE(::testing::Message() << c << "," << r);
            Form2->CursorCol = c;
            Form2->CursorRow = r;
            PressKey(0);
            const TRect place = a5403ca::SelectedIconOnScreen({c, r});
            for (auto [x, y] : {std::pair{place.Left, place.Top},
                                {place.Right - 1, place.Bottom - 1},
                                {place.Left + 50, place.Top + 20}})
                EXPECT_EQ(PixelOf(Preview(), x, y), SelectionColor(x, y));
            EXPECT_EQ(PixelOf(Preview(), place.Left - 1, place.Top), SheetColor(place.Left - 1, place.Top));
            EXPECT_EQ(PixelOf(Preview(), place.Left, place.Bottom), SheetColor(place.Left, place.Bottom));
        }
    }
}

TEST_F(A5403CAPageTest, AOnePictureSheetStopsAtAPictureThatCannotBeLoaded) {
    const std::string picture = WritePatternSheet(dir, "picture.png", 240, 320);
    testing::WriteBytes(dir.File("notes.png"), testing::BytesOf("not a picture"));
    struct Case {
        std::string base;
        std::string selection;
        std::string message;
    };
    // Neither picture stands in for the other.
    const std::vector<Case> cases = {{"", picture, "開けません"},
                                     {picture, "", "開けません"},
                                     {picture, dir.File("missing.png"), "開けません"},
                                     {dir.File("notes.png"), picture, "PNG LoadStream: Not PNG Format"}};
    for (const Case& c : cases) {
        Form2->EditOneBase->setText(QString::fromStdString(c.base));
        Form2->EditOneSel->setText(QString::fromStdString(c.selection));
        Form2->ButtonOne5403->click();
        const std::vector<std::string> reports = modals.TakeExceptionReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(c.message), std::string::npos) << reports[0];
    }
    EXPECT_TRUE(modals.fileDialogs.empty()) << "no save dialog";
}

// --- the conversion of A3012CA sheets ---

TEST_F(A5403CAPageTest, TheConversionPhotographsTheA3012CAPreviewEnlarged) {
    const std::string a3012 = WritePatternSheet(dir, "a3012ca.png");
    // Saved without an extension; the file read back is converted.png.
    Convert(a3012, dir.File("converted"));
    const std::string converted = dir.File("converted.png");
    EXPECT_EQ(testing::TextChunkText(testing::ReadBytes(converted), "Description"), "-ICNA5403CA-a02");
    const auto sheet = LoadPicture(converted);
    ASSERT_EQ(sheet->Width(), 519);
    ASSERT_EQ(sheet->Height(), 371);
    const TBitmap& screen = Form2->Image3012->Picture();
    // The base screen: the preview without its soft-key bar, 132 x 147 onto 240 x 240 at (0, 24).
    EXPECT_EQ(PixelOf(*sheet, 0, 24), PixelOf(screen, 0, 0));
    // About 1.8 sheet pixels per screen pixel, so sheet (0, 24) and (1, 25) both come from screen
    // (0, 0).
    EXPECT_EQ(PixelOf(*sheet, 1, 25), PixelOf(screen, 0, 0));
    EXPECT_EQ(PixelOf(*sheet, 239, 263), PixelOf(screen, 131, 146));
    // Columns 0 to 240 inclusive are scanned, so column 240 and every row above 24 and from 264 on
    // must be white.
    for (int x = 0; x <= 240; ++x) {
        for (int y = 0; y < 371; ++y) {
            if (x < 240 && y >= 24 && y < 264) continue;
            ASSERT_EQ(PixelOf(*sheet, x, y), clWhite) << x << "," << y;
        }
    }
    // Cell (0, 0): the cursor's frame, about 3 pixels wide, around the big icon.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(PixelOf(*sheet, 260, y), kLightGrey) << y;
    EXPECT_EQ(PixelOf(*sheet, 241 + 10, 10), SheetColor(4, 103)) << "big icon pixel (4, 3)";
    // Its label, from (7, 25) to (46, 36) of the preview, enlarged to (244, 65) to (330, 89).
    for (int dy = 0; dy < 24; dy += 5)
        for (int dx = 0; dx < 86; dx += 7)
            EXPECT_EQ(PixelOf(*sheet, 244 + dx, 65 + dy), PixelOf(screen, 7 + dx * 39 / 86, 25 + dy * 11 / 24))
                << dx << "," << dy;
}

TEST_F(A5403CAPageTest, TheWindowAndTheWindowlessConversionAgreePixelForPixel) {
    const std::string a3012 = WritePatternSheet(dir, "a3012ca.png");
    Convert(a3012, dir.File("converted.png"));
    TBitmap background;
    TBitmap frame;
    LoadStandardScreen(background);
    LoadCursorFrame(frame);
    // The page's output must equal the converter called directly with the same standard screen and
    // cursor frame, across all 519 x 371 pixels.
    const auto expected = a5403ca::ConvertA3012CASheet(*LoadPicture(a3012), -1, background, frame);
    const auto sheet = LoadPicture(dir.File("converted.png"));
    for (int y = 0; y < 371; ++y)
        for (int x = 0; x < 519; ++x) ASSERT_EQ(PixelOf(*sheet, x, y), PixelOf(*expected, x, y)) << x << "," << y;
}

TEST_F(A5403CAPageTest, TheStyleButtonsChooseTheScreenOfTheBaseAndTheLabels) {
    const std::string a3012 = WritePatternSheet(dir, "a3012ca.png");
    const std::vector<std::pair<QRadioButton*, const TBitmap*>> styles = {
        {Form2->RadioButton1, &Form2->Image1->Picture()}, {Form2->RadioButton2, &Form2->Image2->Picture()}};
    // Each checked button must make the conversion take both the base and the labels from that
    // button's screen picture.
    for (const auto& [button, background] : styles) {
        SCOPED_TRACE(button->text().toStdString());
        button->setChecked(true);
        Convert(a3012, dir.File("converted.png"));
        const auto sheet = LoadPicture(dir.File("converted.png"));
        // Screen (130, 140) lies beside the icons: sheet (237, 24 + 229).
        EXPECT_EQ(PixelOf(*sheet, 237, 253), PixelOf(*background, 130, 140));
        // The label of cell (2, 3), from (87, 133) of the screen.
        for (int dx = 0; dx < 86; dx += 5)
            EXPECT_EQ(PixelOf(*sheet, 430 + dx, 279 + 70), PixelOf(*background, 87 + dx * 39 / 86, 133 + 5 * 11 / 24))
                << dx;
    }
}

TEST_F(A5403CAPageTest, AfterTheConversionTheA3012CAPageShowsTheSheetWithTheCursorOnTheLastCell) {
    const std::string a3012 = WritePatternSheet(dir, "a3012ca.png");
    Load5403Sheet(WritePatternSheet(dir, "a5403ca.png", 519, 371));
    TBitmap preview5403;
    preview5403.Assign(&Preview());
    Convert(a3012, dir.File("converted.png"));
    EXPECT_FALSE(Form2->ImageCursor->isHidden());
    EXPECT_EQ(Cursor(), (TMenuCursor{2, 3}));
    // The cursor image sits at (77, 95) for cell (2, 3), and its pixel (2, 2) shows the big icon
    // taken from the sheet.
    EXPECT_EQ(Form2->ImageCursor->pos(), QPoint(5 + 72, 5 + 90));
    EXPECT_EQ(PixelOf(Form2->ImageCursor->Picture(), 2, 2), SheetColor(108, 211)) << "big icon (2, 3)";
    EXPECT_EQ(Form2->WorkBitmap->Width(), 162) << "the A3012CA sheet";
    EXPECT_EQ(PixelOf(Form2->Image3012->Picture(), 7, 0), SheetColor(0, 0)) << "its preview";
    // Converting does not repaint the A5403CA preview; it changes only on the next key.
    EXPECT_EQ(PixelOf(Preview(), 74, 88), PixelOf(preview5403, 74, 88)) << "the A5403CA preview is not redrawn";
    PressKey(0);
    EXPECT_EQ(PixelOf(Preview(), 0, 0), SheetColor(0, 0)) << "a key draws the A3012CA sheet with the A5403CA geometry";
    // The A3012CA sheet is only 162 pixels wide, so screen x 200 is never drawn and keeps the old
    // preview.
    EXPECT_EQ(PixelOf(Preview(), 200, 50), PixelOf(preview5403, 200, 50))
        << "beyond the A3012CA sheet the preview keeps what it held";
}

TEST_F(A5403CAPageTest, CancellingEitherDialogSavesNothing) {
    const std::string a3012 = WritePatternSheet(dir, "a3012ca.png");
    Load3012Sheet(a3012);
    modals.CancelFileDialog();
    // The open dialog is cancelled, so only the load dialog and this one have opened.
    Form2->ButtonConv5403->click();
    EXPECT_TRUE(Form2->ImageCursor->isHidden()) << "the conversion hid the cursor before the dialog";
    EXPECT_EQ(modals.fileDialogs.size(), 2u) << "no save dialog";

    Form1->Stopped = false;  // a batch would run
    modals.ChooseFiles({a3012});
    modals.CancelFileDialog();
    Form2->ButtonConv5403->click();
    EXPECT_EQ(modals.fileDialogs.back().title, "保存");
    // Stopped is cleared first so that a tagging run after the cancelled save would show up here.
    EXPECT_FALSE(Form1->Stopped) << "nothing was tagged";
    EXPECT_FALSE(Form2->ImageCursor->isHidden());
    EXPECT_EQ(Cursor(), (TMenuCursor{2, 3}));
    // Cancelling the save dialog writes no file: the folder still holds only the A3012CA sheet.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "only the A3012CA sheet";
}

TEST_F(A5403CAPageTest, AConversionOfAFileThatIsNoPNGBuildsNothing) {
    Load3012Sheet(WritePatternSheet(dir, "a3012ca.png"));
    testing::WriteBytes(dir.File("notes.png"), testing::BytesOf("not a picture"));
    modals.ChooseFiles({dir.File("notes.png")});
    Form2->ButtonConv5403->click();
    // The non-PNG input is reported once, the cursor stays hidden and no save dialog opens after
    // the two file dialogs.
    EXPECT_EQ(modals.TakeExceptionReports(), std::vector<std::string>{"PNG LoadStream: Not PNG Format"});
    EXPECT_TRUE(Form2->ImageCursor->isHidden());
    EXPECT_EQ(modals.fileDialogs.size(), 2u) << "no save dialog";
}

}  // namespace
}  // namespace norvaldi
