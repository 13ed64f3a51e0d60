#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/exceptions.h"

namespace norvaldi {

// The A5503SA icon download file (".sli"): a 12-byte magic, then tagged blocks, each a 4-byte
// big-endian length (counting the length field and the tag too), a 4-byte tag and the data.
//
//   0       magic "SANYO-DLDATA"
//   12      DLDH block, 20 bytes: 16-bit 4, 16-bit 0, 8 reserved zero bytes
//   32      the maker name, untagged, zero-padded to 16 bytes
//   48      TITL block: the title, Shift-JIS, no terminator, maybe empty
//   56 + T  DLIH block, 24 bytes: icon data kind, two arrangement bytes, 16-bit 0
//   80 + T  DLID block: the PNG file, byte for byte
//
// The file ends with the PNG's last byte; nothing is padded, aligned or checksummed.

// The extension of .sli file names, as written; names are compared in any case (HasExtension).
constexpr std::string_view kSliExtension = ".sli";
constexpr std::string_view kSliMagic = "SANYO-DLDATA";
constexpr std::string_view kSliTagDldh = "DLDH";
constexpr std::string_view kSliTagTitl = "TITL";
constexpr std::string_view kSliTagDlih = "DLIH";
constexpr std::string_view kSliTagDlid = "DLID";
constexpr std::string_view kSliMakerName = "Qemo software";
constexpr std::string_view kSliIconDataKind = "SANYO-ICD001";

constexpr std::size_t kSliBlockHeaderSize = 8;  // length and tag
constexpr std::uint16_t kSliDldhFirstValue = 4;
constexpr std::size_t kSliDldhReservedSize = 8;
constexpr std::size_t kSliDldhDataSize = 2 + 2 + kSliDldhReservedSize;
constexpr std::size_t kSliMakerFieldSize = 16;
constexpr std::size_t kSliDlihDataSize = kSliIconDataKind.size() + 2 + 2;
// Where the TITL block starts; everything before it is the same in every file written.
constexpr std::size_t kSliTitleBlockOffset =
    kSliMagic.size() + kSliBlockHeaderSize + kSliDldhDataSize + kSliMakerFieldSize;
// The largest block data: its length field must hold the data size plus the block header.
constexpr std::size_t kSliMaxBlockDataSize = 0xFFFFFFFFu - kSliBlockHeaderSize;

static_assert(kSliMagic.size() == 12 && kSliTitleBlockOffset == 48);
static_assert(kSliBlockHeaderSize + kSliDldhDataSize == 20 && kSliBlockHeaderSize + kSliDlihDataSize == 24);
static_assert(kSliMakerName.size() <= kSliMakerFieldSize);

// What keeps a file from being read as an .sli file.
enum class SliDamage : std::uint8_t {
    NoMagic,                // it does not start with the magic
    EndsInHeader,           // it ends before the TITL block
    EndsInBlockLength,      // it ends inside the block length at an offset
    LengthOutside,          // a block length leads outside the file
    NoSheet,                // nothing follows the DLID block header
    ShortTitleBlock,        // the TITL block length is shorter than the block header
    EndsBeforeArrangement,  // it ends before the DLIH block's arrangement bytes
};

// A file that is not a readable .sli file. what() says why in English, for the command line;
// a window words it in the reader's language from the damage and its numbers.
class ESliFileError : public EInvalidGraphic {
public:
    ESliFileError(SliDamage damage, std::string english, std::uint64_t length = 0, std::uint64_t offset = 0)
        : EInvalidGraphic(std::move(english)), damage_(damage), length_(length), offset_(offset) {}

    SliDamage Damage() const noexcept { return damage_; }
    // The block length concerned, and the offset of its field, where the damage has them.
    std::uint64_t Length() const noexcept { return length_; }
    std::uint64_t Offset() const noexcept { return offset_; }

private:
    SliDamage damage_;
    std::uint64_t length_;
    std::uint64_t offset_;
};

// The two DLIH bytes that tell the handset how the icons lie on the sheet.
struct SliArrangement {
    std::uint8_t first;
    std::uint8_t second;
    friend constexpr bool operator==(const SliArrangement&, const SliArrangement&) = default;
};

struct SliSheetLayout {
    std::uint32_t width;
    std::uint32_t height;
    SliArrangement arrangement;
    std::string_view icons;  // what the sheet holds, for messages
};

// The only sheet sizes the handset takes.
constexpr std::array<SliSheetLayout, 3> kSliSheetLayouts = {{
    {320, 86, {1, 0}, "one icon, normal and selected"},
    {480, 172, {2, 2}, "five icons in a cross"},
    {480, 258, {2, 1}, "nine icons in a 3 x 3 grid"},
}};

// The arrangement bytes of a sheet of this pixel size; nothing for any other size.
constexpr std::optional<SliArrangement> ArrangementForSheetSize(std::uint32_t width, std::uint32_t height) {
    for (const SliSheetLayout& layout : kSliSheetLayouts) {
        if (layout.width == width && layout.height == height) return layout.arrangement;
    }
    return std::nullopt;
}

}  // namespace norvaldi
