#include "cli/decode_command.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "png/zyl_png.h"
#include "png/zyl_pixel_format.h"

namespace norvaldi::cli {

namespace {

struct DecodeRequest {
    std::string input;
    std::string output;
    std::optional<std::string> alphaOutput;
};

std::optional<int> ReadDecodeOption(Arguments arguments, std::size_t& at, DecodeRequest& request) {
    Option option = SplitOption(arguments[at]);
    if (option.name != "--alpha") return UnknownOptionError(arguments[at]);
    std::optional<std::string_view> value = OptionValue(option, arguments, at);
    if (!value || value->empty()) return UsageError("--alpha needs a file");
    request.alphaOutput = std::string(*value);
    return std::nullopt;
}

// Reads the command line into request; gives an exit status when the command ends there
// (help asked for, or a usage error).
std::optional<int> ReadDecodeArguments(Arguments arguments, DecodeRequest& request) {
    std::vector<std::string_view> files;
    auto readOption = [&request](Arguments all, std::size_t& at) { return ReadDecodeOption(all, at, request); };
    if (std::optional<int> status = ReadCommandLine(arguments, files, readOption)) return status;
    if (files.size() != 2) return UsageError("decode takes a PNG file and a BMP file");
    request.input = files[0];
    request.output = files[1];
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

void PrintFailure(const DecodeRequest& request, std::string_view what) {
    std::cerr << "norvaldi-cli: " << request.input << ": " << what << std::endl;
}

int Decode(const DecodeRequest& request) {
    TMemoryStream file;
    file.LoadFromFile(request.input);
    TBitmap bitmap;
    TBitmap alpha;
    TZYLPNG png;
    png.SetImage(&bitmap);
    png.SetABmp(&alpha);
    png.LoadFromStream(file);
    // The reader makes the bitmap at the image data and refuses image data for an image of no
    // pixels, so a bitmap still empty means the file ended, or came to IEND, before any.
    if (bitmap.Empty()) {
        PrintFailure(request, "no image data in the file");
        return kExitFailed;
    }
    bitmap.SaveToFile(request.output);
    // Alpha that the load had no use for (an opaque image, or a colour key) leaves no file.
    if (request.alphaOutput && png.HasAlpha) alpha.SaveToFile(*request.alphaOutput);
    std::cout << LoadSummary(png, bitmap) << std::endl;
    return kExitDone;
}

}  // namespace

int RunDecodeCommand(Arguments arguments) {
    DecodeRequest request;
    if (std::optional<int> status = ReadDecodeArguments(arguments, request)) return *status;
    try {
        return Decode(request);
    } catch (const Exception& error) {
        PrintFailure(request, error.what());
        return kExitFailed;
    }
}

}  // namespace norvaldi::cli
