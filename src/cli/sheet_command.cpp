#include "cli/sheet_command.h"

#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/sheet_file.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "png/zyl_png.h"
#include "sheet/a5403ca_sheet.h"
#include "sheet/embedded_pictures.h"
#include "sheet/icon_sheet.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::cli {

namespace {

// An option of a sheet command that names a picture, and where the file name goes.
struct PictureOption {
    std::string_view name;
    std::string* path;
};

std::optional<int> ReadPictureOption(Arguments arguments, std::size_t& at, std::initializer_list<PictureOption> options) {
    const Option option = SplitOption(arguments[at]);
    for (const PictureOption& known : options) {
        if (option.name != known.name) continue;
        const std::optional<std::string_view> value = OptionValue(option, arguments, at);
        if (!value || value->empty()) return UsageError(std::string(option.name) + " needs a file");
        *known.path = *value;
        return std::nullopt;
    }
    return UnknownOptionError(arguments[at]);
}

// Reads a sheet command's options and its files; a wrong number of files is a usage error.
std::optional<int> ReadSheetCommandLine(Arguments arguments, const OptionReader& readOption, std::size_t fileCount,
                                        std::string_view wrongFiles, std::vector<std::string_view>& files) {
    if (std::optional<int> status = ReadCommandLine(arguments, files, readOption)) return status;
    if (files.size() != fileCount) return UsageError(std::string(wrongFiles));
    return std::nullopt;
}

// A picture loaded through the image object, as the icon tool loads it, with the transparent
// colour the file recorded.
struct Picture {
    TBitmap bitmap;
    std::int32_t transColor = -1;
};

void LoadPicture(const std::string& path, Picture& picture) { picture.transColor = LoadPictureFile(path, picture.bitmap); }

using SheetBuilder = std::function<std::unique_ptr<TBitmap>(std::span<Picture> pictures)>;

// Loads the pictures in order, builds the sheet from them, saves it and tags it with kind; an
// error is reported with the file it concerns.
int BuildSheetFile(std::initializer_list<std::string> inputs, const std::string& output, std::uint8_t kind,
                   const SheetBuilder& build) {
    std::string current;
    try {
        std::vector<Picture> pictures(inputs.size());
        auto picture = pictures.begin();
        for (const std::string& input : inputs) {
            current = input;
            LoadPicture(input, *picture++);
        }
        current = output;
        const std::unique_ptr<TBitmap> sheet = build(pictures);
        return SaveAndTagSheet(*sheet, output, kind) ? kExitDone : kExitFailed;
    } catch (const Exception& error) {
        std::cerr << "norvaldi-cli: " << current << ": " << error.what() << std::endl;
        return kExitFailed;
    }
}

int BuildA3012CASheet(Arguments arguments) {
    std::string small;
    std::string big;
    std::vector<std::string_view> files;
    auto readOption = [&](Arguments all, std::size_t& at) {
        return ReadPictureOption(all, at, {{"--small", &small}, {"--big", &big}});
    };
    if (auto status = ReadSheetCommandLine(arguments, readOption, 1, "sheet a3012ca takes one output file", files))
        return *status;
    if (small.empty() && big.empty()) return UsageError("sheet a3012ca needs --small or --big");
    // Either picture serves for both when the other is not given.
    if (small.empty()) small = big;
    if (big.empty()) big = small;
    return BuildSheetFile({small, big}, std::string(files[0]), kKindA3012CA, [](std::span<Picture> pictures) {
        return a3012ca::BuildOnePictureSheet(pictures[0].bitmap, pictures[1].bitmap);
    });
}

int BuildA5403CASheet(Arguments arguments) {
    std::string base;
    std::string selection;
    std::vector<std::string_view> files;
    auto readOption = [&](Arguments all, std::size_t& at) {
        return ReadPictureOption(all, at, {{"--base", &base}, {"--sel", &selection}});
    };
    if (auto status = ReadSheetCommandLine(arguments, readOption, 1, "sheet a5403ca takes one output file", files))
        return *status;
    // Unlike the A3012CA pictures, neither stands in for the other.
    if (base.empty() || selection.empty()) return UsageError("sheet a5403ca needs --base and --sel");
    return BuildSheetFile({base, selection}, std::string(files[0]), kKindA5403CA, [](std::span<Picture> pictures) {
        return a5403ca::BuildOnePictureSheet(pictures[0].bitmap, pictures[1].bitmap);
    });
}

int ConvertA3012CAToA5403CA(Arguments arguments) {
    bool abstract = false;
    std::vector<std::string_view> files;
    auto readOption = [&abstract](Arguments all, std::size_t& at) -> std::optional<int> {
        if (all[at] != "--abstract") return UnknownOptionError(all[at]);
        abstract = true;
        return std::nullopt;
    };
    if (auto status = ReadSheetCommandLine(arguments, readOption, 2,
                                           "sheet a3012ca-to-a5403ca takes an A3012CA sheet and an output file", files))
        return *status;
    // The A3012CA preview as the icon tool draws it, on the background the window's style
    // buttons would choose.
    return BuildSheetFile({std::string(files[0])}, std::string(files[1]), kKindA5403CA,
                          [abstract](std::span<Picture> pictures) {
                              TBitmap background;
                              TBitmap cursorFrame;
                              (abstract ? LoadAbstractScreen : LoadStandardScreen)(background);
                              LoadCursorFrame(cursorFrame);
                              return a5403ca::ConvertA3012CASheet(pictures[0].bitmap, pictures[0].transColor, background,
                                                                  cursorFrame);
                          });
}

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
    if (arguments.empty()) return UsageError("sheet needs a kind of sheet: a3012ca, a5403ca or a3012ca-to-a5403ca");
    if (IsHelpOption(arguments[0])) {
        PrintUsage(std::cout);
        return kExitDone;
    }
    for (const SheetAction& action : kSheetActions)
        if (action.name == arguments[0]) return action.run(arguments.subspan(1));
    return UsageError("unknown kind of sheet \"" + std::string(arguments[0]) + "\"");
}

}  // namespace norvaldi::cli
