/*
 * Times the codec's PNG writer against libpng and against deflating the same unfiltered rows
 * alone, all at level 9 with no filter and no interlace, and prints the best times, the ratios and
 * the output sizes. RunEncodeBench reads each named file through the codec's reader into a
 * BenchImage, or uses the two generated images when it gets no files. FillBitmap turns each image
 * into an EncodeWork: a BGR or 8-bit bitmap for the two encoders and the filter-0 rows for
 * deflate. TimeAndPrint runs every encoder on that work in each round, keeping each encoder's
 * fastest time and its output size.
 */
#include "encode_bench.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_images.h"
#include "platform/bitmap.h"
#include "platform/palette.h"
#include "platform/stream.h"
#include "png/reader/reader.h"
#include "png/writer/writer.h"

namespace norvaldi::bench {

namespace {

using Bytes = std::vector<std::uint8_t>;
// Each encoder runs this many times on an image, and only its fastest run is printed.
constexpr int kRounds = 5;
constexpr int kLevel = 9;

// One image as each encoder takes it: the bitmap for the writer (whose rows libpng reads too,
// told that they are BGR) and the filtered rows for deflate alone.
struct EncodeWork {
    std::string name;
    TBitmap bitmap;
    bool palette = false;
    std::vector<png_color> colors;
    Bytes filteredRows;  // filter byte 0 and the row's PNG samples, row after row
};

void FillBitmap(const BenchImage& image, EncodeWork& work) {
    work.palette = image.colorType == PNG_COLOR_TYPE_PALETTE;
    work.bitmap.SetPixelFormat(work.palette ? pf8bit : pf24bit);
    work.bitmap.SetSize(image.width, image.height);
    if (work.palette) {
        std::vector<TPaletteEntry> entries;
        for (const png_color& c : image.palette) entries.push_back(TPaletteEntry{c.red, c.green, c.blue, 0});
        work.bitmap.SetPalette(CreatePalette(entries.data(), static_cast<int>(entries.size())));
        work.colors = image.palette;
    }
    const std::size_t rowBytes = image.RowBytes();
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* source = image.pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        std::uint8_t* row = work.bitmap.ScanLine(y);
        if (work.palette) {
            // Palette rows are one index byte per pixel, copied unchanged.
            std::copy_n(source, rowBytes, row);
        } else {
            // RGB samples are reversed into the bitmap's blue-first order; e.g. source bytes 10,
            // 20, 30 are stored as 30, 20, 10.
            for (std::size_t x = 0; x < rowBytes; x += 3) {
                row[x] = source[x + 2];
                row[x + 1] = source[x + 1];
                row[x + 2] = source[x];
            }
        }
        // Filter type 0 (None) precedes each row, matching the writer's gpfNone and libpng's
        // PNG_FILTER_NONE, so deflate alone sees the rows that a no-filter PNG contains.
        work.filteredRows.push_back(0);
        work.filteredRows.insert(work.filteredRows.end(), source, source + rowBytes);
    }
}

// A PNG file's pixels through the codec's reader, as RGB or palette rows.
bool LoadImage(const std::string& fileName, BenchImage& image) {
    TBitmap bitmap;
    TZYLPNGReadStream reader;
    try {
        TFileStream file(fileName, fmOpenRead);
        reader.LoadFromStream(&bitmap, file, 0);
    } catch (const Exception&) {
        return false;
    }
    // Any other pixel format is converted to 24-bit, so only 1-byte or 3-byte pixels are copied
    // below.
    if (bitmap.PixelFormat() != pf24bit && bitmap.PixelFormat() != pf8bit) bitmap.SetPixelFormat(pf24bit);
    image = BenchImage{fileName, bitmap.Width(), bitmap.Height(), PNG_COLOR_TYPE_RGB, {}, {}};
    if (bitmap.PixelFormat() == pf8bit) {
        image.colorType = PNG_COLOR_TYPE_PALETTE;
        std::vector<TPaletteEntry> entries(256);
        // Only the entries the palette reports are copied, so the palette can hold fewer than 256
        // colours.
        const int count = GetPaletteEntries(bitmap.Palette(), 0, 256, entries.data());
        for (int i = 0; i < count; ++i)
            image.palette.push_back({entries[i].peRed, entries[i].peGreen, entries[i].peBlue});
    }
    const int bytes = image.colorType == PNG_COLOR_TYPE_PALETTE ? 1 : 3;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (bytes == 1) {
                image.pixels.push_back(row[x]);
            } else {
                // The bitmap's blue-first bytes are put back into RGB order.
                image.pixels.insert(image.pixels.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
            }
        }
    }
    // A bitmap with no width or no height counts as not read.
    return image.width > 0 && image.height > 0;
}

std::size_t EncodeWithWriter(const EncodeWork& work) {
    TZYLPNGWriteStream writer;
    writer.CompressionLevel = kLevel;
    writer.Filter = gpfNone;
    // This gamma matches the gAMA that libpng is given below as 45455 in hundred-thousandths, so
    // both files carry the same chunk.
    writer.Gamma = 0.45455;
    TMemoryStream stream;
    writer.SaveToStream(const_cast<TBitmap*>(&work.bitmap), stream);
    return static_cast<std::size_t>(stream.Size());
}

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A custom write function requires a flush callback, and there is nothing to flush when writing to
// memory.
void NoFlush(png_structp) {}

// Only trivially destructible locals from setjmp on: libpng leaves by longjmp.
bool WriteRowsWithLibpng(png_structp png, png_infop info, const EncodeWork& work, Bytes& out, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, AppendToBytes, NoFlush);
    png_set_compression_level(png, kLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(work.bitmap.Width()),
                 static_cast<png_uint_32>(work.bitmap.Height()), 8,
                 work.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (work.palette) png_set_PLTE(png, info, work.colors.data(), static_cast<int>(work.colors.size()));
    // The same gamma as the writer's 0.45455, in libpng's fixed-point form.
    png_set_gAMA_fixed(png, info, 45455);
    png_write_info(png, info);
    // This is set after png_write_info: the rows are the bitmap's own blue-first scan lines, and
    // png_set_bgr makes libpng swap them back as it writes.
    if (!work.palette) png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

std::size_t EncodeWithLibpng(const EncodeWork& work) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(work.bitmap.Height()));
    auto& bitmap = const_cast<TBitmap&>(work.bitmap);  // libpng only reads the rows
    for (int y = 0; y < bitmap.Height(); ++y) rows[y] = bitmap.ScanLine(y);
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool written = WriteRowsWithLibpng(png, info, work, out, rows.data());
    png_destroy_write_struct(&png, &info);
    // A libpng error reports size 0, which shows up in the printed byte counts.
    return written ? out.size() : 0;
}

std::size_t DeflateAlone(const EncodeWork& work) {
    z_stream stream{};
    deflateInit(&stream, kLevel);
    // deflateBound makes the buffer large enough for a single Z_FINISH call to finish the stream;
    // if it does not end, 0 is returned.
    Bytes out(deflateBound(&stream, static_cast<uLong>(work.filteredRows.size())));
    stream.next_in = const_cast<Bytef*>(work.filteredRows.data());
    stream.avail_in = static_cast<uInt>(work.filteredRows.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const bool ended = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    const std::size_t size = stream.total_out;
    deflateEnd(&stream);
    return ended ? size : 0;
}

struct Encoder {
    const char* name;
    std::size_t (*encode)(const EncodeWork& work);
};

constexpr Encoder kEncoders[] = {{"writer", EncodeWithWriter}, {"libpng", EncodeWithLibpng}, {"deflate", DeflateAlone}};

void TimeAndPrint(const EncodeWork& work) {
    // Each best time starts out huge, so the first round always replaces it.
    std::vector<double> best(std::size(kEncoders), 1e300);
    std::vector<std::size_t> sizes(std::size(kEncoders), 0);
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t e = 0; e < std::size(kEncoders); ++e) {
            const auto start = std::chrono::steady_clock::now();
            // The size is overwritten each round, so the printed size comes from the last round.
            sizes[e] = kEncoders[e].encode(work);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            best[e] = std::min(best[e], ms);
        }
    }
    // In the ratio columns, a value below 1 means the writer was faster.
    std::printf("%-22s %10.1f %10.1f %10.1f %12.3f %12.3f   bytes %zu / %zu / %zu\n", work.name.c_str(), best[0],
                best[1], best[2], best[0] / best[1], best[0] / best[2], sizes[0], sizes[1], sizes[2]);
}

}  // namespace

int RunEncodeBench(int fileCount, char** files) {
    std::vector<BenchImage> images;
    for (int i = 0; i < fileCount; ++i) {
        BenchImage image;
        if (LoadImage(files[i], image)) {
            images.push_back(std::move(image));
        } else {
            std::printf("skipped (not read): %s\n", files[i]);
        }
    }
    // With no arguments the generated images are used; if files were given but none could be read,
    // the table stays empty.
    if (fileCount == 0) images = {PhotoLike(), PaletteImage()};
    std::printf("level %d, no filter, no interlace; best of %d rounds, milliseconds\n%-22s %10s %10s %10s %12s %12s\n",
                kLevel, kRounds, "image", "writer", "libpng", "deflate", "wr/libpng", "wr/deflate");
    for (const BenchImage& image : images) {
        EncodeWork work;
        work.name = image.name;
        FillBitmap(image, work);
        TimeAndPrint(work);
    }
    return 0;
}

}  // namespace norvaldi::bench
