#include "sli/sli_reader.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/byte_order.h"
#include "png/chunks/chunks.h"

namespace norvaldi {

namespace {

constexpr std::size_t kLengthFieldSize = 4;
// The TITL and DLIH blocks; the DLID block's own length is not trusted (the PNG finds its end).
constexpr int kFollowedLengths = 2;

[[noreturn]] void ThrowDamaged(SliDamage damage, const std::string& what, std::uint64_t length = 0,
                               std::uint64_t offset = 0) {
    throw ESliFileError(damage, "damaged .sli file: " + what, length, offset);
}

// The magic and the fixed header before the TITL block.
void CheckFixedHeader(std::span<const std::uint8_t> file) {
    if (!HasSliMagic(file)) {
        throw ESliFileError(SliDamage::NoMagic,
                            "not an .sli file: it does not start with \"" + std::string(kSliMagic) + "\"");
    }
    if (file.size() < kSliTitleBlockOffset) ThrowDamaged(SliDamage::EndsInHeader, "the file ends inside its header");
}

// The position the block length at position leads to.
std::size_t FollowBlockLength(std::span<const std::uint8_t> file, std::size_t position) {
    if (file.size() - position < kLengthFieldSize) {
        ThrowDamaged(SliDamage::EndsInBlockLength,
                     "the file ends inside the block length at offset " + std::to_string(position), 0, position);
    }
    std::uint32_t length = ReadMDword(file.data() + position);
    // Compared against what is left, so a huge length cannot wrap the sum around.
    if (length > file.size() - position) {
        ThrowDamaged(SliDamage::LengthOutside,
                     "the block length " + std::to_string(length) + " at offset " + std::to_string(position) +
                         " points outside the file",
                     length, position);
    }
    return position + length;
}

// The length of the PNG at the start of png through its IEND chunk; all of png when no whole
// IEND chunk is reached before the chunks run off the end.
std::size_t LengthThroughIend(std::span<const std::uint8_t> png) {
    PngChunkWalker walker(png);
    while (std::optional<PngChunk> chunk = walker.Next()) {
        if (chunk->type == kIEND && chunk->storedCrc) return chunk->End();
    }
    return png.size();
}

}  // namespace

bool HasSliMagic(std::span<const std::uint8_t> file) {
    return file.size() >= kSliMagic.size() && std::equal(kSliMagic.begin(), kSliMagic.end(), file.begin());
}

std::size_t FindEmbeddedPng(std::span<const std::uint8_t> file) {
    CheckFixedHeader(file);
    std::size_t position = kSliTitleBlockOffset;
    for (int followed = 0; followed < kFollowedLengths; ++followed) position = FollowBlockLength(file, position);
    if (file.size() - position <= kSliBlockHeaderSize) {
        ThrowDamaged(SliDamage::NoSheet, "no PNG follows the DLID block header");
    }
    return position + kSliBlockHeaderSize;
}

SliHeader ReadSliHeader(std::span<const std::uint8_t> file) {
    CheckFixedHeader(file);
    const std::size_t titleEnd = FollowBlockLength(file, kSliTitleBlockOffset);
    if (titleEnd - kSliTitleBlockOffset < kSliBlockHeaderSize) {
        const std::size_t length = titleEnd - kSliTitleBlockOffset;
        ThrowDamaged(SliDamage::ShortTitleBlock,
                     "the TITL block length " + std::to_string(length) + " is shorter than its block header", length,
                     kSliTitleBlockOffset);
    }
    const std::size_t arrangementAt = titleEnd + kSliBlockHeaderSize + kSliIconDataKind.size();
    if (file.size() < arrangementAt + 2) {
        ThrowDamaged(SliDamage::EndsBeforeArrangement, "the file ends before the DLIH block's arrangement bytes");
    }
    const auto title = file.begin() + static_cast<std::ptrdiff_t>(kSliTitleBlockOffset + kSliBlockHeaderSize);
    return {std::string(title, file.begin() + static_cast<std::ptrdiff_t>(titleEnd)),
            {file[arrangementAt], file[arrangementAt + 1]}};
}

std::span<const std::uint8_t> EmbeddedPngBytes(std::span<const std::uint8_t> file) {
    std::span<const std::uint8_t> rest = file.subspan(FindEmbeddedPng(file));
    return rest.first(LengthThroughIend(rest));
}

}  // namespace norvaldi
