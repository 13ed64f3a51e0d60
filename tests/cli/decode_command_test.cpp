/*
 * Runs the CLI's decode command on PNG files and checks what it prints, which BMP files it writes
 * and how it fails. DecodeFile takes files from the PNG test suite and compares the written
 * bitmap, and the alpha bitmap when one is written, with libpng's decode of the same file. The
 * comparison is at the bits the bitmap's pixel format keeps. The other tests feed broken, hostile
 * or very large inputs or a limited output. They check exit status 1 or 2, stderr, the peak
 * resident memory RunCli reports, and that no new or partial file is left behind.
 */
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "platform/bitmap.h"
#include "png/bitmap_rgba.h"
#include "png/image.h"
#include "png/libpng_oracle.h"
#include "support/child_process.h"
#include "support/peak_memory.h"
#include "support/png_suite.h"
#include "support/png_test_file.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using namespace testing;

struct DecodeCase {
    // A file name in the PNG suite.
    const char* file;
    // Adds --alpha and an alpha.bmp path to the command line.
    bool askForAlpha;
    // The one line decode must print, holding the sizes, depths, keys, gamma and flags the reader
    // found.
    const char* line;
    TColor transColor;  // the colour key the BMP pixels are read with
    // In these cases, alpha.bmp appears only where the line shows alpha=1; asking for it alone is
    // not enough.
    bool alphaWritten;
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.file << (c.askForAlpha ? " --alpha" : ""); }

class DecodeFile : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFile, PrintsTheLoadAndWritesBmpFilesWithLibpngsPixels) {
    const DecodeCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> arguments{"decode", SuiteFile(c.file), dir.File("out.bmp")};
    if (c.askForAlpha) arguments.insert(arguments.end(), {"--alpha", dir.File("alpha.bmp")});

    CliRun run = RunCli(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(c.line) + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(std::filesystem::exists(dir.File("alpha.bmp")), c.alphaWritten);

    TBitmap bitmap;
    bitmap.LoadFromFile(dir.File("out.bmp"));
    TBitmap alpha;
    if (c.alphaWritten) alpha.LoadFromFile(dir.File("alpha.bmp"));
    std::optional<LibpngImage> reference = DecodeWithLibpng(SuiteFile(c.file));
    ASSERT_TRUE(reference);
    // RGBA is rebuilt from the bitmap, the alpha bitmap if written, and the case's key. It is
    // compared at the kept bits because 2-bit samples are widened to 4 and 16-bit samples narrowed
    // to 8.
    EXPECT_TRUE(SameRgba(reference->image, RgbaOfLoad(bitmap, c.alphaWritten ? &alpha : nullptr, c.transColor),
                         KeptBits(bitmap.PixelFormat())));
}

// The cases cover an 8-bit palette, 2-bit and 16-bit grey, two files with a colour key and
// background, an interlaced RGBA file and a 2-bit palette with alpha.
INSTANTIATE_TEST_SUITE_P(
    PngSuite, DecodeFile,
    ::testing::Values(
        DecodeCase{"basn3p08.png", true,
                   "width=32 height=32 bits=8 source_bits=8 trans=-1 bg=-1 gamma=1.00000 interlace=0 gray=0 alpha=0",
                   clNone, false},
        DecodeCase{"basn0g02.png", false,
                   "width=32 height=32 bits=4 source_bits=2 trans=-1 bg=-1 gamma=1.00000 interlace=0 gray=1 alpha=0",
                   clNone, false},
        DecodeCase{"basn0g16.png", false,
                   "width=32 height=32 bits=8 source_bits=16 trans=-1 bg=-1 gamma=1.00000 interlace=0 gray=1 alpha=0",
                   clNone, false},
        DecodeCase{"tbrn2c08.png", true,
                   "width=32 height=32 bits=24 source_bits=24 trans=0x00FFFFFF bg=0x000000FF gamma=1.00000 "
                   "interlace=0 gray=0 alpha=0",
                   0x00FFFFFF, false},
        DecodeCase{"tbbn3p08.png", true,
                   "width=32 height=32 bits=8 source_bits=8 trans=0x01000000 bg=0x010000F5 gamma=1.00000 "
                   "interlace=0 gray=0 alpha=0",
                   0x01000000, false},
        DecodeCase{"basi6a08.png", true,
                   "width=32 height=32 bits=24 source_bits=24 trans=-1 bg=-1 gamma=1.00000 interlace=1 gray=0 alpha=1",
                   clNone, true},
        DecodeCase{"tm3n3p02.png", true,
                   "width=32 height=32 bits=4 source_bits=2 trans=-1 bg=-1 gamma=0.00000 interlace=0 gray=0 alpha=1",
                   clNone, true}));

TEST(DecodeCommand, AReaderErrorPrintsItsMessageAndWritesNothing) {
    TempDir dir;
    CliRun run = RunCli({"decode", SuiteFile("xc1n0g08.png"), dir.File("out.bmp")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Read Header(PNG): Error ColorType"), std::string::npos) << run.err;
    // The reader fails on the header, so the output directory stays empty.
    EXPECT_EQ(dir.EntryCount(), 0u);
}

std::string WriteInput(const TempDir& dir, const PNGBytes& bytes) {
    const std::string path = dir.File("in.png");
    WriteBytes(path, bytes);
    return path;
}

TEST(DecodeCommand, AFileWithoutImageDataExitsWith1AndWritesNothing) {
    // Three ways to have no image data: a header then the end chunk, a header alone, and a 0 x 0
    // image.
    const PNGBytes withoutImageData[] = {
        PNGFile().Header(PNGHeader{5, 5, 8, 2}).End().Bytes,
        PNGFile().Header(PNGHeader{5, 5, 8, 2}).Bytes,  // ends after the header
        PNGFile().Header(PNGHeader{0, 0, 8, 6}).End().Bytes,
    };
    for (const PNGBytes& file : withoutImageData) {
        // Fresh directories for each file, so EntryCount sees only this run's output, even with
        // --alpha asked for.
        TempDir in;
        TempDir out;
        CliRun run = RunCli({"decode", WriteInput(in, file), out.File("out.bmp"), "--alpha", out.File("alpha.bmp")});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(": no image data in the file"), std::string::npos) << run.err;
        EXPECT_EQ(out.EntryCount(), 0u);
    }
}

// A header that claims a huge image in front of a few bytes of image data: the bitmaps take
// address space, but only the rows decoded take memory.
TEST(DecodeCommand, AHostileHeaderFailsWithoutTakingTheClaimedMemory) {
    struct Case {
        const char* name;
        PNGBytes file;
    };
    // The palette case has a 6-byte PLTE, which is two entries, two tRNS bytes and ten bytes of
    // image data.
    const Case cases[] = {
        {"RGBA", HugeHeaderFile(PNGHeader{16000, 16000, 8, 6})},
        {"RGBAInterlaced", HugeHeaderFile(PNGHeader{16000, 16000, 8, 6, 0, 0, 1})},
        {"PaletteWithAlpha", PNGFile()
                                 .Header(PNGHeader{30000, 30000, 8, 3})
                                 .Add("PLTE", PNGBytes(6, 9))
                                 .Add("tRNS", {7, 8})
                                 .Add("IDAT", TenBytesOfImageData())
                                 .End()
                                 .Bytes},
    };
    // The first file is only 67 bytes, while its header claims 16000 x 16000 pixels.
    ASSERT_EQ(cases[0].file.size(), 67u);
    for (const Case& c : cases) {
        TempDir in;
        TempDir out;
        CliRun run = RunCli({"decode", WriteInput(in, c.file), out.File("out.bmp"), "--alpha", out.File("alpha.bmp")});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_NE(run.err.find("Read Image (PNG): Read Error"), std::string::npos) << c.name << ": " << run.err;
        // A positive peak shows that the measure worked. The limit is checked only where the
        // measure counts the program alone.
        EXPECT_GT(run.peakResidentKiB, 0) << c.name;
        if (kMemoryIsThePrograms) {
            EXPECT_LT(run.peakResidentKiB, kHostileLoadLimitKiB) << c.name;
        }
        EXPECT_EQ(out.EntryCount(), 0u) << c.name;
    }
}

// The way a full disk stops a save: the file system takes no more after some bytes.
TEST(DecodeCommand, AnOutputFailingPartWayLeavesTheOldFileAndNoTemporaryFile) {
    TempDir out;
    const Bytes old(2000, 0x42);
    WriteBytes(out.File("out.bmp"), old);
    CliRun run =
        RunCli({"decode", SuiteFile("basn2c08.png"), out.File("out.bmp")}, {.inChild = [] { LimitFileSize(1024); }});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "norvaldi-cli: " + out.File("out.bmp") + ": write error: File too large\n");
    // The old file must be unchanged byte for byte and be the directory's only entry, so no
    // temporary file is left behind.
    EXPECT_EQ(ReadBytes(out.File("out.bmp")), old);
    EXPECT_EQ(out.EntryCount(), 1u);
}

// A smooth 24-bit picture, small as a PNG file and large as a bitmap.
void WriteLargePng(const std::string& path, int width, int height) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // Each channel changes only every 16 or 32 pixels, so long runs of equal bytes
            // compress well even at level 1.
            row[3 * x] = static_cast<std::uint8_t>(x / 16);
            row[3 * x + 1] = static_cast<std::uint8_t>(y / 16);
            row[3 * x + 2] = static_cast<std::uint8_t>((x + y) / 32);
        }
    }
    TZYLPNG png;
    png.SetImage(&bitmap);
    png.CompressionLevel = 1;
    png.SaveToFile(path);
}

// The bitmap is the one large block: the input is read as it is decoded and the BMP file is
// written from the bitmap's rows, with no second copy of the image on the way.
TEST(DecodeCommand, ALargeDecodeHoldsTheImageOnce) {
    if (!kMemoryIsThePrograms) GTEST_SKIP() << "the sanitizer's shadow memory counts too";
    constexpr int kWidth = 4000;
    constexpr int kHeight = 2500;
    // 4000 x 2500 x 3 is 30,000,000 bytes, or 29,296 KiB after integer division.
    constexpr long kBitmapKiB = long{kWidth} * 3 * kHeight / 1024;
    TempDir dir;
    WriteLargePng(dir.File("large.png"), kWidth, kHeight);
    CliRun run = RunCli({"decode", dir.File("large.png"), dir.File("large.bmp")});
    ASSERT_EQ(run.status, 0) << run.err;
    // A 54-byte header plus rows of 12,000 bytes, already a multiple of 4, so no row padding.
    EXPECT_EQ(std::filesystem::file_size(dir.File("large.bmp")), 54u + 3u * kWidth * kHeight);
    // The peak must exceed one bitmap and stay under one bitmap plus 16 MiB, which leaves no room
    // for a second copy.
    EXPECT_GT(run.peakResidentKiB, kBitmapKiB);
    // What the program and the test process it was forked from hold besides the bitmap.
    constexpr long kBesidesKiB = 16 * 1024;
    EXPECT_LT(run.peakResidentKiB, kBitmapKiB + kBesidesKiB);
}

TEST(DecodeCommand, WrongCommandLinesExitWithStatus2AndWriteNothing) {
    TempDir dir;
    const std::string in = SuiteFile("basn3p08.png");
    const std::string out = dir.File("out.bmp");
    // A missing input or output, an extra file, --alpha with no file or an empty value, and an
    // unknown option must each end with status 2 and the usage text.
    const std::vector<std::vector<std::string>> commandLines = {
        {"decode"},
        {"decode", in},
        {"decode", in, out, dir.File("third.bmp")},
        {"decode", in, out, "--alpha"},
        {"decode", in, out, "--alpha="},
        {"decode", in, out, "--gamma"},
    };
    for (const std::vector<std::string>& commandLine : commandLines) {
        CliRun run = RunCli(commandLine);
        EXPECT_EQ(run.status, 2) << commandLine.size() << " arguments: " << run.err;
        EXPECT_NE(run.err.find("Usage:"), std::string::npos);
    }
    // Checked once after every command line, so none of them may have written anything.
    EXPECT_EQ(dir.EntryCount(), 0u);
}

}  // namespace
}  // namespace norvaldi
