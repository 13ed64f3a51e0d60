#include "cli/compose_command.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/option_values.h"
#include "cli/failure_report.h"
#include "cli/file_arguments.h"
#include "cli/sheet_file.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/folder_files.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "png/png_chunks.h"
#include "png/zyl_png.h"
#include "sheet/a5403ca_sheet.h"
#include "sheet/a5503sa_sheet.h"
#include "sheet/icon_sheet.h"
#include "sheet/sheet_compose.h"
#include "sheet/sheet_file.h"
#include "sli/sli_writer.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPictureLists = 2;

void ExplainCompose(std::ostream& out) {
    out << "compose       Builds a whole icon sheet from one picture per cell. Each list\n"
        << "              option takes the files that follow it up to the next option, or\n"
        << "              a folder whose PNG files are taken sorted by name; the pictures\n"
        << "              fill the cells row by row. OUT is the last file on the command\n"
        << "              line; the other options may stand anywhere. OUT as - writes\n"
        << "              standard output, and a log line then goes to standard error.\n"
        << "  a3012ca     12 small icons of 38 x 25 and 12 big icons of 54 x 37 make the\n"
        << "              162 x 248 sheet, saved at level 9 and tagged as an A3012CA icon.\n"
        << "  a5403ca     the 240 x 320 base screen and 12 selected icons of 92 x 92 make\n"
        << "              the 519 x 371 sheet, saved and tagged as an A5403CA icon.\n"
        << "  a5503sa     1, 5 (top, left, centre, right, bottom) or 9 icons of 80 x 86,\n"
        << "              each with its selected picture, make the 320 x 86, 480 x 172 or\n"
        << "              480 x 258 sheet. An OUT ending in .sli is packed as by sli pack;\n"
        << "              any other OUT is the sheet as a PNG file, untagged.\n"
        << "  --fit             scale pictures of another size to their cells (repeating\n"
        << "                    or dropping pixels); without it they are an error\n"
        << "  --transparent C   the sheet's transparent colour: -1 or 0xBBGGRR\n"
        << "  --palette         an 8-bit palette sheet instead of a 24-bit RGB one; an\n"
        << "                    error when the sheet has more than 256 colours\n";
}

constexpr std::string_view kComposeSynopsis[] = {
    "compose a3012ca --small S... --big B... OUT.png",
    "compose a5403ca --base B.png --selected S... OUT.png",
    "compose a5503sa --normal N... --selected S... OUT",
};

// One list of a sheet's pictures: the option that names them, what one of them is (for
// messages) and the cells they fill, in the order they are given.
struct PictureGroup {
    std::string_view option;
    std::string_view picture;
    std::vector<TRect> cells;
};

struct SheetPlan {
    int width;
    int height;
    std::array<PictureGroup, kPictureLists> groups;
};

SheetPlan A3012CAPlan() {
    return {a3012ca::kSheetWidth,
            a3012ca::kSheetHeight,
            {{{"--small", "small icon", a3012ca::SmallIconCells()}, {"--big", "big icon", a3012ca::BigIconCells()}}}};
}

SheetPlan A5403CAPlan() {
    return {a5403ca::kSheetWidth,
            a5403ca::kSheetHeight,
            {{{"--base", "base screen", {a5403ca::kBaseScreen}},
              {"--selected", "selected icon", a5403ca::SelectedIconCells()}}}};
}

// The sheet follows from the number of icons.
std::optional<SheetPlan> A5503SAPlan(std::size_t icons) {
    const std::optional<SliSheetLayout> layout = a5503sa::SheetLayoutForIconCount(icons);
    if (!layout) return std::nullopt;
    const int width = static_cast<int>(layout->width);
    const int height = static_cast<int>(layout->height);
    return SheetPlan{width,
                     height,
                     {{{"--normal", "normal picture", a5503sa::NormalPictureCells(width, height)},
                       {"--selected", "selected picture", a5503sa::SelectedPictureCells(width, height)}}}};
}

struct ComposeFamily {
    std::string_view name;
    std::array<std::string_view, kPictureLists> options;
    std::uint8_t kind;  // the tag its sheets get; kKindAuto: they are not tagged
    // The sheet for as many pictures as the first list has; nothing when no sheet holds that many.
    std::optional<SheetPlan> (*plan)(std::size_t firstListSize);
    std::string_view firstListSizes;  // for the message when none fits
};

const ComposeFamily kComposeFamilies[] = {
    {"a3012ca", {"--small", "--big"}, kKindA3012CA, [](std::size_t) { return std::optional(A3012CAPlan()); }, ""},
    {"a5403ca", {"--base", "--selected"}, kKindA5403CA, [](std::size_t) { return std::optional(A5403CAPlan()); }, ""},
    {"a5503sa", {"--normal", "--selected"}, kKindAuto, A5503SAPlan, "1, 5 or 9 normal pictures"},
};

const ComposeFamily* FindFamily(std::string_view name) {
    const auto known = std::ranges::find(kComposeFamilies, LowerCase(name), &ComposeFamily::name);
    return known == std::ranges::end(kComposeFamilies) ? nullptr : &*known;
}

struct ComposeRequest {
    const ComposeFamily* family = nullptr;
    std::array<std::vector<std::string>, kPictureLists> lists;
    std::string output;
    bool fit = false;
    bool palette = false;
    TColor transColor = clNone;
};

// Where the command line reader puts what it takes.
struct ComposeCommandLine {
    ComposeRequest& request;
    std::optional<std::size_t> lastList;  // the list that took the last file so far
};

// A list option takes the files that follow it up to the next option.
std::optional<int> ReadPictureList(Arguments arguments, std::size_t& at, std::size_t list, const Option& option,
                                   ComposeCommandLine& line) {
    std::vector<std::string>& files = line.request.lists[list];
    if (option.value) files.emplace_back(*option.value);
    while (at + 1 < arguments.size() && !IsOption(arguments[at + 1])) files.emplace_back(arguments[++at]);
    if (files.empty()) return UsageError(kComposeHelp, std::string(option.name) + " needs files or a folder");
    line.lastList = list;
    return std::nullopt;
}

std::optional<int> ReadTransparentColour(Arguments arguments, std::size_t& at, const Option& option,
                                         ComposeRequest& request) {
    const std::optional<std::string_view> value = OptionValue(option, arguments, at);
    // The palette of a composed sheet is made from its colours, so an index would name nothing.
    const std::optional<TColor> colour = value ? ParseColor(*value) : std::nullopt;
    if (!colour || IsPaletteIndex(*colour)) return UsageError(kComposeHelp, "--transparent takes -1 or 0xBBGGRR");
    request.transColor = *colour;
    return std::nullopt;
}

std::optional<int> ReadComposeOption(Arguments arguments, std::size_t& at, ComposeCommandLine& line) {
    const Option option = SplitOption(arguments[at]);
    const auto& options = line.request.family->options;
    const auto list = std::ranges::find(options, option.name);
    if (list != options.end()) {
        return ReadPictureList(arguments, at, static_cast<std::size_t>(list - options.begin()), option, line);
    }
    if (option.name == "--transparent") return ReadTransparentColour(arguments, at, option, line.request);
    bool* setting = option.name == "--fit" ? &line.request.fit : option.name == "--palette" ? &line.request.palette
                                                                                              : nullptr;
    if (setting == nullptr) return UnknownOptionError(kComposeHelp, arguments[at]);
    if (option.value) return UsageError(kComposeHelp, std::string(option.name) + " takes no value");
    *setting = true;
    return std::nullopt;
}

// OUT is the last file of the command line: a file of its own, or else the last one the lists
// took.
std::optional<int> TakeOutput(std::vector<std::string_view>& files, ComposeCommandLine& line) {
    ComposeRequest& request = line.request;
    if (files.size() > 1) {
        return UsageError(kComposeHelp, "compose takes one output file, the last file on the command line");
    }
    if (files.size() == 1) {
        request.output = files[0];
    } else if (line.lastList) {
        std::vector<std::string>& list = request.lists[*line.lastList];
        request.output = list.back();
        list.pop_back();
    } else {
        return UsageError(kComposeHelp, "compose needs pictures and an output file");
    }
    const bool packs = HasExtension(request.output, kSliExtension);
    if (packs && request.family->kind != kKindAuto) return UsageError(kComposeHelp, "only A5503SA sheets go into .sli files");
    return std::nullopt;
}

std::optional<int> ReadComposeArguments(Arguments arguments, ComposeRequest& request) {
    ComposeCommandLine line{request, std::nullopt};
    std::vector<std::string_view> files;
    auto readOption = [&line](Arguments all, std::size_t& at) { return ReadComposeOption(all, at, line); };
    if (std::optional<int> status = ReadCommandLine(kComposeHelp, arguments, files, readOption)) return status;
    return TakeOutput(files, line);
}

// The PNG files of a folder, sorted by name.
std::vector<std::string> PngFilesOfFolder(const std::string& folder) {
    std::error_code unreadable;
    std::vector<std::string> files = FilesInFolder(folder, kPngExtension, unreadable);
    if (unreadable) throw fs::filesystem_error("directory iterator cannot open directory", folder, unreadable);
    return files;
}

// A list with every folder replaced by its PNG files.
std::vector<std::string> ExpandFolders(const std::vector<std::string>& list) {
    std::vector<std::string> files;
    for (const std::string& item : list) {
        std::error_code ignored;
        if (!fs::is_directory(item, ignored)) {
            files.push_back(item);
            continue;
        }
        const std::vector<std::string> inFolder = PngFilesOfFolder(item);
        files.insert(files.end(), inFolder.begin(), inFolder.end());
    }
    return files;
}

std::string CountText(std::size_t count, std::string_view picture) {
    return std::to_string(count) + " " + std::string(picture) + (count == 1 ? "" : "s");
}

// The sheet the lists make, with their files in place of their folders; a usage error when
// the numbers of files do not fit it.
std::optional<int> PlanSheet(ComposeRequest& request, std::optional<SheetPlan>& plan) {
    for (std::vector<std::string>& list : request.lists) list = ExpandFolders(list);
    const ComposeFamily& family = *request.family;
    const std::string command = "compose " + std::string(family.name);
    plan = family.plan(request.lists[0].size());
    if (!plan) {
        return UsageError(kComposeHelp, command + " takes " + std::string(family.firstListSizes) + " (" +
                          std::string(family.options[0]) + "), not " + std::to_string(request.lists[0].size()));
    }
    for (std::size_t list = 0; list < kPictureLists; ++list) {
        const PictureGroup& group = plan->groups[list];
        const std::size_t given = request.lists[list].size();
        if (given != group.cells.size()) {
            return UsageError(kComposeHelp, command + " takes " + CountText(group.cells.size(), group.picture) + " (" +
                              std::string(group.option) + "), not " + std::to_string(given));
        }
    }
    return std::nullopt;
}

// A reason of the command's own, in the form of the program's other failures.
void ReportError(const std::string& file, const std::string& message) { ReportFailure(file, Exception(message)); }

// Loads the pictures of the plan in order; false when any cannot be loaded or, without --fit,
// has another size than its cell. Every such file is reported.
bool LoadPictures(const ComposeRequest& request, const SheetPlan& plan, std::vector<std::unique_ptr<TBitmap>>& pictures,
                  std::vector<TCellPicture>& placed) {
    bool allFit = true;
    for (std::size_t list = 0; list < kPictureLists; ++list) {
        const PictureGroup& group = plan.groups[list];
        for (std::size_t i = 0; i < group.cells.size(); ++i) {
            const std::string& file = request.lists[list][i];
            const TRect& cell = group.cells[i];
            auto picture = std::make_unique<TBitmap>();
            try {
                LoadPictureFile(file, *picture);
            } catch (const Exception& error) {
                ReportFailure(file, error);
                allFit = false;
                continue;
            }
            if (!request.fit && (picture->Width() != cell.Width() || picture->Height() != cell.Height())) {
                ReportError(file, SizeText(picture->Width(), picture->Height()) + " pixels, but a " +
                                      std::string(group.picture) + " is " + SizeText(cell.Width(), cell.Height()) +
                                      " (--fit scales it to that)");
                allFit = false;
                continue;
            }
            placed.push_back({picture.get(), cell});
            pictures.push_back(std::move(picture));
        }
    }
    return allFit;
}

// The sheet to save and its transparent colour value: the composed sheet itself, or its palette
// form with the transparent colour as entry 0.
struct SheetToSave {
    std::unique_ptr<TBitmap> sheet;
    TColor transColor = clNone;
};

bool MakePaletteSheet(const ComposeRequest& request, SheetToSave& toSave) {
    std::vector<TColor> leading;
    if (request.transColor != clNone) leading.push_back(request.transColor);
    TPaletteSheet palette = ToPaletteSheet(*toSave.sheet, leading);
    if (!palette.sheet) {
        ReportError(request.output, "the sheet has " + std::to_string(palette.colourCount) +
                                        " colours; a palette sheet (--palette) holds 256 at most");
        return false;
    }
    toSave.sheet = std::move(palette.sheet);
    if (request.transColor != clNone) toSave.transColor = PaletteIndex(0);
    return true;
}

// An A5503SA sheet goes into an .sli file when OUT says so, titled by OUT's name; else it stays
// a PNG file, untagged like the sheets the icon tool packs.
void SaveUntaggedSheet(const ComposeRequest& request, const SheetPlan& plan, SheetToSave& toSave) {
    if (!HasExtension(request.output, kSliExtension)) {
        SaveOutput(request.output, [&](TStream& output) { EncodeSheet(*toSave.sheet, output, toSave.transColor); });
        return;
    }
    // The .sli file gives the PNG file's length before its bytes.
    TMemoryStream png;
    EncodeSheet(*toSave.sheet, png, toSave.transColor);
    const std::optional<SliArrangement> arrangement =
        ArrangementForSheetSize(static_cast<std::uint32_t>(plan.width), static_cast<std::uint32_t>(plan.height));
    SaveOutput(request.output, [&](TStream& output) {
        WriteSliFile(output, SliTitleForFileName(request.output), *arrangement, png.Bytes());
    });
}

bool SaveSheet(const ComposeRequest& request, const SheetPlan& plan, SheetToSave& toSave) {
    if (request.family->kind != kKindAuto) {
        return SaveAndTagSheet(*toSave.sheet, request.output, request.family->kind, toSave.transColor);
    }
    SaveUntaggedSheet(request, plan, toSave);
    return true;
}

bool OutputIsAnInput(const ComposeRequest& request) {
    for (const std::vector<std::string>& list : request.lists) {
        for (const std::string& file : list) {
            if (NamesTheSameFile(file, request.output)) return true;
        }
    }
    return false;
}

int Compose(const ComposeRequest& request, const SheetPlan& plan) {
    if (OutputIsAnInput(request)) {
        ReportError(request.output, "the output would replace one of the pictures");
        return kExitFailed;
    }
    std::vector<std::unique_ptr<TBitmap>> pictures;
    std::vector<TCellPicture> placed;
    if (!LoadPictures(request, plan, pictures, placed)) return kExitFailed;
    SheetToSave toSave{ComposeSheet(plan.width, plan.height, placed), request.transColor};
    if (request.palette && !MakePaletteSheet(request, toSave)) return kExitFailed;
    bool saved = false;
    const bool done = StepSucceeds(request.output, [&] { saved = SaveSheet(request, plan, toSave); });
    return done && saved ? kExitDone : kExitFailed;
}

std::string FamilyNames() {
    std::string names;
    for (const ComposeFamily& family : kComposeFamilies) {
        names += (names.empty() ? "" : ", ") + std::string(family.name);
    }
    return names;
}

}  // namespace

const CommandHelp kComposeHelp{"compose", kComposeSynopsis, ExplainCompose};

int RunComposeCommand(Arguments arguments) {
    if (arguments.empty()) return UsageError(kComposeHelp, "compose needs a family of sheets: " + FamilyNames());
    if (IsHelpOption(arguments[0])) {
        PrintCommandUsage(std::cout, kComposeHelp);
        return kExitDone;
    }
    ComposeRequest request;
    request.family = FindFamily(arguments[0]);
    if (!request.family) {
        return UsageError(kComposeHelp, "unknown family of sheets \"" + std::string(arguments[0]) + "\"");
    }
    if (std::optional<int> status = ReadComposeArguments(arguments.subspan(1), request)) return *status;
    std::optional<SheetPlan> plan;
    try {
        if (std::optional<int> status = PlanSheet(request, plan)) return *status;
    } catch (const fs::filesystem_error& error) {
        ReportError(error.path1().string(), error.code().message());
        return kExitFailed;
    }
    return Compose(request, *plan);
}

}  // namespace norvaldi::cli
