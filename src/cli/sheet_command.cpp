#include "cli/sheet_command.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/output_file.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "png/zyl_png.h"
#include "sheet/icon_sheet.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::cli {

namespace {

constexpr std::uint8_t kKindA3012CAIcon = 1;

struct OnePictureRequest {
    std::string small;
    std::string big;
    std::string output;
};

std::optional<int> ReadPictureOption(Arguments arguments, std::size_t& at, OnePictureRequest& request) {
    const Option option = SplitOption(arguments[at]);
    std::string* path = option.name == "--small" ? &request.small : option.name == "--big" ? &request.big : nullptr;
    if (path == nullptr) return UnknownOptionError(arguments[at]);
    const std::optional<std::string_view> value = OptionValue(option, arguments, at);
    if (!value || value->empty()) return UsageError(std::string(option.name) + " needs a file");
    *path = *value;
    return std::nullopt;
}

std::optional<int> ReadOnePictureArguments(Arguments arguments, OnePictureRequest& request) {
    std::vector<std::string_view> files;
    auto readOption = [&request](Arguments all, std::size_t& at) { return ReadPictureOption(all, at, request); };
    if (std::optional<int> status = ReadCommandLine(arguments, files, readOption)) return status;
    if (request.small.empty() && request.big.empty()) return UsageError("sheet a3012ca needs --small or --big");
    if (files.size() != 1) return UsageError("sheet a3012ca takes one output file");
    request.output = files[0];
    return std::nullopt;
}

// A picture loaded through the image object, as the icon tool loads it.
void LoadPicture(const std::string& path, TBitmap& picture) {
    TZYLPNG png;
    png.SetImage(&picture);
    png.LoadFromFile(path);
}

// Saves the sheet as the icon tool saves it (level 9, no interlace) and tags it; the tag
// rewriter's log line tells what became of it.
bool SaveAndTag(TBitmap& sheet, const std::string& path, std::uint8_t kind) {
    TZYLPNG png;
    png.SetImage(&sheet);
    png.CompressionLevel = 9;
    png.Interlace = gptNone;
    TMemoryStream encoded;
    png.SaveToStream(encoded);
    SaveOutput(path, encoded);
    const std::uint8_t result = ConvertFile(path, kind, ConvertHooks{});
    std::cout << ConvertLogLine(result, path) << std::endl;
    return ConvertSucceeded(result);
}

int BuildOnePictureSheet(Arguments arguments) {
    OnePictureRequest request;
    if (std::optional<int> status = ReadOnePictureArguments(arguments, request)) return *status;
    // Either picture serves for both when the other is not given.
    const std::string& small = !request.small.empty() ? request.small : request.big;
    const std::string& big = !request.big.empty() ? request.big : request.small;
    std::string current = small;
    try {
        TBitmap smallPicture;
        TBitmap bigPicture;
        LoadPicture(small, smallPicture);
        current = big;
        LoadPicture(big, bigPicture);
        current = request.output;
        const auto sheet = a3012ca::BuildOnePictureSheet(smallPicture, bigPicture);
        return SaveAndTag(*sheet, request.output, kKindA3012CAIcon) ? kExitDone : kExitFailed;
    } catch (const Exception& error) {
        std::cerr << "norvaldi-cli: " << current << ": " << error.what() << std::endl;
        return kExitFailed;
    }
}

struct SheetAction {
    std::string_view name;
    int (*run)(Arguments arguments);
};

constexpr SheetAction kSheetActions[] = {
    {"a3012ca", BuildOnePictureSheet},
};

}  // namespace

int RunSheetCommand(Arguments arguments) {
    if (arguments.empty()) return UsageError("sheet needs a kind of sheet: a3012ca");
    if (IsHelpOption(arguments[0])) {
        PrintUsage(std::cout);
        return kExitDone;
    }
    for (const SheetAction& action : kSheetActions)
        if (action.name == arguments[0]) return action.run(arguments.subspan(1));
    return UsageError("unknown kind of sheet \"" + std::string(arguments[0]) + "\"");
}

}  // namespace norvaldi::cli
