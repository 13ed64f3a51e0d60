#include "cli/decode_command.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_options.h"
#include "cli/failure_report.h"
#include "cli/file_arguments.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "png/image.h"
#include "png/stream/pixel_format.h"

namespace norvaldi::cli {

namespace {

struct DecodeRequest {
    std::string input;
    std::string output;
    std::optional<std::string> alphaOutput;

    bool WritesStandardOutput() const {
        return IsStandardStream(output) || (alphaOutput && IsStandardStream(*alphaOutput));
    }
};

constexpr CommandOption<DecodeRequest> kDecodeOptions[] = {
    {{"--alpha", "ALPHA.bmp",
      "also write the alpha bitmap (255 - alpha, 8 bits), when the image has alpha a colour key cannot express"},
     "a file",
     [](std::string_view value, DecodeRequest& request) {
         if (value.empty()) return false;
         request.alphaOutput = std::string(value);
         return true;
     }},
};

void ExplainDecode(std::ostream& out) {
    out << "decode Decodes a PNG file into a BMP file in the bitmap's own pixel format and\n"
        << "       palette (16-bit samples keep their high byte; alpha never enters it) and\n"
        << "       prints one line: width, height, bits (the bitmap's), source_bits, trans\n"
        << "       and bg (-1 or a colour value), gamma, interlace, gray, alpha.\n"
        << "       IN as - reads standard input; OUT or ALPHA as - writes standard output,\n"
        << "       and the line then goes to standard error.\n";
    PrintDeclaredOptions(out, kDecodeOptions);
}

constexpr std::string_view kDecodeSynopsis[] = {"decode IN.png OUT.bmp [--alpha ALPHA.bmp]"};

// Reads the command line into request; gives an exit status when the command ends there
// (help asked for, or a usage error).
std::optional<int> ReadDecodeArguments(Arguments arguments, DecodeRequest& request) {
    std::vector<std::string_view> files;
    if (std::optional<int> status = ReadDeclaredCommandLine(kDecodeHelp, kDecodeOptions, arguments, request, files))
        return status;
    if (files.size() != 2) return UsageError(kDecodeHelp, "decode takes a PNG file and a BMP file");
    request.input = files[0];
    request.output = files[1];
    if (request.alphaOutput && IsStandardStream(request.output) && IsStandardStream(*request.alphaOutput))
        return UsageError(kDecodeHelp, "OUT and ALPHA cannot both be standard output");
    return std::nullopt;
}

std::string ColorValueText(std::int32_t color) {
    if (color == -1) return "-1";
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(color));
    return text;
}

// The one line that reports a load: the header's values and what the reader made of them.
std::string LoadSummary(const TZYLPNG& png, const TBitmap& bitmap) {
    char gamma[32];
    std::snprintf(gamma, sizeof gamma, "%.5f", png.Gamma);
    return "width=" + std::to_string(bitmap.Width()) + " height=" + std::to_string(bitmap.Height()) +
           " bits=" + std::to_string(ZYLBitCount(bitmap.PixelFormat())) +
           " source_bits=" + std::to_string(png.SourceBitCount) + " trans=" + ColorValueText(png.TransColor()) +
           " bg=" + ColorValueText(png.BGColor) + " gamma=" + gamma + " interlace=" + std::to_string(png.Interlace) +
           " gray=" + (png.GrayScale ? "1" : "0") + " alpha=" + (png.HasAlpha ? "1" : "0");
}

// What a load gives: the bitmaps, written once the load is whole.
struct DecodedFiles {
    TBitmap bitmap;
    TBitmap alpha;
    bool writesAlpha = false;  // asked for, and the load had alpha to give
    std::string summary;
};

void Decode(const DecodeRequest& request, DecodedFiles& decoded) {
    const std::unique_ptr<TStream> file = OpenInput(request.input);
    TZYLPNG png;
    png.SetImage(&decoded.bitmap);
    png.SetABmp(&decoded.alpha);
    png.LoadFromStream(*file);
    // The reader makes the bitmap at the image data and refuses image data for an image of no
    // pixels, so a bitmap still empty means the file ended, or came to IEND, before any.
    if (decoded.bitmap.Empty()) throw Exception("no image data in the file");
    // Alpha that the load had no use for (an opaque image, or a colour key) leaves no file.
    decoded.writesAlpha = request.alphaOutput && png.HasAlpha;
    decoded.summary = LoadSummary(png, decoded.bitmap);
}

// Writes the bitmap and the alpha bitmap as BMP files, standard output last, so that it stays
// empty when the other file cannot be written.
bool WriteDecodedFiles(const DecodeRequest& request, const DecodedFiles& decoded) {
    struct Output {
        const std::string* path;
        const TBitmap* bitmap;
    };
    std::vector<Output> outputs{{&request.output, &decoded.bitmap}};
    if (decoded.writesAlpha) outputs.push_back({&*request.alphaOutput, &decoded.alpha});
    if (IsStandardStream(*outputs.front().path)) std::swap(outputs.front(), outputs.back());
    return std::ranges::all_of(outputs, [](const Output& output) {
        return StepSucceeds(*output.path, [&] {
            SaveOutput(*output.path, [&output](TStream& stream) { output.bitmap->SaveToStream(stream); });
        });
    });
}

}  // namespace

const CommandHelp kDecodeHelp{"decode", kDecodeSynopsis, ExplainDecode};

int RunDecodeCommand(Arguments arguments) {
    DecodeRequest request;
    if (std::optional<int> status = ReadDecodeArguments(arguments, request)) return *status;
    DecodedFiles decoded;
    const bool done =
        StepSucceeds(request.input, [&] { Decode(request, decoded); }) && WriteDecodedFiles(request, decoded);
    if (!done) return kExitFailed;
    // Standard output that carries a bitmap has no room for the line.
    (request.WritesStandardOutput() ? std::cerr : std::cout) << decoded.summary << std::endl;
    return kExitDone;
}

}  // namespace norvaldi::cli
