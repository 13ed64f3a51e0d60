#include "sheet/sheet_file.h"

#include "platform/file_replace.h"
#include "platform/path.h"
#include "png/zyl_png.h"
#include "sli/sli_format.h"
#include "sli/sli_writer.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi {

void EncodeSheet(TBitmap& sheet, TMemoryStream& encoded, TColor transColor) {
    TZYLPNG png;
    png.SetImage(&sheet);
    png.CompressionLevel = 9;
    png.Interlace = gptNone;
    png.SetTransColor(transColor);
    png.SaveToStream(encoded);
}

std::uint8_t EncodeTaggedSheet(TBitmap& sheet, std::uint8_t kind, TColor transColor, TMemoryStream& file) {
    TMemoryStream encoded;
    EncodeSheet(sheet, encoded, transColor);
    const std::uint8_t result = RewriteTags(encoded.Bytes(), file, kind, ConvertHooks{});
    if (result >= kKindCount) {
        file.Clear();
        file.WriteBuffer(encoded.Memory(), encoded.Size());
    }
    return result;
}

std::optional<std::uint8_t> EncodeSheetFile(const TComposedSheet& composed, const TSheetFamilyInfo& family,
                                            const std::string& fileName, TMemoryStream& file) {
    TBitmap& sheet = *composed.sheet;
    if (family.saving == TSheetSaving::TaggedPng) return EncodeTaggedSheet(sheet, family.kind, composed.transColor, file);
    if (!HasExtension(fileName, kSliExtension)) {
        EncodeSheet(sheet, file, composed.transColor);
        return std::nullopt;
    }
    TMemoryStream png;
    EncodeSheet(sheet, png, composed.transColor);
    const std::optional<SliArrangement> arrangement = ArrangementForSheetSize(
        static_cast<std::uint32_t>(sheet.Width()), static_cast<std::uint32_t>(sheet.Height()));
    if (!arrangement) throw Exception("an .sli file holds sheets of 320 x 86, 480 x 172 or 480 x 258 pixels");
    WriteSliFile(file, SliTitleForFileName(fileName), *arrangement, png.Bytes());
    return std::nullopt;
}

std::optional<std::uint8_t> SaveSheetFile(const TComposedSheet& composed, const TSheetFamilyInfo& family,
                                          const std::string& fileName) {
    TMemoryStream file;
    const std::optional<std::uint8_t> result = EncodeSheetFile(composed, family, fileName, file);
    SaveFileAtomically(fileName, file.Memory(), file.Size());
    return result;
}

}  // namespace norvaldi
