#include "cli/sli_command.h"

#include <cstdint>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/output_file.h"
#include "platform/exceptions.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "sli/png_pixel_size.h"
#include "sli/sli_reader.h"
#include "sli/sli_writer.h"

namespace norvaldi::cli {

namespace {

constexpr std::string_view kSliExtension = ".sli";
constexpr std::string_view kPngExtension = ".png";

struct SliRequest {
    std::string input;
    std::string output;
};

// One action: how it makes the output from the input and which extension the output gets
// when none is named.
struct SliAction {
    std::string_view name;
    std::string_view defaultExtension;
    void (*convert)(const SliRequest& request);
};

std::string SheetSizesText() {
    std::string text;
    for (const SliSheetLayout& layout : kSliSheetLayouts) {
        text += (text.empty() ? "" : ", ") + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                " (" + std::string(layout.icons) + ")";
    }
    return text;
}

void Pack(const SliRequest& request) {
    TMemoryStream sheet;
    sheet.LoadFromFile(request.input);
    PngPixelSize size = ReadPngPixelSize(sheet.Bytes());
    std::optional<SliArrangement> arrangement = ArrangementForSheetSize(size.width, size.height);
    if (!arrangement) {
        throw EInvalidGraphic("the sheet is " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                              " pixels; an .sli sheet is one of " + SheetSizesText());
    }
    TMemoryStream packed;
    WriteSliFile(packed, SliTitleForFileName(request.output), *arrangement, sheet.Bytes());
    packed.SaveToFile(request.output);
}

void Unpack(const SliRequest& request) {
    TMemoryStream file;
    file.LoadFromFile(request.input);
    std::span<const std::uint8_t> png = EmbeddedPngBytes(file.Bytes());
    TMemoryStream unpacked;
    unpacked.WriteBuffer(png.data(), static_cast<std::int64_t>(png.size()));
    unpacked.SaveToFile(request.output);
}

constexpr SliAction kSliActions[] = {
    {"pack", kSliExtension, Pack},
    {"unpack", kPngExtension, Unpack},
};

const SliAction* FindSliAction(std::string_view name) {
    for (const SliAction& action : kSliActions) {
        if (action.name == name) return &action;
    }
    return nullptr;
}

// Reads the files of the command line into request; gives an exit status when the command
// ends there (help asked for, or a usage error).
std::optional<int> ReadSliFiles(Arguments arguments, const SliAction& action, SliRequest& request) {
    std::vector<std::string_view> files;
    auto refuseOption = [](Arguments all, std::size_t& at) -> std::optional<int> {
        return UnknownOptionError(all[at]);
    };
    if (std::optional<int> status = ReadCommandLine(arguments, files, refuseOption)) return status;
    std::string command = "sli " + std::string(action.name);
    if (files.empty()) return UsageError(command + " needs a file");
    if (files.size() > 2) return UsageError(command + " takes one file and an optional output file");
    request.input = files[0];
    request.output = files.size() == 2 ? std::string(files[1]) : ChangeFileExt(files[0], action.defaultExtension);
    return std::nullopt;
}

int RunSliAction(const SliAction& action, Arguments arguments) {
    SliRequest request;
    if (std::optional<int> status = ReadSliFiles(arguments, action, request)) return *status;
    try {
        // The input is read whole before the output is written, but replacing it would lose it.
        if (NamesTheSameFile(request.input, request.output)) throw Exception("the output would replace the input");
        action.convert(request);
        return kExitDone;
    } catch (const Exception& error) {
        std::cerr << "norvaldi-cli: " << request.input << ": " << error.what() << std::endl;
        return kExitFailed;
    }
}

}  // namespace

int RunSliCommand(Arguments arguments) {
    if (arguments.empty()) return UsageError("sli needs an action: pack or unpack");
    if (IsHelpOption(arguments[0])) {
        PrintUsage(std::cout);
        return kExitDone;
    }
    const SliAction* action = FindSliAction(arguments[0]);
    if (!action) return UsageError("unknown sli action \"" + std::string(arguments[0]) + "\"");
    return RunSliAction(*action, arguments.subspan(1));
}

}  // namespace norvaldi::cli
