/*
 * Drives the encode subcommand of norvaldi-cli end to end: each test writes BMP sources into a
 * temporary folder, runs the command there in a child process, then parses the written PNG into
 * chunks and checks them. The PngCheck factories each return a predicate over the parsed chunks,
 * so one parameterised test can pair a command line with the check it needs. Pixel checks decode
 * the output with libpng and compare it with the source bitmaps loaded through the same helpers,
 * and pngcheck is consulted when its path is set. Refused command lines must exit with status 2
 * without creating out.png, and failed encodes must exit with status 1 leaving no new file in the
 * folder.
 */
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "platform/bitmap.h"
#include "png/bitmap_rgba.h"
#include "png/libpng_oracle.h"
#include "support/png_chunks.h"
#include "support/temp_dir.h"
#include "support/zlib_streams.h"

namespace norvaldi {
namespace {

using namespace testing;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// 37 pixels of 3 bytes make 111 bytes a row, which a BMP pads to 112, and each PNG row built from
// them holds 1 + 111 = 112 bytes.
constexpr int kWidth = 37;  // odd, so that BMP rows carry padding
constexpr int kHeight = 23;
constexpr int kPaletteSide = 16;
// The colour key of the "trans red" case; --trans 0x0000FF names the same colour in BBGGRR order.
constexpr TColor kRed = RGB(255, 0, 0);

// Scattered bytes, so that the image data does not deflate to a handful of bytes.
class ByteNoise {
public:
    std::uint8_t Next() {
        // A linear congruential step modulo 2^32, since unsigned overflow wraps; bits 16 to 23 are
        // returned because the low bits of such a sequence repeat with short periods.
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(state_ >> 16);
    }

private:
    // A fixed seed, so every run writes the same sources and expects the same pixels.
    std::uint32_t state_ = 2024;
};

// A 24-bit image of noise whose first pixels are pure red, the colour key of the --trans cases.
void WriteRgbBmp(const std::string& path) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(kWidth, kHeight);
    ByteNoise noise;
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        // Each row gets 3 * kWidth noise bytes, one per colour sample.
        for (int i = 0; i < 3 * kWidth; ++i) row[i] = noise.Next();
    }
    // Overwritten after the noise so that the key colour of --trans 0x0000FF surely occurs in the
    // image, four times in a row.
    for (int x = 0; x < 4; ++x) {
        std::uint8_t* pixel = bitmap.ScanLine(0) + 3 * x;  // blue, green, red
        pixel[0] = GetBValue(kRed);
        pixel[1] = GetGValue(kRed);
        pixel[2] = GetRValue(kRed);
    }
    bitmap.SaveToFile(path);
}

// An 8-bit bitmap (with the default grey palette) of the given size and pixel values.
void WriteByteBmp(const std::string& path, int width, int height, const std::function<int(int x, int y)>& value) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        // The value is truncated to a byte, so alpha.bmp's x * 11 + y * 5, up to 36 * 11 + 22 * 5
        // = 506, wraps (506 becomes 250), while palette.bmp's x * 7 + y tops out at 120.
        for (int x = 0; x < width; ++x) bitmap.ScanLine(y)[x] = static_cast<std::uint8_t>(value(x, y));
    }
    bitmap.SaveToFile(path);
}

// Checks of one written file, each naming what it found.
using PngCheck = std::function<AssertionResult(const std::vector<ParsedChunk>& chunks)>;

// Passes if any chunk of the type carries exactly the data, so further chunks of the same type,
// such as several tEXt chunks, do not matter.
PngCheck HasChunk(std::string type, Bytes data) {
    return [=](const std::vector<ParsedChunk>& chunks) {
        for (const ParsedChunk& chunk : chunks) {
            if (chunk.type == type && chunk.data == data) return AssertionSuccess();
        }
        return AssertionFailure() << "no " << type << " chunk with the expected data";
    };
}

// A null result from FindChunk is taken to mean no chunk of that type.
PngCheck LacksChunk(std::string type) {
    return [=](const std::vector<ParsedChunk>& chunks) {
        if (FindChunk(chunks, type) == nullptr) return AssertionSuccess();
        return AssertionFailure() << "a " << type << " chunk was written";
    };
}

// Byte offsets inside the 13-byte IHDR data: width and height take bytes 0 to 7, bit depth 8,
// colour type 9, compression 10, filter method 11, interlace 12.
enum IhdrField : std::size_t { kIhdrColorType = 9, kIhdrInterlace = 12 };

PngCheck IhdrHas(IhdrField field, std::uint8_t value) {
    return [=](const std::vector<ParsedChunk>& chunks) {
        const ParsedChunk* ihdr = FindChunk(chunks, "IHDR");
        // A missing IHDR or one not of 13 bytes fails before the field is indexed, so data[field]
        // stays in range.
        if (ihdr == nullptr || ihdr->data.size() != 13) return AssertionFailure() << "no IHDR chunk";
        if (ihdr->data[field] == value) return AssertionSuccess();
        return AssertionFailure() << "IHDR byte " << field << " is " << int{ihdr->data[field]} << ", not "
                                  << int{value};
    };
}

// For the 24-bit source written without interlacing: every row starts with filter.
PngCheck EveryRowFiltered(std::uint8_t filter) {
    return [=](const std::vector<ParsedChunk>& chunks) {
        // A stream that does not inflate, or yields another size, fails the check before any row
        // is indexed.
        std::optional<Bytes> rows = Inflate(ImageData(chunks));
        // One filter-type byte plus 3 samples per pixel: 1 + 3 * 37 = 112 bytes a row, 23 rows,
        // 2576 bytes in all.
        const std::size_t rowSize = 1 + 3 * kWidth;
        if (!rows || rows->size() != rowSize * kHeight) return AssertionFailure() << "the image data does not inflate";
        for (std::size_t y = 0; y < kHeight; ++y) {
            // The filter byte opens each row; PNG numbers none, sub, up, average and Paeth 0 to 4.
            const std::uint8_t found = (*rows)[y * rowSize];
            if (found != filter) return AssertionFailure() << "row " << y << " has filter " << int{found};
        }
        return AssertionSuccess();
    };
}

// A zlib stream of level 0: the header says so, and it holds nothing but stored deflate blocks.
// (zlib stores incompressible data at any level, so the source must be one that compresses.)
AssertionResult StoredAtLevel0(const std::vector<ParsedChunk>& chunks) {
    const Bytes stream = ImageData(chunks);
    if (stream.size() < 2) return AssertionFailure() << "no zlib header";
    // The top two bits of the zlib FLG byte are FLEVEL, which is 0 for the fastest compression.
    if ((stream[1] >> 6) != 0) return AssertionFailure() << "the zlib header's level is " << (stream[1] >> 6);
    std::size_t at = 2;
    bool last = false;
    while (!last) {
        // A stored block's header bits sit in one byte, padded to the byte's end.
        if (at + 5 > stream.size()) return AssertionFailure() << "the stream ends inside a block header";
        // Bit 0 is BFINAL and bits 1 and 2 are BTYPE; type 0 is a stored block, followed by LEN
        // and its complement NLEN, two little-endian bytes each.
        last = (stream[at] & 1) != 0;
        const int type = stream[at] >> 1 & 3;
        if (type != 0) return AssertionFailure() << "a block of type " << type << " at byte " << at;
        // LEN comes from bytes 1 and 2 and NLEN is stepped over; for example LEN 0x0100 moves at
        // forward by 5 + 256.
        const std::size_t length = stream[at + 1] | stream[at + 2] << 8;
        at += 5 + length;
    }
    // A zlib stream ends with its Adler-32 after the last block, so exactly four bytes must
    // remain.
    if (at + 4 == stream.size()) return AssertionSuccess();  // the Adler-32 checksum follows
    return AssertionFailure() << (stream.size() - at) << " bytes after the last block";
}

// Requires at least two IDAT chunks, each but the last holding exactly 256 bytes and the last 1 to
// 256, the split the "idat-size 256" case expects.
AssertionResult IdatChunksOf256Bytes(const std::vector<ParsedChunk>& chunks) {
    std::vector<std::size_t> sizes;
    for (const ParsedChunk& chunk : chunks) {
        if (chunk.type == "IDAT") sizes.push_back(chunk.data.size());
    }
    if (sizes.size() < 2) return AssertionFailure() << sizes.size() << " IDAT chunks";
    for (std::size_t k = 0; k + 1 < sizes.size(); ++k) {
        if (sizes[k] != 256) return AssertionFailure() << "IDAT " << k << " holds " << sizes[k] << " bytes";
    }
    if (sizes.back() < 1 || sizes.back() > 256) return AssertionFailure() << "the last IDAT holds " << sizes.back();
    return AssertionSuccess();
}

// tEXt data is the keyword, a zero byte as separator, then the text with no terminator;
// TextData("Software", "") is thus the keyword and the zero, usable as a prefix.
Bytes TextData(std::string_view keyword, std::string_view text) {
    return Concat({BytesOf(keyword), {0}, BytesOf(text)});
}

// Runs norvaldi-cli in a folder of sources: rgb.bmp (24 bits, kWidth x kHeight), alpha.bmp
// (8 bits, the same size), palette.bmp (8 bits, kPaletteSide square, grey palette) and
// text.bmp (not a BMP file).
class EncodeTest : public ::testing::Test {
protected:
    // Runs before each test in a fresh TempDir, so every test starts with exactly these four
    // entries, the count the failure tests compare EntryCount against.
    void SetUp() override {
        WriteRgbBmp(dir_.File("rgb.bmp"));
        WriteByteBmp(dir_.File("alpha.bmp"), kWidth, kHeight, [](int x, int y) { return x * 11 + y * 5; });
        WriteByteBmp(dir_.File("palette.bmp"), kPaletteSide, kPaletteSide, [](int x, int y) { return x * 7 + y; });
        WriteBytes(dir_.File("text.bmp"), BytesOf("not a bitmap"));
    }

    // Runs norvaldi-cli inside the folder, so that the arguments name files by their names.
    CliRun Run(const std::vector<std::string>& arguments) const {
        // The folder is captured by value for the inChild hook; a failed chdir ends with
        // _exit(126), which skips atexit handlers and stream flushing, and shows as status 126.
        const std::string folder = dir_.path().string();
        return RunCli(arguments, {.inChild = [folder] {
                          if (::chdir(folder.c_str()) != 0) ::_exit(126);
                      }});
    }

    CliRun Encode(std::vector<std::string> arguments) const {
        // The arguments are taken by value so the subcommand can be prepended without touching the
        // caller's list.
        arguments.insert(arguments.begin(), "encode");
        return Run(arguments);
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(dir_.File(name)); }
    Bytes Read(const std::string& name) const { return ReadBytes(dir_.File(name)); }

    // The pixels of a bitmap file (and its alpha file) as 8-bit RGBA.
    RgbaImage SourcePixels(const std::string& name, const char* alphaName, TColor keyedColor) const {
        TBitmap bitmap;
        // A null alphaName loads no alpha and passes nullptr; keyedColor is handed to RgbaOfLoad
        // as the key, clNone in every case without --trans.
        bitmap.LoadFromFile(dir_.File(name));
        TBitmap alpha;
        if (alphaName) alpha.LoadFromFile(dir_.File(alphaName));
        return RgbaOfLoad(bitmap, alphaName ? &alpha : nullptr, keyedColor);
    }

    AssertionResult ReadsBackAs(const std::string& png, const RgbaImage& expected) const {
        // Decodes with libpng rather than with the program's own reader, so the output is judged
        // by a decoder independent of the program, then compares with SameRgba under
        // KeptBits(pf24bit).
        std::optional<LibpngImage> decoded = DecodeWithLibpng(dir_.File(png));
        if (!decoded) return AssertionFailure() << "libpng refuses " << png;
        return SameRgba(expected, decoded->image, KeptBits(pf24bit));
    }

    // pngcheck's verdict; success without a word when pngcheck is not installed.
    AssertionResult PngcheckAccepts(const std::string& png) const {
        if (std::string_view(NORVALDI_PNGCHECK).empty()) return AssertionSuccess();
        ProgramRun run = RunProgram(NORVALDI_PNGCHECK, {dir_.File(png)});
        if (run.status == 0) return AssertionSuccess();
        return AssertionFailure() << "pngcheck: " << run.out << run.err;
    }

    TempDir dir_;
};

// Checks the byte layout of a default encode: silence on both streams, the PNG signature, the
// chunk order, valid CRCs and unchanged pixels.
TEST_F(EncodeTest, DefaultsWriteTheImageObjectsChunksAndTheSamePixels) {
    CliRun run = Encode({"rgb.bmp", "out.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    const Bytes png = Read("out.png");
    ASSERT_GE(png.size(), kPngSignature.size());
    EXPECT_TRUE(std::equal(kPngSignature.begin(), kPngSignature.end(), png.begin()));
    // Only the IDAT count may vary; every other chunk appears exactly once in this order, which
    // lets chunks[1], [2] and [4] below be picked by position.
    EXPECT_TRUE(std::regex_match(ChunkTypes(png), std::regex("IHDR tIME tEXt tpNG gAMA( IDAT)+ IEND")))
        << ChunkTypes(png);
    const std::vector<ParsedChunk> chunks = ParseChunks(png);
    // Seven is the fewest chunks the regex allows, guarding the indexing below.
    ASSERT_GE(chunks.size(), 7u);
    for (const ParsedChunk& chunk : chunks) EXPECT_TRUE(chunk.crcCorrect) << chunk.type;
    EXPECT_EQ(chunks[0].data, IhdrData(kWidth, kHeight));
    // tIME data is always 7 bytes, a 2-byte year then month, day, hour, minute and second, so only
    // its size is checked, not the time.
    EXPECT_EQ(chunks[1].data.size(), 7u);
    const Bytes software = TextData("Software", "");
    // The Software text only has to be non-empty after the keyword and its zero byte.
    EXPECT_TRUE(chunks[2].data.size() > software.size() &&
                std::equal(software.begin(), software.end(), chunks[2].data.begin()));
    // gAMA stores the gamma times 100000 as a big-endian 32-bit number, so the default writes
    // 45455, that is 0.45455.
    EXPECT_EQ(chunks[4].data, BigEndian32(45455));
    EXPECT_TRUE(ReadsBackAs("out.png", SourcePixels("rgb.bmp", nullptr, clNone)));
}

TEST_F(EncodeTest, PngcheckFindsNoErrorsInTheDefaultFile) {
    // Skipped rather than passed here, unlike PngcheckAccepts, since this test checks nothing
    // else.
    if (std::string_view(NORVALDI_PNGCHECK).empty()) GTEST_SKIP() << "pngcheck is not installed (Debian: pngcheck)";
    ASSERT_EQ(Encode({"rgb.bmp", "out.png"}).status, 0);
    ProgramRun run = RunProgram(NORVALDI_PNGCHECK, {"-v", dir_.File("out.png")});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("No errors detected"), std::string::npos) << run.out;
}

TEST_F(EncodeTest, TheDecodeCommandReadsTheBitmapsBack) {
    // A round trip through both subcommands: the interlaced file with alpha is split back into an
    // image and an alpha bitmap, whose pixels must equal the sources'.
    ASSERT_EQ(Encode({"rgb.bmp", "out.png", "--alpha", "alpha.bmp", "--interlace"}).status, 0);
    CliRun decode = Run({"decode", "out.png", "back.bmp", "--alpha", "back-alpha.bmp"});
    ASSERT_EQ(decode.status, 0) << decode.err;
    EXPECT_EQ(SourcePixels("back.bmp", "back-alpha.bmp", clNone).pixels,
              SourcePixels("rgb.bmp", "alpha.bmp", clNone).pixels);
}

// One option line, the check on its chunks and how to rebuild the expected pixels; the defaults
// describe rgb.bmp with no alpha and no key.
struct OptionCase {
    const char* label;
    std::vector<std::string> options;
    PngCheck check;
    const char* source = "rgb.bmp";
    bool withAlpha = false;
    bool samePixels = true;      // grey samples change the colours
    TColor keyedColor = clNone;  // the colour key the pixels read back with
};

// Lets gtest print the label instead of the raw bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.label; }

class EncodeOption : public EncodeTest, public ::testing::WithParamInterface<OptionCase> {};

// Every option must exit 0 with nothing on stderr, pass its own check and pngcheck, and read back
// as the source unless grey samples change the colours.
TEST_P(EncodeOption, ReachesTheFile) {
    const OptionCase& c = GetParam();
    std::vector<std::string> arguments{c.source, "out.png"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // --alpha goes after the case's own options, so "gray with alpha" combines both.
    if (c.withAlpha) arguments.insert(arguments.end(), {"--alpha", "alpha.bmp"});

    CliRun run = Encode(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Bytes png = Read("out.png");
    EXPECT_TRUE(c.check(ParseChunks(png))) << ChunkTypes(png);
    EXPECT_TRUE(PngcheckAccepts("out.png"));
    if (c.samePixels) {
        EXPECT_TRUE(ReadsBackAs("out.png", SourcePixels(c.source, c.withAlpha ? "alpha.bmp" : nullptr, c.keyedColor)));
    }
}

// tRNS and bKGD for an RGB image hold 16-bit red, green and blue samples, so 0xBBGGRR 0x123456
// becomes red 0x56, green 0x34, blue 0x12; for a palette image tRNS holds one alpha per entry
// (entries 0 to 4 opaque, entry 5 transparent for index:5) and bKGD holds the index alone. "level
// 0" uses palette.bmp because its ramp compresses, and 0x01000005 must give the same tRNS as
// index:5.
INSTANTIATE_TEST_SUITE_P(
    Options, EncodeOption,
    ::testing::Values(
        OptionCase{"level 0", {"--level", "0"}, StoredAtLevel0, "palette.bmp"},
        OptionCase{"level=0", {"--level=0"}, StoredAtLevel0, "palette.bmp"},
        OptionCase{"level 9 and filter none", {"--level", "9", "--filter", "none"}, EveryRowFiltered(0)},
        OptionCase{"filter sub", {"--filter", "sub"}, EveryRowFiltered(1)},
        OptionCase{"filter up", {"--filter", "up"}, EveryRowFiltered(2)},
        OptionCase{"filter avg", {"--filter", "avg"}, EveryRowFiltered(3)},
        OptionCase{"filter paeth", {"--filter", "paeth"}, EveryRowFiltered(4)},
        OptionCase{"filter just", {"--filter", "just"}, IhdrHas(kIhdrColorType, 2)},
        OptionCase{"interlace", {"--interlace"}, IhdrHas(kIhdrInterlace, 1)},
        OptionCase{"gray", {"--gray"}, IhdrHas(kIhdrColorType, 0), "rgb.bmp", false, false},
        OptionCase{"gray with alpha", {"--gray"}, IhdrHas(kIhdrColorType, 4), "rgb.bmp", true, false},
        OptionCase{"alpha", {}, IhdrHas(kIhdrColorType, 6), "rgb.bmp", true},
        OptionCase{"idat-size 256", {"--idat-size", "256"}, IdatChunksOf256Bytes},
        OptionCase{"trans red",
                   {"--trans", "0x0000FF"},
                   HasChunk("tRNS", {0, 0xFF, 0, 0, 0, 0}),
                   "rgb.bmp",
                   false,
                   true,
                   kRed},
        OptionCase{"trans index:5",
                   {"--trans", "index:5"},
                   HasChunk("tRNS", {255, 255, 255, 255, 255, 0}),
                   "palette.bmp",
                   false,
                   true,
                   PaletteIndex(5)},
        OptionCase{"trans as decode prints it",
                   {"--trans", "0x01000005"},
                   HasChunk("tRNS", {255, 255, 255, 255, 255, 0}),
                   "palette.bmp",
                   false,
                   true,
                   PaletteIndex(5)},
        OptionCase{"trans -1", {"--trans", "-1"}, LacksChunk("tRNS")},
        OptionCase{"bg", {"--bg", "0x123456"}, HasChunk("bKGD", {0, 0x56, 0, 0x34, 0, 0x12})},
        OptionCase{"bg index:7", {"--bg", "index:7"}, HasChunk("bKGD", {7}), "palette.bmp"},
        OptionCase{"comment", {"--comment", "drawn by hand"}, HasChunk("tEXt", TextData("Comment", "drawn by hand"))},
        OptionCase{"gamma 1", {"--gamma", "1"}, HasChunk("gAMA", BigEndian32(100000))},
        OptionCase{"gamma 0", {"--gamma", "0"}, LacksChunk("gAMA")}));

// A command line the parser must refuse, and the message it must print after the program's name.
struct BadCommandLine {
    std::vector<std::string> arguments;
    const char* message;
};

// Prints the arguments, the only thing that tells these cases apart.
void PrintTo(const BadCommandLine& c, std::ostream* out) {
    for (const std::string& argument : c.arguments) *out << argument << ' ';
}

class EncodeCommandLine : public EncodeTest, public ::testing::WithParamInterface<BadCommandLine> {};

// The message is searched for rather than compared because the usage text is printed on stderr as
// well, and out.png must not be created.
TEST_P(EncodeCommandLine, IsRefusedWithStatus2AndNothingWritten) {
    const BadCommandLine& c = GetParam();
    CliRun run = Encode(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(std::string("norvaldi-cli: ") + c.message + "\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Usage:"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists("out.png"));
}

// Covers wrong argument counts, unknown options, missing values, values out of range or of the
// wrong form, and a value given to a flag; 0x2000000 and FF0000 are refused while 0x01000005 is
// accepted above, and "nan" is refused by --gamma like a negative.
INSTANTIATE_TEST_SUITE_P(
    Refused, EncodeCommandLine,
    ::testing::Values(
        BadCommandLine{{}, "encode takes a BMP file and a PNG file"},
        BadCommandLine{{"rgb.bmp"}, "encode takes a BMP file and a PNG file"},
        BadCommandLine{{"rgb.bmp", "out.png", "third.png"}, "encode takes a BMP file and a PNG file"},
        BadCommandLine{{"rgb.bmp", "out.png", "--quality", "9"}, "unknown option \"--quality\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--level"}, "--level needs -1 to 9"},
        BadCommandLine{{"rgb.bmp", "out.png", "--level", "10"}, "--level takes -1 to 9, not \"10\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--level", "-2"}, "--level takes -1 to 9, not \"-2\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--level=fast"}, "--level takes -1 to 9, not \"fast\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--filter", "best"},
                       "--filter takes just, none, sub, up, avg or paeth, not \"best\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--idat-size", "4k"}, "--idat-size takes a whole number, not \"4k\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--idat-size"}, "--idat-size needs a whole number"},
        BadCommandLine{{"rgb.bmp", "out.png", "--interlace=yes"}, "--interlace takes no value"},
        BadCommandLine{{"rgb.bmp", "out.png", "--alpha="}, "--alpha takes a BMP file, not \"\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--trans", "red"}, "--trans takes -1, 0xBBGGRR or index:N, not \"red\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--trans", "0x2000000"},
                       "--trans takes -1, 0xBBGGRR or index:N, not \"0x2000000\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--trans", "FF0000"},
                       "--trans takes -1, 0xBBGGRR or index:N, not \"FF0000\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--bg", "index:256"},
                       "--bg takes -1, 0xBBGGRR or index:N, not \"index:256\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--bg", "0x-5"}, "--bg takes -1, 0xBBGGRR or index:N, not \"0x-5\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--gamma", "-0.5"}, "--gamma takes a number 0 or more, not \"-0.5\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--gamma", "bright"}, "--gamma takes a number 0 or more, not \"bright\""},
        BadCommandLine{{"rgb.bmp", "out.png", "--gamma", "nan"}, "--gamma takes a number 0 or more, not \"nan\""}));

// An encode that passes the command line but fails, with the exact message it must print.
struct FailedEncode {
    const char* label;
    std::vector<std::string> arguments;
    const char* message;
};

void PrintTo(const FailedEncode& c, std::ostream* out) { *out << c.label; }

class EncodeFailure : public EncodeTest, public ::testing::WithParamInterface<FailedEncode> {};

// Status 1 and stderr exactly the prefixed message plus a newline, unlike the refusals, which also
// print usage.
TEST_P(EncodeFailure, PrintsTheMessageWithStatus1AndWritesNothing) {
    const FailedEncode& c = GetParam();
    CliRun run = Encode(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("norvaldi-cli: ") + c.message + "\n");
    EXPECT_FALSE(Exists("out.png"));
    EXPECT_EQ(dir_.EntryCount(), 4u);  // the sources alone: no temporary file either
}

// The IDAT size is range-checked past the command line, so 255, 100001 and a number past 32 bits
// all reach the same message; an alpha bitmap must be 8-bit and of the image's size, as the 24-bit
// rgb.bmp and the 16 x 16 palette.bmp show.
INSTANTIATE_TEST_SUITE_P(Failures, EncodeFailure,
                         ::testing::Values(FailedEncode{"IDAT size 255",
                                                        {"rgb.bmp", "out.png", "--idat-size", "255"},
                                                        "PNG Param: Err IDAT Size(min:256  max:100000)"},
                                           FailedEncode{"IDAT size 100001",
                                                        {"rgb.bmp", "out.png", "--idat-size=100001"},
                                                        "PNG Param: Err IDAT Size(min:256  max:100000)"},
                                           FailedEncode{"IDAT size past 32 bits",
                                                        {"rgb.bmp", "out.png", "--idat-size", "-99999999999"},
                                                        "PNG Param: Err IDAT Size(min:256  max:100000)"},
                                           FailedEncode{"missing input",
                                                        {"missing.bmp", "out.png"},
                                                        "missing.bmp: cannot open file: No such file or directory"},
                                           FailedEncode{"alpha of 24 bits",
                                                        {"rgb.bmp", "out.png", "--alpha", "rgb.bmp"},
                                                        "rgb.bmp: an alpha bitmap has 8 bits per pixel"},
                                           FailedEncode{
                                               "alpha of another size",
                                               {"rgb.bmp", "out.png", "--alpha", "palette.bmp"},
                                               "palette.bmp: the alpha bitmap is 16 x 16 pixels, the image 37 x 23"}));

TEST_F(EncodeTest, AnInputThatIsNoBmpFileFailsWithStatus1) {
    // text.bmp cannot be loaded as a bitmap; only the message's prefix is fixed, since the reason
    // comes from the bitmap loader.
    CliRun run = Encode({"text.bmp", "out.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("norvaldi-cli: text.bmp: ", 0), 0u) << run.err;
    EXPECT_FALSE(Exists("out.png"));
}

TEST_F(EncodeTest, AnEmptyBitmapIsRefusedByTheWriterAndNothingIsWritten) {
    struct Case {
        TPixelFormat format;
        int width;
        int height;
    };
    // Each case makes one side or both zero, with INT_MAX on the other side, and the refusal names
    // out.png, so it comes from the PNG writer, not from loading the source.
    for (const Case& c : {Case{pf4bit, INT_MAX, 0}, Case{pf24bit, 0, INT_MAX}, Case{pf8bit, 0, 0}}) {
        TBitmap empty;
        empty.SetPixelFormat(c.format);
        empty.SetSize(c.width, c.height);
        // empty.bmp is overwritten each round, so the folder holds five entries throughout.
        empty.SaveToFile(dir_.File("empty.bmp"));
        CliRun run = Encode({"empty.bmp", "out.png"});
        const std::string label = std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_EQ(run.status, 1) << label;
        EXPECT_EQ(
            run.err,
            "norvaldi-cli: out.png: Write Header(PNG): Image Size out of range (width and height 1 to 2147483647)\n")
            << label;
        EXPECT_FALSE(Exists("out.png")) << label;
        EXPECT_EQ(dir_.EntryCount(), 5u) << label;  // the sources and empty.bmp: no temporary file either
    }
}

// The failing encode must leave the old bytes as they were, and the successful one must replace
// them entirely without leaving another new entry.
TEST_F(EncodeTest, AnExistingOutputIsReplacedOnlyByASuccessfulEncode) {
    const Bytes old = BytesOf("the previous file");
    WriteBytes(dir_.File("out.png"), old);
    EXPECT_EQ(Encode({"rgb.bmp", "out.png", "--idat-size", "255"}).status, 1);
    EXPECT_EQ(Read("out.png"), old);

    EXPECT_EQ(Encode({"rgb.bmp", "out.png"}).status, 0);
    EXPECT_TRUE(ReadsBackAs("out.png", SourcePixels("rgb.bmp", nullptr, clNone)));
    EXPECT_EQ(dir_.EntryCount(), 5u);  // the sources and out.png, no temporary file
}

TEST_F(EncodeTest, AnOutputThatCannotBeCreatedFailsWithStatus1) {
    // A missing parent folder makes creating the output fail; the count of 4 shows that no partial
    // or temporary file appears in the test folder.
    CliRun run = Encode({"rgb.bmp", "no-such-folder/out.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("norvaldi-cli: no-such-folder/out.png: ", 0), 0u) << run.err;
    EXPECT_EQ(dir_.EntryCount(), 4u);
}

}  // namespace
}  // namespace norvaldi
