// The command line's preview against the icon tool's own pages: the same sheet loaded on the
// page and previewed by norvaldi-cli must give the same pixels.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "app/icon_tool_fixture.h"
#include "cli/cli_run.h"
#include "desktop/picture_control.h"
#include "icontool/icon_tool_window.h"
#include "platform/palette.h"
#include "sheet/icon_sheet.h"

namespace norvaldi {
namespace {

using testing::RunCli;

enum Page { kPage3012, kPage5403, kPage5503 };

// A palette sheet with entry 5 transparent, so that the page's transparent drawing shows.
std::string WriteKeyedSheet(const testing::TempDir& dir, const std::string& name, int width, int height) {
    TBitmap sheet;
    sheet.SetPixelFormat(pf8bit);
    std::vector<TPaletteEntry> entries(16);
    for (int i = 0; i < 16; ++i) {
        entries[static_cast<std::size_t>(i)] =
            TPaletteEntry{static_cast<std::uint8_t>(i * 16), 40, static_cast<std::uint8_t>(200 - i), 0};
    }
    sheet.SetPalette(CreatePalette(entries.data(), 16));
    sheet.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) sheet.ScanLine(y)[x] = static_cast<std::uint8_t>((x / 3 + y / 5) % 16);
    testing::SavePng(sheet, dir.File(name), PaletteIndex(5));
    return dir.File(name);
}

struct PreviewCase {
    std::string name;
    Page page;  // where the window shows the sheet
    std::string (*write)(const testing::TempDir& dir);
    std::vector<std::string> options;
    std::optional<TMenuCursor> cell;  // moved to on the page as --cell asks
    bool abstract = false;
};

void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }

const std::vector<PreviewCase> kPreviewCases = {
    {"a3012ca_keyed",
     kPage3012,
     [](const testing::TempDir& d) { return WriteKeyedSheet(d, "a.png", 162, 248); },
     {},
     {}},
    {"a3012ca_abstract_last_cell",
     kPage3012,
     [](const testing::TempDir& d) { return testing::WritePatternSheet(d, "a.png"); },
     {"--abstract", "--cell", "2,3"},
     TMenuCursor{2, 3},
     true},
    {"a5403ca",
     kPage5403,
     [](const testing::TempDir& d) { return testing::WritePatternSheet(d, "a.png", 519, 371); },
     {},
     {}},
    {"a5403ca_keyed_cell",
     kPage5403,
     [](const testing::TempDir& d) { return WriteKeyedSheet(d, "a.png", 519, 371); },
     {"--cell=0,3"},
     TMenuCursor{0, 3}},
    {"a3012ca_sheet_as_a5403ca",
     kPage5403,
     [](const testing::TempDir& d) { return testing::WritePatternSheet(d, "a.png"); },
     {"--family", "A5403CA"},
     {}},
    {"a5503sa_grid_sli",
     kPage5503,
     [](const testing::TempDir& d) { return testing::WritePatternSli(d, "grid.sli", 480, 258); },
     {"--cell", "2,0"},
     TMenuCursor{2, 0}},
    {"a5503sa_one_icon_sli",
     kPage5503,
     [](const testing::TempDir& d) { return testing::WritePatternSli(d, "one.sli", 320, 86); },
     {},
     {}},
    {"a5503sa_cross_corner",
     kPage5503,
     [](const testing::TempDir& d) { return testing::WritePatternSheet(d, "x.png", 480, 172); },
     {"--cell", "0,0"},
     TMenuCursor{0, 0}},
};

class PreviewCommandPageTest : public testing::IconToolFixture, public ::testing::WithParamInterface<PreviewCase> {
protected:
    // Loads the sheet on its page as a person would, and moves the cursor where the case says.
    static void ShowOnPage(const PreviewCase& c, const std::string& sheet, testing::ScriptedModals& modals) {
        Form2->show();
        Form2->PageControl->setCurrentIndex(c.page);
        if (c.abstract) Form2->RadioButton2->setChecked(true);
        QPushButton* load[] = {Form2->ButtonLoad3012, Form2->ButtonLoad5403, Form2->ButtonLoad5503};
        modals.ChooseFiles({sheet});
        load[c.page]->click();
        if (!c.cell) return;
        Form2->CursorCol = c.cell->Col;
        Form2->CursorRow = c.cell->Row;
        // Where a sheet is transparent, the A5403CA page keeps what it drew before (here the
        // icon of cell (1, 1) from the load); the command shows the page's first drawing, as a
        // fresh page draws it for that cell.
        if (c.page == kPage5403) Form2->Image5403->Picture().Assign(nullptr);
        int noKey = 0;
        switch (c.page) {
            case kPage3012: Form2->Edit3012KeyDown(noKey); break;
            case kPage5403: Form2->Edit5403KeyDown(noKey); break;
            case kPage5503: Form2->Edit5503KeyDown(noKey); break;
        }
    }

    // What the page shows of its preview: on the A3012CA page the screen with the cursor over it.
    static QImage GrabPreview(Page page) {
        switch (page) {
            case kPage3012: return Form2->Tab3012->grab(Form2->Image3012->geometry()).toImage();
            case kPage5403: return Form2->Image5403->grab().toImage();
            case kPage5503: return Form2->Image5503->grab().toImage();
        }
        return {};
    }
};

TEST_P(PreviewCommandPageTest, TheCommandWritesThePixelsThePageShows) {
    const PreviewCase& c = GetParam();
    const std::string sheet = c.write(dir);
    std::vector<std::string> arguments = {"preview", sheet, dir.File("preview.png")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const testing::CliRun run = RunCli(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    TBitmap preview;
    TZYLPNG png;
    png.SetImage(&preview);
    png.LoadFromFile(dir.File("preview.png"));

    ShowOnPage(c, sheet, modals);
    const QImage shown = GrabPreview(c.page);
    ASSERT_EQ(preview.Width(), shown.width());
    ASSERT_EQ(preview.Height(), shown.height());
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb pixel = shown.pixel(x, y);
            ASSERT_EQ(preview.Canvas().Pixel(x, y),
                      RGB(static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
                          static_cast<std::uint8_t>(qBlue(pixel))))
                << "pixel " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PreviewCommandPageTest, ::testing::ValuesIn(kPreviewCases),
                         [](const ::testing::TestParamInfo<PreviewCase>& param) { return param.param.name; });

}  // namespace
}  // namespace norvaldi
