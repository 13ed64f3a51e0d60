// The PNG writer's image data: pixel rows of every source format, the row filters and their
// adaptive choice, Adam7 passes, IDAT cutting and the deflate glue. Written files go through
// our reader, libpng and pngcheck.

#include "png/writer/writer.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/palette.h"
#include "platform/stream.h"
#include "png/bitmap_rgba.h"
#include "png/libpng_oracle.h"
#include "png/progress_recorder.h"
#include "png/reader/reader.h"
#include "png/recording_stream.h"
#include "png/rows/adam7.h"
#include "png/rows/rows.h"
#include "support/png_chunks.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/zlib_streams.h"

namespace norvaldi {
namespace {

using testing::Bytes;
using testing::Deflate;
using testing::FindChunk;
using testing::ImageData;
using testing::Inflate;
using testing::ParseChunks;
using testing::ParsedChunk;
using testing::Rgba;
using testing::RgbaImage;

// ---- source images ----

std::uint32_t Noise(int x, int y, int c) {
    // Mixes the column, row and channel through multiplies and xors into a 32-bit value that only
    // depends on its three arguments. The same image comes out on every run, so a failure can be
    // reproduced. Channel is offset by one so channel 0 still changes the result. Callers cut the
    // value down by casts, masks or a modulo.
    std::uint32_t v = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(c + 1) * 83492791u;
    v ^= v >> 13;
    v *= 0x5BD1E995u;
    return v ^ v >> 15;
}

// Rows in turn smooth, noisy and a repeat of the noisy row above, so that every filter meets
// rows it suits and rows it does not.
std::uint32_t SampleAt(int x, int y, int c) {
    // The row's remainder by 3 picks its kind. For row 0 a sample is a linear ramp: x 2, y 3,
    // channel 1 gives 10 + 9 + 40 = 59. Ramp values can pass 255 and are cut by the callers. Rows
    // with remainder 2 repeat the row above, whose remainder is 1, so the Up difference is all
    // zeros there.
    switch (y % 3) {
        case 0: return static_cast<std::uint32_t>(x * 5 + y * 3 + c * 40);
        case 1: return Noise(x, y, c);
        // y - 1 is a noisy row, so each channel of this row equals the same column of the row
        // above.
        default: return Noise(x, y - 1, c);
    }
}

// A test parameter for the round trip. The name also becomes the gtest parameter name.
struct SourceKind {
    const char* name;
    TPixelFormat format;
    std::vector<TPaletteEntry> palette;  // empty for the direct colour formats
};

// Entry i gets red i * redStep + 3, green 255 - i * greenStep and blue i * blueStep, each wrapped
// to a byte by the cast. Entry 15 of RampPalette(16, 16, 13, 71) is red 243, green 60 and blue
// 1065 mod 256 = 41. The fourth field is always 0.
std::vector<TPaletteEntry> RampPalette(int count, int redStep, int greenStep, int blueStep) {
    std::vector<TPaletteEntry> entries;
    for (int i = 0; i < count; ++i) {
        entries.push_back({static_cast<std::uint8_t>(i * redStep + 3), static_cast<std::uint8_t>(255 - i * greenStep),
                           static_cast<std::uint8_t>(i * blueStep), 0});
    }
    return entries;
}

// Built anew on each call. The filter test picks entries by position (2, 3, 6, 7), which are
// FourBit, EightBit, SixteenBit and TwentyFourBit, so reordering this list changes that test.
std::vector<SourceKind> SourceKinds() {
    return {
        {"OneBitDarkFirst", pf1bit, {{20, 40, 60, 0}, {250, 200, 100, 0}}},
        // Entry 0 lighter than entry 1: grey rows are inverted so that light stays light.
        {"OneBitLightFirst", pf1bit, {{255, 255, 255, 0}, {0, 0, 0, 0}}},
        {"FourBit", pf4bit, RampPalette(16, 16, 13, 71)},
        {"EightBit", pf8bit, RampPalette(256, 1, 7, 255)},
        {"EightBitShortPalette", pf8bit, RampPalette(37, 6, 5, 29)},
        {"FifteenBit", pf15bit, {}},
        {"SixteenBit", pf16bit, {}},
        {"TwentyFourBit", pf24bit, {}},
        {"ThirtyTwoBit", pf32bit, {}},
    };
}

// ORs the index into the byte, so the row must be zeroed first. 1-bit pixels fill a byte from its
// top bit: pixel 3 lands in byte 0 at bit 4. 4-bit pixels put even columns in the high nibble. The
// index is masked to the pixel's width, so larger values cannot spill into neighbours.
void SetPaletteIndex(std::uint8_t* row, TPixelFormat format, int x, unsigned index) {
    switch (format) {
        case pf1bit: row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (index & 1) << (7 - x % 8)); return;
        case pf4bit: row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (index & 15) << (x % 2 == 0 ? 4 : 0)); return;
        default: row[x] = static_cast<std::uint8_t>(index); return;
    }
}

// A 16-bit word, low byte first. This is the order DirectColor reads back.
void StoreWord(std::uint8_t* at, unsigned word) {
    at[0] = static_cast<std::uint8_t>(word);
    at[1] = static_cast<std::uint8_t>(word >> 8);
}

// Sets format, then size, then palette (only when one is given), and fills each row from SampleAt.
// Each row is cleared first because SetPaletteIndex only ORs bits in. Clearing also zeroes the
// padding past the last pixel.
void MakeImage(TBitmap& image, const SourceKind& kind, int width, int height) {
    image.SetPixelFormat(kind.format);
    image.SetSize(width, height);
    if (!kind.palette.empty())
        image.SetPalette(CreatePalette(kind.palette.data(), static_cast<int>(kind.palette.size())));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.ScanLine(y);
        std::memset(row, 0, static_cast<std::size_t>(image.LineSize()));
        for (int x = 0; x < width; ++x) {
            const unsigned r = SampleAt(x, y, 0);
            const unsigned g = SampleAt(x, y, 1);
            const unsigned b = SampleAt(x, y, 2);
            switch (kind.format) {
                case pf1bit:
                case pf4bit:
                case pf8bit:
                    // The red sample modulo the palette size keeps every index inside the palette.
                    // For the 37-entry palette only indices 0 to 36 occur; for 1-bit ones only 0
                    // and 1.
                    SetPaletteIndex(row, kind.format, x, r % static_cast<unsigned>(kind.palette.size()));
                    break;
                // The top bit of a 5-5-5 word is not part of the colour.
                case pf15bit:
                    // Red sits in bits 10 to 14, green in 5 to 9 and blue in 0 to 4. Bit 15 is set
                    // from noise so that both of its values appear.
                    StoreWord(row + 2 * x, (r & 31) << 10 | (g & 31) << 5 | (b & 31) | (Noise(x, y, 3) & 1) << 15);
                    break;
                // 5-6-5 layout: red in bits 11 to 15, green in 5 to 10, blue in 0 to 4.
                case pf16bit: StoreWord(row + 2 * x, (r & 31) << 11 | (g & 63) << 5 | (b & 31)); break;
                default: {
                    // The 24 and 32-bit formats store each pixel as blue, green, red, plus one
                    // extra byte at 32 bits.
                    const int bytes = kind.format == pf32bit ? 4 : 3;
                    std::uint8_t* pixel = row + bytes * x;
                    pixel[0] = static_cast<std::uint8_t>(b);
                    pixel[1] = static_cast<std::uint8_t>(g);
                    pixel[2] = static_cast<std::uint8_t>(r);
                    if (bytes == 4) pixel[3] = static_cast<std::uint8_t>(Noise(x, y, 4));  // not written
                }
            }
        }
    }
}

// Holds the fully opaque (0) and fully transparent (255) values among others.
void MakeAlpha(TBitmap& alpha, int width, int height) {
    // An 8-bit mask of the image's size. The writer reads its values inverted: ExpectedPixels
    // stores 255 minus the mask byte. (x + 2y) % 5 gives the 0, the 255 and noise in a pattern
    // that moves by two columns per row.
    alpha.SetPixelFormat(pf8bit);
    alpha.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int kind = (x + 2 * y) % 5;
            alpha.ScanLine(y)[x] = static_cast<std::uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : Noise(x, y, 7));
        }
    }
}

// ---- what the writer is expected to store ----

std::uint8_t GrayLevel(unsigned red, unsigned green, unsigned blue) {
    // The weights add up to 256, so white stays 255. Pure red gives 77 * 255 / 256 = 76.7, which
    // truncates to 76; the RedAsGrey case expects exactly that.
    return static_cast<std::uint8_t>((77 * red + 150 * green + 29 * blue) / 256);
}

// Repeats the top bits into the free low bits so the full range maps to 0 to 255. Widen5(31) = 248
// | 7 = 255 and Widen5(16) = 128 | 4 = 132; Widen6(32) = 128 | 2 = 130.
std::uint8_t Widen5(unsigned v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); }
std::uint8_t Widen6(unsigned v) { return static_cast<std::uint8_t>(v << 2 | v >> 4); }

// The RGB of a direct colour pixel, each channel widened to 8 bits.
Rgba DirectColor(const std::uint8_t* row, TPixelFormat format, int x) {
    // Words are read low byte first, like StoreWord writes them. Any top bit of a 15-bit word is
    // dropped by the masks.
    if (format == pf15bit || format == pf16bit) {
        const unsigned word = row[2 * x] | unsigned{row[2 * x + 1]} << 8;
        if (format == pf15bit) return {Widen5(word >> 10 & 31), Widen5(word >> 5 & 31), Widen5(word & 31), 255};
        return {Widen5(word >> 11 & 31), Widen6(word >> 5 & 63), Widen5(word & 31), 255};
    }
    // The bytes are stored blue first, so red is read from offset 2. The alpha of 255 is only a
    // placeholder that ExpectedPixels may replace.
    const int bytes = format == pf32bit ? 4 : 3;
    return {row[bytes * x + 2], row[bytes * x + 1], row[bytes * x], 255};
}

// The pixels a decoder must find in the written file, as 8-bit RGBA.
RgbaImage ExpectedPixels(const TBitmap& image, const TBitmap* alpha, bool gray) {
    // Reads the whole palette table into a zeroed array. Each pixel is then derived from its index
    // or its direct colour, with the grey and alpha rules the writer must follow.
    const TPixelFormat format = image.PixelFormat();
    std::array<TPaletteEntry, kMaxPaletteEntries> palette{};
    GetPaletteEntries(image.Palette(), 0, kMaxPaletteEntries, palette.data());
    // Grey of a palette entry, with the same weights the direct colour pixels use.
    auto grayOfEntry = [&](int i) { return GrayLevel(palette[i].peRed, palette[i].peGreen, palette[i].peBlue); };
    RgbaImage out{image.Width(), image.Height(), {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* row = image.ScanLine(y);
        for (int x = 0; x < out.width; ++x) {
            Rgba pixel;
            // Palette images of 1 and 4 bits and palette output never carry alpha.
            bool keepsAlpha = true;
            // In colour the palette entry's RGB is expected. Alpha survives only for an 8-bit
            // source written in grey, which matches the rule in ExpectedColorType.
            if (testing::IsPaletteFormat(format)) {
                const int index = testing::PaletteIndexAt(row, format, x);
                const TPaletteEntry& entry = palette[index];
                pixel = {entry.peRed, entry.peGreen, entry.peBlue, 255};
                keepsAlpha = gray && format == pf8bit;
                if (gray) {
                    std::uint8_t level = grayOfEntry(index);
                    // 1-bit grey is pure black or white. Normally index 1 is white; when entry 0
                    // is strictly lighter the choice flips and index 0 becomes white.
                    if (format == pf1bit) level = (index == 1) != (grayOfEntry(0) > grayOfEntry(1)) ? 255 : 0;
                    // 4-bit grey keeps only the top four bits of the level and widens them back:
                    // level 200 gives 12, then 12 * 17 = 204.
                    if (format == pf4bit) level = static_cast<std::uint8_t>(level / 16 * 17);
                    pixel = {level, level, level, 255};
                }
            } else {
                pixel = DirectColor(row, format, x);
                if (gray) {
                    // The grey of direct colour pixels is taken after the channels have been
                    // widened to 8 bits, so a 5-bit white still gives 255.
                    const std::uint8_t level = GrayLevel(pixel[0], pixel[1], pixel[2]);
                    pixel = {level, level, level, 255};
                }
            }
            // Mask 0 becomes alpha 255 (opaque) and mask 255 becomes 0, as the OpaqueAlpha and
            // TransparentAlpha cases check.
            if (alpha != nullptr && keepsAlpha) pixel[3] = static_cast<std::uint8_t>(255 - alpha->ScanLine(y)[x]);
            out.At(x, y) = pixel;
        }
    }
    return out;
}

// ---- writing and reading back ----

Bytes Save(TZYLPNGWriteStream& writer, TBitmap& image) {
    // Writes into a memory stream and copies all of its bytes out. Any exception from SaveToStream
    // reaches the caller.
    TMemoryStream stream;
    writer.SaveToStream(&image, stream);
    return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

// An aggregate whose field order the tests depend on, since they fill it by position. For example
// {false, nullptr, adam7, gpfNone, 9, 256} sets level 9 and an IDAT size of 256.
struct WriteSettings {
    bool gray = false;
    TBitmap* alpha = nullptr;
    bool adam7 = false;
    TZYLPNGFilterType filter = gpfNone;
    std::int32_t level = -1;
    std::int32_t idatSize = kDefaultIDATSize;
};

// A fresh writer per call, so no setting or state carries over between files.
Bytes WritePNG(TBitmap& image, const WriteSettings& settings) {
    TZYLPNGWriteStream writer;
    writer.GrayScale = settings.gray;
    writer.AlphaBitmap = settings.alpha;
    writer.Interlace = settings.adam7 ? gptAdam7 : gptNone;
    writer.Filter = settings.filter;
    writer.CompressionLevel = settings.level;
    writer.SetIDATSize(settings.idatSize);
    return Save(writer, image);
}

// The stream must be rewound to 0 after the bytes go in, or loading would start at its end. The
// alpha bitmap is handed on only when the reader says the file has alpha. The transparent colour
// is passed along as well.
RgbaImage ReadWithOurReader(const Bytes& png) {
    TMemoryStream stream;
    stream.WriteBuffer(png.data(), static_cast<std::int64_t>(png.size()));
    stream.SetPosition(0);
    TZYLPNGReadStream reader;
    TBitmap bitmap;
    TBitmap alpha;
    reader.AlphaBitmap = &alpha;
    reader.LoadFromStream(&bitmap, stream, 0);
    return testing::RgbaOfLoad(bitmap, reader.HasAlpha ? &alpha : nullptr, reader.TransColor);
}

// One row as stored: its leading filter type byte, then its sample bytes, still filtered.
struct StoredRow {
    int pass = 0;  // 1 to 7 with Adam7, else 0
    std::uint8_t filter = 0;
    Bytes samples;
};

// Missing data shows up as too few rows; extra data shows up as exactLength being false.
struct StoredRows {
    std::vector<StoredRow> rows;
    bool exactLength = false;  // the data held exactly these rows
};

// Cuts the inflated image data of a width x height image of pixelBits per pixel into its rows.
StoredRows SplitRows(const Bytes& data, int width, int height, int pixelBits, bool adam7) {
    StoredRows out;
    std::size_t at = 0;
    const int passes = adam7 ? kAdam7Passes : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int x0 = adam7 ? Adam7StartColumn[pass] : 0;
        const int dx = adam7 ? Adam7ColumnStep[pass] : 1;
        const int y0 = adam7 ? Adam7StartRow[pass] : 0;
        const int dy = adam7 ? Adam7RowStep[pass] : 1;
        // Rounds up the pixels of the pass in this row. For width 4, a pass starting at column 2
        // with step 4 has (4 - 2 + 3) / 4 = 1 column. A pass starting at column 4 has none.
        const int columns = width > x0 ? (width - x0 + dx - 1) / dx : 0;
        if (columns == 0) continue;
        const std::size_t bytes = (static_cast<std::size_t>(columns) * pixelBits + 7) / 8;
        for (int y = y0; y < height; y += dy) {
            if (at + 1 + bytes > data.size()) return out;
            StoredRow row{adam7 ? pass + 1 : 0, data[at],
                          Bytes(data.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                data.begin() + static_cast<std::ptrdiff_t>(at + 1 + bytes))};
            out.rows.push_back(std::move(row));
            at += 1 + bytes;
        }
    }
    // True only when every inflated byte belongs to a row, so both short and overlong data fail
    // the tests' asserts.
    out.exactLength = at == data.size();
    return out;
}

// The first chunk of a PNG file is IHDR; its bytes 8 and 9 are the bit depth and colour type. RGB
// has three samples per pixel, grey with alpha two, RGBA four. Grey and palette images have one.
// 8-bit RGBA gives 32 bits.
int PixelBitsOf(const Bytes& png) {
    const ParsedChunk header = ParseChunks(png).at(0);
    const int depth = header.data.at(8);
    switch (header.data.at(9)) {
        case 2: return 3 * depth;
        case 4: return 2 * depth;
        case 6: return 4 * depth;
        default: return depth;
    }
}

// The stored rows of a written file, still filtered.
StoredRows RowsOf(const Bytes& png, int width, int height, bool adam7) {
    // The IDAT payloads are joined and inflated as one stream. If inflating fails, an empty result
    // with exactLength false is returned, which the callers' asserts reject.
    const std::optional<Bytes> data = Inflate(ImageData(png));
    if (!data) return {};
    return SplitRows(*data, width, height, PixelBitsOf(png), adam7);
}

// The sample bytes of every row a 24-bit image without alpha or grey is stored in, pass by pass.
std::vector<Bytes> RGBRowsOf(const TBitmap& image, bool adam7) {
    std::vector<Bytes> rows;
    const int passes = adam7 ? kAdam7Passes : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int x0 = adam7 ? Adam7StartColumn[pass] : 0;
        const int dx = adam7 ? Adam7ColumnStep[pass] : 1;
        const int y0 = adam7 ? Adam7StartRow[pass] : 0;
        const int dy = adam7 ? Adam7RowStep[pass] : 1;
        // Skips passes whose first column lies past the image, as SplitRows does, so the two lists
        // line up row for row.
        if (image.Width() <= x0) continue;
        for (int y = y0; y < image.Height(); y += dy) {
            Bytes row;
            for (int x = x0; x < image.Width(); x += dx) {
                const Rgba color = DirectColor(image.ScanLine(y), image.PixelFormat(), x);
                row.insert(row.end(), {color[0], color[1], color[2]});
            }
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<Bytes> SamplesOf(const StoredRows& stored) {
    std::vector<Bytes> rows;
    for (const StoredRow& row : stored.rows) rows.push_back(row.samples);
    return rows;
}

// One digit per stored row, such as "0124", so whole sequences compare and print in one line.
std::string FilterBytes(const StoredRows& stored) {
    std::string bytes;
    for (const StoredRow& row : stored.rows) bytes += static_cast<char>('0' + row.filter);
    return bytes;
}

// Tries each PATH folder in order and returns the first executable match. A short default list is
// used when PATH is unset. An empty string means the program was not found.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// ---- round trips ----

struct ImageSize {
    int width;
    int height;
};

// Odd sizes: partly filled bytes, and Adam7 passes without columns or rows.
constexpr ImageSize kSizes[] = {{1, 1}, {7, 5}, {37, 23}};
// gpfJust comes first; the tests below use it for the adaptive choice of a filter per row.
constexpr TZYLPNGFilterType kFilters[] = {gpfJust, gpfNone, gpfSub, gpfUp, gpfAvg, gpfPaeth};

// Mirrors the alpha rule of ExpectedPixels. 1 and 4-bit sources never keep alpha, and an 8-bit
// source keeps it only in grey. So pf8bit in colour with alpha is a palette file without alpha,
// and in grey it is grey with alpha.
int ExpectedColorType(TPixelFormat format, bool gray, bool withAlpha) {
    const bool alphaKept = format != pf1bit && format != pf4bit && (gray || format != pf8bit);
    const bool alpha = withAlpha && alphaKept;
    if (gray) return alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
    if (testing::IsPaletteFormat(format)) return PNG_COLOR_TYPE_PALETTE;
    return alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
}

class PNGWriterRoundTrip : public ::testing::TestWithParam<SourceKind> {};

// Runs 3 sizes, grey or colour, with or without alpha, interlaced or not, and 6 filters: 144 files
// per source format. Each is read back by our reader and by libpng. pngcheck then checks them all
// in one run. An ASSERT inside the loops ends the whole test at the first file libpng cannot
// decode.
TEST_P(PNGWriterRoundTrip, EveryFilterInterlaceGreyAndAlphaChoiceDecodesToTheWrittenPixels) {
    const SourceKind& kind = GetParam();
    const std::string pngcheck = FindProgram("pngcheck");
    // Without pngcheck the whole test is skipped, not just its last check.
    if (pngcheck.empty()) GTEST_SKIP() << "pngcheck is not installed (Debian: pngcheck)";
    testing::TempDir folder;
    std::vector<std::string> files;
    int caseNumber = 0;
    for (const ImageSize size : kSizes) {
        TBitmap image;
        TBitmap alpha;
        MakeImage(image, kind, size.width, size.height);
        MakeAlpha(alpha, size.width, size.height);
        for (bool gray : {false, true}) {
            for (bool withAlpha : {false, true}) {
                // The expected pixels depend only on grey and alpha, so they are computed once for
                // all interlace and filter choices.
                const RgbaImage expected = ExpectedPixels(image, withAlpha ? &alpha : nullptr, gray);
                for (bool adam7 : {false, true}) {
                    for (TZYLPNGFilterType filter : kFilters) {
                        ++caseNumber;
                        std::ostringstream name;
                        name << size.width << "x" << size.height << (gray ? " grey" : " colour")
                             << (withAlpha ? " alpha" : "") << (adam7 ? " Adam7" : "") << " filter " << filter;
                        SCOPED_TRACE(name.str());
                        // Compression levels and chunk sizes vary along the way: stored and
                        // compressed streams, one IDAT and many.
                        WriteSettings settings{gray, withAlpha ? &alpha : nullptr, adam7, filter};
                        // caseNumber is raised before use, so case 1 gets level 0 and the default
                        // IDAT size. Case 2 gets level 9 and the minimum size, and case 3 gets
                        // level -1.
                        settings.level = std::array{-1, 0, 9}[caseNumber % 3];
                        settings.idatSize = caseNumber % 2 == 0 ? kMinIDATSize : kDefaultIDATSize;
                        const Bytes png = WritePNG(image, settings);

                        EXPECT_TRUE(testing::SameRgba(expected, ReadWithOurReader(png), {255, 255, 255, 255}));

                        const std::string file = folder.File(std::to_string(caseNumber) + ".png");
                        testing::WriteBytes(file, png);
                        files.push_back(file);
                        const std::optional<testing::LibpngImage> reference = testing::DecodeWithLibpng(file);
                        ASSERT_TRUE(reference.has_value());
                        // Checks the colour type libpng reports, so a writer that silently dropped
                        // or added alpha or grey would fail here even when the pixels match.
                        EXPECT_EQ(reference->colorType, ExpectedColorType(kind.format, gray, withAlpha));
                        EXPECT_EQ(reference->interlace, adam7 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE);
                        EXPECT_TRUE(testing::SameRgba(expected, reference->image, {255, 255, 255, 255}));
                    }
                }
            }
        }
    }
    std::vector<std::string> arguments{"-q"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    // One pngcheck run covers all the files; -q keeps its output to the problems. The output is
    // printed only if it fails.
    const testing::ProgramRun check = testing::RunProgram(pngcheck.c_str(), arguments);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// Each source kind becomes its own test, named by its name field.
INSTANTIATE_TEST_SUITE_P(SourceFormats, PNGWriterRoundTrip, ::testing::ValuesIn(SourceKinds()),
                         [](const ::testing::TestParamInfo<SourceKind>& kind) { return std::string(kind.param.name); });

// ---- single pixels ----

struct PixelCase {
    const char* name;
    TPixelFormat format;
    // Copied byte for byte into the 1x1 image, in the format's own layout.
    std::vector<std::uint8_t> pixel;  // the source pixel's bytes
    bool gray;
    std::optional<std::uint8_t> alpha;
    // Sample bytes of the stored row, without its filter byte. With no filter set, they equal the
    // pixel itself.
    Bytes stored;  // the row's sample bytes
};

// Each case writes one pixel and reads its raw stored samples. Traced examples: 0x7FFF as 15-bit
// has all channels 31, which widen to 255. 0x4210 has all three channels 16, which give 132. Mask
// 0x30 gives alpha 255 - 48 = 0xCF. The fourth byte of a 32-bit pixel is dropped.
TEST(PNGWriterPixels, SourcePixelsBecomeTheseSamples) {
    const PixelCase cases[] = {
        {"FifteenBitWhite", pf15bit, {0xFF, 0x7F}, false, {}, {255, 255, 255}},
        {"FifteenBitTopBitIgnored", pf15bit, {0xFF, 0xFF}, false, {}, {255, 255, 255}},
        {"FifteenBitMiddle", pf15bit, {0x10, 0x42}, false, {}, {132, 132, 132}},
        {"FifteenBitGreen", pf15bit, {0xE0, 0x03}, false, {}, {0, 255, 0}},
        {"SixteenBitWhite", pf16bit, {0xFF, 0xFF}, false, {}, {255, 255, 255}},
        {"SixteenBitGreenHalf", pf16bit, {0x00, 0x04}, false, {}, {0, 130, 0}},
        {"SixteenBitRed", pf16bit, {0x00, 0xF8}, false, {}, {255, 0, 0}},
        {"TwentyFourBitOrder", pf24bit, {1, 2, 3}, false, {}, {3, 2, 1}},
        {"ThirtyTwoBitOrder", pf32bit, {1, 2, 3, 4}, false, {}, {3, 2, 1}},
        {"RedAsGrey", pf24bit, {0, 0, 255}, true, {}, {76}},
        {"WhiteAsGrey", pf24bit, {255, 255, 255}, true, {}, {255}},
        {"FifteenBitWhiteAsGrey", pf15bit, {0xFF, 0x7F}, true, {}, {255}},
        {"OpaqueAlpha", pf24bit, {9, 8, 7}, false, std::uint8_t{0}, {7, 8, 9, 255}},
        {"TransparentAlpha", pf24bit, {9, 8, 7}, false, std::uint8_t{255}, {7, 8, 9, 0}},
        {"GreyWithAlpha", pf32bit, {255, 255, 255, 0}, true, std::uint8_t{0x30}, {255, 0xCF}},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap image;
        image.SetPixelFormat(c.format);
        image.SetSize(1, 1);
        std::memcpy(image.ScanLine(0), c.pixel.data(), c.pixel.size());
        TBitmap alpha;
        if (c.alpha) {
            alpha.SetPixelFormat(pf8bit);
            alpha.SetSize(1, 1);
            alpha.ScanLine(0)[0] = *c.alpha;
        }
        // Only grey and the alpha pointer are set, so the file is not interlaced and the row is
        // unfiltered.
        const Bytes png = WritePNG(image, {c.gray, c.alpha ? &alpha : nullptr});
        const StoredRows stored = RowsOf(png, 1, 1, false);
        ASSERT_TRUE(stored.exactLength);
        EXPECT_EQ(stored.rows.at(0).samples, c.stored);
    }
}

// Ten 1-bit pixels fill two bytes. Pixel 0 has index 0 and pixel 1 index 1, so their stored bits
// must always be opposite. Which bit is 1 depends only on whether entry 0 is strictly lighter.
TEST(PNGWriterPixels, OneBitGreyInvertsWhenEntryZeroIsLighterSoWhiteStaysWhite) {
    struct Case {
        const char* name;
        std::vector<TPaletteEntry> palette;
        std::uint8_t firstBit;  // the stored sample of a pixel of index 0
    };
    const Case cases[] = {
        {"WhiteThenBlack", {{255, 255, 255, 0}, {0, 0, 0, 0}}, 1},
        {"BlackThenWhite", {{0, 0, 0, 0}, {255, 255, 255, 0}}, 0},
        // Equal greys: only a strictly lighter entry 0 inverts.
        {"EqualGreys", {{100, 100, 100, 0}, {100, 100, 100, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap image;
        image.SetPixelFormat(pf1bit);
        image.SetSize(10, 1);
        image.SetPalette(CreatePalette(c.palette.data(), 2));
        // 0x40 is bit 6 of byte 0, the second pixel from the left.
        image.ScanLine(0)[0] = 0x40;  // pixel 1 has index 1, all others index 0
        image.ScanLine(0)[1] = 0x00;
        const StoredRows stored = RowsOf(WritePNG(image, {true}), 10, 1, false);
        ASSERT_TRUE(stored.exactLength);
        const std::uint8_t first = stored.rows.at(0).samples.at(0);
        // The top bit is pixel 0's stored sample and the next bit is pixel 1's.
        EXPECT_EQ(first >> 7, c.firstBit);
        EXPECT_EQ(first >> 6 & 1, 1 - c.firstBit);
    }
}

// Pixel indices 3, 15 and 10, the low nibble of byte 1 being padding. Each pixel is stored as its
// palette grey divided by 16. Entry 3 of this palette is (51, 216, 213): grey (3927 + 32400 +
// 6177) / 256 = 166, stored as 10.
TEST(PNGWriterPixels, FourBitGreyIsThePaletteGreyInSixteenths) {
    TBitmap image;
    image.SetPixelFormat(pf4bit);
    image.SetSize(3, 1);
    const std::vector<TPaletteEntry> palette = RampPalette(16, 16, 13, 71);
    image.SetPalette(CreatePalette(palette.data(), 16));
    image.ScanLine(0)[0] = 0x3F;
    image.ScanLine(0)[1] = 0xA0;
    const StoredRows stored = RowsOf(WritePNG(image, {true}), 3, 1, false);
    ASSERT_TRUE(stored.exactLength);
    auto sixteenth = [&](int i) { return GrayLevel(palette[i].peRed, palette[i].peGreen, palette[i].peBlue) / 16; };
    // The stored 4-bit samples keep the source's nibble order: the first pixel in the high half.
    EXPECT_EQ(stored.rows.at(0).samples.at(0), sixteenth(3) << 4 | sixteenth(15));
    EXPECT_EQ(stored.rows.at(0).samples.at(1) >> 4, sixteenth(10));
}

// ---- filters ----

TEST(PNGWriterFilters, AFixedFilterIsTheFilterByteOfEveryRowOfEveryPass) {
    struct Case {
        TZYLPNGFilterType filter;
        std::uint8_t filterByte;
    };
    // The fixed filters and the filter type byte each must store, None 0 through Paeth 4.
    const Case cases[] = {{gpfNone, 0}, {gpfSub, 1}, {gpfUp, 2}, {gpfAvg, 3}, {gpfPaeth, 4}};
    const SourceKind kinds[] = {SourceKinds()[2], SourceKinds()[3], SourceKinds()[6], SourceKinds()[7]};
    for (const SourceKind& kind : kinds) {
        TBitmap image;
        TBitmap alpha;
        MakeImage(image, kind, 37, 23);
        MakeAlpha(alpha, 37, 23);
        for (const Case& c : cases) {
            for (bool adam7 : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + " filter " + std::to_string(c.filter) + (adam7 ? " Adam7" : ""));
                // Grey for the 16-bit source gives a grey-with-alpha file; the others stay colour.
                const Bytes png = WritePNG(image, {kind.format == pf16bit, &alpha, adam7, c.filter});
                const StoredRows stored = RowsOf(png, 37, 23, adam7);
                ASSERT_TRUE(stored.exactLength);
                EXPECT_EQ(FilterBytes(stored), std::string(stored.rows.size(), static_cast<char>('0' + c.filterByte)));
            }
        }
    }
}

// A 24-bit image whose every row holds the given bytes (37 pixels, 111 bytes).
void MakeRowsOf(TBitmap& image, const Bytes& row, int height) {
    image.SetPixelFormat(pf24bit);
    image.SetSize(static_cast<int>(row.size() / 3), height);
    for (int y = 0; y < height; ++y) std::memcpy(image.ScanLine(y), row.data(), row.size());
}

TEST(PNGWriterFilters, AdaptiveChoiceTakesNoneForFlatRowsBeforeTryingOthers) {
    // Equal rows make the Up row flat, a repeating pattern the Sub row: the adaptive choice
    // takes such a row unless the None row is flat first. A row is flat with at most 8 byte
    // values (filter byte included) or with one value making up 90 % of its 112 bytes.
    auto withValues = [](int values) {
        Bytes row(111);
        for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(10 + 10 * (i % values));
        return row;
    };
    // 111 zeros with `others` of them replaced, every 9th byte from byte 0. With 11 changed, 100
    // zeros plus the filter byte make 101 of 112, at least 90 % (100.8). With 12, they make 100,
    // which is short.
    auto mostlyZero = [](int others) {
        Bytes row(111, 0);
        for (int i = 0; i < others; ++i) row[static_cast<std::size_t>(i * 9)] = static_cast<std::uint8_t>(i + 1);
        return row;
    };
    struct Case {
        const char* name;
        Bytes row;
        char laterRows;  // the filter byte of every row but the first
    };
    const Case cases[] = {
        {"OneColour", Bytes(111, 0x80), '0'},
        {"EightValuesWithTheFilterByte", withValues(7), '0'},
        {"NineValuesWithTheFilterByte", withValues(8), '1'},
        {"ZerosMakeUp101Of112", mostlyZero(11), '0'},
        {"ZerosMakeUp100Of112", mostlyZero(12), '2'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap image;
        MakeRowsOf(image, c.row, 4);
        const Bytes png = WritePNG(image, {false, nullptr, false, gpfJust});
        const StoredRows stored = RowsOf(png, 37, 4, false);
        ASSERT_TRUE(stored.exactLength);
        // Only the later rows are checked; the first row has no row above it.
        EXPECT_EQ(FilterBytes(stored).substr(1), std::string(3, c.laterRows));
        if (c.laterRows == '0') {
            // A flat None row must be stored as the plain pixel bytes.
            EXPECT_EQ(SamplesOf(stored).back(), RGBRowsOf(image, false).back());
        }
    }
}

// Every row is an index ramp shifted by its row number. The 4-bit file must stay unfiltered in
// every pass. The 8-bit file, when not interlaced, must use Sub on every row. Each file must still
// decode to the source pixels.
TEST(PNGWriterFilters, AdaptiveChoiceKeepsFourBitRowsUnfilteredButFiltersEightBitOnes) {
    // A ramp of palette indices: the Sub row is flat and would be taken at once.
    struct Case {
        const char* name;
        TPixelFormat format;
        int entries;
        char filterByte;
    };
    const Case cases[] = {{"FourBit", pf4bit, 16, '0'}, {"EightBit", pf8bit, 256, '1'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap image;
        image.SetPixelFormat(c.format);
        image.SetSize(37, 5);
        const std::vector<TPaletteEntry> palette = RampPalette(c.entries, 1, 1, 1);
        image.SetPalette(CreatePalette(palette.data(), c.entries));
        for (int y = 0; y < 5; ++y) {
            std::memset(image.ScanLine(y), 0, static_cast<std::size_t>(image.LineSize()));
            for (int x = 0; x < 37; ++x)
                SetPaletteIndex(image.ScanLine(y), c.format, x, static_cast<unsigned>(x + y) % c.entries);
        }
        for (bool adam7 : {false, true}) {
            SCOPED_TRACE(adam7 ? "Adam7" : "");
            const Bytes png = WritePNG(image, {false, nullptr, adam7, gpfJust});
            const StoredRows stored = RowsOf(png, 37, 5, adam7);
            ASSERT_TRUE(stored.exactLength);
            if (!adam7) {
                EXPECT_EQ(FilterBytes(stored), std::string(5, c.filterByte));
            }
            // The 4-bit rule also holds for Adam7, while the 8-bit filter bytes are only pinned
            // down without interlace.
            if (c.format == pf4bit) {
                EXPECT_EQ(FilterBytes(stored), std::string(stored.rows.size(), '0'));
            }
            EXPECT_TRUE(
                testing::SameRgba(ExpectedPixels(image, nullptr, false), ReadWithOurReader(png), {255, 255, 255, 255}));
        }
    }
}

// Channels change steadily along rows and down columns, so the adaptive choice is expected to
// filter at least one row. libpng and our reader then both undo those filters.
TEST(PNGWriterFilters, AdaptiveChoiceFiltersASmoothGradientAndItStillDecodes) {
    TBitmap image;
    image.SetPixelFormat(pf24bit);
    image.SetSize(40, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* pixel = image.ScanLine(y) + 3 * x;
            pixel[0] = static_cast<std::uint8_t>(x * 3 + y * 5);
            pixel[1] = static_cast<std::uint8_t>(x * 2 + y * y);
            pixel[2] = static_cast<std::uint8_t>(200 - x - y * 7);
        }
    }
    for (bool adam7 : {false, true}) {
        SCOPED_TRACE(adam7 ? "Adam7" : "");
        const Bytes png = WritePNG(image, {false, nullptr, adam7, gpfJust});
        const StoredRows stored = RowsOf(png, 40, 16, adam7);
        ASSERT_TRUE(stored.exactLength);
        EXPECT_NE(FilterBytes(stored).find_first_not_of('0'), std::string::npos) << FilterBytes(stored);
        testing::TempDir folder;
        testing::WriteBytes(folder.File("gradient.png"), png);
        const std::optional<testing::LibpngImage> reference = testing::DecodeWithLibpng(folder.File("gradient.png"));
        ASSERT_TRUE(reference.has_value());
        const RgbaImage expected = ExpectedPixels(image, nullptr, false);
        EXPECT_TRUE(testing::SameRgba(expected, reference->image, {255, 255, 255, 255}));
        EXPECT_TRUE(testing::SameRgba(expected, ReadWithOurReader(png), {255, 255, 255, 255}));
    }
}

// ---- the adaptive filter's score ----

struct ScoredRow {
    // Filled with a non-zero value before each score, so counts left over from an earlier row
    // would distort the result.
    std::array<std::uint32_t, 256> counts{};
    TZYLPNGInfo info;

    // Points the info at this object's counter array. The counters must outlive the call, which
    // holds as the object owns them. Returns the line's score.
    std::int32_t Score(const Bytes& row, std::int32_t pixelBits) {
        counts.fill(0xDEADBEEF);  // the score clears its counters itself
        info.Counts = counts.data();
        info.LineSize = static_cast<std::int32_t>(row.size());
        info.PixelBits = pixelBits;
        return png_line_score(info, row.data());
    }
};

// count bytes of each of the values given.
Bytes RowOfCounts(const std::vector<std::pair<std::uint8_t, int>>& values) {
    Bytes row;
    for (const auto& [value, count] : values) row.insert(row.end(), static_cast<std::size_t>(count), value);
    return row;
}

// Rows are scored as given, with no filter byte added. One value, or 8 values of 3 bytes each, is
// flat (-1); 9 values are not. 90 zeros in 100 bytes is flat and 89 is not. Both pixel sizes give
// the same results, so flatness does not depend on pixelBits.
TEST(PNGLineScore, FlatRowsScoreMinusOne) {
    const std::vector<std::pair<std::uint8_t, int>> nineValues = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2},
                                                                  {5, 2}, {6, 2}, {7, 2}, {8, 2}};
    std::vector<std::pair<std::uint8_t, int>> ninetyOf100 = {{0, 90}};
    for (std::uint8_t v = 1; v <= 10; ++v) ninetyOf100.push_back({v, 1});
    std::vector<std::pair<std::uint8_t, int>> eightyNineOf100 = {{0, 89}};
    for (std::uint8_t v = 1; v <= 11; ++v) eightyNineOf100.push_back({v, 1});
    ScoredRow scored;
    for (std::int32_t pixelBits : {4, 24}) {
        SCOPED_TRACE(pixelBits);
        EXPECT_EQ(scored.Score(Bytes(50, 7), pixelBits), -1);
        EXPECT_EQ(
            scored.Score(RowOfCounts({{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {9, 3}}), pixelBits), -1);
        EXPECT_NE(scored.Score(RowOfCounts(nineValues), pixelBits), -1);
        EXPECT_EQ(scored.Score(RowOfCounts(ninetyOf100), pixelBits), -1);
        EXPECT_NE(scored.Score(RowOfCounts(eightyNineOf100), pixelBits), -1);
    }
}

TEST(PNGLineScore, ScoresByDistinctValuesAndTheLargestCounts) {
    // 96 bytes of 16 values: three of 24 (equal counts fill several places), eleven of 2 and
    // two of 1. m / 1.5 / distinct = 4 exactly.
    std::vector<std::pair<std::uint8_t, int>> values = {{200, 24}, {100, 24}, {50, 24}};
    // 3 * 24 + 11 * 2 + 2 = 96 bytes with 3 + 11 + 2 = 16 distinct values, and 96 / 1.5 / 16 = 4.
    for (std::uint8_t v = 1; v <= 11; ++v) values.push_back({v, 2});
    values.push_back({20, 1});
    values.push_back({21, 1});
    Bytes row = RowOfCounts(values);
    ASSERT_EQ(row.size(), 96u);
    ScoredRow scored;
    // With 4-bit pixels the expected score is 6000 + 48000 / 96 = 6500. With 8 bits it is 4000 +
    // 72000 / 96 = 4750, which also holds for 32 bits after the bytes are reversed.
    EXPECT_EQ(scored.Score(row, 4), 4 * 1500 + 48 * 1000 / 96);  // top two counts below 8 bits
    EXPECT_EQ(scored.Score(row, 8), 4 * 1000 + 72 * 1000 / 96);  // top three counts from 8 bits
    std::reverse(row.begin(), row.end());
    EXPECT_EQ(scored.Score(row, 32), 4 * 1000 + 72 * 1000 / 96) << "order of the bytes does not matter";
}

TEST(PNGLineScore, EnormousRowsSaturateInsteadOfWrapping) {
    // 30 million bytes of 9 values: m / 1.5 / 9 * 1000 is past 2^31.
    Bytes row(30'000'000);
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i % 9);
    ScoredRow scored;
    EXPECT_EQ(scored.Score(row, 24), std::numeric_limits<std::int32_t>::max());
}

// ---- the deflate glue and IDAT cutting ----

struct TBufferRecorder : TObject {
    std::vector<Bytes> buffers;
    std::int32_t answer = 0;
};

std::int32_t RecordBuffer(TZYLZLIBInfo& info) {
    // Only valid because each test sets Owner to a TBufferRecorder.
    auto& recorder = static_cast<TBufferRecorder&>(*info.Owner);
    // The filled part is BufferSize minus the output space zlib left free.
    recorder.buffers.emplace_back(info.Buffer.get(), info.Buffer.get() + (info.BufferSize - info.Stream.avail_out));
    // Zero lets encoding go on; the stop test sets other answers.
    return recorder.answer;
}

Bytes NoiseBytes(std::size_t length) {
    Bytes bytes(length);
    // The same fixed row and channel for every byte, so the data differs only by index and repeats
    // from run to run.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(Noise(static_cast<int>(i), 11, 5));
    return bytes;
}

// Noise whose compressed stream has exactly the given length.
std::optional<Bytes> NoiseCompressingTo(std::size_t compressedLength) {
    for (std::size_t length = compressedLength / 2; length < 2 * compressedLength; ++length) {
        Bytes data = NoiseBytes(length);
        if (Deflate(data).size() == compressedLength) return data;
    }
    return std::nullopt;
}

std::vector<std::size_t> SizesOf(const std::vector<Bytes>& buffers) {
    std::vector<std::size_t> sizes;
    for (const Bytes& buffer : buffers) sizes.push_back(buffer.size());
    return sizes;
}

// A 256-byte buffer is handed over each time it fills, and the remainder on flush. 600 bytes give
// 256, 256 and 88. 512 bytes give exactly two full buffers and no empty third. 100 bytes give one
// partial buffer on flush. The joined buffers must equal Deflate's output.
TEST(ZLIBEncode, FullBuffersGoOutAsTheyFillAndTheRestOnFlush) {
    struct Case {
        std::size_t compressedLength;
        std::vector<std::size_t> buffers;
    };
    const Case cases[] = {{600, {256, 256, 88}}, {512, {256, 256}}, {100, {100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compressedLength);
        const std::optional<Bytes> data = NoiseCompressingTo(c.compressedLength);
        ASSERT_TRUE(data.has_value());
        TBufferRecorder recorder;
        TZYLZLIBInfo info;
        info.Owner = &recorder;
        info.OnBuffer = &RecordBuffer;
        ASSERT_EQ(ZLIBEncodeInit(info, 9, 256), 0);
        // Fed in pieces, as rows come.
        for (std::size_t at = 0; at < data->size(); at += 37) {
            const auto piece = static_cast<std::int32_t>(std::min<std::size_t>(37, data->size() - at));
            ASSERT_EQ(ZLIBEncode(info, data->data() + at, piece), 0);
        }
        EXPECT_EQ(ZLIBEncodeFlush(info), 0);
        EXPECT_EQ(SizesOf(recorder.buffers), c.buffers);
        Bytes stream;
        for (const Bytes& buffer : recorder.buffers) stream.insert(stream.end(), buffer.begin(), buffer.end());
        EXPECT_EQ(stream, Deflate(*data));
        EXPECT_EQ(ZLIBEncodeFinish(info), Z_OK);
        // After Finish the buffer is released and its size reset to 0.
        EXPECT_EQ(info.BufferSize, 0);
        EXPECT_FALSE(info.Buffer);
    }
}

// Two rounds of encode and flush on one deflater. Each flush must yield a stream that inflates on
// its own to exactly its input, so state must not carry over from the first stream. The 1000-byte
// buffer holds each stream whole.
TEST(ZLIBEncode, FlushStartsTheNextStreamOnTheSameDeflater) {
    TBufferRecorder recorder;
    TZYLZLIBInfo info;
    info.Owner = &recorder;
    info.OnBuffer = &RecordBuffer;
    ASSERT_EQ(ZLIBEncodeInit(info, 6, 1000), 0);
    const Bytes first = NoiseBytes(300);
    const Bytes second(500, 0x42);
    for (const Bytes* data : {&first, &second}) {
        // Cleared so each round sees only its own buffer.
        recorder.buffers.clear();
        ASSERT_EQ(ZLIBEncode(info, data->data(), static_cast<std::int32_t>(data->size())), 0);
        ASSERT_EQ(ZLIBEncodeFlush(info), 0);
        ASSERT_EQ(recorder.buffers.size(), 1u);
        EXPECT_EQ(Inflate(recorder.buffers[0]), *data);
    }
}

// 100,000 bytes of noise fill 256-byte buffers during the encode call itself. Any non-zero answer
// ends the call after the first buffer, with that answer as its result. Flush passes the same
// answer back.
TEST(ZLIBEncode, ABufferThatAsksToStopEndsTheCallWithItsAnswer) {
    // Enough input for deflate to emit blocks before the end.
    const Bytes data = NoiseBytes(100000);
    for (std::int32_t answer : {-7, 3}) {
        SCOPED_TRACE(answer);
        TBufferRecorder recorder;
        recorder.answer = answer;
        TZYLZLIBInfo info;
        info.Owner = &recorder;
        info.OnBuffer = &RecordBuffer;
        ASSERT_EQ(ZLIBEncodeInit(info, 9, 256), 0);
        EXPECT_EQ(ZLIBEncode(info, data.data(), static_cast<std::int32_t>(data.size())), answer);
        EXPECT_EQ(recorder.buffers.size(), 1u);
        EXPECT_EQ(ZLIBEncodeFlush(info), answer);
    }
}

// Without a successful Init, encode returns a negative value, flush -1 and no buffer is emitted. A
// failed Init leaves things the same. Finish still returns Z_OK.
TEST(ZLIBEncode, WithoutADeflaterNothingIsCompressed) {
    TBufferRecorder recorder;
    TZYLZLIBInfo info;
    info.Owner = &recorder;
    info.OnBuffer = &RecordBuffer;
    const Bytes data(10, 1);
    EXPECT_LT(ZLIBEncode(info, data.data(), 10), 0);
    EXPECT_EQ(ZLIBEncodeFlush(info), -1);
    // zlib refuses level 10.
    EXPECT_EQ(ZLIBEncodeInit(info, 10, 256), -1);
    EXPECT_LT(ZLIBEncode(info, data.data(), 10), 0);
    EXPECT_EQ(ZLIBEncodeFinish(info), Z_OK);
    EXPECT_TRUE(recorder.buffers.empty());
}

// Sizes from 1 to 262143 are kept as asked; anything else, including 0, negatives and larger
// values, becomes 32768. After each Init the whole buffer is zlib's free output space. Finish may
// be repeated.
TEST(ZLIBEncodeInit, BufferSizesOutsideOneTo262143BecomeTheDefault) {
    struct Case {
        std::int32_t asked;
        std::int32_t given;
    };
    const Case cases[] = {{0, 32768},      {-1, 32768},     {std::numeric_limits<std::int32_t>::min(), 32768},
                          {1, 1},          {256, 256},      {262143, 262143},
                          {262144, 32768}, {1000000, 32768}};
    // One record is reused for every case, so each Init follows the previous one.
    TZYLZLIBInfo info;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // A second start on the same record releases the first buffer and deflater.
        ASSERT_EQ(ZLIBEncodeInit(info, -1, c.asked), 0);
        EXPECT_EQ(info.BufferSize, c.given);
        EXPECT_EQ(info.Stream.avail_out, static_cast<uInt>(c.given));
        EXPECT_EQ(info.Stream.next_out, info.Buffer.get());
    }
    EXPECT_EQ(ZLIBEncodeFinish(info), Z_OK);
    EXPECT_EQ(ZLIBEncodeFinish(info), Z_OK) << "a second finish is harmless";
}

// Fills all 3 * width bytes of each 24-bit row from Noise, using the byte index as the column.
void MakeNoiseImage(TBitmap& image, int width, int height) {
    image.SetPixelFormat(pf24bit);
    image.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 3 * width; ++x) image.ScanLine(y)[x] = static_cast<std::uint8_t>(Noise(x, y, 9));
    }
}

// With 256-byte IDAT chunks and level 9, every IDAT but the last must hold 256 bytes, and the last
// 1 to 256. Every chunk's CRC must be right. The data is unfiltered, so the stored rows must equal
// the RGB bytes pass by pass.
TEST(PNGWriterImageData, IDATChunksCarryIDATSizeBytesButTheLastAndFollowEachOther) {
    TBitmap image;
    MakeNoiseImage(image, 37, 23);
    for (bool adam7 : {false, true}) {
        SCOPED_TRACE(adam7 ? "Adam7" : "");
        const Bytes png = WritePNG(image, {false, nullptr, adam7, gpfNone, 9, 256});
        const std::vector<ParsedChunk> chunks = ParseChunks(png);
        std::vector<std::size_t> sizes;
        std::string order;
        for (const ParsedChunk& chunk : chunks) {
            if (chunk.type == "IDAT") sizes.push_back(chunk.data.size());
            // Consecutive IDATs collapse into one 'I' and other chunks each add '.', so the order
            // string shows the runs of image data.
            if (chunk.type == "IDAT" && (order.empty() || order.back() != 'I')) order += 'I';
            if (chunk.type != "IDAT") order += '.';
            EXPECT_TRUE(chunk.crcCorrect) << chunk.type;
        }
        EXPECT_EQ(order.substr(order.size() - 2), "I.") << "the image data comes in one run, before IEND";
        EXPECT_EQ(chunks.back().type, "IEND");
        // 23 rows of 1 + 111 bytes are 2576 bytes, which noise hardly shrinks, so at least 10
        // chunks are expected.
        ASSERT_GE(sizes.size(), 10u);  // noise hardly compresses: about 2.6 KB
        for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 256u) << "chunk " << i;
        EXPECT_GE(sizes.back(), 1u);
        EXPECT_LE(sizes.back(), 256u);
        const StoredRows stored = RowsOf(png, 37, 23, adam7);
        ASSERT_TRUE(stored.exactLength);
        EXPECT_EQ(FilterBytes(stored), std::string(stored.rows.size(), '0'));
        EXPECT_EQ(SamplesOf(stored), RGBRowsOf(image, adam7));
    }
}

// ---- Adam7 ----

TEST(PNGWriterAdam7, AOneByOneImageHasOnlyTheFirstPass) {
    TBitmap image;
    MakeNoiseImage(image, 1, 1);
    // Interlaced, unfiltered, so only pass 1 holds a row.
    const Bytes png = WritePNG(image, {false, nullptr, true});
    const std::optional<Bytes> data = Inflate(ImageData(png));
    ASSERT_TRUE(data.has_value());
    const std::uint8_t* pixel = image.ScanLine(0);
    // Filter byte 0, then red, green and blue: the reverse of the source's byte order.
    EXPECT_EQ(*data, (Bytes{0, pixel[2], pixel[1], pixel[0]}));
}

// Passes 2 and 3 start at column 4 and row 4, so a 4x4 image has no rows for them. The rows that
// remain must hold exactly their pass's pixels, read left to right.
TEST(PNGWriterAdam7, AFourByFourImageWritesPassesOneAndFourToSeven) {
    TBitmap image;
    image.SetPixelFormat(pf24bit);
    image.SetSize(4, 4);
    // Pixel (x, y) has red 16x + y: the stored bytes name the pixel.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* pixel = image.ScanLine(y) + 3 * x;
            // Only red identifies the pixel; green and blue are fixed and not checked.
            pixel[2] = static_cast<std::uint8_t>(16 * x + y);
            pixel[1] = 0xAA;
            pixel[0] = 0x55;
        }
    }
    const Bytes png = WritePNG(image, {false, nullptr, true});
    const StoredRows stored = RowsOf(png, 4, 4, true);
    ASSERT_TRUE(stored.exactLength);
    std::vector<int> passes;
    std::vector<Bytes> reds;
    for (const StoredRow& row : stored.rows) {
        passes.push_back(row.pass);
        Bytes red;
        for (std::size_t i = 0; i < row.samples.size(); i += 3) red.push_back(row.samples[i]);
        reds.push_back(red);
    }
    EXPECT_EQ(passes, (std::vector<int>{1, 4, 5, 6, 6, 7, 7}));
    const std::vector<Bytes> expected = {
        {0x00},                    // pass 1: (0, 0)
        {0x20},                    // pass 4: (2, 0)
        {0x02, 0x22},              // pass 5: (0, 2), (2, 2)
        {0x10, 0x30},              // pass 6: (1, 0), (3, 0)
        {0x12, 0x32},              //         (1, 2), (3, 2)
        {0x01, 0x11, 0x21, 0x31},  // pass 7: row 1
        {0x03, 0x13, 0x23, 0x33},  //         row 3
    };
    EXPECT_EQ(reds, expected);
    // Each row is 1 filter byte plus 3 per pixel. Passes 1 and 4 have one pixel each (4 + 4), pass
    // 5 two (7), pass 6 two rows of two (2 * 7) and pass 7 two rows of four (2 * 13), 55 in all.
    EXPECT_EQ(Inflate(ImageData(png))->size(), 4u + 4 + 7 + 2 * 7 + 2 * 13);
}

// 13x9 images whose every index is all ones. Each pass's row must be repacked from its own pixels
// and zero-padded to a whole byte. With 1 bit, 13 columns take 2 bytes and the last keeps 5 bits:
// 0xFF00 >> 5 cut to a byte is 0xF8. With 4 bits, 52 bits end in 0xF0.
TEST(PNGWriterAdam7, PackedPixelsArePackedAnewPerPassWithZeroPadding) {
    // 1-bit and 4-bit rows of all ones: each pass's row holds exactly its pixels' bits.
    struct Case {
        TPixelFormat format;
        int bits;
    };
    for (const Case c : {Case{pf1bit, 1}, Case{pf4bit, 4}}) {
        SCOPED_TRACE(c.bits);
        TBitmap image;
        image.SetPixelFormat(c.format);
        image.SetSize(13, 9);
        const std::vector<TPaletteEntry> palette = RampPalette(1 << c.bits, 1, 1, 1);
        image.SetPalette(CreatePalette(palette.data(), 1 << c.bits));
        for (int y = 0; y < 9; ++y) std::memset(image.ScanLine(y), 0xFF, static_cast<std::size_t>(image.LineSize()));
        const StoredRows stored = RowsOf(WritePNG(image, {false, nullptr, true}), 13, 9, true);
        ASSERT_TRUE(stored.exactLength);
        for (const StoredRow& row : stored.rows) {
            const int pass = row.pass - 1;
            const int columns = (13 - Adam7StartColumn[pass] + Adam7ColumnStep[pass] - 1) / Adam7ColumnStep[pass];
            Bytes expected((static_cast<std::size_t>(columns) * c.bits + 7) / 8, 0xFF);
            if (const int used = columns * c.bits % 8; used != 0)
                expected.back() = static_cast<std::uint8_t>(0xFF00 >> used);
            EXPECT_EQ(row.samples, expected) << "pass " << row.pass;
        }
    }
}

using TRecordingWriter = testing::TProgressRecorder<TZYLPNGWriteStream>;

// Each case gives the expected TotalLineCount and the exact list of reported values. For Adam7 the
// total counts pass rows that lie inside the height, even when a narrow image gives the pass no
// columns. Row e reports 29 + 70 e / total, truncated. ThreeRows gives 52, 75 and 99.
// EightRowsAdam7 reports rows 2, 6, 10 and 14: 38, 57, 75 and 94. Each case starts at 0 and ends
// at 100.
TEST(PNGWriterProgress, RowsReportWhenTheirNumberIsTwoModuloFourOrTheImageIsLow) {
    struct Case {
        const char* name;
        int width;
        int height;
        bool adam7;
        std::int32_t total;
        std::vector<std::int32_t> reported;
    };
    // The header stage ends at 29; the rows share the 70 points left: 29 + 70 e / total.
    const Case cases[] = {
        {"EightRowsAdam7", 8, 8, true, 15, {0, 29, 38, 57, 75, 94, 100}},
        {"OneRowAdam7", 8, 1, true, 4, {0, 29, 46, 64, 81, 99, 100}},
        // Passes a narrow image leaves out still count in the total.
        {"OnePixelAdam7", 1, 1, true, 4, {0, 29, 46, 100}},
        {"FiveRows", 3, 5, false, 5, {0, 29, 57, 100}},
        {"ThreeRows", 3, 3, false, 3, {0, 29, 52, 75, 99, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TotalLineCount(c.adam7 ? gptAdam7 : gptNone, c.height), c.total);
        TBitmap image;
        MakeNoiseImage(image, c.width, c.height);
        TRecordingWriter writer;
        writer.Interlace = c.adam7 ? gptAdam7 : gptNone;
        Save(writer, image);
        EXPECT_EQ(writer.Reported, c.reported);
    }
}

// The stop comes at 38, the first row report of the 8x8 Adam7 save. The save must return without
// an exception and without IEND, with the zlib buffer and the writer's memory released.
TEST(PNGWriterProgress, AStopRequestedDuringTheRowsEndsTheFileEarlyWithoutAnError) {
    TBitmap image;
    MakeNoiseImage(image, 8, 8);
    TRecordingWriter writer;
    writer.Interlace = gptAdam7;
    writer.StopAt = {38};
    Bytes png;
    ASSERT_NO_THROW(png = Save(writer, image));
    EXPECT_EQ(writer.Reported.back(), 38);
    EXPECT_EQ(testing::ChunkTypes(png).find("IEND"), std::string::npos) << testing::ChunkTypes(png);
    EXPECT_FALSE(writer.Info.ZLib.Buffer);
    EXPECT_FALSE(writer.BufMem);
}

// ---- the per-row encoding hook ----

struct HookCall {
    // True when the hook got the writer as sender and the writer's current line buffer, so the row
    // is changed in place.
    bool onCurLine;
    std::int32_t buflen;
    std::int32_t lineno;
    std::string password;
};

// Changes every byte of a row by its row number, recording each call.
TPNGDECodeEvent RecordingHook(TZYLPNGWriteStream& writer, std::vector<HookCall>& calls) {
    return [&writer, &calls](TObject& sender, std::uint8_t* pbuf, std::int32_t buflen, std::int32_t lineno,
                             const std::string& password) {
        calls.push_back({&sender == &writer && pbuf == writer.Info.CurLine, buflen, lineno, password});
        for (std::int32_t i = 0; i < buflen; ++i) pbuf[i] = static_cast<std::uint8_t>(pbuf[i] ^ (lineno + 1));
    };
}

// Returns byte 4 of the tpNG chunk, or 0xFF when the chunk is absent, so a missing chunk differs
// from a stored 0.
std::uint8_t EncodedFlag(const Bytes& png) {
    const std::vector<ParsedChunk> chunks = ParseChunks(png);
    const ParsedChunk* tpng = FindChunk(chunks, "tpNG");
    return tpng != nullptr ? tpng->data.at(4) : 0xFF;
}

// With both a password and a hook, the hook must see each stored row, of every pass, once. It gets
// the row's sample bytes on the writer's line buffer, with line numbers counting up from 0 across
// passes. The stored rows, after Paeth is undone, must hold the hooked bytes, which shows the hook
// runs before filtering.
TEST(PNGWriterEncodeHook, WithAPasswordTheHookChangesEveryRowOfEveryPassInPlace) {
    TBitmap image;
    MakeNoiseImage(image, 7, 5);
    TZYLPNGWriteStream writer;
    std::vector<HookCall> calls;
    writer.Interlace = gptAdam7;
    writer.Filter = gpfPaeth;
    writer.Password = "secret";
    writer.OnEncode = RecordingHook(writer, calls);
    const Bytes png = Save(writer, image);

    EXPECT_EQ(EncodedFlag(png), 1);
    const StoredRows stored = RowsOf(png, 7, 5, true);
    ASSERT_TRUE(stored.exactLength);
    ASSERT_EQ(calls.size(), stored.rows.size());
    // Undo Paeth to reach the hook's bytes: rows of one pass filter against each other.
    const std::vector<Bytes> plain = RGBRowsOf(image, true);
    ASSERT_EQ(plain.size(), stored.rows.size());
    Bytes previous;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(calls[i].onCurLine);
        EXPECT_EQ(calls[i].lineno, static_cast<std::int32_t>(i));
        EXPECT_EQ(calls[i].buflen, static_cast<std::int32_t>(plain[i].size()));
        EXPECT_EQ(calls[i].password, "secret");
        // Paeth looks only at the row above within the same pass, so the first row of each pass is
        // undone against zeros.
        if (i == 0 || stored.rows[i].pass != stored.rows[i - 1].pass) previous.assign(plain[i].size(), 0);
        Bytes row = stored.rows[i].samples;
        for (std::size_t k = 0; k < row.size(); ++k) {
            // Neighbours are 3 bytes back, one RGB pixel. Ties go to left, then up, as in the PNG
            // Paeth predictor.
            const int left = k >= 3 ? row[k - 3] : 0;
            const int up = previous[k];
            const int upLeft = k >= 3 ? previous[k - 3] : 0;
            const int estimate = left + up - upLeft;
            const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up),
                      toUpLeft = std::abs(estimate - upLeft);
            const int predictor = toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
            row[k] = static_cast<std::uint8_t>(row[k] + predictor);
        }
        previous = row;
        Bytes expected = plain[i];
        for (std::uint8_t& byte : expected) byte = static_cast<std::uint8_t>(byte ^ (i + 1));
        EXPECT_EQ(row, expected);
    }
}

// A password alone or a hook alone is not enough. The hook must not be called, the flag byte must
// be 0, and the rows must be the plain pixels.
TEST(PNGWriterEncodeHook, WithoutPasswordOrWithoutHookRowsStayAsTheyAre) {
    TBitmap image;
    MakeNoiseImage(image, 7, 5);
    for (bool withPassword : {true, false}) {
        SCOPED_TRACE(withPassword ? "password only" : "hook only");
        TZYLPNGWriteStream writer;
        std::vector<HookCall> calls;
        if (withPassword) writer.Password = "secret";
        if (!withPassword) writer.OnEncode = RecordingHook(writer, calls);
        const Bytes png = Save(writer, image);
        EXPECT_EQ(EncodedFlag(png), 0);
        EXPECT_TRUE(calls.empty());
        const StoredRows stored = RowsOf(png, 7, 5, false);
        ASSERT_TRUE(stored.exactLength);
        EXPECT_EQ(SamplesOf(stored), RGBRowsOf(image, false));
    }
}

TEST(PNGWriterEncodeHook, AnExceptionOfTheHookEndsTheSaveAndReleasesTheCompressor) {
    TBitmap image;
    MakeNoiseImage(image, 37, 23);
    {
        TZYLPNGWriteStream writer;
        writer.Password = "secret";
        writer.OnEncode = [](TObject&, std::uint8_t*, std::int32_t, std::int32_t lineno, const std::string&) {
            if (lineno == 3) throw std::runtime_error("hook failed");
        };
        TMemoryStream stream;
        EXPECT_THROW(writer.SaveToStream(&image, stream), std::runtime_error);
        EXPECT_EQ(writer.Info.ZLib.Engine, TZYLZLIBEngine::None);
        EXPECT_FALSE(writer.Info.ZLib.Buffer);
        EXPECT_FALSE(writer.BufMem);
        EXPECT_EQ(stream.Size(), 0) << "a failed save leaves its buffered bytes unwritten";
    }
    const Bytes png = WritePNG(image, {});
    EXPECT_TRUE(testing::SameRgba(ExpectedPixels(image, nullptr, false), ReadWithOurReader(png), {255, 255, 255, 255}));
}

// ---- failures of the target and of the compressor ----

// A stream whose writes fail with an exception of its own after a number of bytes.
class TFailingStream : public TMemoryStream {
public:
    // Bytes the stream takes in all; 0 fails the very first write.
    std::int64_t Accepted = 0;
    // Size() counts the bytes written so far because every write appends. A write that would pass
    // Accepted throws instead of writing part of its bytes.
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        if (Size() + count > Accepted) throw EWriteError();
        return TMemoryStream::Write(buffer, count);
    }
};

// What every failed save must leave behind: no zlib engine, no output buffer, no writer memory and
// no current line pointer.
void ExpectReleased(const TZYLPNGWriteStream& writer) {
    EXPECT_EQ(writer.Info.ZLib.Engine, TZYLZLIBEngine::None);
    EXPECT_FALSE(writer.Info.ZLib.Buffer);
    EXPECT_FALSE(writer.BufMem);
    EXPECT_EQ(writer.Info.CurLine, nullptr);
}

TEST(PNGWriterFailures, AFailingTargetStreamEndsTheSaveWithItsError) {
    // 300 x 300 pixels of noise: about 270 KB of image data, so the output buffer goes to the
    // stream while rows are still being compressed.
    TBitmap image;
    MakeNoiseImage(image, 300, 300);
    // The full file size sets the last case's limit and proves the file is over two output buffers
    // long.
    const std::size_t fullSize = WritePNG(image, {false, nullptr, true, gpfJust}).size();
    ASSERT_GT(fullSize, 2u * TZYLCustomWriteStream::kOutBufferSize);
    struct Case {
        const char* name;
        std::int64_t accepted;
        std::int32_t idatSize;
    };
    // The failure comes at the first write, after the first buffer, with large IDAT chunks, and at
    // the last byte. Each is tried with a stream that throws and with one that limits its writes.
    // In both, the save must raise EWriteError and release everything.
    const Case cases[] = {
        {"AtTheFirstBuffer", 0, kDefaultIDATSize},
        {"InTheRows", TZYLCustomWriteStream::kOutBufferSize + 100, kDefaultIDATSize},
        {"ChunksWrittenPastTheBuffer", 1000, kMaxIDATSize},
        {"AtTheLastBytes", static_cast<std::int64_t>(fullSize) - 1, kDefaultIDATSize},
    };
    for (const Case& c : cases) {
        for (bool throwing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (throwing ? " throwing" : " short write"));
            TZYLPNGWriteStream writer;
            writer.SetIDATSize(c.idatSize);
            writer.Interlace = gptAdam7;
            writer.Filter = gpfJust;
            TFailingStream failing;
            failing.Accepted = c.accepted;
            testing::TRecordingStream shortWrites;
            shortWrites.WriteLimit = c.accepted;
            TStream& target = throwing ? static_cast<TStream&>(failing) : shortWrites;
            EXPECT_THROW(writer.SaveToStream(&image, target), EWriteError);
            ExpectReleased(writer);
        }
    }
}

// Every buffer fails, so compression fails as soon as the writer hands over output.
std::int32_t RefuseBuffer(TZYLZLIBInfo&) { return -1; }

// The writer's buffer callback is replaced before saving so zlib output cannot be delivered. The
// 100x100 image fails while rows are compressed and the 5x5 one at the final flush. Both must
// raise EZYLPNG with the write error message and release everything.
TEST(PNGWriterFailures, ACompressionErrorRaisesWriteErrorInTheRowsAndAtTheEnd) {
    struct Case {
        const char* name;
        int width;
        int height;
    };
    // The small image fills no buffer before the final flush.
    const Case cases[] = {{"InTheRows", 100, 100}, {"AtTheFinalFlush", 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap image;
        MakeNoiseImage(image, c.width, c.height);
        TZYLPNGWriteStream writer;
        writer.SetIDATSize(kMinIDATSize);
        writer.Info.ZLib.OnBuffer = &RefuseBuffer;
        TMemoryStream stream;
        try {
            writer.SaveToStream(&image, stream);
            // Reached only if SaveToStream returned normally. An exception of another type escapes
            // the catch and fails the test on its own.
            ADD_FAILURE() << "no error";
        } catch (const EZYLPNG& error) {
            EXPECT_EQ(error.Message(), kPNGWriteError);
        }
        ExpectReleased(writer);
    }
}

}  // namespace
}  // namespace norvaldi
