#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "support/png_chunks.h"

namespace norvaldi::testing {

// .sli files built byte by byte in the test, independently of the writer.

inline constexpr std::size_t kIconSheetSize = 1234;

// A 480 x 258 sheet of exactly 1,234 bytes: header, image data, end.
inline Bytes IconSheetPng() {
    constexpr std::size_t kChunksAroundData = 8 + 25 + 12 + 12;  // signature, IHDR, IDAT framing, IEND
    return Png({Ihdr(480, 258), Idat(kIconSheetSize - kChunksAroundData), Iend()});
}

// icon.sli holding IconSheetPng(), all 1,326 bytes of it.
inline Bytes IconSliFile() {
    return Concat({
        BytesOf("SANYO-DLDATA"),
        {0x00, 0x00, 0x00, 0x14},
        BytesOf("DLDH"),
        {0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        BytesOf("Qemo software"),
        {0x00, 0x00, 0x00},
        {0x00, 0x00, 0x00, 0x0C},
        BytesOf("TITL"),
        BytesOf("icon"),
        {0x00, 0x00, 0x00, 0x18},
        BytesOf("DLIH"),
        BytesOf("SANYO-ICD001"),
        {0x02, 0x01},
        {0x00, 0x00},
        {0x00, 0x00, 0x04, 0xDA},
        BytesOf("DLID"),
        IconSheetPng(),
    });
}

// An .sli file laid out byte by byte around png, with the title's bytes and the arrangement
// bytes: the file a writer must give for them. dlihLength, where given, replaces the DLIH
// block's length, for readers that must refuse it.
inline Bytes SliFile(const Bytes& title, std::uint8_t first, std::uint8_t second, const Bytes& png,
                     std::optional<std::uint32_t> dlihLength = std::nullopt) {
    const Bytes icon = IconSliFile();
    const Bytes header(icon.begin(), icon.begin() + 48);
    return Concat({header,
                   BigEndian32(static_cast<std::uint32_t>(title.size() + 8)),
                   BytesOf("TITL"),
                   title,
                   BigEndian32(dlihLength.value_or(24)),
                   BytesOf("DLIH"),
                   BytesOf("SANYO-ICD001"),
                   {first, second, 0, 0},
                   BigEndian32(static_cast<std::uint32_t>(png.size() + 8)),
                   BytesOf("DLID"),
                   png});
}

inline Bytes SliFile(std::string_view title, std::uint8_t first, std::uint8_t second, const Bytes& png,
                     std::optional<std::uint32_t> dlihLength = std::nullopt) {
    return SliFile(BytesOf(title), first, second, png, dlihLength);
}

// "アイコン" in Shift-JIS.
inline const Bytes kIconTitleShiftJis = {0x83, 0x41, 0x83, 0x43, 0x83, 0x52, 0x83, 0x93};

}  // namespace norvaldi::testing
