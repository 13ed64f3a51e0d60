#include "cli/sheet_file.h"

#include <iostream>

#include "cli/output_file.h"
#include "png/zyl_png.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::cli {

void EncodeSheet(TBitmap& sheet, TMemoryStream& encoded, TColor transColor) {
    TZYLPNG png;
    png.SetImage(&sheet);
    png.CompressionLevel = 9;
    png.Interlace = gptNone;
    png.SetTransColor(transColor);
    png.SaveToStream(encoded);
}

// The tag rewriter's log line tells what became of the file.
bool SaveAndTagSheet(TBitmap& sheet, const std::string& path, std::uint8_t kind, TColor transColor) {
    TMemoryStream encoded;
    EncodeSheet(sheet, encoded, transColor);
    SaveOutput(path, encoded);
    const std::uint8_t result = ConvertFile(path, kind, ConvertHooks{});
    std::cout << ConvertLogLine(result, path) << std::endl;
    return ConvertSucceeded(result);
}

}  // namespace norvaldi::cli
