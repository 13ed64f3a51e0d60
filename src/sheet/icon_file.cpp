/*
 * Opens an icon file for the PNG reader. The first bytes are tested for the .sli magic, then for
 * the PNG signature. The stream is moved to the PNG's first byte, inside the .sli container or at
 * the very start, and the reader decodes from there.
 */
#include "sheet/icon_file.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

#include "platform/stream.h"
#include "png/chunks/chunks.h"
#include "png/image.h"
#include "sli/sli_reader.h"

namespace norvaldi {

namespace {

// A pipe or a device holds no icon file, and reading one would wait for a writer or never end.
bool IsPipeOrDevice(const std::string& fileName) {
    using std::filesystem::file_type;
    // Passing the error code keeps status from throwing; a missing or unreadable path reports a
    // type that is none of these, so the load goes ahead and fails on its own.
    std::error_code unknown;
    const file_type type = std::filesystem::status(fileName, unknown).type();
    return type == file_type::fifo || type == file_type::character || type == file_type::block ||
           type == file_type::socket;
}

}  // namespace

bool LoadIconFile(TZYLPNG& png, TMemoryStream& file) {
    const std::span<const std::uint8_t> bytes = file.Bytes();
    if (HasSliMagic(bytes)) {
        file.SetPosition(static_cast<std::int64_t>(FindEmbeddedPng(bytes)));
    } else if (HasPngSignature(bytes)) {
        file.SetPosition(0);
    } else {
        // Nothing has been read into png on this path.
        return false;
    }
    png.LoadFromStream(file);
    return true;
}

bool LoadIconFile(TZYLPNG& png, const std::string& fileName) {
    if (IsPipeOrDevice(fileName)) return false;
    TMemoryStream file;
    file.LoadFromFile(fileName);
    return LoadIconFile(png, file);
}

}  // namespace norvaldi
