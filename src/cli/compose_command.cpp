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
#include "platform/palette.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "png/chunks/chunks.h"
#include "sheet/cell_fitting.h"
#include "sheet/sheet_families.h"
#include "sheet/sheet_composition.h"
#include "sheet/sheet_file.h"
#include "sli/sli_format.h"

namespace norvaldi::cli {

namespace {

namespace fs = std::filesystem;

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
        << "  sizes them (a picture of the cell's size is placed unchanged by all):\n"
        << "  --fit             keep the aspect and fit the whole picture in the cell,\n"
        << "                    centred; the rest of the cell is padding\n"
        << "  --fill            keep the aspect and cover the cell, cropping what overflows\n"
        << "                    evenly from both sides\n"
        << "  --stretch         to the cell's size, the aspect ignored\n"
        << "  --pixel-art       enlarge by the largest whole factor that fits, every pixel\n"
        << "                    repeated, padded as --fit (a larger picture is reduced as\n"
        << "                    --fit reduces it)\n"
        << "                    Reductions are antialiased (Lanczos); enlargements smooth.\n"
        << "  --transparent C   the sheet's transparent colour: -1 or 0xBBGGRR. Padding and\n"
        << "                    pixels of less than half alpha take it; a picture without\n"
        << "                    alpha is transparent where it has this colour. An opaque\n"
        << "                    pixel that would come out as it has its blue moved by one.\n"
        << "  --background C    what padding (without --transparent) and partly transparent\n"
        << "                    pixels show: -1 or 0xBBGGRR; white unless given\n"
        << "  --palette         an 8-bit palette sheet instead of a 24-bit RGB one; a sheet\n"
        << "                    of more colours than the palette holds is reduced to them,\n"
        << "                    the transparent colour kept exact as entry 0\n"
        << "  --colors N        the most palette entries, 2 to 256 (256 unless given),\n"
        << "                    the transparent one included; implies --palette\n"
        << "  --dither          spread each pixel's colour error over its neighbours when\n"
        << "                    colours are reduced (Floyd-Steinberg); implies --palette\n";
}

constexpr std::string_view kComposeSynopsis[] = {
    "compose a3012ca --small S... --big B... OUT.png",
    "compose a5403ca --base B.png --selected S... OUT.png",
    "compose a5503sa --normal N... --selected S... OUT",
};

// The sheet the pictures make, and its slots in the order the lists fill them.
struct SheetPlan {
    TSheetSize size{};
    std::vector<TSheetSlot> slots;
};

struct ComposeRequest {
    const TSheetFamilyInfo* family = nullptr;
    std::array<std::vector<std::string>, kCellPictureKinds> lists;
    std::string output;
    std::optional<TSizing> sizing;  // none: every picture must have its cell's size
    bool pixelArt = false;
    bool palette = false;
    bool dither = false;
    int colours = kMaxPaletteEntries;
    TCellColours cellColours;
};

// The options that size pictures to their cells; --pixel-art may stand beside --fit, whose
// padding it shares.
struct SizingOption {
    std::string_view name;
    TSizing sizing;
};
constexpr SizingOption kSizingOptions[] = {
    {"--fit", TSizing::Fit}, {"--fill", TSizing::Fill}, {"--stretch", TSizing::Stretch}, {"--pixel-art", TSizing::PixelArt}};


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

// --transparent and --background: an RGB colour or -1. The palette of a composed sheet is made
// from its colours, so an index would name nothing.
std::optional<int> ReadRgbColour(Arguments arguments, std::size_t& at, const Option& option, TColor& colour) {
    const std::optional<std::string_view> value = OptionValue(option, arguments, at);
    const std::optional<TColor> parsed = value ? ParseColor(*value) : std::nullopt;
    if (!parsed || IsPaletteIndex(*parsed)) {
        return UsageError(kComposeHelp, std::string(option.name) + " takes -1 or 0xBBGGRR");
    }
    colour = *parsed;
    return std::nullopt;
}

std::optional<int> ReadColourCount(Arguments arguments, std::size_t& at, const Option& option, ComposeRequest& request) {
    const std::optional<std::string_view> value = OptionValue(option, arguments, at);
    const std::optional<int> count = value ? ParseWhole<int>(*value) : std::nullopt;
    if (!count || *count < 2 || *count > kMaxPaletteEntries) return UsageError(kComposeHelp, "--colors takes 2 to 256");
    request.colours = *count;
    request.palette = true;
    return std::nullopt;
}

std::optional<int> ReadSizing(std::optional<TSizing>& sizing, bool& pixelArt, TSizing chosen) {
    if (chosen == TSizing::PixelArt) {
        pixelArt = true;
    } else if (sizing && *sizing != chosen) {
        return UsageError(kComposeHelp, "--fit, --fill and --stretch exclude each other");
    } else {
        sizing = chosen;
    }
    if (pixelArt && sizing && *sizing != TSizing::Fit) {
        return UsageError(kComposeHelp, "--pixel-art pads as --fit does; it goes with neither --fill nor --stretch");
    }
    return std::nullopt;
}

// The options that take no value.
std::optional<int> ReadSwitch(std::string_view argument, ComposeRequest& request) {
    const Option option = SplitOption(argument);
    const auto sizing = std::ranges::find(kSizingOptions, option.name, &SizingOption::name);
    bool* setting = option.name == "--palette" ? &request.palette : option.name == "--dither" ? &request.dither : nullptr;
    if (sizing == std::ranges::end(kSizingOptions) && setting == nullptr) return UnknownOptionError(kComposeHelp, argument);
    if (option.value) return UsageError(kComposeHelp, std::string(option.name) + " takes no value");
    if (setting != nullptr) {
        *setting = true;
        request.palette = true;
        return std::nullopt;
    }
    return ReadSizing(request.sizing, request.pixelArt, sizing->sizing);
}

std::optional<int> ReadComposeOption(Arguments arguments, std::size_t& at, ComposeCommandLine& line) {
    const Option option = SplitOption(arguments[at]);
    ComposeRequest& request = line.request;
    const auto& kinds = request.family->pictures;
    const auto list = std::ranges::find_if(kinds, [&](const TCellPictureKind& kind) { return kind.IsNamedBy(option.name); });
    if (list != kinds.end()) {
        return ReadPictureList(arguments, at, static_cast<std::size_t>(list - kinds.begin()), option, line);
    }
    if (option.name == "--transparent") return ReadRgbColour(arguments, at, option, request.cellColours.transColor);
    if (option.name == "--background") {
        std::optional<int> status = ReadRgbColour(arguments, at, option, request.cellColours.background);
        // -1, no colour of its own, keeps the default.
        if (request.cellColours.background == clNone) request.cellColours.background = clWhite;
        return status;
    }
    if (option.name == "--colors") return ReadColourCount(arguments, at, option, request);
    return ReadSwitch(arguments[at], request);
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
    if (packs && request.family->saving != TSheetSaving::SliOrPng) return UsageError(kComposeHelp, "only A5503SA sheets go into .sli files");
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

// How many pictures of the first kind the family's sheets hold: "1, 5 or 9".
std::string FirstListSizes(const TSheetFamilyInfo& family) {
    std::string text;
    for (std::size_t i = 0; i < family.sizes.size(); ++i) {
        const TSheetSize& size = family.sizes[i];
        text += std::string(i == 0 ? "" : i + 1 == family.sizes.size() ? " or " : ", ") +
                std::to_string(family.pictures[0].cells(size.width, size.height).size());
    }
    return text;
}

// The sheet the lists make, with their files in place of their folders; a usage error when
// the numbers of files do not fit it.
std::optional<int> PlanSheet(ComposeRequest& request, SheetPlan& plan) {
    for (std::vector<std::string>& list : request.lists) list = ExpandFolders(list);
    const TSheetFamilyInfo& family = *request.family;
    const std::string command = "compose " + std::string(family.name);
    const std::optional<TSheetSize> size = SheetSizeForCount(family, request.lists[0].size());
    if (!size) {
        return UsageError(kComposeHelp, command + " takes " + FirstListSizes(family) + " " +
                                            std::string(family.pictures[0].name) + "s (" +
                                            std::string(family.pictures[0].option) + "), not " +
                                            std::to_string(request.lists[0].size()));
    }
    plan = {*size, SheetSlots(family, *size)};
    for (std::size_t list = 0; list < kCellPictureKinds; ++list) {
        const TCellPictureKind& kind = family.pictures[list];
        const auto taken = std::ranges::count(plan.slots, list, &TSheetSlot::kind);
        const std::size_t cells = static_cast<std::size_t>(taken);
        const std::size_t given = request.lists[list].size();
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
    if (request.pixelArt) return TSizing::PixelArt;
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
    try {
        picture = std::make_shared<const TSlotPicture>(file);
    } catch (const Exception& error) {
        ReportFailure(file, error);
        return nullptr;
    }
    const TBitmap& image = picture->Image();
    const TRect& cell = slot.cell;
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
    return !tagResult || ReportSheetTagging(*tagResult, request.output);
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
    // Every picture is read, so that each one that fails is reported.
    bool allRead = true;
    const TComposedSheet composed =
        ComposeSheet(plan.slots, plan.size, ChoicesOf(request), [&](const TSheetSlot& slot) {
            std::shared_ptr<const TSlotPicture> picture = ReadPicture(request, slot);
            allRead = allRead && picture != nullptr;
            return picture;
        });
    if (!allRead) return kExitFailed;
    bool saved = false;
    const bool done = StepSucceeds(request.output, [&] { saved = SaveComposedSheet(request, composed); });
    return done && saved ? kExitDone : kExitFailed;
}

std::string FamilyNames() {
    std::string names;
    for (const TSheetFamilyInfo& family : SheetFamilies()) {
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
    request.family = FindSheetFamily(arguments[0]);
    if (!request.family) {
        return UsageError(kComposeHelp, "unknown family of sheets \"" + std::string(arguments[0]) + "\"");
    }
    if (std::optional<int> status = ReadComposeArguments(arguments.subspan(1), request)) return *status;
    SheetPlan plan;
    try {
        if (std::optional<int> status = PlanSheet(request, plan)) return *status;
    } catch (const fs::filesystem_error& error) {
        ReportError(error.path1().string(), error.code().message());
        return kExitFailed;
    }
    return Compose(request, plan);
}

}  // namespace norvaldi::cli
