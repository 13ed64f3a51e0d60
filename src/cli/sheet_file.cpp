#include "cli/sheet_file.h"

#include <iostream>

#include "cli/file_arguments.h"
#include "platform/stream.h"
#include "sheet/sheet_file.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::cli {

// Tagged in memory, so that the file is written once; the rewriter's log line tells what
// became of it, on standard error when standard output carries the sheet.
bool SaveAndTagSheet(TBitmap& sheet, const std::string& path, std::uint8_t kind, TColor transColor) {
    TMemoryStream file;
    const std::uint8_t result = EncodeTaggedSheet(sheet, kind, transColor, file);
    SaveOutput(path, file);
    return ReportSheetTagging(result, path);
}

bool ReportSheetTagging(std::uint8_t result, const std::string& path) {
    (IsStandardStream(path) ? std::cerr : std::cout) << ConvertLogLine(result, path) << std::endl;
    return ConvertSucceeded(result);
}

}  // namespace norvaldi::cli
