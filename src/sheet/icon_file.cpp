#include "sheet/icon_file.h"

#include <cstdint>
#include <span>

#include "platform/stream.h"
#include "png/png_chunks.h"
#include "png/zyl_png.h"
#include "sli/sli_reader.h"

namespace norvaldi {

bool LoadIconFile(TZYLPNG& png, const std::string& fileName) {
    TMemoryStream file;
    file.LoadFromFile(fileName);
    const std::span<const std::uint8_t> bytes = file.Bytes();
    if (HasSliMagic(bytes)) {
        file.SetPosition(static_cast<std::int64_t>(FindEmbeddedPng(bytes)));
        png.LoadFromStream(file);
        return true;
    }
    if (!HasPngSignature(bytes)) return false;
    png.LoadFromFile(fileName);
    return true;
}

}  // namespace norvaldi
