/*
 * The compose command builds one icon sheet from many pictures. ReadComposeCommandLine takes the
 * family name first, then reads that family's picture lists and the common options of
 * kComposeOptions into a ComposeRequest; TakeOutput then picks OUT. RunComposeCommand passes the
 * request to PlanSheet, which replaces folders with their PNG files and checks each list's count
 * against the sheet size the first list chooses. Compose then reads each slot's picture through
 * ComposeSheet, and only when every picture is read does it save the sheet, tagging it when the
 * family calls for that. Folder errors thrown while planning are caught in RunComposeCommand and
 * reported with the folder's path.
 */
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
#include <utility>
#include <vector>

#include "cli/command_options.h"
#include "cli/failure_report.h"
#include "cli/file_arguments.h"
#include "cli/option_values.h"
#include "cli/sheet_file.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/folder_files.h"
#include "platform/palette.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "png/chunks/chunks.h"
#include "sheet/cell_fitting.h"
#include "sheet/sheet_composition.h"
#include "sheet/sheet_families.h"
#include "sheet/sheet_file.h"
#include "sli/sli_format.h"

namespace norvaldi::cli {

namespace {

namespace fs = std::filesystem;

// The sheet the pictures make, and its slots in the order the lists fill them.
struct SheetPlan {
    // Chosen by SheetSizeForCount from the number of pictures in the first list.
    TSheetSize size{};
    // Each slot's kind and index name a file of request.lists, as ReadPicture looks it up.
    std::vector<TSheetSlot> slots;
};

// A list option takes the files that follow it up to the next option.
template <std::size_t list>
bool AddPicture(std::string_view file, ComposeRequest& request) {
    request.lists[list].emplace_back(file);
    // Kept so that TakeOutput can take OUT from the end of the last list to take a file when no
    // file stands on its own.
    request.lastList = list;
    return true;
}

// The option of a family's kind of picture. The family's part of the help tells what its lists
// take, so the option has no line of its own.
template <std::size_t list>
CommandOption<ComposeRequest> PictureListOption(const TCellPictureKind& kind) {
    // The value name "FILE..." makes the option no switch, and ValueKind::Files makes
    // ReadDeclaredOption gather the files with ListedValues and call AddPicture once for each.
    return {.help = {kind.option, "FILE...", {}},
            .takes = "files or a folder",
            .read = AddPicture<list>,
            .alias = kind.alias,
            .valueKind = ValueKind::Files};
}

constexpr std::string_view kSizingsExclude = "--fit, --fill and --stretch exclude each other";
constexpr std::string_view kPixelArtPads = "--pixel-art pads as --fit does; it goes with neither --fill nor --stretch";

// --pixel-art may stand beside --fit, whose padding it shares, but the other sizings exclude
// each other.
template <TSizing chosen>
std::string_view SizingExcludedBy(const ComposeRequest& request) {
    // Example: "--fill --pixel-art" is refused because sizing holds Fill, while "--fit
    // --pixel-art" passes.
    if (chosen == TSizing::PixelArt) return request.sizing && *request.sizing != TSizing::Fit ? kPixelArtPads : "";
    // The same sizing given twice passes; two different ones are refused whichever comes first.
    if (request.sizing && *request.sizing != chosen) return kSizingsExclude;
    // With --pixel-art already given, only --fit may follow it.
    return request.pixelArt && chosen != TSizing::Fit ? kPixelArtPads : "";
}

template <TSizing chosen>
bool ChooseSizing(std::string_view, ComposeRequest& request) {
    // --pixel-art sets its own flag and leaves sizing alone, so a later --fit still passes
    // SizingExcludedBy.
    if (chosen == TSizing::PixelArt) return SwitchOn(request.pixelArt);
    request.sizing = chosen;
    return true;
}

// --transparent and --background: an RGB colour or -1. The palette of a composed sheet is made
// from its colours, so an index would name nothing.
bool ReadRgbColour(std::string_view value, TColor& colour) {
    const std::optional<TColor> parsed = ParseColor(value);
    // On refusal colour is left as it was, and the option's Takes form gives "--transparent takes
    // -1 or 0xBBGGRR".
    if (!parsed || IsPaletteIndex(*parsed)) return false;
    colour = *parsed;
    return true;
}

bool ReadColourCount(std::string_view value, ComposeRequest& request) {
    const std::optional<int> count = ParseWhole<int>(value);
    // Example: "--colors 16" sets 16 colours and turns --palette on; "--colors 1" or "--colors
    // 300" is refused as "--colors takes 2 to 256".
    if (!count || *count < 2 || *count > kMaxPaletteEntries) return false;
    request.colours = *count;
    return SwitchOn(request.palette);
}

// The options every family takes besides its lists of pictures.
constexpr CommandOption<ComposeRequest> kComposeOptions[] = {
    {.help = {"--fit", "",
              "keep the aspect and fit the whole picture in the cell, centred; the rest of the cell is padding"},
     .read = ChooseSizing<TSizing::Fit>,
     .excludedBy = SizingExcludedBy<TSizing::Fit>},
    {.help = {"--fill", "", "keep the aspect and cover the cell, cropping what overflows evenly from both sides"},
     .read = ChooseSizing<TSizing::Fill>,
     .excludedBy = SizingExcludedBy<TSizing::Fill>},
    {.help = {"--stretch", "", "to the cell's size, the aspect ignored"},
     .read = ChooseSizing<TSizing::Stretch>,
     .excludedBy = SizingExcludedBy<TSizing::Stretch>},
    {.help = {"--pixel-art", "",
              "enlarge by the largest whole factor that fits, every pixel repeated, padded as --fit (a larger "
              "picture is reduced as --fit reduces it)\nReductions are antialiased (Lanczos); enlargements smooth."},
     .read = ChooseSizing<TSizing::PixelArt>,
     .excludedBy = SizingExcludedBy<TSizing::PixelArt>},
    {.help = {"--transparent", "C",
              "the sheet's transparent colour: -1 or 0xBBGGRR. Padding and pixels of less than half alpha take it; "
              "a picture without alpha is transparent where it has this colour. An opaque pixel that would come out "
              "as it has its blue moved by one."},
     .takes = "-1 or 0xBBGGRR",
     .read = [](std::string_view value,
                ComposeRequest& request) { return ReadRgbColour(value, request.cellColours.transColor); },
     .valueError = ValueError::Takes},
    {.help = {"--background", "C",
              "what padding (without --transparent) and partly transparent pixels show: -1 or 0xBBGGRR; white "
              "unless given"},
     .takes = "-1 or 0xBBGGRR",
     .read =
         [](std::string_view value, ComposeRequest& request) {
             // Written in place, so even -1 is stored before it is turned into white below.
             TColor& background = request.cellColours.background;
             if (!ReadRgbColour(value, background)) return false;
             // -1, no colour of its own, keeps the default.
             if (background == clNone) background = clWhite;
             return true;
         },
     .valueError = ValueError::Takes},
    {.help = {"--palette", "",
              "an 8-bit palette sheet instead of a 24-bit RGB one; a sheet of more colours than the palette holds "
              "is reduced to them, the transparent colour kept exact as entry 0"},
     .read = [](std::string_view, ComposeRequest& request) { return SwitchOn(request.palette); }},
    {.help = {"--colors", "N",
              "the most palette entries, 2 to 256 (256 unless given), the transparent one included; implies "
              "--palette"},
     .takes = "2 to 256",
     .read = ReadColourCount,
     .valueError = ValueError::Takes},
    {.help = {"--dither", "",
              "spread each pixel's colour error over its neighbours when colours are reduced (Floyd-Steinberg); "
              "implies --palette"},
     .read = [](std::string_view,
                ComposeRequest& request) { return SwitchOn(request.dither) && SwitchOn(request.palette); }},
};

// list runs over 0 to kCellPictureKinds - 1, giving one list option per entry of family.pictures,
// with the family's option name and alias.
template <std::size_t... list>
std::vector<CommandOption<ComposeRequest>> ComposeOptions(const TSheetFamilyInfo& family,
                                                          std::index_sequence<list...>) {
    // The list options come first, so ReadDeclaredOption, which takes the first option that
    // answers a name, matches them before the common options.
    std::vector<CommandOption<ComposeRequest>> options = {PictureListOption<list>(family.pictures[list])...};
    options.insert(options.end(), std::begin(kComposeOptions), std::end(kComposeOptions));
    return options;
}

// A family's options: its lists of pictures, then those of every family.
std::vector<CommandOption<ComposeRequest>> ComposeOptions(const TSheetFamilyInfo& family) {
    return ComposeOptions(family, std::make_index_sequence<kCellPictureKinds>());
}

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
        << "  Pictures of another size than their cell are an error unless one of these\n"
        << "  sizes them (a picture of the cell's size is placed unchanged by all):\n";
    // Only the common options are listed; the list options are told in the family lines above.
    PrintDeclaredOptions(out, kComposeOptions);
}

constexpr std::string_view kComposeSynopsis[] = {
    "compose a3012ca --small S... --big B... OUT.png",
    "compose a5403ca --base B.png --selected S... OUT.png",
    "compose a5503sa --normal N... --selected S... OUT",
};

// OUT is the last file of the command line: a file of its own, or else the last one the lists
// took.
std::optional<int> TakeOutput(std::vector<std::string_view>& files, ComposeRequest& request) {
    // More than one file outside the lists is refused, whatever the lists hold.
    if (files.size() > 1) {
        return UsageError(kComposeHelp, "compose takes one output file, the last file on the command line");
    }
    if (files.size() == 1) {
        request.output = files[0];
    } else if (request.lastList) {
        std::vector<std::string>& list = request.lists[*request.lastList];
        request.output = list.back();
        list.pop_back();
    } else {
        return UsageError(kComposeHelp, "compose needs pictures and an output file");
    }
    // Only a family saved as SliOrPng may pack an OUT ending in .sli; for any other family it is a
    // usage error before any picture is read.
    const bool packs = HasExtension(request.output, kSliExtension);
    if (packs && request.family->saving != TSheetSaving::SliOrPng)
        return UsageError(kComposeHelp, "only A5503SA sheets go into .sli files");
    return std::nullopt;
}

// The PNG files of a folder, sorted by name.
std::vector<std::string> PngFilesOfFolder(const std::string& folder) {
    std::error_code unreadable;
    std::vector<std::string> files = FilesInFolder(folder, kPngExtension, unreadable);
    // Rethrown as a filesystem_error so RunComposeCommand reports the failure under the folder's
    // path.
    if (unreadable) throw fs::filesystem_error("directory iterator cannot open directory", folder, unreadable);
    return files;
}

// A list with every folder replaced by its PNG files.
std::vector<std::string> ExpandFolders(const std::vector<std::string>& list) {
    std::vector<std::string> files;
    for (const std::string& item : list) {
        std::error_code ignored;
        // An error in telling whether an item is a folder is ignored: the item is kept as a file,
        // and ReadPicture reports it if it cannot be read.
        if (!fs::is_directory(item, ignored)) {
            files.push_back(item);
            continue;
        }
        const std::vector<std::string> inFolder = PngFilesOfFolder(item);
        // The folder's files go where the folder stood, so the lists keep their order across
        // folders and files.
        files.insert(files.end(), inFolder.begin(), inFolder.end());
    }
    return files;
}

std::string CountText(std::size_t count, std::string_view picture) {
    // Example: 1 and "icon" give "1 icon"; 12 give "12 icons".
    return std::to_string(count) + " " + std::string(picture) + (count == 1 ? "" : "s");
}

// How many pictures of the first kind the family's sheets hold: "1, 5 or 9".
std::string FirstListSizes(const TSheetFamilyInfo& family) {
    std::string text;
    for (std::size_t i = 0; i < family.sizes.size(); ++i) {
        const TSheetSize& size = family.sizes[i];
        // With three sizes the separators give "1, 5 or 9", with two "a or b", with one just the
        // number.
        text += std::string(i == 0                         ? ""
                            : i + 1 == family.sizes.size() ? " or "
                                                           : ", ") +
                std::to_string(family.pictures[0].cells(size.width, size.height).size());
    }
    return text;
}

// The sheet the lists make, with their files in place of their folders; a usage error when
// the numbers of files do not fit it.
std::optional<int> PlanSheet(ComposeRequest& request, SheetPlan& plan) {
    // Folders are expanded before any count, so a folder counts as the number of its PNG files.
    for (std::vector<std::string>& list : request.lists) list = ExpandFolders(list);
    const TSheetFamilyInfo& family = *request.family;
    const std::string command = "compose " + std::string(family.name);
    // The first list's length alone picks the sheet size; a length that no size takes is a usage
    // error.
    const std::optional<TSheetSize> size = SheetSizeForCount(family, request.lists[0].size());
    if (!size) {
        return UsageError(kComposeHelp, command + " takes " + FirstListSizes(family) + " " +
                                            std::string(family.pictures[0].name) + "s (" +
                                            std::string(family.pictures[0].option) + "), not " +
                                            std::to_string(request.lists[0].size()));
    }
    plan = {*size, SheetSlots(family, *size)};
    // Each list must fill exactly the slots of its kind at that size; the first mismatch found is
    // the error reported.
    for (std::size_t list = 0; list < kCellPictureKinds; ++list) {
        const TCellPictureKind& kind = family.pictures[list];
        const auto taken = std::ranges::count(plan.slots, list, &TSheetSlot::kind);
        const std::size_t cells = static_cast<std::size_t>(taken);
        const std::size_t given = request.lists[list].size();
        // Example: 12 slots of a kind and 11 files for it give "compose NAME takes 12 ...
        // (OPTION), not 11".
        if (given != cells) {
            return UsageError(kComposeHelp, command + " takes " + CountText(cells, kind.name) + " (" +
                                                std::string(kind.option) + "), not " + std::to_string(given));
        }
    }
    return std::nullopt;
}

// A reason of the command's own, in the form of the program's other failures.
void ReportError(const std::string& file, const std::string& message) { ReportFailure(file, Exception(message)); }

// How the pictures are sized: as asked, and at their own size (which every sizing keeps) when
// nothing was asked.
TSizing SizingOf(const ComposeRequest& request) {
    // --pixel-art wins over --fit; SizingExcludedBy already refused it beside the other sizings.
    if (request.pixelArt) return TSizing::PixelArt;
    // Stretch when nothing was asked: ReadPicture then refuses any picture not of its cell's size,
    // so the pictures the stretch gets are all of their cell's size and placed unchanged.
    return request.sizing.value_or(TSizing::Stretch);
}

TComposeChoices ChoicesOf(const ComposeRequest& request) {
    return {SizingOf(request), request.cellColours, request.palette, request.colours, request.dither};
}

// Reads the picture of a slot; null, with the file reported, when it cannot be read or, with
// no sizing asked for, has another size than its cell.
std::shared_ptr<const TSlotPicture> ReadPicture(const ComposeRequest& request, const TSheetSlot& slot) {
    const std::string& file = request.lists[slot.kind][slot.index];
    std::shared_ptr<const TSlotPicture> picture;
    // A failure to read is reported and null returned, so the remaining slots are still read and
    // their failures reported too.
    try {
        picture = std::make_shared<const TSlotPicture>(file);
    } catch (const Exception& error) {
        ReportFailure(file, error);
        return nullptr;
    }
    const TBitmap& image = picture->Image();
    const TRect& cell = slot.cell;
    // The size check applies only when no sizing was asked; with one, ComposeSheet fits the
    // picture to the cell.
    if (!request.sizing && !request.pixelArt && (image.Width() != cell.Width() || image.Height() != cell.Height())) {
        ReportError(file, SizeText(image.Width(), image.Height()) + " pixels, but a " +
                              std::string(request.family->pictures[slot.kind].name) + " is " +
                              SizeText(cell.Width(), cell.Height()) + " (--fit scales it to that)");
        return nullptr;
    }
    return picture;
}

// Writes the sheet's file; an A3012CA or A5403CA sheet is tagged and says so in its log line.
bool SaveComposedSheet(const ComposeRequest& request, const TComposedSheet& composed) {
    std::optional<std::uint8_t> tagResult;
    SaveOutput(request.output,
               [&](TStream& file) { tagResult = WriteSheetFile(composed, *request.family, request.output, file); });
    // An empty tagResult, when no tag is written, counts as saved; otherwise ReportSheetTagging's
    // answer decides.
    return !tagResult || ReportSheetTagging(*tagResult, request.output);
}

bool OutputIsAnInput(const ComposeRequest& request) {
    for (const std::vector<std::string>& list : request.lists) {
        for (const std::string& file : list) {
            // Checked before any picture is read, so a sheet that would overwrite one of its own
            // inputs is never written.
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
    // Every picture is read, so that each one that fails is reported.
    bool allRead = true;
    const TComposedSheet composed =
        ComposeSheet(plan.slots, plan.size, ChoicesOf(request), [&](const TSheetSlot& slot) {
            std::shared_ptr<const TSlotPicture> picture = ReadPicture(request, slot);
            // allRead only turns from true to false, so one failed slot fails the command even
            // when later slots read well.
            allRead = allRead && picture != nullptr;
            return picture;
        });
    // Nothing is written when any picture failed.
    if (!allRead) return kExitFailed;
    bool saved = false;
    // Both the step around the save and the save with its tagging must succeed for a done status.
    const bool done = StepSucceeds(request.output, [&] { saved = SaveComposedSheet(request, composed); });
    return done && saved ? kExitDone : kExitFailed;
}

std::string FamilyNames() {
    std::string names;
    for (const TSheetFamilyInfo& family : SheetFamilies()) {
        // Joined with ", " for the usage error that asks for a family.
        names += (names.empty() ? "" : ", ") + std::string(family.name);
    }
    return names;
}

}  // namespace

const CommandHelp kComposeHelp{"compose", kComposeSynopsis, ExplainCompose};

std::optional<int> ReadComposeCommandLine(Arguments arguments, ComposeRequest& request) {
    // Without even a family name, the error lists the families there are.
    if (arguments.empty()) return UsageError(kComposeHelp, "compose needs a family of sheets: " + FamilyNames());
    // Help is taken only in place of the family name; later help options go through
    // ReadDeclaredCommandLine.
    if (IsHelpOption(arguments[0])) {
        PrintCommandUsage(std::cout, kComposeHelp);
        return kExitDone;
    }
    // Null for a name that is no family; every later step relies on family being set.
    request.family = FindSheetFamily(arguments[0]);
    if (!request.family) {
        return UsageError(kComposeHelp, "unknown family of sheets \"" + std::string(arguments[0]) + "\"");
    }
    std::vector<std::string_view> files;
    // The options are built for this family and live until the call ends; subspan(1) leaves out
    // the family name.
    if (std::optional<int> status = ReadDeclaredCommandLine(kComposeHelp, ComposeOptions(*request.family),
                                                            arguments.subspan(1), request, files))
        return status;
    return TakeOutput(files, request);
}

int RunComposeCommand(Arguments arguments) {
    ComposeRequest request;
    // A status here ends the command, whether help was printed or a usage error given.
    if (std::optional<int> status = ReadComposeCommandLine(arguments, request)) return *status;
    SheetPlan plan;
    try {
        // PlanSheet can throw while listing a folder, so it alone runs inside the try.
        if (std::optional<int> status = PlanSheet(request, plan)) return *status;
    } catch (const fs::filesystem_error& error) {
        // The folder is reported with the system's reason for the failure, and the command fails.
        ReportError(error.path1().string(), error.code().message());
        return kExitFailed;
    }
    // Only a request whose lists fit the sheet's slots gets this far.
    return Compose(request, plan);
}

}  // namespace norvaldi::cli
