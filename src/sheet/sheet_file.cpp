#include "sheet/sheet_file.h"

#include <span>

#include "platform/file_replace.h"
#include "png/zyl_png.h"

namespace norvaldi {

void EncodeSheet(TBitmap& sheet, TStream& encoded, TColor transColor) {
    TZYLPNG png;
    png.SetImage(&sheet);
    png.CompressionLevel = 9;
    png.Interlace = gptNone;
    png.SetTransColor(transColor);
    png.SaveToStream(encoded);
}

// The encoded sheet is held in memory: the rewriter reads the whole file, and a sheet it cannot
// tag is written as it was encoded.
std::uint8_t WriteTaggedSheet(TBitmap& sheet, TStream& output, std::uint8_t kind, TColor transColor,
                              const ConvertHooks& hooks) {
    TMemoryStream encoded;
    EncodeSheet(sheet, encoded, transColor);
    TMemoryStream tagged;
    const std::uint8_t result = RewriteTags(encoded.Bytes(), tagged, kind, hooks);
    const std::span<const std::uint8_t> written = result < kKindCount ? tagged.Bytes() : encoded.Bytes();
    output.WriteBuffer(written.data(), static_cast<std::int64_t>(written.size()));
    return result;
}

std::uint8_t SaveTaggedSheet(TBitmap& sheet, const std::string& fileName, std::uint8_t kind, TColor transColor,
                             const ConvertHooks& hooks) {
    TAtomicFileStream file(fileName);
    const std::uint8_t result = WriteTaggedSheet(sheet, file, kind, transColor, hooks);
    file.Commit();
    return result;
}

}  // namespace norvaldi
