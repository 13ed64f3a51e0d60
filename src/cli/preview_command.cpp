/*
 * Draws the icon tool's page for one sheet and writes it as a PNG. The command line fills a
 * PreviewRequest. Preview then refuses an output that names the input, loads the sheet as a PNG or
 * .sli file with its transparent colour, and settles the family: the one asked for, else the one
 * the sheet's size tells. It checks the A5503SA size, picks the cursor cell, draws the page and
 * saves it. Any exception in these steps is reported with the input file's name and gives the
 * failure exit status.
 */
#include "cli/preview_command.h"

#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/failure_report.h"
#include "cli/file_arguments.h"
#include "cli/option_values.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "png/image.h"
#include "sheet/a5503sa_sheet.h"
#include "sheet/icon_file.h"
#include "sheet/page_preview.h"
#include "sheet/sheet_families.h"

namespace norvaldi::cli {

namespace {

// Filled by the option readers and ReadPreviewArguments; cell and family stay empty unless their
// options were given.
struct PreviewRequest {
    std::string input;
    std::string output;
    std::optional<TMenuCursor> cell;
    std::optional<TSheetFamily> family;
    bool abstract = false;
};

// "C,R": two whole numbers; the range is checked once the family is known.
std::optional<TMenuCursor> ParseCell(std::string_view text) {
    // Only the first comma splits, so "1,2,3" leaves "2,3" for the row, which ParseWhole rejects.
    // "-1,0" parses here and is refused later by CursorOf.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::optional<int> col = ParseWhole<int>(text.substr(0, comma), 10);
    const std::optional<int> row = ParseWhole<int>(text.substr(comma + 1), 10);
    if (!col || !row) return std::nullopt;
    return TMenuCursor{*col, *row};
}

// Each reader returns whether the value was good; a bad --cell or --family value makes the
// declared command line reading fail.
constexpr CommandOption<PreviewRequest> kPreviewOptions[] = {
    {{"--cell", "C,R",
      "the cursor's column and row, from 0 (default: the centre cell 1,1; a one-icon A5503SA sheet shows its "
      "selected picture only at 1,1 and by default its normal one)"},
     "a column and a row: C,R",
     [](std::string_view value, PreviewRequest& request) {
         request.cell = ParseCell(value);
         return request.cell.has_value();
     }},
    {{"--abstract", "", "the A3012CA screen in the dark \"Abstract\" style"},
     "",
     [](std::string_view, PreviewRequest& request) { return SwitchOn(request.abstract); }},
    {{"--family", "F", "show the sheet as a3012ca, a5403ca or a5503sa"},
     "a3012ca, a5403ca or a5503sa",
     [](std::string_view value, PreviewRequest& request) {
         // The request keeps no family when the name is not in the family table, and false is
         // returned.
         const TSheetFamilyInfo* family = FindSheetFamily(value);
         if (family) request.family = family->family;
         return family != nullptr;
     }},
};

void ExplainPreview(std::ostream& out) {
    out << "preview       Writes the picture the icon tool's page shows for a sheet after\n"
        << "              loading it: the A3012CA screen with the cursor (132 x 163), the\n"
        << "              A5403CA screen with the selected icon (240 x 320) or the A5503SA\n"
        << "              menu (240 x 258). The family follows from the sheet's size; an\n"
        << "              .sli file holds an A5503SA sheet. The sheet as - is read from\n"
        << "              standard input, OUT as - is written to standard output.\n";
    PrintDeclaredOptions(out, kPreviewOptions);
}

constexpr std::string_view kPreviewSynopsis[] = {"preview SHEET.png|FILE.sli OUT.png [OPTION...]"};

// Returns a status when reading ends the command, such as on help or a usage error. It returns
// nothing when the request is complete and the preview should run.
std::optional<int> ReadPreviewArguments(Arguments arguments, PreviewRequest& request) {
    std::vector<std::string_view> files;
    if (std::optional<int> status = ReadDeclaredCommandLine(kPreviewHelp, kPreviewOptions, arguments, request, files))
        return status;
    // Exactly two file arguments: the first is the sheet, the second the output.
    if (files.size() != 2) return UsageError(kPreviewHelp, "preview takes a sheet (PNG or .sli) and an output file");
    request.input = files[0];
    request.output = files[1];
    return std::nullopt;
}

// The sheet sizes of a family: "320 x 86, 480 x 172, 480 x 258".
std::string SheetSizesText(TSheetFamily family) {
    // Each size after the first is joined with ", ", giving "320 x 86, 480 x 172, 480 x 258" for
    // three sizes.
    std::string sizes;
    for (const TSheetSize& size : SheetFamilyInfo(family).sizes) {
        sizes += (sizes.empty() ? "" : ", ") + SizeText(size.width, size.height);
    }
    return sizes;
}

// Every family with its sizes: "a3012ca (162 x 248), a5403ca (519 x 371) or a5503sa (...)".
std::string FamiliesAndSizesText() {
    std::string text;
    const std::span<const TSheetFamilyInfo> families = SheetFamilies();
    for (std::size_t i = 0; i < families.size(); ++i) {
        // The first name gets no joint, the last " or ", the rest ", ". Three families give "a, b
        // or c"; two give "a or b".
        const std::string_view joint = i == 0 ? "" : i + 1 == families.size() ? " or " : ", ";
        text += std::string(joint) + std::string(families[i].name) + " (" + SheetSizesText(families[i].family) + ")";
    }
    return text;
}

// A sheet as the icon tool loads it: its picture and its transparent colour value.
struct LoadedSheet {
    TBitmap bitmap;
    std::int32_t transColor = clNone;
};

void LoadSheet(const std::string& fileName, LoadedSheet& sheet) {
    TMemoryStream file;
    LoadInput(fileName, file);
    TZYLPNG png;
    // The image object decodes into sheet.bitmap, so the picture lands in the request's sheet.
    png.SetImage(&sheet.bitmap);
    // LoadIconFile reports a file it recognises as neither format by returning false, which
    // becomes this error.
    if (!LoadIconFile(png, file)) throw EInvalidGraphic("neither a PNG file nor an .sli file");
    sheet.transColor = png.TransColor();
}

// The family asked for; else the one the sheet's size tells (an .sli file holds an A5503SA
// sheet of one of the sizes that tell it).
TSheetFamily FamilyOf(const PreviewRequest& request, const TBitmap& sheet) {
    // --family wins over the size, so a sheet of any size can be drawn as the family asked for.
    if (request.family) return *request.family;
    const std::optional<TSheetFamily> family = FamilyOfSheetSize(sheet.Width(), sheet.Height());
    if (!family) {
        throw EInvalidGraphic("a " + SizeText(sheet.Width(), sheet.Height()) + " picture is no sheet of " +
                              FamiliesAndSizesText() + "; --family tells which to show it as");
    }
    return *family;
}

// The A5503SA page shows nothing but white for a sheet of another size, and says so.
void CheckA5503SASheetSize(const TBitmap& sheet) {
    // A size that yields no menu pictures is one the A5503SA page cannot show; this check runs
    // even when --family chose A5503SA.
    if (!a5503sa::MenuPicturesOfSheet(sheet.Width(), sheet.Height()).empty()) return;
    throw EInvalidGraphic("a " + SizeText(sheet.Width(), sheet.Height()) + " picture is not an A5503SA sheet (" +
                          SheetSizesText(TSheetFamily::A5503SA) + ")");
}

TMenuCursor CursorOf(const PreviewRequest& request, TSheetFamily family, const TBitmap& sheet) {
    // Without --cell, the cursor is the one the icon tool sets after loading a sheet of this
    // family and size.
    if (!request.cell) return CursorAfterLoad(family, sheet.Width(), sheet.Height());
    const TMenuCursor cell = *request.cell;
    const int columns = SheetFamilyInfo(family).gridColumns;
    const int rows = SheetFamilyInfo(family).gridRows;
    // The cell must lie in the family's grid. For a 3 x 3 grid, "3,1" fails with "columns 0 to 2,
    // rows 0 to 2".
    if (cell.Col < 0 || cell.Col >= columns || cell.Row < 0 || cell.Row >= rows) {
        throw Exception("--cell " + std::to_string(cell.Col) + "," + std::to_string(cell.Row) + " is off the " +
                        std::string(SheetFamilyInfo(family).name) + " menu: columns 0 to " +
                        std::to_string(columns - 1) + ", rows 0 to " + std::to_string(rows - 1));
    }
    return cell;
}

void Preview(const PreviewRequest& request) {
    // Checked before anything is read, so a failing step can never have overwritten the sheet.
    if (NamesTheSameFile(request.input, request.output)) throw Exception("the output would replace the sheet");
    LoadedSheet sheet;
    LoadSheet(request.input, sheet);
    const TSheetFamily family = FamilyOf(request, sheet.bitmap);
    if (family == TSheetFamily::A5503SA) CheckA5503SASheetSize(sheet.bitmap);
    const TPagePreviewRequest page{family, CursorOf(request, family, sheet.bitmap), request.abstract};
    TBitmap preview;
    DrawPagePreview(preview, sheet.bitmap, sheet.transColor, page);
    TZYLPNG png;
    png.SetImage(&preview);
    // The PNG is written through the output stream SaveOutput hands the callback, so "-" can mean
    // standard output.
    SaveOutput(request.output, [&png](TStream& output) { png.SaveToStream(output); });
}

}  // namespace

const CommandHelp kPreviewHelp{"preview", kPreviewSynopsis, ExplainPreview};

int RunPreviewCommand(Arguments arguments) {
    PreviewRequest request;
    if (std::optional<int> status = ReadPreviewArguments(arguments, request)) return *status;
    // Failures in any step, including saving, are reported with the input file's name.
    return StepSucceeds(request.input, [&] { Preview(request); }) ? kExitDone : kExitFailed;
}

}  // namespace norvaldi::cli
