// Every image of PngSuite through the reader and through libpng: valid images must give the
// same pixels after the codec's own reductions; the corrupt ones (names starting with x) must
// end as the table below says.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/stream.h"
#include "png/bitmap_rgba.h"
#include "png/libpng_oracle.h"
#include "png/reader/reader.h"
#include "support/png_suite.h"

namespace norvaldi {
namespace {

using namespace testing;

const std::filesystem::path kSuiteFolder = PngSuiteFolder();

enum class Outcome {
    Decodes,  // the pixels libpng gives
    NoImage,  // the load ends without an error and leaves the bitmap as it was
    Refused,  // EZYLPNG with the message
};

struct FileOutcome {
    const char* file;
    Outcome outcome;
    const char* message;
};

// The files that do not simply decode like libpng. Every other file must.
constexpr FileOutcome kFileOutcomes[] = {
    {"xs1n0g01.png", Outcome::Refused, kPNGNotPNGFormat},    // signature byte 1 without its top bit
    {"xs2n0g01.png", Outcome::Refused, kPNGNotPNGFormat},    // signature byte 2 is 'Q'
    {"xs4n0g01.png", Outcome::Refused, kPNGNotPNGFormat},    // signature "PNg"
    {"xs7n0g01.png", Outcome::Refused, kPNGNotPNGFormat},    // signature byte 7 is a space
    {"xcrn0g04.png", Outcome::Refused, kPNGNotPNGFormat},    // signature's LF turned into CR
    {"xlfn0g04.png", Outcome::Refused, kPNGNotPNGFormat},    // signature's CR turned into LF
    {"xc1n0g08.png", Outcome::Refused, kPNGErrorColorType},  // colour type 1
    {"xc9n2c08.png", Outcome::Refused, kPNGErrorColorType},  // colour type 9: 1 in the bits read
    {"xd0n2c08.png", Outcome::Refused, kPNGErrorBitDepth},   // RGB of bit depth 0
    {"xd3n2c08.png", Outcome::Refused, kPNGErrorBitDepth},   // RGB of bit depth 3
    {"xd9n2c08.png", Outcome::Refused, kPNGErrorBitDepth},   // RGB of bit depth 99
    {"xdtn0g01.png", Outcome::NoImage, nullptr},             // no IDAT chunk at all
    {"xcsn0g01.png", Outcome::Decodes, nullptr},             // wrong IDAT CRC: CRCs are not checked
    {"xhdn0g08.png", Outcome::Decodes, nullptr},             // wrong IHDR CRC
};

FileOutcome OutcomeOf(const std::string& file) {
    for (const FileOutcome& entry : kFileOutcomes) {
        if (file == entry.file) return entry;
    }
    return {"", Outcome::Decodes, nullptr};
}

std::vector<std::string> SuiteFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kSuiteFolder)) {
        if (entry.path().extension() == ".png") files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct SuiteLoad {
    std::string file;
    bool restore16Bit;
};

void PrintTo(const SuiteLoad& load, std::ostream* out) {
    *out << load.file << (load.restore16Bit ? " with Restore16Bit" : "");
}

std::vector<SuiteLoad> SuiteLoads() {
    std::vector<SuiteLoad> loads;
    for (bool restore16Bit : {false, true}) {
        for (const std::string& file : SuiteFiles()) loads.push_back({file, restore16Bit});
    }
    return loads;
}

// What one load through the reader left behind.
struct ReaderLoad {
    TBitmap bitmap;
    TBitmap alpha;
    std::optional<std::string> error;  // the EZYLPNG message
    bool hasAlpha = false;
    TColor transColor = clNone;
    TColor bgColor = clNone;
    double gamma = 0.0;
    std::int32_t sourceBitCount = 0;
};

void LoadWithReader(const std::string& fileName, bool restore16Bit, ReaderLoad& load) {
    TMemoryStream stream;
    stream.LoadFromFile(fileName);
    TZYLPNGReadStream reader;
    reader.AlphaBitmap = &load.alpha;
    reader.Restore16Bit = restore16Bit;
    try {
        reader.LoadFromStream(&load.bitmap, stream, 0);
    } catch (const EZYLPNG& error) {
        load.error = error.Message();
    }
    load.hasAlpha = reader.HasAlpha;
    load.transColor = reader.TransColor;
    load.bgColor = reader.BGColor;
    load.gamma = reader.Gamma;
    load.sourceBitCount = reader.SourceBitCount;
}

bool HasColor(int colorType) { return (colorType & PNG_COLOR_MASK_COLOR) != 0 && colorType != PNG_COLOR_TYPE_PALETTE; }

// 8-bit RGB(A) whose sBIT asks for 5-5-5 or 5-6-5 goes to a 16-bit bitmap under Restore16Bit.
// (In PngSuite sBIT always comes before any PLTE, where the reader takes it.)
std::optional<std::int32_t> FifteenSixteenBits(const LibpngImage& image, bool restore16Bit) {
    if (!restore16Bit || !HasColor(image.colorType) || image.bitDepth != 8 || !image.significantBits) return {};
    const png_color_8& bits = *image.significantBits;
    if (bits.red != 5 || bits.blue != 5) return {};
    if (bits.green == 5) return 15;
    if (bits.green == 6) return 16;
    return {};
}

// The bitmap format the colour type and bit depth call for: grey and palette stay indexed
// (2 bits widened to 4, 16-bit grey to 8), colour becomes 24 bits.
TPixelFormat ExpectedFormat(const LibpngImage& image, bool restore16Bit) {
    if (HasColor(image.colorType)) return FifteenSixteenBits(image, restore16Bit) ? pf16bit : pf24bit;
    switch (image.bitDepth) {
        case 1: return pf1bit;
        case 2:
        case 4: return pf4bit;
        default: return pf8bit;
    }
}

std::int32_t ExpectedSourceBitCount(const LibpngImage& image, bool restore16Bit) {
    if (!HasColor(image.colorType)) return image.bitDepth;
    if (std::optional<std::int32_t> bits = FifteenSixteenBits(image, restore16Bit)) return *bits;
    return image.bitDepth * 3;
}

// bKGD as a colour value: a palette index, or the grey or RGB samples reduced to 8 bits.
TColor ExpectedBackground(const LibpngImage& image) {
    if (!image.background) return clNone;
    const png_color_16& bg = *image.background;
    if (image.colorType == PNG_COLOR_TYPE_PALETTE) return PaletteIndex(bg.index);
    auto to8 = [&](png_uint_16 v) { return static_cast<std::uint8_t>(image.bitDepth == 16 ? v >> 8 : v); };
    if (!HasColor(image.colorType)) return RGB(to8(bg.gray), to8(bg.gray), to8(bg.gray));
    return RGB(to8(bg.red), to8(bg.green), to8(bg.blue));
}

class PngSuiteLoad : public ::testing::TestWithParam<SuiteLoad> {};

void ExpectSameImageAsLibpng(const std::string& fileName, bool restore16Bit, const ReaderLoad& load) {
    ASSERT_FALSE(load.error) << *load.error;
    std::optional<LibpngImage> reference = DecodeWithLibpng(fileName);
    ASSERT_TRUE(reference) << "libpng refuses the file";
    const TPixelFormat format = load.bitmap.PixelFormat();
    EXPECT_EQ(format, ExpectedFormat(*reference, restore16Bit));
    EXPECT_EQ(load.sourceBitCount, ExpectedSourceBitCount(*reference, restore16Bit));
    TColor transColor = load.bitmap.Transparent() ? load.bitmap.TransparentColor() : clNone;
    EXPECT_TRUE(SameRgba(reference->image, RgbaOfLoad(load.bitmap, load.hasAlpha ? &load.alpha : nullptr, transColor),
                         KeptBits(format)));
    EXPECT_EQ(load.bgColor, ExpectedBackground(*reference));
    EXPECT_DOUBLE_EQ(load.gamma, reference->gamma ? *reference->gamma / 100000.0 : 0.0);
}

TEST_P(PngSuiteLoad, GivesLibpngsPixelsAfterTheCodecsReductionsOrEndsAsListed) {
    const SuiteLoad& param = GetParam();
    const std::string fileName = (kSuiteFolder / param.file).string();
    const FileOutcome expected = OutcomeOf(param.file);
    ReaderLoad load;
    LoadWithReader(fileName, param.restore16Bit, load);
    switch (expected.outcome) {
        case Outcome::Refused: EXPECT_EQ(load.error.value_or("no error"), expected.message); break;
        case Outcome::NoImage:
            EXPECT_FALSE(load.error) << *load.error;
            EXPECT_TRUE(load.bitmap.Empty());
            EXPECT_TRUE(load.alpha.Empty());
            break;
        case Outcome::Decodes: ExpectSameImageAsLibpng(fileName, param.restore16Bit, load); break;
    }
}

std::string SuiteLoadName(const ::testing::TestParamInfo<SuiteLoad>& load) {
    return std::filesystem::path(load.param.file).stem().string() + (load.param.restore16Bit ? "_Restore16Bit" : "");
}

INSTANTIATE_TEST_SUITE_P(PngSuite, PngSuiteLoad, ::testing::ValuesIn(SuiteLoads()), SuiteLoadName);

TEST(PngSuiteTable, ListsEveryCorruptFileAndOnlyFilesOfTheSuite) {
    const std::vector<std::string> files = SuiteFiles();
    for (const std::string& file : files) {
        if (file[0] == 'x') {
            EXPECT_NE(OutcomeOf(file).file[0], '\0') << file << " has no listed outcome";
        }
    }
    for (const FileOutcome& entry : kFileOutcomes) {
        EXPECT_NE(std::find(files.begin(), files.end(), entry.file), files.end()) << entry.file;
    }
}

}  // namespace
}  // namespace norvaldi
