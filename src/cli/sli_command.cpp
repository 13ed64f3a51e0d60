/*
 * Reads the "sli" command line into an SliRequest and runs one of two actions on it. Pack loads a
 * PNG sheet, checks its size against the sheet layouts and wraps the unchanged bytes, with a
 * title, into an .sli file. Unpack loads an .sli file, takes out its embedded PNG bytes, checks
 * that the sheet reads and writes those bytes out. ReadSliCommandLine picks the action by its
 * first word, takes one input and an optional output, and derives a missing output from the
 * action's extension. RunSliCommand finds the action again by name, and RunSliAction maps
 * StepSucceeds's result to kExitDone or kExitFailed.
 */
#include "cli/sli_command.h"

#include <array>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/failure_report.h"
#include "cli/file_arguments.h"
#include "cli/file_facts.h"
#include "platform/exceptions.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "png/chunks/chunks.h"
#include "png/chunks/ihdr.h"
#include "sli/sli_reader.h"
#include "sli/sli_writer.h"

namespace norvaldi::cli {

namespace {

// One line per layout: the size left-aligned and padded to 11 characters, then the icons text, so
// the icons form a column under the 16-space indent of the help text.
void PrintSheetLayouts(std::ostream& out) {
    constexpr std::string_view kIndent = "                ";
    constexpr int kSizeWidth = 11;
    for (const SliSheetLayout& layout : kSliSheetLayouts) {
        const std::string size = SizeText(layout.width, layout.height);
        out << kIndent << std::left << std::setw(kSizeWidth) << size << layout.icons << '\n';
    }
}

// Pack's paragraph ends with the sizes printed from kSliSheetLayouts, the same table Pack checks
// sheets against, so the help lists just the sizes that are accepted.
void ExplainSli(std::ostream& out) {
    out << "sli pack      Wraps an A5503SA icon sheet, a PNG file, unchanged into an .sli\n"
        << "              download file. The title is OUT's name without folder and\n"
        << "              extension, in Shift-JIS. OUT defaults to SHEET with the extension\n"
        << "              .sli. The sheet is one of:\n";
    PrintSheetLayouts(out);
    out << "sli unpack    Writes the PNG file inside an .sli file, through its IEND chunk.\n"
        << "              A damaged file, or one whose sheet is damaged, is refused.\n"
        << "              OUT defaults to FILE with the extension .png.\n"
        << "              SHEET or FILE as - reads standard input, OUT as - writes standard\n"
        << "              output; OUT then defaults to standard output too, and a packed\n"
        << "              file's title is SHEET's name (none when SHEET is - as well).\n";
}

constexpr std::string_view kSliSynopsis[] = {"sli pack SHEET.png [OUT.sli]", "sli unpack FILE.sli [OUT.png]"};

// Neither action takes an option.
constexpr std::array<CommandOption<SliRequest>, 0> kSliOptions{};

// One action: how it makes the output from the input and which extension the output gets
// when none is named.
struct SliAction {
    std::string_view name;
    std::string_view defaultExtension;
    // Reads request.input and writes request.output; whatever it throws is left to StepSucceeds in
    // RunSliAction.
    void (*convert)(const SliRequest& request);
};

// The separator goes in only once text already holds an entry, so two layouts give "A (x), B (y)"
// with no leading comma; used in Pack's size error.
std::string SheetSizesText() {
    std::string text;
    for (const SliSheetLayout& layout : kSliSheetLayouts) {
        text +=
            (text.empty() ? "" : ", ") + SizeText(layout.width, layout.height) + " (" + std::string(layout.icons) + ")";
    }
    return text;
}

// The name the title comes from: OUT's, or SHEET's when OUT is standard output.
std::string_view TitleSource(const SliRequest& request) {
    // "sli pack icons.png out.sli" takes the title from out.sli, and "sli pack icons.png -" takes
    // it from icons.png. "sli pack - -" reaches the empty view, which the help calls no title.
    if (!IsStandardStream(request.output)) return request.output;
    if (!IsStandardStream(request.input)) return request.input;
    return {};
}

// The sheet is read whole into memory; its IHDR gives the width and height that choose the
// arrangement. An unknown size throws before SaveOutput is called, so no output file is opened for
// it.
void Pack(const SliRequest& request) {
    TMemoryStream sheet;
    LoadInput(request.input, sheet);
    const PngIhdr size = ReadPngIhdr(sheet.Bytes());
    std::optional<SliArrangement> arrangement = ArrangementForSheetSize(size.width, size.height);
    if (!arrangement) {
        throw EInvalidGraphic("the sheet is " + SizeText(size.width, size.height) +
                              " pixels; an .sli sheet is one of " + SheetSizesText());
    }
    SaveOutput(request.output, [&](TStream& output) {
        WriteSliFile(output, SliTitleForFileName(TitleSource(request)), *arrangement, sheet.Bytes());
    });
}

void Unpack(const SliRequest& request) {
    TMemoryStream file;
    LoadInput(request.input, file);
    // png views file's buffer, so file must outlive both ReadSheetFacts and SaveOutput below.
    const std::span<const std::uint8_t> png = EmbeddedPngBytes(file.Bytes());
    ReadSheetFacts(png);  // a damaged sheet is refused rather than written out as a PNG file
    SaveOutput(request.output, png);
}

// Both the dispatch table and the source of each action's default output extension.
constexpr SliAction kSliActions[] = {
    {"pack", kSliExtension, Pack},
    {"unpack", kPngExtension, Unpack},
};

// Exact, case-sensitive match; nullptr for an unknown word, which ReadSliCommandLine turns into a
// usage error. RunSliCommand dereferences the result unchecked because request.action always comes
// from this table.
const SliAction* FindSliAction(std::string_view name) {
    for (const SliAction& action : kSliActions) {
        if (action.name == name) return &action;
    }
    return nullptr;
}

// The output when the command line names none: the input's name with the action's extension,
// and standard output for standard input.
std::string DefaultOutput(std::string_view input, const SliAction& action) {
    // An input of "-" makes OUT standard output too, rather than a file named after "-".
    if (IsStandardStream(input)) return std::string(kStandardStream);
    return ChangeFileExt(input, action.defaultExtension);
}

// The same-file check runs first, so "sli unpack a.sli a.sli" stops before the action loads or
// writes anything; a false result from StepSucceeds gives exit status 1.
int RunSliAction(const SliAction& action, const SliRequest& request) {
    const bool done = StepSucceeds(request.input, [&] {
        // The input is read whole before the output is written, but replacing it would lose it.
        if (NamesTheSameFile(request.input, request.output)) throw Exception("the output would replace the input");
        action.convert(request);
    });
    return done ? kExitDone : kExitFailed;
}

}  // namespace

const CommandHelp kSliHelp{"sli", kSliSynopsis, ExplainSli};

std::optional<int> ReadSliCommandLine(Arguments arguments, SliRequest& request) {
    // The action must come first: "--help" is recognised here only in that place, and later
    // arguments go to ReadDeclaredCommandLine without the action word.
    if (arguments.empty()) return UsageError(kSliHelp, "sli needs an action: pack or unpack");
    if (IsHelpOption(arguments[0])) {
        PrintCommandUsage(std::cout, kSliHelp);
        return kExitDone;
    }
    const SliAction* action = FindSliAction(arguments[0]);
    if (!action) return UsageError(kSliHelp, "unknown sli action \"" + std::string(arguments[0]) + "\"");
    // The view points into kSliActions, whose names have static storage, so it stays valid after
    // the arguments are gone.
    request.action = action->name;
    std::vector<std::string_view> files;
    if (std::optional<int> status =
            ReadDeclaredCommandLine(kSliHelp, kSliOptions, arguments.subspan(1), request, files))
        return status;
    const std::string command = "sli " + std::string(action->name);
    if (files.empty()) return UsageError(kSliHelp, command + " needs a file");
    // "sli pack a.png b.sli c" gives three files and ends here with kExitUsage before anything is
    // read.
    if (files.size() > 2) return UsageError(kSliHelp, command + " takes one file and an optional output file");
    request.input = files[0];
    request.output = files.size() == 2 ? std::string(files[1]) : DefaultOutput(files[0], *action);
    return std::nullopt;
}

int RunSliCommand(Arguments arguments) {
    SliRequest request;
    if (std::optional<int> status = ReadSliCommandLine(arguments, request)) return *status;
    return RunSliAction(*FindSliAction(request.action), request);
}

}  // namespace norvaldi::cli
