// Feeds arbitrary bytes to the .sli reader as a whole file: finding the embedded PNG and its
// end. A PNG that is found is packed again under the raw title bytes of the input and must
// come out of the new file unchanged.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stream.h"
#include "platform/text_encoding.h"
#include "sli/sli_reader.h"
#include "sli/sli_writer.h"

namespace {

using namespace norvaldi;

constexpr std::size_t kTitleOffset = 56;
constexpr std::size_t kMaxTitleSize = 64;
// Where a written file's PNG starts, before its title: header, the TITL, DLIH and DLID block
// headers and the DLIH data.
constexpr std::size_t kWrittenPngOffsetWithoutTitle = kSliTitleBlockOffset + 3 * kSliBlockHeaderSize + kSliDlihDataSize;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// The bytes where a title would be, passed through both conversions so that they see
// arbitrary text too.
std::string TitleOf(std::span<const std::uint8_t> file) {
    std::size_t start = std::min(file.size(), kTitleOffset);
    std::size_t size = std::min(file.size() - start, kMaxTitleSize);
    std::string raw(reinterpret_cast<const char*>(file.data() + start), size);
    return Utf8ToShiftJis(ShiftJisToUtf8(raw));
}

// The PNG lies inside the file after its header, and ends at the file's end or after a chunk
// of type IEND (which may carry data, so only its presence is checked).
void RequireInside(std::span<const std::uint8_t> file, std::size_t offset, std::span<const std::uint8_t> png) {
    Require(offset > kSliTitleBlockOffset && offset < file.size());
    Require(png.data() == file.data() + offset && png.size() >= 1 && png.size() <= file.size() - offset);
    bool endsAtFileEnd = png.size() == file.size() - offset;
    constexpr std::string_view kIend = "IEND";
    Require(endsAtFileEnd || std::search(png.begin(), png.end(), kIend.begin(), kIend.end()) != png.end());
}

void RequireRepackedAlike(std::span<const std::uint8_t> file, std::span<const std::uint8_t> png) {
    std::string title = TitleOf(file);
    TMemoryStream repacked;
    WriteSliFile(repacked, title, {2, 1}, png);
    std::span<const std::uint8_t> again(repacked.Memory(), static_cast<std::size_t>(repacked.Size()));
    Require(FindEmbeddedPng(again) == kWrittenPngOffsetWithoutTitle + title.size());
    std::span<const std::uint8_t> pngAgain = EmbeddedPngBytes(again);
    Require(std::equal(png.begin(), png.end(), pngAgain.begin(), pngAgain.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of the exact size, so that any read past the end is caught.
    std::vector<std::uint8_t> copy(data, data + size);
    std::span<const std::uint8_t> file(copy);
    std::size_t offset = 0;
    try {
        offset = FindEmbeddedPng(file);
    } catch (const ESliFileError&) {
        return 0;
    }
    Require(HasSliMagic(file));
    std::span<const std::uint8_t> png = EmbeddedPngBytes(file);
    RequireInside(file, offset, png);
    RequireRepackedAlike(file, png);
    return 0;
}
