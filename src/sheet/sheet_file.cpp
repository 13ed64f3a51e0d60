/*
 * Saves composed sheets in the form each family takes. EncodeSheet is the single PNG encoding, and
 * WriteTaggedSheet encodes into memory, runs the tag rewriter over the bytes and writes either the
 * tagged or the plain result. WriteSheetFile chooses among a tagged PNG, a plain PNG and an .sli
 * wrapper from the family's saving and the file name. The Save functions commit their
 * TAtomicFileStream only after the writer returns, so a throw skips the commit.
 */
#include "sheet/sheet_file.h"

#include <span>

#include "platform/exceptions.h"
#include "platform/file_replace.h"
#include "platform/path.h"
#include "png/image.h"
#include "sli/sli_format.h"
#include "sli/sli_writer.h"

namespace norvaldi {

void EncodeSheet(TBitmap& sheet, TStream& encoded, TColor transColor) {
    TZYLPNG png;
    png.SetImage(&sheet);
    // Level 9 and no interlacing are fixed here, so every sheet is encoded the same way.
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
    // A result below kKindCount means the rewriter tagged the bytes; any other result writes the
    // plain encoding.
    const std::span<const std::uint8_t> written = result < kKindCount ? tagged.Bytes() : encoded.Bytes();
    output.WriteBuffer(written.data(), static_cast<std::int64_t>(written.size()));
    // The result is returned in both cases, so the caller can tell whether the tag went in.
    return result;
}

std::uint8_t SaveTaggedSheet(TBitmap& sheet, const std::string& fileName, std::uint8_t kind, TColor transColor,
                             const ConvertHooks& hooks) {
    TAtomicFileStream file(fileName);
    const std::uint8_t result = WriteTaggedSheet(sheet, file, kind, transColor, hooks);
    // Commit is reached only when the write did not throw.
    file.Commit();
    return result;
}

std::optional<std::uint8_t> WriteSheetFile(const TComposedSheet& composed, const TSheetFamilyInfo& family,
                                           const std::string& fileName, TStream& file) {
    TBitmap& sheet = *composed.sheet;
    if (family.saving == TSheetSaving::TaggedPng)
        return WriteTaggedSheet(sheet, file, family.kind, composed.transColor, ConvertHooks{});
    // A5503SA names without the .sli extension get a plain PNG and return nothing.
    if (!HasExtension(fileName, kSliExtension)) {
        EncodeSheet(sheet, file, composed.transColor);
        return std::nullopt;
    }
    // An .sli file gives the PNG's length before its bytes.
    TMemoryStream png;
    // The PNG is encoded whole into memory first, because the .sli file needs its bytes in full.
    EncodeSheet(sheet, png, composed.transColor);
    // The arrangement is found from the sheet's pixel size: a 480 x 258 sheet gives the bytes {2,
    // 1}.
    const std::optional<SliArrangement> arrangement =
        ArrangementForSheetSize(static_cast<std::uint32_t>(sheet.Width()), static_cast<std::uint32_t>(sheet.Height()));
    // The family's sizes are the .sli layouts' own, so only a sheet made elsewhere lacks one.
    if (!arrangement) throw Exception("an .sli file has no arrangement for a sheet of this size");
    // The title is taken from the file name, and the PNG bytes go in unchanged.
    WriteSliFile(file, SliTitleForFileName(fileName), *arrangement, png.Bytes());
    return std::nullopt;
}

std::optional<std::uint8_t> SaveSheetFile(const TComposedSheet& composed, const TSheetFamilyInfo& family,
                                          const std::string& fileName) {
    TAtomicFileStream file(fileName);
    const std::optional<std::uint8_t> result = WriteSheetFile(composed, family, fileName, file);
    // The commit comes after WriteSheetFile, so a missing arrangement or a failed write leaves
    // nothing committed.
    file.Commit();
    return result;
}

}  // namespace norvaldi
