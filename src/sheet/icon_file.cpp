#include "sheet/icon_file.h"

#include <cstdint>
#include <span>

#include "platform/stream.h"
#include "png/png_chunks.h"
#include "png/zyl_png.h"
#include "sli/sli_reader.h"

namespace norvaldi {

bool LoadIconFile(TZYLPNG& png, TMemoryStream& file) {
    const std::span<const std::uint8_t> bytes = file.Bytes();
    if (HasSliMagic(bytes)) {
        file.SetPosition(static_cast<std::int64_t>(FindEmbeddedPng(bytes)));
    } else if (HasPngSignature(bytes)) {
        file.SetPosition(0);
    } else {
        return false;
    }
    png.LoadFromStream(file);
    return true;
}

bool LoadIconFile(TZYLPNG& png, const std::string& fileName) {
    TMemoryStream file;
    file.LoadFromFile(fileName);
    const std::span<const std::uint8_t> bytes = file.Bytes();
    if (HasSliMagic(bytes) || !HasPngSignature(bytes)) return LoadIconFile(png, file);
    png.LoadFromFile(fileName);
    return true;
}

}  // namespace norvaldi
