/*
 * Serializes an .sli file onto a stream. WriteSliFile checks both variable sizes first, then
 * writes the magic and a fixed DLDH block, a TITL block holding the title bytes, a DLIH block with
 * the arrangement, and a DLID block holding the PNG bytes unchanged. Each block begins with a
 * big-endian length that counts its own header as well as its data, followed by its tag.
 * SliTitleForFileName derives the title from a file name.
 */
#include "sli/sli_writer.h"

#include "platform/byte_order.h"
#include "platform/path.h"
#include "platform/text_encoding.h"

namespace norvaldi {

namespace {

void WriteText(TStream& output, std::string_view text) {
    output.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

void WriteZeros(TStream& output, std::size_t count) {
    constexpr std::uint8_t kZeros[16] = {};
    // One zero buffer serves both paddings, so it must be at least as long as either of them; the
    // count passed in is never larger than those two sizes.
    static_assert(sizeof kZeros >= kSliDldhReservedSize && sizeof kZeros >= kSliMakerFieldSize);
    output.WriteBuffer(kZeros, static_cast<std::int64_t>(count));
}

void WriteMWord(TStream& output, std::uint16_t value) { output.WriteBuffer(MWordBytes(value).data(), 2); }

void WriteBlockHeader(TStream& output, std::size_t dataSize, std::string_view tag) {
    // The stored length is the data size plus the block header size, so an empty title still gets
    // a length equal to the header size.
    output.WriteBuffer(MDwordBytes(static_cast<std::uint32_t>(dataSize + kSliBlockHeaderSize)).data(), 4);
    WriteText(output, tag);
}

void CheckBlockDataSize(std::size_t size, const char* what) {
    if (size > kSliMaxBlockDataSize) throw EConvertError(std::string(what) + " is too large for an .sli file");
}

void WriteHeader(TStream& output) {
    WriteText(output, kSliMagic);
    WriteBlockHeader(output, kSliDldhDataSize, kSliTagDldh);
    WriteMWord(output, kSliDldhFirstValue);
    WriteMWord(output, 0);
    WriteZeros(output, kSliDldhReservedSize);
    WriteText(output, kSliMakerName);
    // Pads the maker name with zeros up to the fixed field width, which keeps the header the same
    // size whatever the name.
    WriteZeros(output, kSliMakerFieldSize - kSliMakerName.size());
}

void WriteArrangementBlock(TStream& output, SliArrangement arrangement) {
    WriteBlockHeader(output, kSliDlihDataSize, kSliTagDlih);
    WriteText(output, kSliIconDataKind);
    const std::uint8_t bytes[2] = {arrangement.first, arrangement.second};
    output.WriteBuffer(bytes, 2);
    WriteMWord(output, 0);
}

}  // namespace

void WriteSliFile(TStream& output, std::string_view title, SliArrangement arrangement,
                  std::span<const std::uint8_t> png) {
    // Both checks throw before WriteHeader runs, so a refused title or PNG leaves nothing written
    // to output.
    CheckBlockDataSize(title.size(), "the title");
    CheckBlockDataSize(png.size(), "the PNG file");
    WriteHeader(output);
    WriteBlockHeader(output, title.size(), kSliTagTitl);
    WriteText(output, title);
    WriteArrangementBlock(output, arrangement);
    WriteBlockHeader(output, png.size(), kSliTagDlid);
    output.WriteBuffer(png.data(), static_cast<std::int64_t>(png.size()));
}

std::string SliTitleForFileName(std::string_view sliFileName) {
    // The folder and the last extension are dropped while the name is still UTF-8; only the
    // remaining name is converted to Shift-JIS.
    return Utf8ToShiftJis(ChangeFileExt(ExtractFileName(sliFileName), ""));
}

}  // namespace norvaldi
