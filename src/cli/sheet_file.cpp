#include "cli/sheet_file.h"

#include <iostream>

#include "cli/file_arguments.h"
#include "sheet/sheet_file.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::cli {

// The rewriter's log line tells what became of the file, on standard error when standard output
// carries the sheet.
bool SaveAndTagSheet(TBitmap& sheet, const std::string& path, std::uint8_t kind, TColor transColor) {
    std::uint8_t result = kResultCannotOpen;
    SaveOutput(path,
               [&](TStream& output) { result = WriteTaggedSheet(sheet, output, kind, transColor, ConvertHooks{}); });
    return ReportSheetTagging(result, path);
}

bool ReportSheetTagging(std::uint8_t result, const std::string& path) {
    (IsStandardStream(path) ? std::cerr : std::cout) << ConvertLogLine(result, path) << std::endl;
    return ConvertSucceeded(result);
}

}  // namespace norvaldi::cli
