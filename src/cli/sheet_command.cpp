/*
 * Runs the sheet command. The word after "sheet" picks an entry of kSheetActions, and
 * ReadSheetCommandLine reads that action's options and files into a SheetRequest. The action's run
 * function checks which pictures were given and passes BuildSheetFile the input paths and a
 * builder. BuildSheetFile loads the pictures in order, loading a file named twice only once, then
 * builds the sheet bitmap and saves and tags it with the family's kind. A failure is reported with
 * the file the step had reached. The exit status needs both the steps and the tagging to succeed.
 */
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
#include <utility>
#include <vector>

#include "cli/command_options.h"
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

// What the help says of a family's pictures, in the order of its kinds.
struct PictureHelp {
    std::string_view valueName;
    std::string_view text;
};

template <std::size_t kind>
bool ReadPicture(std::string_view file, SheetRequest& request) {
    // Stores the path in the slot of this picture kind; an empty value is refused.
    request.pictures[kind] = file;
    return !file.empty();
}

template <std::size_t... kind>
std::vector<CommandOption<SheetRequest>> PictureOptions(const TSheetFamilyInfo& family,
                                                        const std::array<PictureHelp, kCellPictureKinds>& helps,
                                                        std::index_sequence<kind...>) {
    // The pack expands into one option per kind, in kind order, using the family table's option
    // name and alias with a file value.
    return {{.help = {family.pictures[kind].option, helps[kind].valueName, helps[kind].text},
             .takes = "a file",
             .read = ReadPicture<kind>,
             .alias = family.pictures[kind].alias,
             .valueKind = ValueKind::File,
             .valueError = ValueError::Needs}...};
}

// A family's options, one for each kind of picture, named as the family table names them.
std::vector<CommandOption<SheetRequest>> PictureOptions(TSheetFamily family,
                                                        const std::array<PictureHelp, kCellPictureKinds>& helps) {
    // make_index_sequence<kCellPictureKinds> yields the kinds 0 to kCellPictureKinds - 1, one per
    // entry of helps.
    return PictureOptions(SheetFamilyInfo(family), helps, std::make_index_sequence<kCellPictureKinds>());
}

std::span<const CommandOption<SheetRequest>> A3012CAOptions() {
    // Built on the first call and kept in a static, so the returned span stays valid. Kind 0 is
    // the small picture and kind 1 the big one, matching pictures[0] and pictures[1] in
    // BuildA3012CASheet.
    static const std::vector<CommandOption<SheetRequest>> options =
        PictureOptions(TSheetFamily::A3012CA,
                       {{{"S.png", "the picture of the small icons"}, {"B.png", "the picture of the big icons"}}});
    return options;
}

std::span<const CommandOption<SheetRequest>> A5403CAOptions() {
    // Kind 0 is the base screen and kind 1 the selection screen, as BuildA5403CASheet reads them.
    static const std::vector<CommandOption<SheetRequest>> options =
        PictureOptions(TSheetFamily::A5403CA, {{{"B.png", "the screen with no item selected"},
                                                {"S.png",
                                                 "the screen with every item's selected icon (--sel is "
                                                 "taken too)"}}});
    return options;
}

constexpr CommandOption<SheetRequest> kConvertOptions[] = {
    {.help = {"--abstract", "", "the preview on the dark \"Abstract\" screen instead of the light \"Standard\" one"},
     .read = [](std::string_view, SheetRequest& request) { return SwitchOn(request.abstract); },
     .valueError = ValueError::UnknownOption},
};

std::span<const CommandOption<SheetRequest>> ConvertOptions() { return kConvertOptions; }

// The texts of every action's options start in one column.
constexpr std::size_t kOptionColumn = 22;

void ExplainSheet(std::ostream& out) {
    // Each action's text is followed by its own options, all aligned at kOptionColumn.
    out << "sheet a3012ca Builds an A3012CA icon sheet (162 x 248) from pictures of the\n"
        << "              handset's 132 x 163 menu screen: each small icon is the part of\n"
        << "              the small picture under it, each big icon the part of the big\n"
        << "              picture under the cursor. Either picture serves for both when\n"
        << "              the other is left out. OUT is saved at level 9 and tagged as an\n"
        << "              A3012CA icon; the tag's log line is printed.\n";
    PrintDeclaredOptions(out, A3012CAOptions(), {}, kOptionColumn);
    out << "sheet a5403ca Builds an A5403CA icon sheet (519 x 371) from two pictures of the\n"
        << "              handset's 240 x 320 menu screen: the base screen is the base\n"
        << "              picture, each selected icon the 92 x 92 part of the selection\n"
        << "              picture where the handset shows it. OUT is saved at level 9 and\n"
        << "              tagged as an A5403CA icon (not by its size, which would say\n"
        << "              A5406CA); the tag's log line is printed.\n";
    PrintDeclaredOptions(out, A5403CAOptions(), {}, kOptionColumn);
    out << "sheet a3012ca-to-a5403ca\n"
        << "              Turns an A3012CA icon sheet into an A5403CA one as the icon tool\n"
        << "              does: its preview, enlarged, is the base screen; each cell's\n"
        << "              cursor with the big icon, enlarged and with the item's label, is\n"
        << "              the selected icon. Saved and tagged as for sheet a5403ca.\n";
    PrintDeclaredOptions(out, ConvertOptions(), {}, kOptionColumn);
    out << "A picture or SHEET as - is read from standard input (one file for all the\n"
        << "pictures given so); OUT as - is written to standard output, and the log line\n"
        << "then goes to standard error.\n";
}

constexpr std::string_view kSheetSynopsis[] = {
    "sheet a3012ca --small S.png [--big B.png] OUT.png",
    "sheet a5403ca --base B.png --selected S.png OUT.png",
    "sheet a3012ca-to-a5403ca [--abstract] SHEET.png OUT.png",
};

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
    // Sized up front so that picture advances in step with input and each result sits at its
    // input's index.
    std::vector<Picture> pictures(inputs.size());
    auto picture = pictures.begin();
    for (auto input = inputs.begin(); input != inputs.end(); ++input, ++picture) {
        // Set before loading so that a failure is reported with the file being read.
        current = *input;
        // Only earlier inputs are searched, and names are compared as text. {"-", "-"} loads
        // standard input once and copies it, while "a.png" and "./a.png" are both loaded.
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
        // From here on a failure in building or saving is reported with the output's name.
        current = output;
        const std::unique_ptr<TBitmap> sheet = build(pictures);
        tagged = SaveAndTagSheet(*sheet, output, kind);
    });
    // SaveAndTagSheet can return false without throwing; that alone also gives the failure status.
    return done && tagged ? kExitDone : kExitFailed;
}

int BuildA3012CASheet(SheetRequest& request) {
    std::string& small = request.pictures[0];
    std::string& big = request.pictures[1];
    // An empty path means the option was not given, since ReadPicture refuses empty values.
    if (small.empty() && big.empty()) return UsageError(kSheetHelp, "sheet a3012ca needs --small or --big");
    // Either picture serves for both when the other is not given.
    if (small.empty()) small = big;
    // With only --big B.png, both paths become B.png, and LoadPictures reads the file once and
    // copies it.
    if (big.empty()) big = small;
    return BuildSheetFile({small, big}, request.files[0], SheetFamilyInfo(TSheetFamily::A3012CA).kind,
                          [](std::span<Picture> pictures) {
                              return a3012ca::BuildOnePictureSheet(pictures[0].bitmap, pictures[1].bitmap);
                          });
}

int BuildA5403CASheet(SheetRequest& request) {
    const std::string& base = request.pictures[0];
    const std::string& selection = request.pictures[1];
    // Unlike the A3012CA pictures, neither stands in for the other.
    if (base.empty() || selection.empty()) return UsageError(kSheetHelp, "sheet a5403ca needs --base and --selected");
    return BuildSheetFile({base, selection}, request.files[0], SheetFamilyInfo(TSheetFamily::A5403CA).kind,
                          [](std::span<Picture> pictures) {
                              return a5403ca::BuildOnePictureSheet(pictures[0].bitmap, pictures[1].bitmap);
                          });
}

int ConvertA3012CAToA5403CA(SheetRequest& request) {
    // The A3012CA preview as the icon tool draws it, on the background the window's style
    // buttons would choose.
    return BuildSheetFile({request.files[0]}, request.files[1], SheetFamilyInfo(TSheetFamily::A5403CA).kind,
                          [abstract = request.abstract](std::span<Picture> pictures) {
                              TBitmap background;
                              TBitmap cursorFrame;
                              (abstract ? LoadAbstractScreen : LoadStandardScreen)(background);
                              LoadCursorFrame(cursorFrame);
                              // The sheet's recorded transparent colour goes along with it into
                              // the conversion.
                              return a5403ca::ConvertA3012CASheet(pictures[0].bitmap, pictures[0].transColor,
                                                                  background, cursorFrame);
                          });
}

// What the word after "sheet" chooses: the options and files it takes and what it does with them.
struct SheetAction {
    std::string_view name;
    std::span<const CommandOption<SheetRequest>> (*options)();
    std::size_t fileCount;
    std::string_view wrongFiles;  // the usage error for another number of files
    int (*run)(SheetRequest& request);
};

// Names must differ, since lookup returns the first match.
constexpr SheetAction kSheetActions[] = {
    {"a3012ca", A3012CAOptions, 1, "sheet a3012ca takes one output file", BuildA3012CASheet},
    {"a5403ca", A5403CAOptions, 1, "sheet a5403ca takes one output file", BuildA5403CASheet},
    {"a3012ca-to-a5403ca", ConvertOptions, 2, "sheet a3012ca-to-a5403ca takes an A3012CA sheet and an output file",
     ConvertA3012CAToA5403CA},
};

const SheetAction* FindSheetAction(std::string_view name) {
    // The projection compares each entry's name with the argument.
    const auto action = std::ranges::find(kSheetActions, name, &SheetAction::name);
    return action == std::ranges::end(kSheetActions) ? nullptr : &*action;
}

}  // namespace

const CommandHelp kSheetHelp{"sheet", kSheetSynopsis, ExplainSheet};

std::optional<int> ReadSheetCommandLine(Arguments arguments, SheetRequest& request) {
    if (arguments.empty())
        return UsageError(kSheetHelp, "sheet needs a kind of sheet: a3012ca, a5403ca or a3012ca-to-a5403ca");
    // Help is recognised only in place of the action word; after an action, help is left to the
    // declared command line reading.
    if (IsHelpOption(arguments[0])) {
        PrintCommandUsage(std::cout, kSheetHelp);
        return kExitDone;
    }
    const SheetAction* action = FindSheetAction(arguments[0]);
    if (!action) return UsageError(kSheetHelp, "unknown kind of sheet \"" + std::string(arguments[0]) + "\"");
    // A view into the constexpr table, so it stays valid, and RunSheetCommand can find the action
    // again by it.
    request.action = action->name;
    std::vector<std::string_view> files;
    if (std::optional<int> status =
            ReadDeclaredCommandLine(kSheetHelp, action->options(), arguments.subspan(1), request, files))
        return status;
    // Options are read first, so the count covers only the file arguments left over.
    if (files.size() != action->fileCount) return UsageError(kSheetHelp, std::string(action->wrongFiles));
    request.files.assign(files.begin(), files.end());
    return std::nullopt;
}

int RunSheetCommand(Arguments arguments) {
    SheetRequest request;
    if (std::optional<int> status = ReadSheetCommandLine(arguments, request)) return *status;
    // After a nullopt from ReadSheetCommandLine, request.action is a table name, so the lookup
    // cannot give null here.
    return FindSheetAction(request.action)->run(request);
}

}  // namespace norvaldi::cli
