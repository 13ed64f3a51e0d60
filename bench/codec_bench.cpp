// Times the codec's PNG reader against libpng and libspng, and against inflating the same
// image data alone (the floor any decoder stands on), in one run: every round decodes each
// file with each decoder in turn, and the best round counts. Prints the times and the ratios,
// then the reader's own Adler-32 against zlib's over the same image data.
//
// Arguments: PNG files or folders of them. Without any: the PngSuite images of the tests plus
// a 2-megapixel photograph-like RGB image and a 1-megapixel palette image, written with libpng
// into a temporary folder at the start of the run.

#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_images.h"
#include "encode_bench.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "png/reader/reader.h"
#include "png/zlib/adler32.h"

namespace {

using namespace norvaldi;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

constexpr int kRounds = 7;

struct PngFile {
    std::string name;
    Bytes bytes;
    // The same bytes as the reader takes them, made before the clock runs, as libpng and libspng
    // read the bytes where they are.
    std::shared_ptr<TMemoryStream> stream;
    Bytes imageData;          // the IDAT chunks' data, joined
    std::size_t rawSize = 0;  // bytes the image data inflate to
};

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Joins the IDAT data of a well-formed file; false when the chunks run past the end.
bool CollectImageData(PngFile& file) {
    std::size_t at = 8;
    while (at + 12 <= file.bytes.size()) {
        const std::size_t length = BigEndian32(&file.bytes[at]);
        if (at + 12 + length > file.bytes.size()) return false;
        if (std::equal(file.bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       file.bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), "IDAT")) {
            auto data = file.bytes.begin() + static_cast<std::ptrdiff_t>(at + 8);
            file.imageData.insert(file.imageData.end(), data, data + static_cast<std::ptrdiff_t>(length));
        }
        at += 12 + length;
    }
    return !file.imageData.empty();
}

// ---- the decoders; each returns false when it cannot decode the file ----

bool DecodeWithReader(const PngFile& file) {
    TMemoryStream& stream = *file.stream;
    stream.SetPosition(0);
    TBitmap bitmap;
    TBitmap alpha;
    TZYLPNGReadStream reader;
    reader.AlphaBitmap = &alpha;
    try {
        reader.LoadFromStream(&bitmap, stream, 0);
    } catch (const EInvalidGraphic&) {
        return false;
    }
    return !bitmap.Empty();
}

struct MemoryReader {
    const Bytes* bytes;
    std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (source->at + count > source->bytes->size()) png_error(png, "read past the end");
    std::copy_n(source->bytes->data() + source->at, count, out);
    source->at += count;
}

// libpng in the file's own sample format, as the other decoders are timed. Only trivially
// destructible locals from setjmp on: libpng leaves by longjmp.
bool DecodeRowsWithLibpng(png_structp png, png_infop info, Bytes& pixels, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    pixels.resize(rowBytes * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

bool DecodeWithLibpng(const PngFile& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader source{&file.bytes, 0};
    png_set_read_fn(png, &source, ReadFromMemory);
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    Bytes pixels;
    std::vector<png_bytep> rows;
    const bool decoded = DecodeRowsWithLibpng(png, info, pixels, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

bool DecodeWithSpng(const PngFile& file) {
    spng_ctx* context = spng_ctx_new(0);
    spng_set_crc_action(context, SPNG_CRC_USE, SPNG_CRC_USE);
    spng_set_png_buffer(context, file.bytes.data(), file.bytes.size());
    std::size_t size = 0;
    bool decoded = spng_decoded_image_size(context, SPNG_FMT_PNG, &size) == 0;
    if (decoded) {
        Bytes pixels(size);
        decoded = spng_decode_image(context, pixels.data(), size, SPNG_FMT_PNG, 0) == 0;
    }
    spng_ctx_free(context);
    return decoded;
}

bool InflateAlone(const PngFile& file) {
    Bytes raw(file.rawSize);
    uLongf size = static_cast<uLongf>(raw.size());
    return uncompress(raw.data(), &size, file.imageData.data(), static_cast<uLong>(file.imageData.size())) == Z_OK;
}

// Bytes the image data inflate to: filter bytes and rows of every pass.
std::size_t RawSize(const PngFile& file) {
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = const_cast<Bytef*>(file.imageData.data());
    stream.avail_in = static_cast<uInt>(file.imageData.size());
    std::size_t total = 0;
    std::uint8_t chunk[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        total += sizeof chunk - stream.avail_out;
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? total : 0;
}

struct Decoder {
    const char* name;
    bool (*decode)(const PngFile& file);
};

constexpr Decoder kDecoders[] = {
    {"reader", DecodeWithReader},
    {"libpng", DecodeWithLibpng},
    {"libspng", DecodeWithSpng},
    {"inflate", InflateAlone},
};
constexpr std::size_t kDecoderCount = std::size(kDecoders);

// Best milliseconds of each decoder over the files taken together.
std::vector<double> BestTimes(const std::vector<PngFile>& files) {
    std::vector<double> best(kDecoderCount, 1e300);
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t d = 0; d < kDecoderCount; ++d) {
            const auto start = std::chrono::steady_clock::now();
            for (const PngFile& file : files) kDecoders[d].decode(file);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            best[d] = std::min(best[d], ms);
        }
    }
    return best;
}

void PrintTimes(const std::string& label, const std::vector<double>& ms) {
    std::printf("%-22s", label.c_str());
    for (double t : ms) std::printf(" %10.3f", t);
    std::printf(" %12.2f %12.2f %12.2f\n", ms[0] / ms[1], ms[0] / ms[2], ms[0] / ms[3]);
}

// The reader checks the stream's Adler-32 itself instead of leaving it to zlib. Times both
// checks over the bytes the image data inflate to and prints what zlib's would add to the
// reader's time.
void PrintAdlerTimes(const std::string& label, const std::vector<PngFile>& files, double readerMs) {
    std::vector<Bytes> raw;
    for (const PngFile& file : files) {
        Bytes bytes(file.rawSize);
        uLongf size = static_cast<uLongf>(bytes.size());
        uncompress(bytes.data(), &size, file.imageData.data(), static_cast<uLong>(file.imageData.size()));
        raw.push_back(std::move(bytes));
    }
    double own = 1e300;
    double zlibs = 1e300;
    volatile std::uint32_t sink = 0;  // keeps the sums from being optimised away
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (const Bytes& bytes : raw) sink = sink + Adler32(1, bytes.data(), bytes.size());
        auto middle = std::chrono::steady_clock::now();
        for (const Bytes& bytes : raw)
            sink = sink + static_cast<std::uint32_t>(adler32_z(1, bytes.data(), bytes.size()));
        auto end = std::chrono::steady_clock::now();
        own = std::min(own, std::chrono::duration<double, std::milli>(middle - start).count());
        zlibs = std::min(zlibs, std::chrono::duration<double, std::milli>(end - middle).count());
    }
    std::printf("%-22s %10.3f %10.3f %12.1f%%\n", label.c_str(), own, zlibs, (zlibs - own) / readerMs * 100);
}

std::vector<std::string> PngFilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") names.push_back(entry.path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file every decoder takes; false (with a note) for the others.
bool LoadForBench(const std::string& name, PngFile& file) {
    std::ifstream in(name, std::ios::binary);
    file.name = name;
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    file.stream = std::make_shared<TMemoryStream>();
    file.stream->WriteBuffer(file.bytes.data(), static_cast<std::int64_t>(file.bytes.size()));
    bool usable = CollectImageData(file) && (file.rawSize = RawSize(file)) > 0;
    for (const Decoder& decoder : kDecoders) usable = usable && decoder.decode(file);
    if (!usable) std::printf("skipped (not decoded by all): %s\n", fs::path(name).filename().c_str());
    return usable;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "encode") return bench::RunEncodeBench(argc - 2, argv + 2);
    std::vector<std::string> suite;
    std::vector<std::string> large;
    fs::path generated;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            const std::vector<std::string> names =
                fs::is_directory(argv[i]) ? PngFilesIn(argv[i]) : std::vector<std::string>{argv[i]};
            large.insert(large.end(), names.begin(), names.end());
        }
    } else {
        suite = PngFilesIn(fs::path(NORVALDI_SOURCE_DIR) / "tests/data/pngsuite");
        generated = fs::temp_directory_path() / ("codec_bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(generated);
        for (const bench::BenchImage& image : {bench::PhotoLike(), bench::PaletteImage()}) {
            const std::string name = (generated / (image.name + ".png")).string();
            if (!bench::WritePng(name, image)) {
                std::fprintf(stderr, "codec_bench: cannot write the generated images\n");
                return 1;
            }
            large.push_back(name);
        }
    }

    std::printf("best of %d rounds, milliseconds\n%-22s %10s %10s %10s %10s %12s %12s %12s\n", kRounds, "file",
                "reader", "libpng", "libspng", "inflate", "rd/libpng", "rd/libspng", "rd/inflate");
    // Each timed set with its label and the reader's best time, for the Adler-32 table.
    std::vector<std::pair<std::string, std::vector<PngFile>>> sets;
    std::vector<double> readerTimes;
    std::vector<PngFile> suiteFiles;
    for (const std::string& name : suite) {
        PngFile file;
        if (LoadForBench(name, file)) suiteFiles.push_back(std::move(file));
    }
    if (!suiteFiles.empty()) {
        sets.emplace_back("PngSuite (" + std::to_string(suiteFiles.size()) + " files)", std::move(suiteFiles));
    }
    for (const std::string& name : large) {
        PngFile file;
        if (!LoadForBench(name, file)) continue;
        const std::uintmax_t kib = file.bytes.size() / 1024;
        sets.emplace_back(fs::path(name).filename().string() + " " + std::to_string(kib) + "K",
                          std::vector<PngFile>{std::move(file)});
    }
    for (const auto& [label, files] : sets) {
        const std::vector<double> ms = BestTimes(files);
        PrintTimes(label, ms);
        readerTimes.push_back(ms[0]);
    }
    std::printf("\nAdler-32 of the inflated image data, milliseconds\n%-22s %10s %10s %13s\n", "file", "own", "zlib's",
                "of reader");
    for (std::size_t i = 0; i < sets.size(); ++i) PrintAdlerTimes(sets[i].first, sets[i].second, readerTimes[i]);
    if (!generated.empty()) fs::remove_all(generated);
    return 0;
}
