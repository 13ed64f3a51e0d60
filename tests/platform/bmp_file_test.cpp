/*
 * Tests the BMP reader and writer of TBitmap through memory streams and files. BmpBytes lays out
 * headers field by field from a BmpFields record, and Bmp first applies a lambda to the default 2
 * × 2, 24-bit record. LoadBytes and SaveBytes move bytes through a TMemoryStream. Round-trip tests
 * check that pixels, palettes and row bytes come back, and header tests read fields at fixed
 * offsets. The malformed-file table checks each EInvalidGraphic's ErrorKind and that a failed load
 * leaves the target bitmap and its OnChange count untouched; the edge-size table checks empty
 * loads and message text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/bitmap_fixtures.h"
#include "platform/error_text.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using testing::Bytes;
using testing::DistinctPalette;
using testing::FillPattern;
using testing::MakeBitmap;
using testing::PixelsOf;

// The fields of a BMP file, built by hand so that the reader is not checked against the writer.
struct BmpFields {
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    // With 0 the reader assumes the full table for the bit count, as the "colour table cut" case
    // shows: 8 bits then implies 256 entries, 1024 bytes.
    std::uint32_t colorsUsed = 0;
    // Only the size field is set from this; BmpBytes always writes at least the 40 standard bytes,
    // so a smaller value such as 12 makes the field disagree with the layout.
    std::uint32_t infoSize = 40;
    std::uint16_t planes = 1;
    std::vector<std::uint32_t> masks;  // after a 40-byte header, or inside a longer one
    Bytes colorTable;
    Bytes pixels = Bytes(16, 0);               // 2 x 2 pixels of 24 bits
    std::optional<std::uint32_t> pixelOffset;  // default: right after the colour table
};

// Appends the low size bytes of value, least significant first: Put(out, 0x1234, 2) appends 0x34
// then 0x12, and any higher bytes are dropped.
void Put(Bytes& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Writes the 14-byte file header, then the info header, colour table and pixels; both resolution
// fields are 2835 pixels per metre, and the final zero is the important-colours count.
Bytes BmpBytes(const BmpFields& f) {
    Bytes info;
    Put(info, f.infoSize, 4);
    Put(info, static_cast<std::uint32_t>(f.width), 4);
    Put(info, static_cast<std::uint32_t>(f.height), 4);
    Put(info, f.planes, 2);
    Put(info, f.bitCount, 2);
    Put(info, f.compression, 4);
    // The image-size field follows pixels.size(), not width, height or bit count, so tests can
    // supply short or empty pixel data.
    Put(info, static_cast<std::uint32_t>(f.pixels.size()), 4);
    Put(info, 2835, 4);
    Put(info, 2835, 4);
    Put(info, f.colorsUsed, 4);
    Put(info, 0, 4);
    // Masks follow the 40 standard bytes; for a larger infoSize the resize below pads with zeros
    // after them, so they sit inside the header rather than after it.
    for (std::uint32_t mask : f.masks) Put(info, mask, 4);
    if (f.infoSize > 40) info.resize(f.infoSize, 0);
    // Default pixel offset is the file header plus the header and table as written: for the
    // defaults 14 + 40 + 0 = 54.
    const auto offset = static_cast<std::uint32_t>(14 + info.size() + f.colorTable.size());
    Bytes out{'B', 'M'};
    // The file-size field uses the computed offset even when pixelOffset overrides the stored one,
    // so it matches the bytes actually written.
    Put(out, static_cast<std::uint32_t>(offset + f.pixels.size()), 4);
    Put(out, 0, 4);
    Put(out, f.pixelOffset.value_or(offset), 4);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), f.colorTable.begin(), f.colorTable.end());
    out.insert(out.end(), f.pixels.begin(), f.pixels.end());
    return out;
}

// A BMP file of the default fields as changed by change.
Bytes Bmp(const std::function<void(BmpFields&)>& change) {
    BmpFields fields;
    change(fields);
    return BmpBytes(fields);
}

// WriteBuffer leaves the position at the end, so it is reset to 0 for the load to begin at the
// "BM" signature.
void LoadBytes(TBitmap& bitmap, const Bytes& bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
    bitmap.LoadFromStream(stream);
}

// Copies the Size() bytes of the stream's memory into a vector.
Bytes SaveBytes(const TBitmap& bitmap) {
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

struct RoundTripCase {
    TPixelFormat format;
    int paletteSize;  // 0: the format's own palette, if any
    TPixelFormat loadedFormat;
};

// pfDevice comes back as pf24bit and pfCustom as pf15bit; palette sizes 5 and 40 are shorter than
// their bit counts allow.
const RoundTripCase kRoundTrips[] = {
    {pf1bit, 2, pf1bit},   {pf1bit, 0, pf1bit},   {pf4bit, 16, pf4bit},   {pf4bit, 5, pf4bit},
    {pf8bit, 256, pf8bit}, {pf8bit, 40, pf8bit},  {pf15bit, 0, pf15bit},  {pf16bit, 0, pf16bit},
    {pf24bit, 0, pf24bit}, {pf32bit, 0, pf32bit}, {pfDevice, 0, pf24bit}, {pfCustom, 0, pf15bit},
};

// Width 7 gives rows that are not a multiple of 4 bytes in several formats (24 bits: 21 bytes, 8
// bits: 7), so comparing ScanLine bytes up to LineSize checks row layout as well as the colours
// PixelsOf returns.
TEST(BmpFile, EveryFormatRoundTripsWithItsPalette) {
    for (const RoundTripCase& c : kRoundTrips) {
        TBitmap bitmap;
        MakeBitmap(bitmap, c.format, 7, 3, c.paletteSize > 0 ? DistinctPalette(c.paletteSize) : nullptr);
        FillPattern(bitmap);
        TBitmap loaded;
        LoadBytes(loaded, SaveBytes(bitmap));
        EXPECT_EQ(loaded.PixelFormat(), c.loadedFormat) << c.format;
        EXPECT_EQ(loaded.Width(), 7);
        EXPECT_EQ(loaded.Height(), 3);
        // Palette lengths are compared only when the source has a palette; entry colours are
        // covered by the pixel comparison.
        if (bitmap.Palette()) {
            ASSERT_NE(loaded.Palette(), nullptr);
            EXPECT_EQ(loaded.Palette()->Entries().size(), bitmap.Palette()->Entries().size());
        }
        EXPECT_EQ(PixelsOf(loaded), PixelsOf(bitmap)) << c.format << " with " << c.paletteSize;
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(Bytes(loaded.ScanLine(y), loaded.ScanLine(y) + loaded.LineSize()),
                      Bytes(bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.LineSize()));
    }
}

// A name never written must raise EFOpenError, not EInvalidGraphic.
TEST(BmpFile, FilesRoundTripThroughTheFileSystem) {
    testing::TempDir dir;
    TBitmap bitmap;
    MakeBitmap(bitmap, pf4bit, 9, 5, DistinctPalette(12));
    FillPattern(bitmap);
    bitmap.SaveToFile(dir.File("a.bmp"));
    TBitmap loaded;
    loaded.LoadFromFile(dir.File("a.bmp"));
    EXPECT_EQ(PixelsOf(loaded), PixelsOf(bitmap));
    EXPECT_THROW(loaded.LoadFromFile(dir.File("missing.bmp")), EFOpenError);
}

// Expected pixel offsets are 14 + 40 plus 4 bytes per palette entry (2, 16 or 256), or plus 12
// mask bytes for pf16bit, the only format written with compression 3; pf15bit is also 16 bits but
// plain.
TEST(BmpFile, WritesTheHeadersItsFormsNeed) {
    struct Case {
        TPixelFormat format;
        std::uint16_t bitCount;
        std::uint32_t compression;
        std::uint32_t colorsUsed;
        std::uint32_t pixelOffset;
    };
    const Case cases[] = {
        {pf1bit, 1, 0, 2, 14 + 40 + 8}, {pf4bit, 4, 0, 16, 14 + 40 + 64},  {pf8bit, 8, 0, 256, 14 + 40 + 1024},
        {pf15bit, 16, 0, 0, 14 + 40},   {pf16bit, 16, 3, 0, 14 + 40 + 12}, {pf24bit, 24, 0, 0, 14 + 40},
        {pf32bit, 32, 0, 0, 14 + 40},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        MakeBitmap(bitmap, c.format, 3, 2);
        const Bytes bytes = SaveBytes(bitmap);
        // Decodes size little-endian bytes starting at at, folding in the most significant first;
        // bytes.at throws if the file is shorter than the field.
        auto get = [&](std::size_t at, int size) {
            std::uint32_t value = 0;
            for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
            return value;
        };
        EXPECT_EQ(get(2, 4), bytes.size());
        EXPECT_EQ(get(10, 4), c.pixelOffset) << c.format;
        // Info-header fields are read 14 bytes in: height at +8, bit count at +14, compression at
        // +16, colours used at +32.
        EXPECT_EQ(get(14 + 8, 4), 2u) << "positive height: rows bottom-up";
        EXPECT_EQ(get(14 + 14, 2), c.bitCount);
        EXPECT_EQ(get(14 + 16, 4), c.compression);
        EXPECT_EQ(get(14 + 32, 4), c.colorsUsed);
        // The three 5-6-5 masks follow the 40-byte header at offsets 54, 58 and 62.
        if (c.compression == 3) {
            EXPECT_EQ(get(54, 4), 0xF800u);
            EXPECT_EQ(get(58, 4), 0x07E0u);
            EXPECT_EQ(get(62, 4), 0x001Fu);
        }
    }
}

// Each row is two blue-green-red triples padded to 8 bytes. With positive height the first file
// row is the bottom of the picture, so PixelsOf, top row first, gives blue, white, red, green;
// with −2 file order is kept.
TEST(BmpFile, ReadsBottomUpAndTopDownRows) {
    // Two rows of 2 pixels, 24 bits: the first row in the file is red-green, the second blue-white.
    const Bytes rows = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    constexpr TColor kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
    TBitmap bottomUp;
    LoadBytes(bottomUp, Bmp([&](BmpFields& f) {
                  f.height = 2;
                  f.pixels = rows;
              }));
    EXPECT_EQ(PixelsOf(bottomUp), (std::vector<TColor>{kBlue, clWhite, kRed, kGreen}));
    TBitmap topDown;
    LoadBytes(topDown, Bmp([&](BmpFields& f) {
                  f.height = -2;
                  f.pixels = rows;
              }));
    EXPECT_EQ(PixelsOf(topDown), (std::vector<TColor>{kRed, kGreen, kBlue, clWhite}));
}

// Worked cases: 1 bit 0x80 sets the leading bit, index 1, whose entry {1,2,3} is stored
// blue-green-red, giving RGB(3,2,1); 4 bits 0x20 has high nibble 2, entry {70,80,90}, giving
// RGB(90,80,70).
TEST(BmpFile, ReadsEachKindOfPixelIntoItsFormat) {
    struct Case {
        const char* name;
        Bytes bytes;
        TPixelFormat format;
        TColor firstPixel;
    };
    // Three entries of blue, green, red and a reserved byte, fewer than 4 or 8 bits could index.
    const Bytes palette4 = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
    const Case cases[] = {
        {"1 bit", Bmp([&](BmpFields& f) {
             f.width = 3;
             f.height = 1;
             f.bitCount = 1;
             f.colorsUsed = 2;
             f.colorTable = {0, 0, 0, 0, 1, 2, 3, 0};
             f.pixels = {0x80, 0, 0, 0};
         }),
         pf1bit, RGB(3, 2, 1)},
        {"4 bits, 3 colours", Bmp([&](BmpFields& f) {
             f.width = 3;
             f.height = 1;
             f.bitCount = 4;
             f.colorsUsed = 3;
             f.colorTable = palette4;
             f.pixels = {0x20, 0, 0, 0};
         }),
         pf4bit, RGB(90, 80, 70)},
        {"8 bits", Bmp([&](BmpFields& f) {
             f.width = 1;
             f.height = 1;
             f.bitCount = 8;
             f.colorsUsed = 3;
             f.colorTable = palette4;
             f.pixels = {1, 0, 0, 0};
         }),
         pf8bit, RGB(60, 50, 40)},
        {"16 bits plain", Bmp([&](BmpFields& f) {
             f.width = 1;
             f.height = 1;
             f.bitCount = 16;
             // Plain 16 bits reads as 5-5-5: 0x7C1F holds red 31, green 0, blue 31, each widened
             // to 255.
             f.pixels = {0x1F, 0x7C, 0, 0};
         }),
         pf15bit, RGB(255, 0, 255)},
        {"16 bits 5-5-5 fields", Bmp([&](BmpFields& f) {
             f.width = 1;
             f.height = 1;
             f.bitCount = 16;
             f.compression = 3;
             f.masks = {0x7C00, 0x3E0, 0x1F};
             // 0x03E0 under 5-5-5 masks is green 31; 0x07E0 under the 5-6-5 masks below is green
             // 63; both read as 255, so the masks alone choose pf15bit or pf16bit.
             f.pixels = {0xE0, 0x03, 0, 0};
         }),
         pf15bit, RGB(0, 255, 0)},
        {"16 bits 5-6-5 fields", Bmp([&](BmpFields& f) {
             f.width = 1;
             f.height = 1;
             f.bitCount = 16;
             f.compression = 3;
             f.masks = {0xF800, 0x7E0, 0x1F};
             f.pixels = {0xE0, 0x07, 0, 0};
         }),
         pf16bit, RGB(0, 255, 0)},
        {"32 bits", Bmp([&](BmpFields& f) {
             f.width = 1;
             f.height = 1;
             f.bitCount = 32;
             f.pixels = {1, 2, 3, 0};
         }),
         pf32bit, RGB(3, 2, 1)},
        {"32 bits in a 124-byte header", Bmp([&](BmpFields& f) {
             f.width = 1;
             f.height = 1;
             f.bitCount = 32;
             f.compression = 3;
             f.infoSize = 124;
             f.masks = {0xFF0000, 0xFF00, 0xFF};
             f.pixels = {1, 2, 3, 0};
         }),
         pf32bit, RGB(3, 2, 1)},
        {"24 bits after a gap", Bmp([&](BmpFields& f) {
             f.width = 1;
             f.height = 1;
             f.pixels = {1, 2, 3, 0};
             f.pixelOffset = 14 + 40;
         }),
         pf24bit, RGB(3, 2, 1)},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        LoadBytes(bitmap, c.bytes);
        EXPECT_EQ(bitmap.PixelFormat(), c.format) << c.name;
        EXPECT_EQ(bitmap.Canvas().Pixel(0, 0), c.firstPixel) << c.name;
    }
}

// Each load targets a filled 3 × 2 pf8bit bitmap with an OnChange counter; after the expected
// EInvalidGraphic its format, pixels and counter must be unchanged, so a failed load may neither
// alter nor notify it.
TEST(BmpFile, MalformedFilesRaiseInvalidGraphicAndLeaveTheBitmapAsItWas) {
    // A complete default file of 54 header bytes and 16 pixel bytes, 70 in all, which cut
    // truncates at chosen lengths.
    const Bytes good = Bmp([&](BmpFields& f) { f.pixels = Bytes(16, 7); });
    auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)); };
    const Bytes bitFields = Bmp([&](BmpFields& f) {
        f.bitCount = 16;
        f.compression = 3;
        f.masks = {0xF800, 0x07E0, 0x001F};
        f.pixels = Bytes(8, 0);
    });
    Bytes notBm = good;
    notBm[0] = 'P';
    struct Case {
        const char* name;
        Bytes bytes;
        ErrorKind kind;  // what the error says went wrong
    };
    // Cuts at 10 and 30 end inside the file header and the info header; cut(54) keeps both headers
    // and no pixels. "bit fields cut" stops after the first of three masks, and 0x7FFFFFF0 points
    // far past the 70-byte file.
    const Case cases[] = {
        {"nothing", {}, ErrorKind::BmpHeaderEndsEarly},
        {"file header cut", cut(10), ErrorKind::BmpHeaderEndsEarly},
        {"info header cut", cut(30), ErrorKind::BmpInfoHeaderEndsEarly},
        {"last pixel byte missing", cut(good.size() - 1), ErrorKind::BmpPixelDataEndsEarly},
        {"no pixels", cut(54), ErrorKind::BmpPixelDataEndsEarly},
        {"not BM", notBm, ErrorKind::BmpNoSignature},
        {"info header too small", Bmp([&](BmpFields& f) { f.infoSize = 12; }), ErrorKind::BmpInfoHeaderSize},
        {"info header too large", Bmp([&](BmpFields& f) { f.infoSize = 4000; }), ErrorKind::BmpInfoHeaderSize},
        {"bit count 0", Bmp([&](BmpFields& f) { f.bitCount = 0; }), ErrorKind::BmpBitCount},
        {"bit count 2", Bmp([&](BmpFields& f) { f.bitCount = 2; }), ErrorKind::BmpBitCount},
        {"bit count 7", Bmp([&](BmpFields& f) { f.bitCount = 7; }), ErrorKind::BmpBitCount},
        {"bit count 64", Bmp([&](BmpFields& f) {
             f.bitCount = 64;
             f.pixels = Bytes(64, 0);
         }),
         ErrorKind::BmpBitCount},
        {"run-length compression", Bmp([&](BmpFields& f) {
             f.bitCount = 8;
             f.compression = 1;
             f.colorTable = Bytes(1024, 0);
         }),
         ErrorKind::BmpCompression},
        {"bit fields on 24 bits", Bmp([&](BmpFields& f) {
             f.compression = 3;
             f.masks = {0xFF0000, 0xFF00, 0xFF};
         }),
         ErrorKind::BmpBitMasksNotAllowed},
        {"odd 16-bit masks", Bmp([&](BmpFields& f) {
             f.bitCount = 16;
             f.compression = 3;
             f.masks = {0xF000, 0x0F00, 0x00F0};
             f.pixels = Bytes(8, 0);
         }),
         ErrorKind::BmpBitMasks},
        {"bit fields cut", Bytes(bitFields.begin(), bitFields.begin() + 14 + 40 + 4), ErrorKind::BmpBitMasksEndEarly},
        {"colour table too long", Bmp([&](BmpFields& f) {
             f.bitCount = 1;
             f.colorsUsed = 3;
             f.colorTable = Bytes(12, 0);
             f.pixels = Bytes(8, 0);
         }),
         ErrorKind::BmpTooManyColors},
        {"colour table cut", Bmp([&](BmpFields& f) {
             f.bitCount = 8;
             f.colorsUsed = 0;
             f.colorTable = Bytes(8, 0);
         }),
         ErrorKind::BmpPixelDataOverlaps},
        {"pixels inside the headers", Bmp([&](BmpFields& f) { f.pixelOffset = 20; }), ErrorKind::BmpPixelDataOverlaps},
        {"pixels past the end", Bmp([&](BmpFields& f) { f.pixelOffset = 0x7FFFFFF0; }),
         ErrorKind::BmpPixelDataEndsEarly},
        {"planes 0", Bmp([&](BmpFields& f) { f.planes = 0; }), ErrorKind::BmpPlanes},
        {"negative width", Bmp([&](BmpFields& f) { f.width = -2; }), ErrorKind::BmpSize},
        {"height INT_MIN", Bmp([&](BmpFields& f) { f.height = INT_MIN; }), ErrorKind::BmpSize},
        {"absurd size", Bmp([&](BmpFields& f) {
             // At 24 bits this is 300,000-byte rows times 100,000 rows, 3 × 10^10 bytes, rejected
             // as too large before the short data is noticed.
             f.width = 100000;
             f.height = 100000;
         }),
         ErrorKind::BmpTooLarge},
        {"widest row", Bmp([&](BmpFields& f) {
             // One row of INT_MAX 4-byte pixels is already about 8.6 × 10^9 bytes.
             f.width = INT_MAX;
             f.height = 1;
             f.bitCount = 32;
         }),
         ErrorKind::BmpTooLarge},
        {"tallest top-down", Bmp([&](BmpFields& f) {
             f.width = 1;
             // −INT_MAX is a representable top-down height, unlike INT_MIN above, whose negation
             // overflows an int and is reported as BmpSize.
             f.height = -INT_MAX;
         }),
         ErrorKind::BmpTooLarge},
        {"large but under the limit, data missing", Bmp([&](BmpFields& f) {
             // 10000 × 10000 at 8 bits is 10^8 bytes, which passes the size check, so the missing
             // data is what gets reported.
             f.width = 10000;
             f.height = 10000;
             f.bitCount = 8;
             f.colorTable = Bytes(1024, 0);
         }),
         ErrorKind::BmpPixelDataEndsEarly},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        MakeBitmap(bitmap, pf8bit, 3, 2);
        FillPattern(bitmap);
        const std::vector<TColor> before = PixelsOf(bitmap);
        int changes = 0;
        bitmap.OnChange = [&](TObject&) { ++changes; };
        try {
            LoadBytes(bitmap, c.bytes);
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Facts().kind, c.kind) << c.name << ": " << e.what();
        }
        EXPECT_EQ(bitmap.PixelFormat(), pf8bit) << c.name;
        EXPECT_EQ(PixelsOf(bitmap), before) << c.name;
        EXPECT_EQ(changes, 0) << c.name;
    }
}

// Headers whose sizes are at the edges: a side of 0 is an empty picture whatever the other
// side says; any other size has to be held by the bytes that follow and by the bitmap.
TEST(BmpFile, DegenerateSizesLoadEmptyOrRaiseTheirError) {
    // Loaded cases must report Empty() yet keep both header sides, such as INT_MAX × 0.
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;  // part of the message; nullptr when the file loads
        int width = 0;      // of the bitmap loaded
        int height = 0;
    };
    const Case cases[] = {
        {"2147483647 x 0, 4 bits", Bmp([&](BmpFields& f) {
             f.width = INT_MAX;
             f.height = 0;
             f.bitCount = 4;
             // The 4-bit table is complete, 16 entries of 4 bytes, so only the sizes are at an
             // edge.
             f.colorTable = Bytes(16 * 4, 0);
             f.pixels = {};
         }),
         nullptr, INT_MAX, 0},
        {"0 x 2147483647, 8 bits", Bmp([&](BmpFields& f) {
             f.width = 0;
             f.height = INT_MAX;
             f.bitCount = 8;
             f.colorTable = Bytes(256 * 4, 0);
             f.pixels = {};
         }),
         nullptr, 0, INT_MAX},
        {"0 x 2147483647, 24 bits", Bmp([&](BmpFields& f) {
             f.width = 0;
             f.height = INT_MAX;
             f.pixels = {};
         }),
         nullptr, 0, INT_MAX},
        {"0 x 2147483647 top-down, 32 bits", Bmp([&](BmpFields& f) {
             f.width = 0;
             f.height = -INT_MAX;
             f.bitCount = 32;
             f.pixels = {};
         }),
         nullptr, 0, INT_MAX},
        {"pixel area a row short", Bmp([&](BmpFields& f) {
             f.width = 3;
             f.height = 3;
             // Three 24-bit pixels are 9 bytes padded to 12, so 3 rows need 36 bytes and these 24
             // hold only two.
             f.pixels = Bytes(2 * 12, 9);
         }),
         "画素データが途中で切れています"},
        {"pixel area of a top-down picture a row short", Bmp([&](BmpFields& f) {
             f.width = 3;
             f.height = -3;
             f.pixels = Bytes(2 * 12, 9);
         }),
         "画素データが途中で切れています"},
        {"17 colours for 4 bits", Bmp([&](BmpFields& f) {
             f.bitCount = 4;
             f.colorsUsed = 17;
             // 4 bits index at most 16 colours.
             f.colorTable = Bytes(17 * 4, 0);
             f.pixels = Bytes(8, 0);
         }),
         "カラー テーブルの 17 色は多すぎます"},
        {"a colour table running into the pixels", Bmp([&](BmpFields& f) {
             f.bitCount = 8;
             f.colorsUsed = 256;
             // 256 colours need 1024 table bytes, but the pixels start 8 bytes after the header.
             f.colorTable = Bytes(2 * 4, 0);
             f.pixels = Bytes(8, 0);
         }),
         "がヘッダーと重なっています"},
        {"rows times height past 64 bits", Bmp([&](BmpFields& f) {
             // At 32 bits a row is 4 × (2^31 − 1) bytes and the area 4 × (2^31 − 1)^2 = 2^64 −
             // 2^34 + 4 bytes, beyond the signed 64-bit range.
             f.width = INT_MAX;
             f.height = INT_MAX;
             f.bitCount = 32;
         }),
         "2147483647 × 2147483647 ピクセルは大きすぎます"},
        {"rows times height past 64 bits, top-down", Bmp([&](BmpFields& f) {
             f.width = INT_MAX;
             f.height = -INT_MAX;
             f.bitCount = 32;
         }),
         "2147483647 × 2147483647 ピクセルは大きすぎます"},
        {"a row of 3 GB, longer than an int counts, and no rows", Bmp([&](BmpFields& f) {
             // A 24-bit row of 10^9 pixels is 3 × 10^9 bytes, above INT_MAX (2147483647), and is
             // rejected even with no rows.
             f.width = 1000000000;
             f.height = 0;
         }),
         "1000000000 × 0 ピクセルは大きすぎます"},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        try {
            LoadBytes(bitmap, c.bytes);
            EXPECT_EQ(c.error, nullptr) << c.name << ": loaded";
            EXPECT_TRUE(bitmap.Empty()) << c.name;
            EXPECT_EQ(bitmap.Width(), c.width) << c.name;
            EXPECT_EQ(bitmap.Height(), c.height) << c.name;
        } catch (const EInvalidGraphic& e) {
            ASSERT_NE(c.error, nullptr) << c.name << ": " << e.what();
            // Messages are checked through ErrorText in Japanese, so each expected fragment,
            // numbers included, must match that language's formatting.
            const std::string japanese = ErrorText(e, Language::Japanese);
            EXPECT_NE(japanese.find(c.error), std::string::npos) << c.name << ": " << japanese;
        }
    }
}

// Saving a 0 × 4 bitmap and loading it into a non-empty 2 × 2 one must leave an empty bitmap that
// keeps height 4.
TEST(BmpFile, AnEmptyBitmapRoundTripsEmpty) {
    TBitmap bitmap;
    MakeBitmap(bitmap, pf24bit, 0, 4);
    TBitmap loaded;
    MakeBitmap(loaded, pf8bit, 2, 2);
    LoadBytes(loaded, SaveBytes(bitmap));
    EXPECT_TRUE(loaded.Empty());
    EXPECT_EQ(loaded.Height(), 4);
}

}  // namespace
}  // namespace norvaldi
