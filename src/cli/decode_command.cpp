#include "cli/decode_command.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "png/png_read_stream.h"
#include "png/zyl_pixel_format.h"

namespace norvaldi::cli {

namespace {

struct DecodeRequest {
    std::string input;
    std::string output;
    std::optional<std::string> alphaOutput;
};

// Reads the command line into request; gives an exit status when the command ends there
// (help asked for, or a usage error).
std::optional<int> ReadDecodeArguments(Arguments arguments, DecodeRequest& request) {
    std::vector<std::string_view> files;
    bool optionsEnded = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        std::string_view argument = arguments[at];
        if (optionsEnded || !IsOption(argument)) {
            files.push_back(argument);
            continue;
        }
        Option option = SplitOption(argument);
        if (argument == "--") {
            optionsEnded = true;
        } else if (IsHelpOption(argument)) {
            PrintUsage(std::cout);
            return kExitDone;
        } else if (option.name == "--alpha") {
            std::optional<std::string_view> value = OptionValue(option, arguments, at);
            if (!value || value->empty()) return UsageError("--alpha needs a file");
            request.alphaOutput = std::string(*value);
        } else {
            return UsageError("unknown option \"" + std::string(argument) + "\"");
        }
    }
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
std::string LoadSummary(const TZYLPNGReadStream& reader, const TBitmap& bitmap) {
    char gamma[32];
    std::snprintf(gamma, sizeof gamma, "%.5f", reader.Gamma);
    return "width=" + std::to_string(reader.Width) + " height=" + std::to_string(reader.Height) +
           " bits=" + std::to_string(ZYLBitCount(bitmap.PixelFormat())) +
           " source_bits=" + std::to_string(reader.SourceBitCount) + " trans=" + ColorValueText(reader.TransColor) +
           " bg=" + ColorValueText(reader.BGColor) + " gamma=" + gamma +
           " interlace=" + std::to_string(reader.Interlace) + " gray=" + (reader.GrayScale ? "1" : "0") +
           " alpha=" + (reader.HasAlpha ? "1" : "0");
}

void Decode(const DecodeRequest& request) {
    TMemoryStream png;
    png.LoadFromFile(request.input);
    TBitmap bitmap;
    TBitmap alpha;
    TZYLPNGReadStream reader;
    if (request.alphaOutput) reader.AlphaBitmap = &alpha;
    reader.LoadFromStream(&bitmap, png, 0);
    bitmap.SaveToFile(request.output);
    // Alpha that the reader had no use for (an opaque image, or a colour key) leaves no file.
    if (request.alphaOutput && reader.AlphaTarget != nullptr && reader.HasAlpha) alpha.SaveToFile(*request.alphaOutput);
    std::cout << LoadSummary(reader, bitmap) << std::endl;
}

}  // namespace

int RunDecodeCommand(Arguments arguments) {
    DecodeRequest request;
    if (std::optional<int> status = ReadDecodeArguments(arguments, request)) return *status;
    try {
        Decode(request);
        return kExitDone;
    } catch (const Exception& error) {
        std::cerr << "norvaldi-cli: " << request.input << ": " << error.what() << std::endl;
        return kExitFailed;
    }
}

}  // namespace norvaldi::cli
