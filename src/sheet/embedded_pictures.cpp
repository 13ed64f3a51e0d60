/*
 * Turns each BMP byte array compiled into the program into a bitmap by writing it to a memory
 * stream, rewinding, and letting the bitmap read it as a file.
 */
#include "sheet/embedded_pictures.h"

#include <cstdint>
#include <span>

namespace norvaldi {

namespace {

// The BMP files of src/sheet/pictures, as byte arrays.
#include "sheet/picture_bytes.inc"

void LoadBmpBytes(TBitmap& bitmap, std::span<const unsigned char> bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // Writing leaves the position after the bytes, so the load must start again from the first
    // byte.
    stream.SetPosition(0);
    bitmap.LoadFromStream(stream);
}

}  // namespace

void LoadStandardScreen(TBitmap& bitmap) { LoadBmpBytes(bitmap, k_standard_bmp); }

void LoadAbstractScreen(TBitmap& bitmap) { LoadBmpBytes(bitmap, k_abstract_bmp); }

void LoadCursorFrame(TBitmap& bitmap) { LoadBmpBytes(bitmap, k_cursor_bmp); }

}  // namespace norvaldi
