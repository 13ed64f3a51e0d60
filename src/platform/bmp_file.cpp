/*
 * Reads and writes BMP files for TBitmap. Reading runs in stages: ReadLayout parses and checks the
 * headers into a BmpLayout, and CheckPixelData tests the size limit and stream length before any
 * allocation. ReadBmpFile then sets format, colour table and size in that order and reads the
 * rows. LoadFromStream reads into a separate bitmap and swaps it in only on success. Writing emits
 * a 40-byte header, 5-6-5 masks for 16-bit bitmaps, the palette and bottom-up rows. Clipboard
 * transfers carry these same BMP bytes.
 */
#include "platform/bmp_file.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/pixel_format.h"

namespace norvaldi {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;      // the header most files carry
// The header buffer is sized for the largest info header plus the masks that may follow a 40-byte
// one.
constexpr int kMaxInfoHeaderSize = 124;  // the largest header version
constexpr int kBitFieldsSize = 12;       // red, green and blue masks after a 40-byte header
constexpr std::uint32_t kCompressionRgb = 0;
constexpr std::uint32_t kCompressionBitFields = 3;
constexpr int kColorTableEntrySize = 4;  // blue, green, red, reserved

struct ChannelMasks {
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
    bool operator==(const ChannelMasks&) const = default;
};

// Masks must match one of these exactly; any other channel layout is rejected.
constexpr ChannelMasks kMasks555{0x7C00, 0x03E0, 0x001F};
constexpr ChannelMasks kMasks565{0xF800, 0x07E0, 0x001F};
constexpr ChannelMasks kMasks888{0xFF0000, 0x00FF00, 0x0000FF};

[[noreturn]] void Malformed(ErrorKind kind, std::vector<ErrorArgument> arguments = {}) {
    throw EInvalidGraphic(ErrorFacts(kind, std::move(arguments)));
}

// BMP fields are little-endian.
std::uint32_t Get32(const std::uint8_t* p) {
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Reads exactly count bytes or raises EInvalidGraphic of kind endsEarly, which names the part.
void ReadPart(TStream& stream, void* buffer, std::int64_t count, ErrorKind endsEarly) {
    // A short read of any part raises EInvalidGraphic naming that part, since Read returns the
    // count it actually read.
    if (stream.Read(buffer, count) != count) Malformed(endsEarly);
}

// What the headers say, checked.
struct BmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    TPixelFormat format = pf24bit;
    int colorCount = 0;            // colour table entries to read
    // Counted from the stream position where reading began, so a BMP embedded mid-stream works.
    std::int64_t pixelOffset = 0;  // from the start of the file
    std::int64_t tableOffset = 0;
};

TPixelFormat FormatOf(int bitCount, std::uint32_t compression, const ChannelMasks& masks) {
    // Only uncompressed and bit-field files are accepted; any other compression value raises
    // BmpCompression.
    if (compression != kCompressionRgb && compression != kCompressionBitFields)
        Malformed(ErrorKind::BmpCompression, {std::int64_t{compression}});
    const bool bitFields = compression == kCompressionBitFields;
    switch (bitCount) {
        case 1:
            if (!bitFields) return pf1bit;
            break;
        case 4:
            if (!bitFields) return pf4bit;
            break;
        case 8:
            if (!bitFields) return pf8bit;
            break;
        case 16:
            // Plain 16-bit data is 5-5-5 and loads as pf15bit. Bit fields must be exactly 5-5-5 or
            // 5-6-5; for example, masks 0xF800/0x07E0/0x001F give pf16bit.
            if (!bitFields || masks == kMasks555) return pf15bit;
            if (masks == kMasks565) return pf16bit;
            Malformed(ErrorKind::BmpBitMasks, {std::int64_t{bitCount}});
        case 24:
            if (!bitFields) return pf24bit;
            break;
        case 32:
            if (!bitFields || masks == kMasks888) return pf32bit;
            Malformed(ErrorKind::BmpBitMasks, {std::int64_t{bitCount}});
        // Any other bit count, such as 2, is rejected.
        default: Malformed(ErrorKind::BmpBitCount, {std::int64_t{bitCount}});
    }
    // Reached only through a break, that is, when bit fields are given for 1, 4, 8 or 24 bits.
    Malformed(ErrorKind::BmpBitMasksNotAllowed, {std::int64_t{bitCount}});
}

BmpLayout ReadLayout(TStream& stream) {
    std::array<std::uint8_t, kFileHeaderSize + kMaxInfoHeaderSize + kBitFieldsSize> header{};
    // First the file header and the info header's size field, so the rest can be read by the size
    // it declares.
    ReadPart(stream, header.data(), kFileHeaderSize + 4, ErrorKind::BmpHeaderEndsEarly);
    if (header[0] != 'B' || header[1] != 'M') Malformed(ErrorKind::BmpNoSignature);
    const std::uint32_t infoSize = Get32(&header[kFileHeaderSize]);
    // Declared sizes from 40 to 124 are accepted, so a 12-byte header is rejected.
    if (infoSize < kInfoHeaderSize || infoSize > kMaxInfoHeaderSize)
        Malformed(ErrorKind::BmpInfoHeaderSize, {std::int64_t{infoSize}});
    std::uint8_t* info = &header[kFileHeaderSize];
    ReadPart(stream, info + 4, infoSize - 4, ErrorKind::BmpInfoHeaderEndsEarly);
    // Masks sit at info + 40: inside headers of at least 52 bytes, or in the 12 bytes read after a
    // 40-byte one into that same spot. FormatOf reads them from one place either way.
    const auto compression = Get32(info + 16);
    std::int64_t headersEnd = kFileHeaderSize + infoSize;
    if (compression == kCompressionBitFields && infoSize == kInfoHeaderSize) {
        ReadPart(stream, info + infoSize, kBitFieldsSize, ErrorKind::BmpBitMasksEndEarly);
        headersEnd += kBitFieldsSize;
    }
    BmpLayout layout;
    const auto width = static_cast<std::int32_t>(Get32(info + 4));
    const auto height = static_cast<std::int32_t>(Get32(info + 8));
    // A negative height marks a top-down file; INT32_MIN is rejected because negating it would
    // overflow.
    if (width < 0 || height == INT32_MIN) Malformed(ErrorKind::BmpSize, {std::int64_t{width}, std::int64_t{height}});
    if (Get16(info + 12) != 1) Malformed(ErrorKind::BmpPlanes);
    const int bitCount = Get16(info + 14);
    layout.format = FormatOf(bitCount, compression, {Get32(info + 40), Get32(info + 44), Get32(info + 48)});
    layout.width = width;
    layout.height = height < 0 ? -height : height;
    layout.topDown = height < 0;
    if (bitCount <= 8) {
        // A used count of 0 means the full table. An 8-bit file with 0 reads 256 entries; a 4-bit
        // file claiming 20 is rejected.
        const std::uint32_t used = Get32(info + 32);
        const std::uint32_t most = 1u << bitCount;
        if (used > most) Malformed(ErrorKind::BmpTooManyColors, {std::int64_t{used}});
        layout.colorCount = static_cast<int>(used == 0 ? most : used);
    }
    layout.tableOffset = headersEnd;
    layout.pixelOffset = Get32(&header[10]);
    // For 8 bits with a 40-byte header and 256 colours, headersEnd is 54 and the table takes 1024
    // bytes, so pixelOffset must be at least 1078.
    if (layout.pixelOffset < headersEnd + std::int64_t{layout.colorCount} * kColorTableEntrySize)
        Malformed(ErrorKind::BmpPixelDataOverlaps, {layout.pixelOffset});
    return layout;
}

[[noreturn]] void TooLarge(const BmpLayout& layout) {
    Malformed(ErrorKind::BmpTooLarge, {std::int64_t{layout.width}, std::int64_t{layout.height}});
}

// Size checks made before anything is allocated: the limit, then whether the stream holds the
// rows. Rows times height is never formed, so no header can make it wrap.
void CheckPixelData(const BmpLayout& layout, TStream& stream, std::int64_t fileStart) {
    const std::int64_t rowBytes = RowBytes(layout.width, StoredBitCount(layout.format));
    // Comparing height against quotients never forms rowBytes * height, so no header can make the
    // product overflow.
    if (rowBytes > kMaxBitmapBytes || (rowBytes > 0 && layout.height > kMaxBitmapBytes / rowBytes)) TooLarge(layout);
    // Bytes from the pixel offset to the end of the stream; negative when the offset lies past the
    // end.
    const std::int64_t available = stream.Size() - fileStart - layout.pixelOffset;
    if (available < 0 || (rowBytes > 0 && layout.height > available / rowBytes))
        Malformed(ErrorKind::BmpPixelDataEndsEarly);
}

HPALETTE ReadColorTable(TStream& stream, int count) {
    std::vector<std::uint8_t> table(static_cast<std::size_t>(count) * kColorTableEntrySize);
    ReadPart(stream, table.data(), static_cast<std::int64_t>(table.size()), ErrorKind::BmpColorTableEndsEarly);
    std::vector<TPaletteEntry> entries(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::uint8_t* bgr = &table[i * kColorTableEntrySize];
        // The table stores blue, green, red, reserved; the palette entry takes red, green, blue.
        entries[i] = {bgr[2], bgr[1], bgr[0], 0};
    }
    return CreatePalette(entries.data(), count);
}

void ReadRows(TStream& stream, const BmpLayout& layout, TBitmap& bitmap) {
    // An empty bitmap has no rows, and ScanLine would raise for any of them.
    if (bitmap.Empty()) return;
    for (int i = 0; i < layout.height; ++i) {
        // A bottom-up file stores the bottom row first.
        const int row = layout.topDown ? i : layout.height - 1 - i;
        // Whole rows including padding are read, since both BMP and the bitmap pad rows to 4
        // bytes.
        ReadPart(stream, bitmap.ScanLine(row), bitmap.LineSize(), ErrorKind::BmpPixelDataEndsEarly);
    }
}

std::vector<std::uint8_t> Headers(const TBitmap& bitmap, const HPALETTE& colorTable, int colorCount) {
    const int bitCount = StoredBitCount(bitmap.PixelFormat());
    // Only pf16bit is written with bit fields; pf15bit is written as plain 16 bits, which readers
    // take as 5-5-5.
    const bool bitFields = bitCount == 16;
    const auto pixelBytes = static_cast<std::uint32_t>(RowBytes(bitmap.Width(), bitCount) * bitmap.Height());
    const auto offset = static_cast<std::uint32_t>(
        kFileHeaderSize + kInfoHeaderSize + (bitFields ? kBitFieldsSize : 0) + colorCount * kColorTableEntrySize);
    std::vector<std::uint8_t> out{'B', 'M'};
    Put32(out, offset + pixelBytes);
    Put32(out, 0);  // reserved
    Put32(out, offset);
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(bitmap.Width()));
    Put32(out, static_cast<std::uint32_t>(bitmap.Height()));  // positive: rows bottom-up
    Put16(out, 1);                                            // planes
    Put16(out, static_cast<std::uint16_t>(bitCount == 15 ? 16 : bitCount));
    Put32(out, bitFields ? kCompressionBitFields : kCompressionRgb);
    Put32(out, pixelBytes);
    Put32(out, 0);  // horizontal resolution: unknown
    Put32(out, 0);  // vertical resolution: unknown
    Put32(out, static_cast<std::uint32_t>(colorCount));
    Put32(out, 0);  // all colours important
    if (bitFields)
        for (std::uint32_t mask : {kMasks565.red, kMasks565.green, kMasks565.blue}) Put32(out, mask);
    // colorCount is limited by WriteBmpFile to the palette's size, so the index stays inside
    // Entries().
    for (int i = 0; i < colorCount; ++i) {
        const TPaletteEntry& entry = colorTable->Entries()[static_cast<std::size_t>(i)];
        out.insert(out.end(), {entry.peBlue, entry.peGreen, entry.peRed, 0});
    }
    return out;
}

}  // namespace

void ReadBmpFile(TStream& stream, TBitmap& bitmap) {
    const std::int64_t fileStart = stream.Position();
    const BmpLayout layout = ReadLayout(stream);
    CheckPixelData(layout, stream, fileStart);
    // The target is a new empty bitmap, so SetPixelFormat only relabels and the palette is in
    // place before SetSize allocates zeroed rows.
    bitmap.SetPixelFormat(layout.format);
    // The position is set explicitly rather than relying on where header reading stopped.
    stream.SetPosition(fileStart + layout.tableOffset);
    if (layout.colorCount > 0) bitmap.SetPalette(ReadColorTable(stream, layout.colorCount));
    try {
        bitmap.SetSize(layout.width, layout.height);
    } catch (const EOutOfResources&) {
        // The bitmap may hold less than the checks above let through; the file is still too large.
        TooLarge(layout);
    }
    // Any gap between the colour table and the pixels is skipped.
    stream.SetPosition(fileStart + layout.pixelOffset);
    ReadRows(stream, layout, bitmap);
}

void WriteBmpFile(TStream& stream, const TBitmap& bitmap) {
    const int bitCount = StoredBitCount(bitmap.PixelFormat());
    const HPALETTE palette = bitmap.Palette();
    // Non-palette formats write no table, and a palette larger than the format can index is cut to
    // 1 << bitCount entries.
    const int colorCount = IsPaletteBitCount(bitCount) && palette
                               ? std::min(static_cast<int>(palette->Entries().size()), 1 << bitCount)
                               : 0;
    const std::vector<std::uint8_t> headers = Headers(bitmap, palette, colorCount);
    stream.WriteBuffer(headers.data(), static_cast<std::int64_t>(headers.size()));
    if (bitmap.Empty()) return;
    for (int row = bitmap.Height() - 1; row >= 0; --row) stream.WriteBuffer(bitmap.ScanLine(row), bitmap.LineSize());
}

}  // namespace norvaldi

namespace norvaldi {

void TBitmap::LoadFromStream(TStream& stream) {
    // Reading into a separate bitmap and swapping only after success leaves this one unchanged on
    // any failure; stream read errors become EInvalidGraphic.
    TBitmap loaded;
    try {
        ReadBmpFile(stream, loaded);
    } catch (const EReadError&) {
        throw EInvalidGraphic(ErrorFacts(ErrorKind::BmpUnreadable));
    }
    image_.swap(loaded.image_);
    Changed();
}

void TBitmap::SaveToStream(TStream& stream) const { WriteBmpFile(stream, *this); }

void TBitmap::LoadFromClipboardFormat(TClipboardFormat format, const std::vector<std::uint8_t>& data,
                                      HPALETTE palette) {
    if (format != CF_BITMAP) throw EInvalidGraphic(ErrorFacts(ErrorKind::UnsupportedClipboardFormat));
    TMemoryStream stream;
    // The data is copied into a memory stream and rewound, so the load starts at the BMP's first
    // byte.
    stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
    stream.SetPosition(0);
    LoadFromStream(stream);
    // A palette passed with the data replaces the colour table read from the file.
    if (palette) SetPalette(std::move(palette));
}

void TBitmap::SaveToClipboardFormat(TClipboardFormat& format, std::vector<std::uint8_t>& data,
                                    HPALETTE& palette) const {
    TMemoryStream stream;
    SaveToStream(stream);
    format = CF_BITMAP;
    data.assign(stream.Memory(), stream.Memory() + stream.Size());
    palette = Palette();
}

}  // namespace norvaldi
