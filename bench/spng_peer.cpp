// The peer of the whole-process benchmark: does what "norvaldi-cli decode" and "norvaldi-cli
// encode --filter none" do, with libspng, the way a small program built on it would.
//   spng_peer decode IN.png OUT.bmp      a 24-bit RGB PNG into a 24-bit BMP file
//   spng_peer encode IN.bmp OUT.png N    a 24-bit BMP file into a PNG at zlib level N, no filter

#include <spng.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
// 54 bytes, the file header plus the 40-byte info header, with the pixels right after them.
constexpr int kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// Rows of 24-bit pixels padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to
// 16.
std::size_t BmpRowBytes(std::uint32_t width) { return (std::size_t{width} * 3 + 3) & ~std::size_t{3}; }

// Little-endian, as BMP fields are stored.
void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint32_t Get32(const std::uint8_t* at) {
    return at[0] | (std::uint32_t{at[1]} << 8) | (std::uint32_t{at[2]} << 16) | (std::uint32_t{at[3]} << 24);
}

// Sets the fields at offset 2 (file size), 10 (pixel offset), 14 (info size), 18 and 22 (width,
// height) and 34 (pixel bytes). The memset leaves compression and the remaining fields zero. The
// height is written positive, which makes the rows bottom-up.
void BmpHeaders(std::uint8_t* out, std::uint32_t width, std::uint32_t height) {
    const auto pixelBytes = static_cast<std::uint32_t>(BmpRowBytes(width) * height);
    std::memset(out, 0, kHeadersSize);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out + 2, kHeadersSize + pixelBytes);
    Put32(out + 10, kHeadersSize);
    Put32(out + 14, kInfoHeaderSize);
    Put32(out + 18, width);
    Put32(out + 22, height);
    out[26] = 1;   // planes
    out[28] = 24;  // bits per pixel
    Put32(out + 34, pixelBytes);
}

int Decode(const char* in, const char* out) {
    File input(std::fopen(in, "rb"));
    File output(std::fopen(out, "wb"));
    if (!input || !output) return 1;
    // Flags of 0 make a decoder. SPNG_FMT_RGB8 has libspng convert the image to 8-bit RGB, and the
    // size query gives the buffer that decode needs.
    Context context(spng_ctx_new(0));
    spng_set_png_file(context.get(), input.get());
    spng_ihdr header{};
    std::size_t size = 0;
    if (spng_get_ihdr(context.get(), &header) || spng_decoded_image_size(context.get(), SPNG_FMT_RGB8, &size)) return 1;
    std::unique_ptr<std::uint8_t[]> image(new std::uint8_t[size]);
    if (spng_decode_image(context.get(), image.get(), size, SPNG_FMT_RGB8, 0)) return 1;
    std::uint8_t headers[kHeadersSize];
    BmpHeaders(headers, header.width, header.height);
    std::fwrite(headers, 1, kHeadersSize, output.get());
    const std::size_t rgbRow = std::size_t{header.width} * 3;
    // Zero-filled once; only the first rgbRow bytes are rewritten per row, so the padding stays
    // zero.
    std::vector<std::uint8_t> row(BmpRowBytes(header.width), 0);
    // Counts down from height - 1 to 0, writing the bottom row first as the bottom-up layout
    // needs. Red and blue swap because BMP stores blue, green, red.
    for (std::uint32_t y = header.height; y-- > 0;) {
        const std::uint8_t* rgb = image.get() + y * rgbRow;
        for (std::size_t x = 0; x < rgbRow; x += 3) {
            row[x] = rgb[x + 2];
            row[x + 1] = rgb[x + 1];
            row[x + 2] = rgb[x];
        }
        std::fwrite(row.data(), 1, row.size(), output.get());
    }
    // The exit status rests on the flush of buffered output; File's deleter closes the file.
    return std::fflush(output.get()) == 0 ? 0 : 1;
}

int Encode(const char* in, const char* out, int level) {
    File input(std::fopen(in, "rb"));
    File output(std::fopen(out, "wb"));
    if (!input || !output) return 1;
    std::uint8_t headers[kHeadersSize];
    // Width and height come from the info header. The pixel offset at 10 is followed rather than
    // assumed to be 54, and the rows are read as 24-bit and bottom-up.
    if (std::fread(headers, 1, kHeadersSize, input.get()) != kHeadersSize) return 1;
    const std::uint32_t width = Get32(headers + 18);
    const std::uint32_t height = Get32(headers + 22);
    if (std::fseek(input.get(), Get32(headers + 10), SEEK_SET) != 0) return 1;
    const std::size_t bmpRow = BmpRowBytes(width);
    const std::size_t rgbRow = std::size_t{width} * 3;
    // BMP rows run bottom-up: the whole picture is read before the first PNG row can go.
    std::unique_ptr<std::uint8_t[]> image(new std::uint8_t[rgbRow * height]);
    std::vector<std::uint8_t> row(bmpRow);
    // The first row read lands at the bottom of the image (y = height - 1), and its channels swap
    // back from blue-green-red to red-green-blue.
    for (std::uint32_t y = height; y-- > 0;) {
        if (std::fread(row.data(), 1, bmpRow, input.get()) != bmpRow) return 1;
        std::uint8_t* rgb = image.get() + y * rgbRow;
        for (std::size_t x = 0; x < rgbRow; x += 3) {
            rgb[x] = row[x + 2];
            rgb[x + 1] = row[x + 1];
            rgb[x + 2] = row[x];
        }
    }
    Context context(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_set_png_file(context.get(), output.get());
    spng_ihdr header{width, height, 8, SPNG_COLOR_TYPE_TRUECOLOR, 0, 0, 0};
    spng_set_ihdr(context.get(), &header);
    // Filtering is disabled to match "--filter none"; the level comes from the command line and
    // the default zlib strategy is set explicitly.
    spng_set_option(context.get(), SPNG_FILTER_CHOICE, SPNG_DISABLE_FILTERING);
    spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, level);
    spng_set_option(context.get(), SPNG_IMG_COMPRESSION_STRATEGY, Z_DEFAULT_STRATEGY);
    if (spng_encode_image(context.get(), image.get(), rgbRow * height, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE)) return 1;
    return std::fflush(output.get()) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "decode" && argc == 4) return Decode(argv[2], argv[3]);
    // atoi gives 0 for a non-numeric level.
    if (command == "encode" && argc == 5) return Encode(argv[2], argv[3], std::atoi(argv[4]));
    // Any other command or argument count prints usage and exits with 2, set apart from the 1 of a
    // failed job.
    std::fprintf(stderr, "usage: spng_peer decode IN.png OUT.bmp | encode IN.bmp OUT.png LEVEL\n");
    return 2;
}
