/*
 * Drives the icon tool's A5503SA page through its load and convert buttons and its key handler,
 * with file and message dialogs answered in advance by the fixture's scripted modals. Pattern
 * sheets are written to the test folder and loaded. The preview is then read back as a 3 by 3 menu
 * of 80 by 86 pixel positions, each matched to the sheet cell it copies; columns 3 to 5 of a sheet
 * hold the selected pictures of columns 0 to 2. The cursor lives in Form2's CursorCol and
 * CursorRow, which tests also set directly. Conversion tests check the bytes of the written .sli
 * file at fixed offsets.
 */
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/icon_tool_fixture.h"
#include "desktop/picture_control.h"
#include "icontool/icon_tool_window.h"
#include "sheet/icon_sheet.h"
#include "support/png_chunks.h"
#include "support/qt_printers.h"
#include "support/sli_files.h"

namespace norvaldi {

// Lets gtest print a cursor as (col, row) in failed comparisons and in the PrintToString walk
// messages, instead of as raw bytes.
void PrintTo(const TMenuCursor& cursor, std::ostream* out) { *out << "(" << cursor.Col << ", " << cursor.Row << ")"; }

namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::BytesOf;
using testing::PixelOf;
using testing::SheetColor;

// Expected dialog filters, label and pattern pairs joined by bars, compared whole against what the
// page passes to each dialog.
constexpr char kLoadFilter[] = "A5503SAアイコン(*.sli)|*.sli|PNGファイル(*.png)|*.png|すべてのファイル(*.*)|*.*";
constexpr char kPngFilter[] = "PNGファイル(*.png)|*.png|すべてのファイル(*.*)|*.*";
constexpr char kSaveFilter[] = "A5503SA用アイコン(*.sli)|*.sli|すべてのファイル(*.*)|*.*";
// Sentinels that no sheet cell can equal, since real cells have a column and row of zero or more.
constexpr TMenuCursor kWhite = {-1, -1};
constexpr TMenuCursor kMixed = {-2, -2};

// The sheet cell each of the nine menu positions shows, row by row.
using MenuCells = std::array<TMenuCursor, 9>;

Bytes Zeros(std::size_t count) { return Bytes(count, 0); }

// Big-endian block length counting the data plus eight bytes for the length field and tag; the
// three-byte title pic gives 11, as the conversion test expects.
Bytes BlockLength(std::size_t dataSize) { return testing::BigEndian32(static_cast<std::uint32_t>(dataSize + 8)); }

// An .sli file around png; dlihLength replaces the DLIH block's length.
Bytes SliAround(const Bytes& png, std::optional<std::uint32_t> dlihLength = std::nullopt) {
    // Title sheet with arrangement bytes 2 and 1, the pair the conversion test gives a 480 by 258
    // sheet; the five-byte title puts the DLIH length at offset 61, two past its 59 under the
    // title pic.
    return testing::SliFile("sheet", 2, 1, png, dlihLength);
}

// The sheet cell whose whole picture stands at menu position (c, r): kWhite when the position is
// white, kMixed when it is neither one cell nor white.
TMenuCursor CellShownAt(const TBitmap& preview, int c, int r) {
    // Position (c, r) starts at x = 80c, y = 86r, so (2, 1) starts at (160, 86).
    const int left = 80 * c;
    const int top = 86 * r;
    TMenuCursor cell = kWhite;
    // Guesses the cell from the top-left pixel alone and stops at the first match; the full scan
    // below then rejects a position that only starts like that cell.
    for (int col = 0; col < 6 && cell == kWhite; ++col)
        for (int row = 0; row < 3; ++row)
            if (PixelOf(preview, left, top) == SheetColor(80 * col, 86 * row)) cell = {col, row};
    for (int y = 0; y < 86; ++y) {
        for (int x = 0; x < 80; ++x) {
            // White positions are checked pixel by pixel too, so any stray colour gives kMixed
            // rather than kWhite.
            const TColor expected = cell == kWhite ? clWhite : SheetColor(80 * cell.Col + x, 86 * cell.Row + y);
            if (PixelOf(preview, left + x, top + y) != expected) return kMixed;
        }
    }
    return cell;
}

// The nine-icon menu with the icon at the cursor selected.
MenuCells GridWithSelection(TMenuCursor cursor) {
    MenuCells cells;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) cells[3 * r + c] = {c + (TMenuCursor{c, r} == cursor ? 3 : 0), r};
    return cells;
}

constexpr TMenuCursor W = kWhite;

class A5503SAPageTest : public testing::IconToolFixture {
protected:
    void SetUp() override {
        IconToolFixture::SetUp();
        // Index 2 is the third tab, the page with ButtonLoad5503 and ButtonConv5503, so every
        // test's loads and keys act on it.
        Form2->PageControl->setCurrentIndex(2);
    }

    std::string WriteSheet(const std::string& name, int width, int height) {
        return testing::WritePatternSheet(dir, name, width, height);
    }

    std::string WriteSliSheet(const std::string& name, int width, int height) {
        return testing::WritePatternSli(dir, name, width, height);
    }

    void Load(const std::string& fileName) {
        // The answer is queued before the click because the dialog opens inside the click handler
        // and takes the next scripted answer.
        modals.ChooseFiles({fileName});
        Form2->ButtonLoad5503->click();
    }

    void LoadExpectingError(const std::string& fileName, const std::string& message) {
        // The error box is modal, so its OK answer has to be queued before the load that raises
        // it.
        modals.AnswerMessageBox(IDOK);
        Load(fileName);
        ASSERT_FALSE(modals.messageBoxes.empty());
        const TMessageBoxRequest& asked = modals.messageBoxes.back();
        EXPECT_EQ(asked.text, message);
        EXPECT_EQ(asked.caption, "エラー");
        EXPECT_EQ(asked.flags, MB_OK | MB_ICONSTOP);
    }

    // Presses key on the page; the key code as the handler leaves it.
    static int Press(int key) {
        Form2->Edit5503KeyDown(key);
        return key;
    }

    static void PlaceCursor(TMenuCursor cursor) {
        // Writes the cursor fields without going through the key handler, so tests can start
        // anywhere, including rows outside the grid.
        Form2->CursorCol = cursor.Col;
        Form2->CursorRow = cursor.Row;
    }

    static TMenuCursor Cursor() { return {Form2->CursorCol, Form2->CursorRow}; }

    static MenuCells ShownCells() {
        MenuCells cells;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) cells[3 * r + c] = CellShownAt(Form2->Image5503->Picture(), c, r);
        return cells;
    }

    static const MenuCells kAllWhite;
};

const MenuCells A5503SAPageTest::kAllWhite = {W, W, W, W, W, W, W, W, W};

// One key press: the cursor it starts from, the key code, and the cursor expected after it.
struct Walk {
    TMenuCursor from;
    int key;
    TMenuCursor to;
};

// --- loading and the menu ---

TEST_F(A5503SAPageTest, AnSliGridShowsNineIconsWithTheCentreSelected) {
    // 480 by 258 holds six columns and three rows of 80 by 86 cells, three normal and three
    // selected pictures per row.
    Load(WriteSliSheet("grid.sli", 480, 258));
    const TFileDialogRequest& asked = modals.fileDialogs.back();
    EXPECT_EQ(asked.filter, kLoadFilter);
    EXPECT_EQ(asked.fileName, "*.sli");
    EXPECT_EQ(asked.title, "参照");
    EXPECT_EQ(Cursor(), (TMenuCursor{1, 1}));
    EXPECT_EQ(ShownCells(), GridWithSelection({1, 1}));
    EXPECT_TRUE(Form2->ImageCursor->isHidden());
}

TEST_F(A5503SAPageTest, ArrowKeysWalkTheGridInReadingAndColumnOrderWithWraps) {
    Load(WriteSliSheet("grid.sli", 480, 258));
    // Right and left move in reading order, wrapping from a row's end to the next row's start and
    // from (2, 2) to (0, 0). Up and down move in column order, so down from (1, 2) goes to the top
    // of column 2. Other keys leave the cursor.
    const std::vector<Walk> walks = {{{1, 1}, VK_RIGHT, {2, 1}}, {{2, 1}, VK_RIGHT, {0, 2}}, {{2, 2}, VK_RIGHT, {0, 0}},
                                     {{0, 0}, VK_LEFT, {2, 2}},  {{1, 2}, VK_DOWN, {2, 0}},  {{0, 0}, VK_UP, {2, 2}},
                                     {{2, 0}, VK_LEFT, {1, 0}},  {{0, 1}, 'Q', {0, 1}}};
    for (const Walk& walk : walks) {
        PlaceCursor(walk.from);
        EXPECT_EQ(Press(walk.key), walk.key) << "only the one-icon sheet swallows keys";
        EXPECT_EQ(Cursor(), walk.to) << walk.key;
        EXPECT_EQ(ShownCells(), GridWithSelection(walk.to)) << walk.key;
    }
}

TEST_F(A5503SAPageTest, APngCrossSelectsNothingOnItsCorners) {
    // A 480 by 172 sheet has two rows of six cells and makes a cross of five icons, leaving the
    // four corners white.
    Load(WriteSheet("cross.png", 480, 172));
    // Normal pictures: top (0, 0), left (1, 0), centre (2, 0), right (0, 1), bottom (1, 1).
    EXPECT_EQ(ShownCells(), (MenuCells{W, {0, 0}, W, {1, 0}, {5, 0}, {0, 1}, W, {1, 1}, W}));
    struct Step {
        int key;
        TMenuCursor to;
        MenuCells shown;
    };
    // The steps run in order from the centre cursor the load leaves. On a corner such as (0, 0) or
    // (2, 2) the cursor still stops there, but every icon shows its normal picture.
    const std::vector<Step> steps = {
        {VK_UP, {1, 0}, {W, {3, 0}, W, {1, 0}, {2, 0}, {0, 1}, W, {1, 1}, W}},
        {VK_LEFT, {0, 0}, {W, {0, 0}, W, {1, 0}, {2, 0}, {0, 1}, W, {1, 1}, W}},
        {VK_DOWN, {0, 1}, {W, {0, 0}, W, {4, 0}, {2, 0}, {0, 1}, W, {1, 1}, W}},
        {VK_UP, {0, 0}, {W, {0, 0}, W, {1, 0}, {2, 0}, {0, 1}, W, {1, 1}, W}},
        {VK_UP, {2, 2}, {W, {0, 0}, W, {1, 0}, {2, 0}, {0, 1}, W, {1, 1}, W}},
        {VK_LEFT, {1, 2}, {W, {0, 0}, W, {1, 0}, {2, 0}, {0, 1}, W, {4, 1}, W}},
        {VK_UP, {1, 1}, {W, {0, 0}, W, {1, 0}, {5, 0}, {0, 1}, W, {1, 1}, W}},
        {VK_RIGHT, {2, 1}, {W, {0, 0}, W, {1, 0}, {2, 0}, {3, 1}, W, {1, 1}, W}},
    };
    for (const Step& step : steps) {
        Press(step.key);
        EXPECT_EQ(Cursor(), step.to) << step.key;
        EXPECT_EQ(ShownCells(), step.shown) << step.key;
    }
}

TEST_F(A5503SAPageTest, AOneIconSheetFlipsBetweenItsPicturesOnAnyKey) {
    // A 320 by 86 sheet is one row of four cells: the normal picture in column 0 and the selected
    // one in column 3, both drawn at the centre position.
    Load(WriteSliSheet("one.sli", 320, 86));
    EXPECT_EQ(ShownCells(), (MenuCells{W, W, W, W, {0, 0}, W, W, W, W})) << "the normal picture first";
    EXPECT_EQ(Cursor(), (TMenuCursor{0, 0}));
    bool selected = false;
    // Every key, code 0 and letters included, flips the picture and is swallowed to 0. The cursor
    // then only records the state: (0, 0) for normal, (1, 1) for selected.
    for (int key : {VK_RIGHT, int{'A'}, VK_DOWN, 0, VK_LEFT, VK_UP}) {
        selected = !selected;
        EXPECT_EQ(Press(key), 0) << key;
        const TMenuCursor switchValue = selected ? TMenuCursor{1, 1} : TMenuCursor{0, 0};
        const TMenuCursor picture = selected ? TMenuCursor{3, 0} : TMenuCursor{0, 0};
        EXPECT_EQ(Cursor(), switchValue) << key;
        EXPECT_EQ(ShownCells(), (MenuCells{W, W, W, W, picture, W, W, W, W})) << key;
    }
    PlaceCursor({2, 3});
    Press(VK_RIGHT);
    EXPECT_EQ(Cursor(), (TMenuCursor{1, 1})) << "any other switch value becomes the selected picture";
}

TEST_F(A5503SAPageTest, KeysReachTheHandlerThroughTheKeyReceiver) {
    Load(WriteSliSheet("grid.sli", 480, 258));
    // Real key clicks prove Edit5503 forwards keys to Edit5503KeyDown: right then down from the
    // centre gives (2, 1) and then (2, 2).
    QTest::keyClick(Form2->Edit5503, Qt::Key_Right);
    QTest::keyClick(Form2->Edit5503, Qt::Key_Down);
    EXPECT_EQ(Cursor(), (TMenuCursor{2, 2}));
    EXPECT_EQ(ShownCells(), GridWithSelection({2, 2}));
}

TEST_F(A5503SAPageTest, ClickingThePreviewAndLoadingGiveTheKeyReceiverTheFocus) {
    Form2->show();
    Form2->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form2));
    Form2->ButtonLoad5503->setFocus();
    // The click lands inside the preview at (3, 3) while the load button holds the focus.
    QTest::mouseClick(Form2->Image5503, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(Form2->Edit5503->hasFocus()) << "even before anything is loaded";
    Form2->ButtonLoad5503->setFocus();
    Load(WriteSliSheet("grid.sli", 480, 258));
    EXPECT_TRUE(Form2->Edit5503->hasFocus());
}

TEST_F(A5503SAPageTest, ASheetOfAnotherSizeLeavesTheMenuWhiteAndKeysMoveAnInvisibleCursor) {
    Load(WriteSliSheet("grid.sli", 480, 258));
    Press(VK_RIGHT);
    // 100 by 100 matches none of the sheet sizes used here; the error is shown, yet the picture
    // still replaces the sheet.
    LoadExpectingError(WriteSheet("square.png", 100, 100), "サイズが規定外です");
    EXPECT_EQ(Form2->WorkBitmap->Width(), 100) << "the picture stays loaded";
    EXPECT_EQ(Cursor(), (TMenuCursor{2, 1}));
    EXPECT_EQ(ShownCells(), kAllWhite);
    // Down from (2, 1) still moves to (2, 2), though nothing is drawn.
    Press(VK_DOWN);
    EXPECT_EQ(Cursor(), (TMenuCursor{2, 2}));
    EXPECT_EQ(ShownCells(), kAllWhite);
}

TEST_F(A5503SAPageTest, AFileThatIsNoIconFileChangesNothing) {
    Load(WriteSliSheet("grid.sli", 480, 258));
    Press(VK_LEFT);
    std::vector<std::string> files;
    // SANYO-DLDAT is one byte short of the 12-byte SANYO-DLDATA tag that converted files start
    // with.
    for (const std::string_view text : {"just some text", "", "SANYO-DLDAT"}) {
        files.push_back(dir.File("notes" + std::to_string(files.size()) + ".sli"));
        testing::WriteBytes(files.back(), BytesOf(text));
    }
    files.push_back(dir.File("pipe.sli"));  // read, it would keep the window waiting for a writer
    ASSERT_EQ(::mkfifo(files.back().c_str(), 0600), 0);
    files.push_back(dir.File("zero.sli"));
    // /dev/zero never ends, so the load must reject the file without reading to its end.
    std::filesystem::create_symlink("/dev/zero", files.back());
    // Each rejected file must leave the earlier sheet, the cursor (0, 1) from the left press, and
    // the drawn menu untouched.
    for (const std::string& file : files) {
        LoadExpectingError(file, "アイコンファイルではありません");
        EXPECT_EQ(Form2->WorkBitmap->Width(), 480);
        EXPECT_EQ(Cursor(), (TMenuCursor{0, 1}));
        EXPECT_EQ(ShownCells(), GridWithSelection({0, 1}));
    }
    // A cancelled open dialog must leave the menu as it was.
    modals.CancelFileDialog();
    Form2->ButtonLoad5503->click();
    EXPECT_EQ(ShownCells(), GridWithSelection({0, 1}));
}

TEST_F(A5503SAPageTest, AnSliWhoseLengthsMissThePngEndsInTheReportedErrorInTheUsersLanguage) {
    const Bytes png = testing::ReadBytes(WriteSheet("grid.png", 480, 258));
    struct Damage {
        Language language;
        Bytes file;
        std::string report;
    };
    // 0xFFFFFFF0 is 4294967280, the number both reports print in decimal.
    const Bytes lengthOutside = SliAround(png, 0xFFFFFFF0u);
    // 32 bytes in all, short of the 48 that come before the TITL block in a converted file.
    const Bytes cutInTheHeader = testing::Concat({BytesOf("SANYO-DLDATA"), Zeros(20)});
    const std::vector<Damage> damages = {
        {Language::Japanese, lengthOutside,
         ".sli ファイルが壊れています\n位置 61 のブロック長 4294967280 がファイルの外を指しています"},
        {Language::English, lengthOutside,
         "The .sli file is damaged.\nThe block length 4294967280 at offset 61 points outside the file."},
        {Language::Japanese, cutInTheHeader, ".sli ファイルが壊れています\nヘッダーが途中で切れています"},
        {Language::English, cutInTheHeader, "The .sli file is damaged.\nThe file ends inside its header."},
        // Four bytes short: the decoder starts at the DLID tag, and its own message speaks.
        {Language::Japanese, SliAround(png, 20), "PNG LoadStream: Not PNG Format"},
    };
    for (const Damage& damage : damages) {
        // The language holds for this case only. Damage is reported through the exception reports,
        // not a message box, and leaves WorkBitmap empty.
        testing::LanguageScope language(damage.language);
        testing::WriteBytes(dir.File("damaged.sli"), damage.file);
        Load(dir.File("damaged.sli"));
        EXPECT_EQ(modals.TakeExceptionReports(), std::vector<std::string>{damage.report});
        EXPECT_TRUE(Form2->WorkBitmap->Empty());
    }
}

TEST_F(A5503SAPageTest, ARowLeftOutOfRangeByAnotherPageSelectsNothingUntilAMoveWrapsIt) {
    Load(WriteSliSheet("grid.sli", 480, 258));
    // Row 3 lies below the grid. Left and right move along it and wrap in reading order, so left
    // from (0, 3) reaches (2, 2) and right from (2, 3) reaches (0, 0). Up returns to row 2 and
    // down wraps to the top of the next column. GridWithSelection of a row-3 cursor selects
    // nothing, so every icon shows its normal picture.
    const std::vector<Walk> walks = {{{1, 3}, 'A', {1, 3}},     {{1, 3}, VK_LEFT, {0, 3}}, {{1, 3}, VK_RIGHT, {2, 3}},
                                     {{1, 3}, VK_UP, {1, 2}},   {{1, 3}, VK_DOWN, {2, 0}}, {{0, 3}, VK_LEFT, {2, 2}},
                                     {{2, 3}, VK_RIGHT, {0, 0}}};
    for (const Walk& walk : walks) {
        PlaceCursor(walk.from);
        Press(walk.key);
        EXPECT_EQ(Cursor(), walk.to) << walk.key << " from " << ::testing::PrintToString(walk.from);
        EXPECT_EQ(ShownCells(), GridWithSelection(walk.to)) << walk.key;
    }
}

TEST_F(A5503SAPageTest, AnotherPagesSheetTurnsTheMenuWhiteAtTheNextKey) {
    Load(WriteSliSheet("grid.sli", 480, 258));
    // 162 by 248 is loaded through the A3012 page; it replaces WorkBitmap, while this page keeps
    // its old drawing.
    modals.ChooseFiles({WriteSheet("a3012.png", 162, 248)});
    Form2->ButtonLoad3012->click();
    EXPECT_EQ(ShownCells(), GridWithSelection({1, 1})) << "not redrawn by the other page";
    // Key code 0 moves nothing but redraws the menu from the new sheet, whose size fits no menu.
    Press(0);
    EXPECT_EQ(ShownCells(), kAllWhite);
}

// --- conversion ---

class A5503SAConversionTest : public A5503SAPageTest {
protected:
    // Converts png, typing saveName (relative to the test folder) in the save dialog.
    void Convert(const std::string& png, const std::string& saveName) {
        // Answers are taken in order: the first by the PNG open dialog, the second by the save
        // dialog.
        modals.ChooseFiles({png});
        modals.ChooseFiles({dir.File(saveName)});
        Form2->ButtonConv5503->click();
    }
};

TEST_F(A5503SAConversionTest, APngGridBecomesAnSliFileAroundItsUnchangedBytes) {
    // The one-icon sheet is loaded first to show that conversion leaves the menu alone; its load
    // used dialog 0.
    Load(WriteSliSheet("one.sli", 320, 86));
    const std::string pic = WriteSheet("pic.png", 480, 258);
    const Bytes png = testing::ReadBytes(pic);
    Convert(pic, "pic.sli");

    // Dialog 0 was the load, 1 the PNG open dialog and 2 the save dialog.
    ASSERT_EQ(modals.fileDialogs.size(), 3u);
    EXPECT_EQ(modals.fileDialogs[1].filter, kPngFilter);
    EXPECT_EQ(modals.fileDialogs[1].fileName, "*.png");
    const TFileDialogRequest& save = modals.fileDialogs[2];
    EXPECT_EQ(save.kind, TFileDialogKind::Save);
    EXPECT_EQ(save.filter, kSaveFilter);
    EXPECT_EQ(save.fileName, "pic.sli") << "the PNG's name without its folder";
    EXPECT_EQ(save.options, ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofNoReadOnlyReturn | ofEnableSizing);

    const Bytes sli = testing::ReadBytes(dir.File("pic.sli"));
    // 91 bytes come before the PNG with a three-letter title: 48 up to the TITL block, 11 for TITL
    // with pic, 24 for the DLIH block, then 8 for the DLID length and tag.
    ASSERT_EQ(sli.size(), 91 + png.size());
    EXPECT_EQ(Bytes(sli.begin(), sli.begin() + 59), testing::Concat({BytesOf("SANYO-DLDATA"),
                                                                     {0, 0, 0, 20},
                                                                     BytesOf("DLDH"),
                                                                     {0, 4},
                                                                     Zeros(10),
                                                                     BytesOf("Qemo software"),
                                                                     Zeros(3),
                                                                     {0, 0, 0, 11},
                                                                     BytesOf("TITL"),
                                                                     BytesOf("pic")}));
    // The DLIH block holds its length, tag, SANYO-ICD001 and the arrangement bytes 2, 1 for 480 by
    // 258. The DLID length and tag follow, and then the PNG directly.
    EXPECT_EQ(Bytes(sli.begin() + 59, sli.begin() + 91), testing::Concat({{0, 0, 0, 24},
                                                                          BytesOf("DLIH"),
                                                                          BytesOf("SANYO-ICD001"),
                                                                          {2, 1, 0, 0},
                                                                          BlockLength(png.size()),
                                                                          BytesOf("DLID")}));
    EXPECT_EQ(Bytes(sli.begin() + 91, sli.end()), png);

    EXPECT_EQ(Form2->WorkBitmap->Width(), 480) << "the PNG replaced the sheet";
    EXPECT_EQ(ShownCells(), (MenuCells{W, W, W, W, {0, 0}, W, W, W, W})) << "but not the menu";
    EXPECT_EQ(Cursor(), (TMenuCursor{0, 0}));
}

TEST_F(A5503SAConversionTest, EachSheetSizeGetsItsArrangementBytes) {
    struct Size {
        int width;
        int height;
        std::uint8_t first;
        std::uint8_t second;
    };
    // With the one-letter title s, the arrangement bytes sit at 77 and 78, two before their 79 and
    // 80 under pic.
    for (const Size& size : {Size{320, 86, 1, 0}, Size{480, 172, 2, 2}, Size{480, 258, 2, 1}}) {
        Convert(WriteSheet("s.png", size.width, size.height), "s.sli");
        const Bytes sli = testing::ReadBytes(dir.File("s.sli"));
        ASSERT_GT(sli.size(), 79u);
        EXPECT_EQ((std::array{sli[77], sli[78]}), (std::array{size.first, size.second}))
            << size.width << "x" << size.height;
    }
}

TEST_F(A5503SAConversionTest, TheTypedNameGetsSliUnlessItEndsInItAndGivesTheTitle) {
    testing::WriteBytes(dir.File("icon.sli"), BytesOf("an older file"));
    const std::string pic = WriteSheet("pic.png", 480, 258);
    struct Name {
        std::string typed;
        std::string saved;
        std::string title;
    };
    // A name ending in .sli in any letter case is kept; any other gets .sli appended. The title is
    // the saved name without that ending. icon.sli exists beforehand, so the first case writes
    // over a file.
    const std::vector<Name> names = {
        {"icon", "icon.sli", "icon"}, {"icon.SLI", "icon.SLI", "icon"}, {"icon.png", "icon.png.sli", "icon.png"}};
    for (const Name& name : names) {
        Convert(pic, name.typed);
        EXPECT_EQ(Form2->SaveDialog.FileName, dir.File(name.saved));
        const Bytes sli = testing::ReadBytes(dir.File(name.saved));
        // The title starts at offset 56, after the TITL length and tag. Its length field at 48
        // counts it plus eight, so icon gives 12.
        ASSERT_GT(sli.size(), 56 + name.title.size()) << name.saved;
        EXPECT_EQ(std::string(sli.begin() + 56, sli.begin() + 56 + static_cast<std::ptrdiff_t>(name.title.size())),
                  name.title);
        EXPECT_EQ(Bytes(sli.begin() + 48, sli.begin() + 52), BlockLength(name.title.size())) << name.typed;
    }
}

TEST_F(A5503SAConversionTest, AJapanesePngNameIsProposedAndBecomesAShiftJisTitle) {
    const std::string pic = WriteSheet("アイコン.png", 480, 172);
    modals.ChooseFiles({pic});
    modals.ChooseFiles({dir.File("アイコン.sli")});
    Form2->ButtonConv5503->click();
    EXPECT_EQ(modals.fileDialogs.back().fileName, "アイコン.sli");
    const Bytes sli = testing::ReadBytes(dir.File("アイコン.sli"));
    ASSERT_GT(sli.size(), 64u);
    // Eight Shift_JIS title bytes give a TITL length of 16.
    EXPECT_EQ(Bytes(sli.begin() + 48, sli.begin() + 64),
              testing::Concat({{0, 0, 0, 16}, BytesOf("TITL"), {0x83, 0x41, 0x83, 0x43, 0x83, 0x52, 0x83, 0x93}}));
}

TEST_F(A5503SAConversionTest, ACancelledSaveOrAWrongSizeWritesNothing) {
    const std::string pic = WriteSheet("pic.png", 480, 258);
    modals.ChooseFiles({pic});
    modals.CancelFileDialog();
    Form2->ButtonConv5503->click();
    // Only pic.png is in the folder, so the cancel wrote no .sli.
    EXPECT_EQ(dir.EntryCount(), 1u);
    EXPECT_EQ(Form2->WorkBitmap->Height(), 258) << "the PNG is loaded before the save dialog";

    const std::string square = WriteSheet("square.png", 100, 100);
    modals.ChooseFiles({square});
    modals.AnswerMessageBox(IDOK);
    const std::size_t dialogsBefore = modals.fileDialogs.size();
    Form2->ButtonConv5503->click();
    // Only the open dialog was added: the size check comes before any save dialog.
    EXPECT_EQ(modals.fileDialogs.size(), dialogsBefore + 1) << "no save dialog";
    ASSERT_EQ(modals.messageBoxes.size(), 1u);
    EXPECT_EQ(modals.messageBoxes[0].text, "サイズが規定外です");
    EXPECT_EQ(modals.messageBoxes[0].caption, "エラー");
    EXPECT_EQ(modals.messageBoxes[0].flags, MB_OK | MB_ICONSTOP);
    // pic.png and square.png only.
    EXPECT_EQ(dir.EntryCount(), 2u);

    modals.CancelFileDialog();
    Form2->ButtonConv5503->click();
    // WorkBitmap keeps the 100 by 100 picture from the previous attempt.
    EXPECT_EQ(Form2->WorkBitmap->Width(), 100) << "a cancelled open dialog loads nothing";
}

}  // namespace
}  // namespace norvaldi
