// Feeds arbitrary bytes to the tag rewriter. The first byte chooses how it runs: the kind
// (low four bits, modulo the number of kinds), the Copyright answer (bit 4) and after how many
// chunks a stop is requested (bits 5 to 7; 0 never). The rest is the file.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/byte_order.h"
#include "platform/stream.h"
#include "png/chunks/chunks.h"
#include "tagger/tag_rewriter.h"

namespace {

using namespace norvaldi;

struct RunSettings {
    std::uint8_t kind;
    bool copyright;
    int stopAfterChunks;  // 0: never
};

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

std::uint8_t Rewrite(const std::uint8_t* data, std::size_t size, const RunSettings& settings, TMemoryStream& output) {
    int chunks = 0;
    ConvertHooks hooks{[&] { return settings.copyright; },
                       [&] { return settings.stopAfterChunks != 0 && chunks >= settings.stopAfterChunks; },
                       [&] { ++chunks; }};
    return RewriteTags({data, size}, output, settings.kind, hooks);
}

// A rewritten file is the signature and complete chunks with correct CRCs up to its very end,
// and its only text chunks are the ones inserted after each IHDR. Walked here by hand, with
// zlib's CRC, so that the check does not rest on the code under test.
void RequireWellFormed(TMemoryStream& output, const RunSettings& settings, std::uint8_t result) {
    const std::uint8_t* bytes = output.Memory();
    auto size = static_cast<std::size_t>(output.Size());
    Require(size >= 8 && std::memcmp(bytes, kPNGSignature.data(), 8) == 0);
    std::size_t headers = 0, texts = 0;
    std::size_t at = 8;
    while (at < size) {
        Require(size - at >= 12);
        std::uint32_t length = ReadMDword(bytes + at);
        Require(length <= kPngChunkLengthLimit && length <= size - at - 12);
        const std::uint8_t* type = bytes + at + 4;
        std::size_t typeAndData = length + 4;
        Require(crc32_z(0, type, typeAndData) == ReadMDword(type + typeAndData));
        headers += std::memcmp(type, "IHDR", 4) == 0;
        texts += std::memcmp(type, "tEXt", 4) == 0;
        at += 12 + length;
    }
    bool description = result >= kKindA3012CA && result <= kKindStamp;
    Require(texts == headers * (std::size_t{description} + std::size_t{settings.copyright} + 1));
}

bool ResultFits(std::uint8_t result, const RunSettings& settings) {
    if (result == kResultStopped) return settings.stopAfterChunks != 0;
    if (result >= kResultCannotOpen) return result != kResultCannotOpen && result <= kResultEndsInsideChunk;
    if (settings.kind != kKindAuto) return result == settings.kind;
    return result == kKindAuto || result == kKindA3012CA || result == kKindA5406CA || result == kKindFrame ||
           result == kKindStamp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    RunSettings settings{static_cast<std::uint8_t>((data[0] & 0x0F) % kKindCount), (data[0] & 0x10) != 0, data[0] >> 5};
    TMemoryStream output;
    std::uint8_t result = Rewrite(data + 1, size - 1, settings, output);
    Require(ResultFits(result, settings));
    if (result >= kResultCannotOpen) return 0;
    RequireWellFormed(output, settings, result);

    // Converting the rewritten file again changes nothing.
    TMemoryStream again;
    RunSettings once{settings.kind, settings.copyright, 0};
    Require(Rewrite(output.Memory(), static_cast<std::size_t>(output.Size()), once, again) == result);
    Require(again.Size() == output.Size() &&
            std::memcmp(again.Memory(), output.Memory(), static_cast<std::size_t>(output.Size())) == 0);
    return 0;
}
