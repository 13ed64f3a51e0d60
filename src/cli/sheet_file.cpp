#include "cli/sheet_file.h"

#include <iostream>

#include "cli/file_arguments.h"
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

// Tagged in memory as the tag rewriter would rewrite the saved file, so that the file is
// written once; the rewriter's log line tells what became of it, on standard error when
// standard output carries the sheet.
bool SaveAndTagSheet(TBitmap& sheet, const std::string& path, std::uint8_t kind, TColor transColor) {
    TMemoryStream encoded;
    EncodeSheet(sheet, encoded, transColor);
    TMemoryStream tagged;
    const std::uint8_t result = RewriteTags(encoded.Bytes(), tagged, kind, ConvertHooks{});
    // Like the rewriter, keep the file as it was saved when it could not be rewritten.
    SaveOutput(path, result < kKindCount ? tagged : encoded);
    (IsStandardStream(path) ? std::cerr : std::cout) << ConvertLogLine(result, path) << std::endl;
    return ConvertSucceeded(result);
}

}  // namespace norvaldi::cli
