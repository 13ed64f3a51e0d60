#include "cli/sheet_command.h"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/failure_report.h"
#include "cli/file_arguments.h"
#include "cli/sheet_file.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "png/image.h"
#include "sheet/a5403ca_sheet.h"
#include "sheet/embedded_pictures.h"
#include "sheet/icon_sheet.h"
#include "sheet/sheet_families.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::cli {

namespace {

void ExplainSheet(std::ostream& out) {
    out << "sheet a3012ca Builds an A3012CA icon sheet (162 x 248) from pictures of the\n"
        << "              handset's 132 x 163 menu screen: each small icon is the part of\n"
        << "              the small picture under it, each big icon the part of the big\n"
        << "              picture under the cursor. Either picture serves for both when\n"
        << "              the other is left out. OUT is saved at level 9 and tagged as an\n"
        << "              A3012CA icon; the tag's log line is printed.\n"
        << "  --small S.png       the picture of the small icons\n"
        << "  --big B.png         the picture of the big icons\n"
        << "sheet a5403ca Builds an A5403CA icon sheet (519 x 371) from two pictures of the\n"
        << "              handset's 240 x 320 menu screen: the base screen is the base\n"
        << "              picture, each selected icon the 92 x 92 part of the selection\n"
        << "              picture where the handset shows it. OUT is saved at level 9 and\n"
        << "              tagged as an A5403CA icon (not by its size, which would say\n"
        << "              A5406CA); the tag's log line is printed.\n"
        << "  --base B.png        the screen with no item selected\n"
        << "  --selected S.png    the screen with every item's selected icon (--sel is\n"
        << "                      taken too)\n"
        << "sheet a3012ca-to-a5403ca\n"
        << "              Turns an A3012CA icon sheet into an A5403CA one as the icon tool\n"
        << "              does: its preview, enlarged, is the base screen; each cell's\n"
        << "              cursor with the big icon, enlarged and with the item's label, is\n"
        << "              the selected icon. Saved and tagged as for sheet a5403ca.\n"
        << "  --abstract          the preview on the dark \"Abstract\" screen instead of\n"
        << "                      the light \"Standard\" one\n"
        << "A picture or SHEET as - is read from standard input (one file for all the\n"
        << "pictures given so); OUT as - is written to standard output, and the log line\n"
        << "then goes to standard error.\n";
}

constexpr std::string_view kSheetSynopsis[] = {
    "sheet a3012ca --small S.png [--big B.png] OUT.png",
    "sheet a5403ca --base B.png --selected S.png OUT.png",
    "sheet a3012ca-to-a5403ca [--abstract] SHEET.png OUT.png",
};

// A family's kinds of picture, each named by its option, and where each file name goes.
struct PictureOptions {
    const TSheetFamilyInfo& family;
    std::array<std::string*, kCellPictureKinds> paths;
};

std::optional<int> ReadPictureOption(Arguments arguments, std::size_t& at, const PictureOptions& options) {
    const Option option = SplitOption(arguments[at]);
    for (std::size_t kind = 0; kind < kCellPictureKinds; ++kind) {
        if (!options.family.pictures[kind].IsNamedBy(option.name)) continue;
        const std::optional<std::string_view> value = OptionValue(option, arguments, at);
        if (!value || value->empty()) return UsageError(kSheetHelp, std::string(option.name) + " needs a file");
        *options.paths[kind] = *value;
        return std::nullopt;
    }
    return UnknownOptionError(kSheetHelp, arguments[at]);
}

// Reads a sheet command's options and its files; a wrong number of files is a usage error.
std::optional<int> ReadSheetCommandLine(Arguments arguments, const OptionReader& readOption, std::size_t fileCount,
                                        std::string_view wrongFiles, std::vector<std::string_view>& files) {
    if (std::optional<int> status = ReadCommandLine(kSheetHelp, arguments, files, readOption)) return status;
    if (files.size() != fileCount) return UsageError(kSheetHelp, std::string(wrongFiles));
    return std::nullopt;
}

// A picture loaded through the image object, as the icon tool loads it, with the transparent
// colour the file recorded.
struct Picture {
    TBitmap bitmap;
    std::int32_t transColor = -1;
};

void LoadPicture(const std::string& path, Picture& picture) {
    TMemoryStream file;
    LoadInput(path, file);
    picture.transColor = LoadPictureStream(file, picture.bitmap);
}

// Loads the pictures in order; a file named twice (standard input among them, which can be
// read only once) is loaded once.
std::vector<Picture> LoadPictures(std::initializer_list<std::string> inputs, std::string& current) {
    std::vector<Picture> pictures(inputs.size());
    auto picture = pictures.begin();
    for (auto input = inputs.begin(); input != inputs.end(); ++input, ++picture) {
        current = *input;
        const auto earlier = std::find(inputs.begin(), input, *input);
        if (earlier == input) {
            LoadPicture(*input, *picture);
        } else {
            const Picture& loaded = pictures[static_cast<std::size_t>(earlier - inputs.begin())];
            picture->bitmap.Assign(&loaded.bitmap);
            picture->transColor = loaded.transColor;
        }
    }
    return pictures;
}

using SheetBuilder = std::function<std::unique_ptr<TBitmap>(std::span<Picture> pictures)>;

// Loads the pictures in order, builds the sheet from them, saves it and tags it with kind; an
// error is reported with the file it concerns.
int BuildSheetFile(std::initializer_list<std::string> inputs, const std::string& output, std::uint8_t kind,
                   const SheetBuilder& build) {
    std::string current;  // the file the step is at, which a failure is reported with
    bool tagged = false;
    const bool done = StepSucceeds(current, [&] {
        std::vector<Picture> pictures = LoadPictures(inputs, current);
        current = output;
        const std::unique_ptr<TBitmap> sheet = build(pictures);
        tagged = SaveAndTagSheet(*sheet, output, kind);
    });
    return done && tagged ? kExitDone : kExitFailed;
}

int BuildA3012CASheet(Arguments arguments) {
    std::string small;
    std::string big;
    std::vector<std::string_view> files;
    const PictureOptions options{SheetFamilyInfo(TSheetFamily::A3012CA), {&small, &big}};
    auto readOption = [&](Arguments all, std::size_t& at) { return ReadPictureOption(all, at, options); };
    if (auto status = ReadSheetCommandLine(arguments, readOption, 1, "sheet a3012ca takes one output file", files))
        return *status;
    if (small.empty() && big.empty()) return UsageError(kSheetHelp, "sheet a3012ca needs --small or --big");
    // Either picture serves for both when the other is not given.
    if (small.empty()) small = big;
    if (big.empty()) big = small;
    return BuildSheetFile({small, big}, std::string(files[0]), SheetFamilyInfo(TSheetFamily::A3012CA).kind, [](std::span<Picture> pictures) {
        return a3012ca::BuildOnePictureSheet(pictures[0].bitmap, pictures[1].bitmap);
    });
}

int BuildA5403CASheet(Arguments arguments) {
    std::string base;
    std::string selection;
    std::vector<std::string_view> files;
    const PictureOptions options{SheetFamilyInfo(TSheetFamily::A5403CA), {&base, &selection}};
    auto readOption = [&](Arguments all, std::size_t& at) { return ReadPictureOption(all, at, options); };
    if (auto status = ReadSheetCommandLine(arguments, readOption, 1, "sheet a5403ca takes one output file", files))
        return *status;
    // Unlike the A3012CA pictures, neither stands in for the other.
    if (base.empty() || selection.empty()) return UsageError(kSheetHelp, "sheet a5403ca needs --base and --selected");
    return BuildSheetFile({base, selection}, std::string(files[0]), SheetFamilyInfo(TSheetFamily::A5403CA).kind, [](std::span<Picture> pictures) {
        return a5403ca::BuildOnePictureSheet(pictures[0].bitmap, pictures[1].bitmap);
    });
}

int ConvertA3012CAToA5403CA(Arguments arguments) {
    bool abstract = false;
    std::vector<std::string_view> files;
    auto readOption = [&abstract](Arguments all, std::size_t& at) -> std::optional<int> {
        if (all[at] != "--abstract") return UnknownOptionError(kSheetHelp, all[at]);
        abstract = true;
        return std::nullopt;
    };
    if (auto status = ReadSheetCommandLine(arguments, readOption, 2,
                                           "sheet a3012ca-to-a5403ca takes an A3012CA sheet and an output file", files))
        return *status;
    // The A3012CA preview as the icon tool draws it, on the background the window's style
    // buttons would choose.
    return BuildSheetFile({std::string(files[0])}, std::string(files[1]), SheetFamilyInfo(TSheetFamily::A5403CA).kind,
                          [abstract](std::span<Picture> pictures) {
                              TBitmap background;
                              TBitmap cursorFrame;
                              (abstract ? LoadAbstractScreen : LoadStandardScreen)(background);
                              LoadCursorFrame(cursorFrame);
                              return a5403ca::ConvertA3012CASheet(pictures[0].bitmap, pictures[0].transColor, background,
                                                                  cursorFrame);
                          });
}

}  // namespace

const CommandHelp kSheetHelp{"sheet", kSheetSynopsis, ExplainSheet};

namespace {

struct SheetAction {
    std::string_view name;
    int (*run)(Arguments arguments);
};

constexpr SheetAction kSheetActions[] = {
    {"a3012ca", BuildA3012CASheet},
    {"a5403ca", BuildA5403CASheet},
    {"a3012ca-to-a5403ca", ConvertA3012CAToA5403CA},
};

}  // namespace

int RunSheetCommand(Arguments arguments) {
    if (arguments.empty())
        return UsageError(kSheetHelp, "sheet needs a kind of sheet: a3012ca, a5403ca or a3012ca-to-a5403ca");
    if (IsHelpOption(arguments[0])) {
        PrintCommandUsage(std::cout, kSheetHelp);
        return kExitDone;
    }
    for (const SheetAction& action : kSheetActions)
        if (action.name == arguments[0]) return action.run(arguments.subspan(1));
    return UsageError(kSheetHelp, "unknown kind of sheet \"" + std::string(arguments[0]) + "\"");
}

}  // namespace norvaldi::cli
