/*
 * Turns a BMP file, and optionally an 8-bit alpha BMP file, into a PNG file through the image
 * object's writer. The option table fills an EncodeRequest: each reader parses one value and gives
 * false to have it refused as a usage error. RunEncodeCommand then runs configuration, loading,
 * alpha loading and saving as steps joined by &&, so the first step that fails is reported and the
 * steps after it never run. The image object is given the bitmaps' addresses, so both bitmaps stay
 * alive in RunEncodeCommand until the save is done.
 */
#include "cli/encode_command.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/failure_report.h"
#include "cli/file_arguments.h"
#include "cli/option_values.h"
#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "png/image.h"

namespace norvaldi::cli {

namespace {

constexpr std::string_view kEncodeSynopsis[] = {"encode IN.bmp OUT.png [OPTION...]"};

// The gamma the image object writes unless told otherwise.
constexpr double kDefaultGamma = 0.45455;

// The writer's settings that the command line reaches, at the image object's defaults.
struct EncodeSettings {
    // -1 leaves the level to zlib, as the --level help says; ReadLevel allows only -1 to 9.
    std::int32_t level = -1;
    TZYLPNGFilterType filter = gpfNone;
    bool interlace = false;
    bool gray = false;
    std::int32_t idatSize = kDefaultIDATSize;  // checked by the image object, which has the message
    TColor transColor = clNone;
    TColor bgColor = clNone;
    std::string comment;
    double gamma = kDefaultGamma;
};

// alphaInput stays empty unless --alpha names a file; input and alphaInput may each be -, but not
// both.
struct EncodeRequest {
    std::string input;
    std::string output;
    std::optional<std::string> alphaInput;
    EncodeSettings settings;
};

struct FilterName {
    std::string_view name;
    TZYLPNGFilterType filter;
};

// ReadFilter matches these names exactly, case included, so "Paeth" is refused.
constexpr FilterName kFilterNames[] = {
    {"just", gpfJust}, {"none", gpfNone}, {"sub", gpfSub}, {"up", gpfUp}, {"avg", gpfAvg}, {"paeth", gpfPaeth},
};

// Parses base 10 and refuses anything outside -1 to 9, so "10" or "-2" is a usage error rather
// than a setting.
bool ReadLevel(std::string_view value, EncodeRequest& request) {
    std::optional<std::int32_t> level = ParseWhole<std::int32_t>(value, 10);
    if (!level || *level < -1 || *level > 9) return false;
    request.settings.level = *level;
    return true;
}

bool ReadFilter(std::string_view value, EncodeRequest& request) {
    auto known = std::ranges::find(kFilterNames, value, &FilterName::name);
    if (known == std::ranges::end(kFilterNames)) return false;
    request.settings.filter = known->filter;
    return true;
}

bool ReadIDATSize(std::string_view value, EncodeRequest& request) {
    std::optional<std::int64_t> size = ParseWhole<std::int64_t>(value, 10);
    if (!size) return false;
    // Any whole number goes on to the writer, so that every size out of its range gets its message.
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
    // Clamping keeps a huge number out of the writer's range instead of letting it wrap:
    // 4294967552 cast straight to 32 bits would become 256, which the writer accepts, while
    // clamped it becomes 2147483647, which the writer rejects with its own message.
    request.settings.idatSize = static_cast<std::int32_t>(std::clamp(*size, kLowest, kHighest));
    return true;
}

// An empty value names no file, so it is refused here.
bool ReadAlpha(std::string_view value, EncodeRequest& request) {
    if (value.empty()) return false;
    request.alphaInput = std::string(value);
    return true;
}

// color keeps its old value when the text does not parse; the result only says whether it did.
bool ReadColor(std::string_view value, TColor& color) {
    std::optional<TColor> parsed = ParseColor(value);
    if (parsed) color = *parsed;
    return parsed.has_value();
}

// Zero is accepted, since it means no gAMA chunk; NaN, infinities and negative values are refused.
bool ReadGamma(std::string_view value, EncodeRequest& request) {
    std::optional<double> gamma = ParseWhole<double>(value);
    if (!gamma || !std::isfinite(*gamma) || *gamma < 0) return false;
    request.settings.gamma = *gamma;
    return true;
}

// Shared by --trans and --bg as the forms they accept.
constexpr std::string_view kColorForms = "-1, 0xBBGGRR or index:N";

constexpr CommandOption<EncodeRequest> kEncodeOptions[] = {
    {{"--level", "N", "zlib compression level -1 to 9 (default -1: zlib's own)"}, "-1 to 9", ReadLevel},
    {{"--filter", "F", "row filter: just (chosen row by row), none, sub, up, avg or paeth (default none)"},
     "just, none, sub, up, avg or paeth",
     ReadFilter},
    {{"--interlace", "", "Adam7 interlacing"},
     "",
     [](std::string_view, EncodeRequest& request) { return SwitchOn(request.settings.interlace); }},
    {{"--gray", "", "grey samples"},
     "",
     [](std::string_view, EncodeRequest& request) { return SwitchOn(request.settings.gray); }},
    {{"--idat-size", "N", "image data bytes per IDAT chunk, 256 to 100000 (default 32768)"},
     "a whole number",
     ReadIDATSize},
    {{"--alpha", "ALPHA.bmp", "an 8-bit BMP file of the image's size: 0 opaque to 255 transparent"},
     "a BMP file",
     ReadAlpha},
    {{"--trans", "COLOR", "the transparent colour (default -1: none)"},
     kColorForms,
     [](std::string_view value, EncodeRequest& request) { return ReadColor(value, request.settings.transColor); }},
    {{"--bg", "COLOR", "the background colour (default -1: none)"},
     kColorForms,
     [](std::string_view value, EncodeRequest& request) { return ReadColor(value, request.settings.bgColor); }},
    {{"--comment", "TEXT", "a Comment text chunk"},
     "a text",
     [](std::string_view value, EncodeRequest& request) {
         // Any text is accepted, empty included, so --comment never refuses a value.
         request.settings.comment = value;
         return true;
     }},
    {{"--gamma", "G", "the gamma, 0 for no gAMA chunk (default 0.45455)"}, "a number 0 or more", ReadGamma},
};

// The options table is printed between the explanation and the COLOR note, so the note follows the
// --trans and --bg entries that use COLOR.
void ExplainEncode(std::ostream& out) {
    out << "encode Encodes a BMP file into a PNG file. OUT is written only when the whole\n"
        << "       file was made, and an existing OUT is replaced in one step. IN or ALPHA\n"
        << "       as - reads standard input, OUT as - writes standard output.\n";
    PrintDeclaredOptions(out, kEncodeOptions);
    out << "  COLOR is -1, 0xBBGGRR (red in the low byte) or index:N (palette entry N).\n";
}

// Reads the command line into request; gives an exit status when the command ends there
// (help asked for, or a usage error).
std::optional<int> ReadEncodeArguments(Arguments arguments, EncodeRequest& request) {
    std::vector<std::string_view> files;
    if (std::optional<int> status = ReadDeclaredCommandLine(kEncodeHelp, kEncodeOptions, arguments, request, files))
        return status;
    // Exactly two files: the first is IN, the second OUT; options may stand anywhere among them.
    if (files.size() != 2) return UsageError(kEncodeHelp, "encode takes a BMP file and a PNG file");
    request.input = files[0];
    request.output = files[1];
    // OpenInput reads standard input to its end, so it can feed only one of the two bitmaps.
    if (request.alphaInput && IsStandardStream(request.input) && IsStandardStream(*request.alphaInput))
        return UsageError(kEncodeHelp, "IN and ALPHA cannot both be standard input");
    return std::nullopt;
}

// Raises the image object's own error for an IDAT size out of its range.
void Configure(const EncodeSettings& settings, TZYLPNG& png) {
    // Set first, since SetIDATSize is the call that checks the size and raises the image object's
    // message for one out of range.
    png.SetIDATSize(settings.idatSize);
    png.CompressionLevel = settings.level;
    png.Filter = settings.filter;
    // The one switch chooses between Adam7 and no interlacing.
    png.Interlace = settings.interlace ? gptAdam7 : gptNone;
    png.GrayScale = settings.gray;
    png.SetTransColor(settings.transColor);
    png.BGColor = settings.bgColor;
    png.Comment = settings.comment;
    png.Gamma = settings.gamma;
}

// A BMP file's rows go straight from the file into the bitmap's rows.
void LoadBitmap(const std::string& path, TBitmap& bitmap) { bitmap.LoadFromStream(*OpenInput(path)); }

// The writer passes over an alpha bitmap it cannot use; here that is the user's mistake.
void LoadAlpha(const std::string& path, const TBitmap& image, TBitmap& alpha) {
    LoadBitmap(path, alpha);
    if (alpha.PixelFormat() != pf8bit) throw EInvalidGraphic("an alpha bitmap has 8 bits per pixel");
    // Example: a 32 x 32 image with a 16 x 16 alpha bitmap gives "the alpha bitmap is 16 x 16
    // pixels, the image 32 x 32".
    if (alpha.Width() != image.Width() || alpha.Height() != image.Height()) {
        throw EInvalidGraphic("the alpha bitmap is " + std::to_string(alpha.Width()) + " x " +
                              std::to_string(alpha.Height()) + " pixels, the image " + std::to_string(image.Width()) +
                              " x " + std::to_string(image.Height()));
    }
}

}  // namespace

const CommandHelp kEncodeHelp{"encode", kEncodeSynopsis, ExplainEncode};

int RunEncodeCommand(Arguments arguments) {
    EncodeRequest request;
    if (std::optional<int> status = ReadEncodeArguments(arguments, request)) return *status;
    TBitmap image;
    TBitmap alpha;
    TZYLPNG png;
    // Configure runs before any file is opened, so a bad --idat-size fails without reading input;
    // its subject is empty because the step concerns no file.
    const bool done = StepSucceeds({}, [&] { Configure(request.settings, png); }) &&
                      StepSucceeds(request.input,
                                   [&] {
                                       LoadBitmap(request.input, image);
                                       // The image object gets the bitmap only after it loaded, so
                                       // a failed load leaves the writer unused.
                                       png.SetImage(&image);
                                   }) &&
                      (!request.alphaInput || StepSucceeds(*request.alphaInput,
                                                           [&] {
                                                               // The alpha is loaded after the image because
                                                               // LoadAlpha checks its size against the image;
                                                               // HasAlpha tells the writer to use it.
                                                               LoadAlpha(*request.alphaInput, image, alpha);
                                                               png.SetABmp(&alpha);
                                                               png.HasAlpha = true;
                                                           })) &&
                      StepSucceeds(request.output, [&] {
                          // The save is the last step, so OUT is touched only when every step
                          // before it succeeded.
                          SaveOutput(request.output, [&png](TStream& output) { png.SaveToStream(output); });
                      });
    // Each failure has already been reported on standard error by StepSucceeds.
    return done ? kExitDone : kExitFailed;
}

}  // namespace norvaldi::cli
