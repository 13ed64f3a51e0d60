/*
 * Checks the structure of a PNG or .sli file and gathers its header and text facts without
 * decoding the picture. ReadFileFacts loads the whole file, tells the formats apart by their
 * leading bytes, and for an .sli file reads its header and then the sheet it holds. ReadPngFacts
 * walks the chunks in order, checking each CRC, reading IHDR from the first chunk and tEXt chunks
 * as they come, and returns at IEND. Each damage it finds becomes an EInvalidGraphic carrying the
 * reason.
 */
#include "cli/file_facts.h"

#include <algorithm>
#include <array>
#include <span>

#include "cli/file_arguments.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/text_encoding.h"
#include "png/chunks/chunks.h"
#include "png/chunks/ihdr.h"
#include "sli/sli_reader.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::cli {

namespace {

constexpr std::string_view kCopyrightKeyword = "Copyright";

// Every damage reason goes through here as an EInvalidGraphic, which is the type ReadSheetFacts
// catches to add its prefix.
[[noreturn]] void ThrowDamaged(const std::string& reason) { throw EInvalidGraphic(reason); }

std::string ChunkAt(const PngChunk& chunk) {
    return "the " + std::string(chunk.TypeName()) + " chunk at offset " + std::to_string(chunk.offset);
}

void ReadHeader(const PngChunk& chunk, PngFacts& facts) {
    // Called only for the first chunk, so a file whose chunks do not start with IHDR stops here.
    if (chunk.type != kIHDR) ThrowDamaged("the first chunk is " + std::string(chunk.TypeName()) + ", not IHDR");
    if (chunk.Length() != kPngIhdrDataSize) {
        ThrowDamaged("the IHDR chunk holds " + std::to_string(chunk.Length()) + " bytes, not " +
                     std::to_string(kPngIhdrDataSize));
    }
    const PngIhdr header = *ParsePngIhdr(chunk.Data());
    // The facts are filled before the checks so that the messages below can quote the values read.
    facts.width = header.width;
    facts.height = header.height;
    facts.bitDepth = header.bitDepth;
    facts.colourType = header.colourType;
    const PngIhdrFaults faults = CheckPngIhdr(header);
    if (faults.size) {
        ThrowDamaged("the IHDR chunk gives a size of " + std::to_string(facts.width) + " x " +
                     std::to_string(facts.height));
    }
    if (faults.colourType || faults.bitDepth) {
        ThrowDamaged("the IHDR chunk gives colour type " + std::to_string(facts.colourType) + " with " +
                     std::to_string(facts.bitDepth) + " bits, which PNG does not have");
    }
    if (faults.compression || faults.filter || faults.interlace) {
        ThrowDamaged("the IHDR chunk gives a compression, filter or interlace method PNG does not have");
    }
    // Interlace method 1 is PNG's Adam7.
    facts.interlaced = header.interlace == 1;
}

// A text chunk: the handset kind the tag rewriter's Description chunks name, and the Copyright chunk.
void ReadText(const PngChunk& chunk, PngFacts& facts) {
    if (const std::optional<std::uint8_t> kind = KindOfDescriptionChunk(chunk.typeAndData)) facts.kind = kind;
    const std::span<const std::uint8_t> data = chunk.Data();
    const auto keywordEnd = std::ranges::find(data, std::uint8_t{0});
    const std::string_view keyword(reinterpret_cast<const char*>(data.data()),
                                   static_cast<std::size_t>(keywordEnd - data.begin()));
    if (keywordEnd != data.end() && keyword == kCopyrightKeyword) facts.copyright = true;
}

void CheckWholeChunk(const PngChunk& chunk) {
    // With no stored CRC the file ended before the chunk's four CRC bytes, which is reported apart
    // from a CRC that is present but wrong.
    if (!chunk.storedCrc) ThrowDamaged("the file ends inside the CRC of " + ChunkAt(chunk));
    if (!chunk.CrcMatches()) ThrowDamaged("the CRC of " + ChunkAt(chunk) + " is wrong");
}

// Why a walk stopped before the chunks ended.
[[noreturn]] void ThrowStoppedWalk(const PngChunkWalker& walker) {
    const std::optional<PngChunkHeader> cut = walker.StoppedAt();
    const std::string offset = " at offset " + std::to_string(walker.Position());
    // With no header, or one cut before its type, only the offset can be given.
    if (!cut || !cut->type) ThrowDamaged("the file ends inside a chunk" + offset);
    const std::array<std::uint8_t, 4> type = MDwordBytes(*cut->type);
    ThrowDamaged("the file ends inside the " + std::string(type.begin(), type.end()) + " chunk" + offset);
}

PngFacts ReadPngFacts(std::span<const std::uint8_t> png) {
    PngChunkWalker walker(png);
    if (walker.State() == PngWalkState::NotPng) ThrowDamaged("not a PNG file");
    PngFacts facts;
    bool header = false;
    bool imageData = false;
    while (std::optional<PngChunk> chunk = walker.Next()) {
        CheckWholeChunk(*chunk);
        if (!header) ReadHeader(*chunk, facts);
        // Set after the first chunk whatever its type, since ReadHeader throws unless that chunk
        // was IHDR.
        header = true;
        if (chunk->type == ktEXt) ReadText(*chunk, facts);
        // Any IDAT before IEND will do; its contents are not looked at.
        imageData = imageData || chunk->type == kIDAT;
        if (chunk->type != kIEND) continue;
        if (!imageData) ThrowDamaged("no IDAT chunk before the IEND chunk");
        return facts;
    }
    // A walk that is not Finished stopped inside a chunk; a finished one without IEND means the
    // bytes ran out between chunks.
    if (walker.State() != PngWalkState::Finished) ThrowStoppedWalk(walker);
    ThrowDamaged(header ? "the file ends before its IEND chunk" : "the file ends before its IHDR chunk");
}

}  // namespace

FileFacts ReadFileFacts(const std::string& path) {
    TMemoryStream file;
    LoadInput(path, file);
    const std::span<const std::uint8_t> bytes = file.Bytes();
    FileFacts facts;
    // The .sli magic is tried first; only a file without it must start with the PNG signature.
    if (!HasSliMagic(bytes)) {
        if (!HasPngSignature(bytes)) ThrowDamaged("neither a PNG file nor an .sli file");
        facts.png = ReadPngFacts(bytes);
        return facts;
    }
    const SliHeader header = ReadSliHeader(bytes);
    facts.sli = SliFacts{ShiftJisToUtf8(header.title), header.arrangement};
    // Read through ReadSheetFacts so that a damaged sheet's reason says it is the sheet inside.
    facts.png = ReadSheetFacts(EmbeddedPngBytes(bytes));
    return facts;
}

PngFacts ReadSheetFacts(std::span<const std::uint8_t> sheet) {
    try {
        return ReadPngFacts(sheet);
    } catch (const EInvalidGraphic& error) {
        // Only EInvalidGraphic is rewrapped, for example as "the sheet inside: the CRC of the IDAT
        // chunk at offset 41 is wrong"; stream errors and any others pass through unchanged.
        ThrowDamaged("the sheet inside: " + error.Message());
    }
}

}  // namespace norvaldi::cli
