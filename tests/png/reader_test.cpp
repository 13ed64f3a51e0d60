/*
 * Tests the PNG reader TZYLPNGReadStream. Each test builds a PNG file in memory with the PNGFile
 * helper, loads it through LoadInto from a TMemoryStream, and checks the bitmap, the alpha bitmap
 * and the reader's fields. Failure tests compare the EZYLPNG message of a load with the expected
 * message constant. Decoding tests compare every pixel with the samples of a PNGTestImage, both
 * plain and Adam7 interlaced. Progress tests use a recording reader that keeps every reported
 * percentage and stops at a chosen one.
 */
#include "png/reader/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/palette.h"
#include "png/stream/pixel_format.h"
#include "progress_recorder.h"
#include "support/png_test_file.h"

namespace norvaldi {
namespace {

// Each BitROr entry masks one pixel of a 1-bit row, starting from the most significant bit, so
// entry 0 is 0x80 and entry 7 is 0x01; OR-ing all of them must cover the whole byte.
TEST(BitROr, MasksPixelsOfAOneBitRowMostSignificantFirst) {
    std::uint32_t all = 0;
    for (std::size_t i = 0; i < BitROr.size(); ++i) {
        EXPECT_EQ(BitROr[i], 0x80u >> i);
        all |= BitROr[i];
    }
    EXPECT_EQ(all, 0xFFu);
}

using testing::AppendMDword;
using testing::AppendMWord;
using testing::Deflate;
using testing::HugeHeaderFile;
using testing::PNGBytes;
using testing::PNGFile;
using testing::PNGHeader;
using testing::PNGTestImage;
using testing::TenBytesOfImageData;

using TRecordingReader = testing::TProgressRecorder<TZYLPNGReadStream>;

// The stream is rewound to 0 after writing, because LoadFromStream reads from the current
// position; without the rewind the reader would start at the end and see no signature.
void LoadInto(TZYLPNGReadStream& reader, const PNGBytes& bytes, TBitmap* bitmap) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
    reader.LoadFromStream(bitmap, stream, 0);
}

// Returns the message of the reader's own exception, or an empty string when the load succeeds.
// Any other exception type passes through and fails the test that called it.
std::string LoadError(const PNGBytes& bytes) {
    TZYLPNGReadStream reader;
    TBitmap bitmap;
    try {
        LoadInto(reader, bytes, &bitmap);
    } catch (const EZYLPNG& e) {
        return e.Message();
    }
    return "";
}

// A file of the given header and image data, with an 8-entry palette for colour type 3.
PNGBytes ImageFile(const PNGHeader& header, const PNGBytes& idat) {
    // The 24-byte palette holds eight entries of three bytes, enough for every index a test image
    // of up to 3 bits can use.
    PNGFile file;
    file.Header(header);
    if (header.ColorType == 3) file.Add("PLTE", PNGBytes(24, 0x40));
    return file.Add("IDAT", idat).End().Bytes;
}

// extraChunks: type, data, type, data ... placed after the palette.
PNGBytes ImageFile(const PNGTestImage& image, bool adam7, const std::vector<PNGBytes>& extraChunks = {}) {
    // The palette has one entry per index the depth allows (2, 4, 16 or 256). Entry i is i, 255 -
    // i, 7, so decoded palette colours can be traced back to their index.
    PNGFile file;
    file.Header(image.Header(adam7));
    if (image.ColorType == 3) {
        PNGBytes palette;
        for (int i = 0; i < (1 << image.Depth); ++i)
            palette.insert(palette.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
        file.Add("PLTE", palette);
    }
    // The chunk list is read in pairs of type and data; an odd last element is ignored.
    for (std::size_t i = 0; i + 1 < extraChunks.size(); i += 2)
        file.Add(std::string(extraChunks[i].begin(), extraChunks[i].end()), extraChunks[i + 1]);
    return file.Add("IDAT", Deflate(image.RawData(adam7))).End().Bytes;
}

// Copies the characters byte for byte, so embedded zero bytes in a string_view given with an
// explicit length stay in the chunk data.
PNGBytes Chars(std::string_view text) { return PNGBytes(text.begin(), text.end()); }

// ---- header checks and failures ----

struct FailureCase {
    // The name is streamed into the failure message, so the case that broke can be identified.
    const char* name;
    PNGBytes file;
    std::string message;
};

// A file with only a header and an end chunk, for checks that run before any image data is read.
PNGBytes HeaderOnlyFile(const PNGHeader& header) { return PNGFile().Header(header).End().Bytes; }

// Each row is one zero filter byte followed by three zero samples, so the 8 inflated bytes exactly
// fill a 3-wide, 2-high, 8-bit grey image.
PNGBytes TwoBlackRows() { return Deflate(PNGBytes(2 * 4, 0)); }  // 2 rows of 3 grey bytes

std::vector<FailureCase> FailureCases() {
    std::vector<FailureCase> cases;
    // The first signature byte is changed, so the file fails at the signature check before any
    // chunk is read.
    PNGBytes notPng = ImageFile(PNGHeader{}, TwoBlackRows());
    notPng[0] = 0x88;
    cases.push_back({"SignatureByte", notPng, kPNGNotPNGFormat});
    // Three bytes are fewer than the 8-byte PNG signature, and this gives the same message as a
    // wrong signature.
    cases.push_back({"ShortFile", PNGBytes{0x89, 0x50, 0x4E}, kPNGNotPNGFormat});
    // A second header chunk is refused even though both headers are identical.
    cases.push_back({"TwoHeaders", PNGFile().Header({}).Header({}).End().Bytes, kPNGTwoIHDR});
    // Every listed colour type lies outside 0, 2, 3, 4 and 6 and is refused as soon as the header
    // is read, with no image data needed.
    for (std::uint8_t type : std::vector<std::uint8_t>{1, 5, 7, 9, 13, 15})
        cases.push_back({"ColorType", HeaderOnlyFile(PNGHeader{1, 1, 8, type}), kPNGErrorColorType});
    cases.push_back({"Compression2", HeaderOnlyFile(PNGHeader{1, 1, 8, 0, 2}), kPNGNoCompression});
    cases.push_back({"Filter2", HeaderOnlyFile(PNGHeader{1, 1, 8, 0, 0, 2}), kPNGNoFilter});
    cases.push_back({"Interlace2", HeaderOnlyFile(PNGHeader{1, 1, 8, 0, 0, 0, 2}), kPNGNoInterlace});
    // Grey and grey-alpha at depth 3 give the grey bit depth message, while grey-alpha at depth 4
    // gives the alpha message instead. These checks fire only because image data follows the
    // header.
    cases.push_back({"Gray3", ImageFile(PNGHeader{3, 2, 3, 0}, TwoBlackRows()), kPNGErrorGrayBitdepth});
    cases.push_back({"GrayAlpha3", ImageFile(PNGHeader{3, 2, 3, 4}, TwoBlackRows()), kPNGErrorGrayBitdepth});
    cases.push_back({"GrayAlpha4", ImageFile(PNGHeader{3, 2, 4, 4}, TwoBlackRows()), kPNGNoAlphaChannel});
    cases.push_back({"RGB4", ImageFile(PNGHeader{3, 2, 4, 2}, TwoBlackRows()), kPNGErrorBitDepth});
    cases.push_back({"Palette16", ImageFile(PNGHeader{3, 2, 16, 3}, TwoBlackRows()), kPNGErrorBitDepth});
    // Image data with no header before it gives the colour type message, not a header or read
    // error.
    cases.push_back({"ImageDataBeforeHeader", PNGFile().Add("IDAT", TwoBlackRows()).End().Bytes, kPNGErrorColorType});
    // Sizes a bitmap cannot hold end before anything is allocated.
    cases.push_back(
        {"HugeBoth", ImageFile(PNGHeader{0x7FFFFFFF, 0x7FFFFFFF, 8, 2}, TwoBlackRows()), kPNGImageTooLarge});
    cases.push_back({"HugeRow", ImageFile(PNGHeader{0x7FFFFFFF, 1, 16, 6}, TwoBlackRows()), kPNGImageTooLarge});
    // 0x80000000 is negative as a signed 32-bit height and is refused as too large.
    cases.push_back({"NegativeHeight", ImageFile(PNGHeader{1, 0x80000000u, 8, 0}, TwoBlackRows()), kPNGImageTooLarge});
    // 40000 x 40000 RGB is 4.8 billion bytes, which is past the reader's bitmap limit.
    cases.push_back({"TooManyPixels", ImageFile(PNGHeader{40000, 40000, 8, 2}, TwoBlackRows()), kPNGImageTooLarge});
    // No rows at all, but rows of gigabytes: the line buffers alone are refused.
    cases.push_back(
        {"NoRowsButGiantOnes", ImageFile(PNGHeader{0x7FFFFFFF, 0, 2, 3}, TwoBlackRows()), kPNGImageTooLarge});
    // Image data that cannot fill the image.
    cases.push_back({"TooFewRows", ImageFile(PNGHeader{3, 3, 8, 0}, TwoBlackRows()), kPNGReadError});
    // The stream decodes two rows, but the header asks for three, so the trailing zero bytes
    // cannot stand in for the missing row.
    PNGBytes endsEarly = TwoBlackRows();
    endsEarly.insert(endsEarly.end(), 20, 0);  // bytes after the end of the compressed stream
    cases.push_back({"StreamEndsInsideChunk", ImageFile(PNGHeader{3, 3, 8, 0}, endsEarly), kPNGReadError});
    PNGBytes cut = ImageFile(PNGHeader{3, 2, 8, 0}, TwoBlackRows());
    // Removes the 12-byte end chunk, the 4-byte CRC of the image chunk and 3 bytes of its
    // compressed data, so the file stops inside the data.
    cut.resize(cut.size() - 12 - 4 - 3);  // into the image data
    cases.push_back({"FileCutInImageData", cut, kPNGReadError});
    // The first inflated byte, 5, is not one of the filter types 0 to 4, so the row cannot be
    // unfiltered.
    cases.push_back({"FilterType5", ImageFile(PNGHeader{3, 1, 8, 0}, Deflate({5, 1, 2, 3})), kPNGReadError});
    cases.push_back({"CorruptStream", ImageFile(PNGHeader{3, 1, 8, 0}, PNGBytes{0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}),
                     kPNGReadError});
    // The same two rows are split after 3 compressed bytes. Only the empty image chunk between the
    // two halves makes this load fail, because split chunks by themselves decode normally.
    PNGBytes whole = Deflate(PNGBytes(2 * 4, 0));
    PNGBytes emptyChunkBetween = PNGFile()
                                     .Header(PNGHeader{3, 2, 8, 0})
                                     .Add("IDAT", PNGBytes(whole.begin(), whole.begin() + 3))
                                     .Add("IDAT", {})
                                     .Add("IDAT", PNGBytes(whole.begin() + 3, whole.end()))
                                     .End()
                                     .Bytes;
    cases.push_back({"EmptyImageChunkWhileInflating", emptyChunkBetween, kPNGReadError});
    return cases;
}

// Each case is checked on its own, and the case name is printed with any mismatch.
TEST(PNGReader, EveryFailureEndsWithItsMessage) {
    for (const FailureCase& c : FailureCases()) EXPECT_EQ(LoadError(c.file), c.message) << c.name;
}

// The unknown critical chunk ABCD is passed over, and each of the three odd header values still
// loads as 8-bit grey. The row's filter byte 0 leaves the samples 9, 8, 7 as they are, so pixel 2
// reads 7.
TEST(PNGReader, AcceptsNonStandardHeaderValuesAndUnknownCriticalChunks) {
    const PNGBytes oneRow = Deflate({0, 9, 8, 7});
    const PNGHeader headers[] = {
        {3, 1, 8, 8},        // colour type 8 reads as grey
        {3, 1, 8, 0, 1},     // compression method 1
        {3, 1, 8, 0, 0, 1},  // filter method 1
    };
    for (const PNGHeader& header : headers) {
        PNGBytes file = PNGFile().Header(header).Add("ABCD", {1, 2}).Add("IDAT", oneRow).End().Bytes;
        file[file.size() - 5] ^= 0xFF;  // a wrong CRC changes nothing
        TZYLPNGReadStream reader;
        TBitmap bitmap;
        LoadInto(reader, file, &bitmap);
        EXPECT_TRUE(reader.GrayScale);
        EXPECT_EQ(bitmap.ScanLine(0)[2], 7);
    }
}

// The 3-bit grey header is refused only when image data arrives. With the header alone the load
// succeeds and no bitmap is allocated.
TEST(PNGReader, HeaderChecksOfTheImageFormatWaitForTheImageData) {
    TZYLPNGReadStream reader;
    TBitmap bitmap;
    EXPECT_NO_THROW(LoadInto(reader, HeaderOnlyFile(PNGHeader{3, 2, 3, 0}), &bitmap));
    EXPECT_TRUE(bitmap.Empty());
}

// With no image data and no end chunk, the load reads the header values into the reader and leaves
// the bitmap at its earlier 2 x 2 size.
TEST(PNGReader, FileCutAfterHeaderLoadsWithoutErrorAndLeavesBitmap) {
    PNGBytes file = PNGFile().Header(PNGHeader{5, 5, 8, 2}).Bytes;
    TZYLPNGReadStream reader;
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    LoadInto(reader, file, &bitmap);
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(reader.Width, 5);
    EXPECT_EQ(reader.ColorType, 2);
}

// ---- ancillary chunks ----

struct LoadedChunks {
    // The record pointers are set before the load, because the reader can only fill the time,
    // chromaticity and GIF records that are attached when the chunks are read.
    TZYLPNGReadStream reader;
    TBitmap bitmap;
    TPNGTime time{};
    TPNGChromaticities chrm{};
    TPNGGIFExtension gif{};

    explicit LoadedChunks(const PNGBytes& file) {
        reader.TimeRecord = &time;
        reader.ChrmRecord = &chrm;
        reader.GIFExtRecord = &gif;
        LoadInto(reader, file, &bitmap);
    }
};

// A 1 x 1 image of the colour type and depth with the chunks before its image data.
PNGBytes FileWithChunks(std::uint8_t colorType, std::uint8_t depth,
                        const std::vector<std::pair<std::string, PNGBytes>>& chunks,
                        const std::vector<std::pair<std::string, PNGBytes>>& after = {}) {
    // Index images get a fill pattern argument of 2; every other colour type uses 0.
    PNGTestImage image{1, 1, depth, colorType, {}};
    image.FillPattern(colorType == 3 ? 2 : 0);
    PNGFile file;
    file.Header(image.Header(false));
    // Chunks in the first list go between the header and the image data; chunks in the second list
    // go after the image data, before the end chunk.
    for (const auto& [type, data] : chunks) file.Add(type, data);
    file.Add("IDAT", Deflate(image.RawData(false)));
    for (const auto& [type, data] : after) file.Add(type, data);
    return file.End().Bytes;
}

struct ColorChunkCase {
    const char* chunk;
    std::uint8_t colorType;
    std::uint8_t depth;
    PNGBytes data;
    // The expected value in the reader's colour encoding: 0xBBGGRR for a colour, or 0x01000000
    // plus the index for a palette entry.
    std::int32_t expected;
};

TEST(PNGReader, TransparentAndBackgroundColorsFollowTheColorType) {
    // Grey samples are spread to the bitmap's grey levels: 2-bit value 2 becomes 170 (0xAA), 4-bit
    // value 1 becomes 17 (0x11), 1-bit value 1 becomes 255. For 16-bit samples the high byte is
    // kept. For 8-bit RGB the low byte of each sample is used, so 0xAA01, 0xBB02, 0xCC03 pack to
    // 0x030201 with blue highest.
    const ColorChunkCase cases[] = {
        {"tRNS", 0, 8, {0x00, 0x41}, 0x414141},
        {"tRNS", 0, 16, {0x12, 0x34}, 0x121212},
        {"tRNS", 0, 2, {0x00, 0x02}, 0xAAAAAA},  // low depths spread like their grey palette
        {"bKGD", 0, 4, {0x00, 0x01}, 0x111111},
        {"tRNS", 0, 1, {0x00, 0x01}, 0xFFFFFF},
        {"tRNS", 2, 8, {0xAA, 0x01, 0xBB, 0x02, 0xCC, 0x03}, 0x030201},
        {"tRNS", 2, 16, {0x01, 0xAA, 0x02, 0xBB, 0x03, 0xCC}, 0x030201},
        {"bKGD", 0, 8, {0x00, 0x10}, 0x101010},
        {"bKGD", 0, 16, {0xFE, 0x01}, 0xFEFEFE},
        {"bKGD", 2, 8, {0x00, 0x11, 0x00, 0x22, 0x00, 0x33}, 0x332211},
        {"bKGD", 2, 16, {0x11, 0x00, 0x22, 0x00, 0x33, 0x00}, 0x332211},
        {"bKGD", 3, 8, {0x05}, 0x01000005},
    };
    for (const ColorChunkCase& c : cases) {
        LoadedChunks loaded(FileWithChunks(c.colorType, c.depth, {{c.chunk, c.data}}));
        // tRNS cases are checked against TransColor and every other case against BGColor.
        const std::int32_t actual = std::string(c.chunk) == "tRNS" ? loaded.reader.TransColor : loaded.reader.BGColor;
        EXPECT_EQ(actual, c.expected) << c.chunk << " type " << int{c.colorType} << " depth " << int{c.depth};
    }
}

TEST(PNGReader, TransparencyIsIgnoredWithAnAlphaChannelAndBackgroundIsTakenAfterImageData) {
    // An RGBA image already has alpha, so its tRNS chunk leaves TransColor at -1.
    LoadedChunks rgba(FileWithChunks(6, 8, {{"tRNS", {0, 1, 0, 2, 0, 3}}}));
    EXPECT_EQ(rgba.reader.TransColor, -1);
    // After the image data, bKGD still sets the background but tRNS is ignored.
    LoadedChunks late(FileWithChunks(0, 8, {}, {{"bKGD", {0, 9}}, {"tRNS", {0, 9}}}));
    EXPECT_EQ(late.reader.BGColor, 0x090909);
    EXPECT_EQ(late.reader.TransColor, -1);
}

TEST(PNGReader, RGBTransparentColorMarksTheBitmap) {
    // An RGB colour key makes the bitmap transparent with that same 0xBBGGRR value.
    LoadedChunks loaded(FileWithChunks(2, 8, {{"tRNS", {0, 1, 0, 2, 0, 3}}}));
    EXPECT_TRUE(loaded.bitmap.Transparent());
    EXPECT_EQ(loaded.bitmap.TransparentColor(), 0x030201);
}

TEST(PNGReader, PaletteEntryCountComesFromChunkLength) {
    // The entry count is the chunk length divided by three, rounded down and capped at 256: 774
    // bytes give 258, capped to 256; 10 bytes give 3; 6 give 2. Entry 1 always holds bytes 3, 4
    // and 5.
    const std::pair<std::size_t, std::int32_t> cases[] = {{774, 256}, {10, 3}, {6, 2}};
    for (const auto& [length, entries] : cases) {
        PNGBytes palette(length);
        for (std::size_t i = 0; i < length; ++i) palette[i] = static_cast<std::uint8_t>(i);
        PNGFile file;
        file.Header(PNGHeader{1, 1, 8, 3}).Add("PLTE", palette).Add("IDAT", Deflate({0, 1})).End();
        TZYLPNGReadStream reader;
        TBitmap bitmap;
        LoadInto(reader, file.Bytes, &bitmap);
        std::vector<TPaletteEntry> colors(256);
        EXPECT_EQ(GetPaletteEntries(bitmap.Palette(), 0, 256, colors.data()), entries) << length;
        EXPECT_EQ(colors[1].peRed, 3);
        EXPECT_EQ(colors[1].peGreen, 4);
        EXPECT_EQ(colors[1].peBlue, 5);
    }
}

TEST(PNGReader, GammaSignificantBitsAndAspect) {
    PNGBytes phys;
    AppendMDword(phys, 2835);
    AppendMDword(phys, 5670);
    phys.push_back(1);
    // gAMA 0x0000B18F is 45455, which is 0.45455 after the standard division by 100000. sBIT packs
    // its samples with the first one in the lowest byte, so 5, 6, 5 become 0x050605.
    LoadedChunks rgb(FileWithChunks(2, 8, {{"gAMA", {0, 0, 0xB1, 0x8F}}, {"sBIT", {5, 6, 5}}, {"pHYs", phys}}));
    EXPECT_DOUBLE_EQ(rgb.reader.Gamma, 0.45455);
    EXPECT_EQ(rgb.reader.SBit, 0x050605u);
    EXPECT_EQ(rgb.reader.AspectX, 2835);
    EXPECT_EQ(rgb.reader.AspectY, 5670);
    EXPECT_EQ(rgb.reader.AspectUnit, 1);

    LoadedChunks rgba(FileWithChunks(6, 8, {{"sBIT", {1, 2, 3, 4}}}));
    EXPECT_EQ(rgba.reader.SBit, 0x04030201u);
    // A single grey sBIT byte leaves SBit at 0, and with no gAMA chunk Gamma stays 0.
    LoadedChunks grey(FileWithChunks(0, 8, {{"sBIT", {5}}}));
    EXPECT_EQ(grey.reader.SBit, 0u);
    EXPECT_EQ(grey.reader.Gamma, 0.0);
}

TEST(PNGReader, ImageValuesStartFromTheirDefaultsAtEveryLoad) {
    TZYLPNGReadStream reader;
    // Every value set here must be reset by the next load, even though the file has none of these
    // chunks.
    reader.GrayScale = true;  // values of an earlier load
    reader.BGColor = 0x010203;
    reader.Comment = "from an earlier load";
    reader.Gamma = 1.0;
    reader.SBit = 0x050505;
    reader.AspectUnit = gpuInch;
    reader.AspectX = 3;
    reader.AspectY = 4;
    TBitmap bitmap;
    LoadInto(reader, FileWithChunks(2, 8, {}), &bitmap);
    EXPECT_FALSE(reader.GrayScale);
    EXPECT_EQ(reader.BGColor, -1);
    EXPECT_EQ(reader.Comment, "");
    EXPECT_EQ(reader.Gamma, 0.0);
    EXPECT_EQ(reader.SBit, 0);
    EXPECT_EQ(reader.AspectUnit, gpuAspect);
    EXPECT_EQ(reader.AspectX, 0);
    EXPECT_EQ(reader.AspectY, 0);
}

TEST(PNGReader, TimeChromaticitiesAndGIFExtensionNeedTheirExactLength) {
    // The time chunk is a 2-byte year followed by five 1-byte fields, 7 bytes in all. The
    // chromaticity chunk is eight 4-byte values, and the GIF extension is 4 bytes.
    PNGBytes time;
    AppendMWord(time, 2004);
    time.insert(time.end(), {2, 29, 23, 59, 58});
    PNGBytes chrm;
    for (std::uint32_t v = 31270; v < 31278; ++v) AppendMDword(chrm, v);
    LoadedChunks loaded(FileWithChunks(0, 8, {{"tIME", time}, {"cHRM", chrm}, {"gIFg", {2, 1, 0x01, 0x02}}}));
    EXPECT_EQ(+loaded.time.Year, 2004);
    EXPECT_EQ(loaded.time.Month, 2);
    EXPECT_EQ(loaded.time.Day, 29);
    EXPECT_EQ(loaded.time.Hour, 23);
    EXPECT_EQ(loaded.time.Minute, 59);
    EXPECT_EQ(loaded.time.Second, 58);
    EXPECT_EQ(std::uint32_t{loaded.chrm.WhiteX}, 31270u);
    EXPECT_EQ(std::uint32_t{loaded.chrm.BlueY}, 31277u);
    EXPECT_EQ(loaded.gif.DisposalMethod, 2);
    EXPECT_EQ(loaded.gif.UserInputFlag, 1);
    // The delay bytes are compared one by one, because the reader keeps them in file order rather
    // than converting them from big-endian.
    const auto* delay = reinterpret_cast<const std::uint8_t*>(&loaded.gif.DelayTime);
    EXPECT_EQ(delay[0], 0x01);  // file order kept
    EXPECT_EQ(delay[1], 0x02);

    // One byte too many for time and chromaticity, and one too few for the GIF extension, leave
    // all three records at zero.
    PNGBytes longTime = time;
    longTime.push_back(0);
    chrm.push_back(0);
    LoadedChunks wrong(FileWithChunks(0, 8, {{"tIME", longTime}, {"cHRM", chrm}, {"gIFg", {2, 1, 0}}}));
    EXPECT_EQ(+wrong.time.Year, 0);
    EXPECT_EQ(std::uint32_t{wrong.chrm.WhiteX}, 0u);
    EXPECT_EQ(wrong.gif.DisposalMethod, 0);
}

TEST(PNGReader, TimeIsTakenEvenBeforeTheHeader) {
    PNGBytes time;
    AppendMWord(time, 1999);
    time.insert(time.end(), {12, 31, 1, 2, 3});
    TPNGTime record{};
    TZYLPNGReadStream reader;
    reader.TimeRecord = &record;
    TBitmap bitmap;
    // The time chunk sits before the header and is still read into the record.
    LoadInto(reader, PNGFile().Add("tIME", time).Header({}).End().Bytes, &bitmap);
    EXPECT_EQ(+record.Year, 1999);
    EXPECT_EQ(record.Second, 3);
}

TEST(PNGReader, CommentsGatherOnlyTheCommentKeyword) {
    // The keyword must match "Comment" exactly, so the lowercase one and "Title" are skipped. Each
    // kept text, the empty one included, is followed by CR LF, which gives "a", an empty line and
    // "b".
    LoadedChunks loaded(FileWithChunks(0, 8,
                                       {{"tEXt", Chars(std::string_view("Comment\0a", 9))},
                                        {"tEXt", Chars(std::string_view("comment\0x", 9))},
                                        {"tEXt", Chars(std::string_view("Title\0y", 7))},
                                        {"tEXt", Chars(std::string_view("Comment\0", 8))},
                                        {"tEXt", Chars(std::string_view("Comment\0b", 9))}}));
    EXPECT_EQ(loaded.reader.Comment, "a\r\n\r\nb\r\n");
}

TEST(PNGReader, TextLongerThanTheFileIsNotRead) {
    PNGBytes file = FileWithChunks(0, 8, {});
    PNGBytes text;
    // The chunk claims a length of 0x7FFFFFF0 but carries only three data bytes. Inserted in front
    // of the file's last 12 bytes, it runs past the end of the stream, so the reader must stop at
    // the end without taking any comment.
    AppendMDword(text, 0x7FFFFFF0);
    text.insert(text.end(), {'t', 'E', 'X', 't', 'C', 'o', 'm'});
    file.insert(file.end() - 12, text.begin(), text.end());
    TZYLPNGReadStream reader;
    TBitmap bitmap;
    LoadInto(reader, file, &bitmap);
    EXPECT_EQ(reader.Comment, "");
    EXPECT_TRUE(reader.AtEnd);
}

TEST(PNGReader, PrivateChunkSetsThePasswordOfEncodedLines) {
    struct Case {
        PNGBytes data;
        std::string password;
        bool handler;
        std::string expected;
    };
    // The reader's own Password wins when set. An empty password is filled by OnPassword when
    // there is a handler and stays empty otherwise. A 0 in the fifth byte, or the prefix "ZYL4",
    // sets no line password, yet the chunk is still recorded in Chunks.
    const Case cases[] = {
        {Chars(std::string_view("ZYL3\1\0\0\0", 8)), "secret", false, "secret"},
        {Chars(std::string_view("ZYL3\1\0\0\0", 8)), "", true, "asked"},
        {Chars(std::string_view("ZYL3\1\0\0\0", 8)), "", false, ""},
        {Chars(std::string_view("ZYL3\0\0\0\0", 8)), "secret", true, ""},
        {Chars(std::string_view("ZYL4\1\0\0\0", 8)), "secret", true, ""},
    };
    for (const Case& c : cases) {
        TZYLPNGReadStream reader;
        reader.Password = c.password;
        if (c.handler) reader.OnPassword = [](TObject&, std::string& password) { password = "asked"; };
        TBitmap bitmap;
        LoadInto(reader, FileWithChunks(0, 8, {{"tpNG", c.data}}), &bitmap);
        EXPECT_EQ(reader.LinePassword, c.expected);
        EXPECT_TRUE(reader.Chunks.Contains(pcTPNG));
    }
}

TEST(PNGReader, OnlyTheFirstPrivateChunkCounts) {
    TZYLPNGReadStream reader;
    reader.Password = "pw";
    TBitmap bitmap;
    // The first chunk sets no password, and the second one is ignored even though it would set one
    // on its own.
    LoadInto(reader,
             FileWithChunks(0, 8,
                            {{"tpNG", Chars(std::string_view("ZYL0\1\0\0\0", 8))},
                             {"tpNG", Chars(std::string_view("ZYL3\1\0\0\0", 8))}}),
             &bitmap);
    EXPECT_EQ(reader.LinePassword, "");
}

// ---- hostile and damaged files ----

struct HostileCase {
    const char* name;
    PNGBytes file;
    // Rows are 65,536 one-byte grey pixels, so dividing the limit by that width gives the largest
    // height the reader still accepts.
    std::string message;  // the load's error; empty when the file loads to its end
    // Defaults describe a file with no colour key, no background and no alpha bitmap.
    std::int32_t transColor = -1;
    std::int32_t bgColor = -1;
    bool alphaBitmap = false;
};

struct HostileLoad {
    TZYLPNGReadStream reader;
    TBitmap bitmap;
    TBitmap alpha;
    std::string error;

    explicit HostileLoad(const PNGBytes& file) {
        // The alpha bitmap is attached so that cases which produce alpha can be told apart from
        // cases that only set a colour key.
        reader.AlphaBitmap = &alpha;
        try {
            LoadInto(reader, file, &bitmap);
        } catch (const EZYLPNG& e) {
            error = e.Message();
        } catch (const Exception& e) {
            // Exceptions that are not reader errors get a prefix, so they can never match an
            // expected reader message.
            error = "not a reader error: " + e.Message();
        }
    }
};

std::vector<HostileCase> HostileCases() {
    // Rows of 65,536 grey bytes: exactly the reader's largest bitmap, and one row more.
    const auto rowsAtTheLimit = static_cast<std::uint32_t>(kPNGMaxBitmapBytes / 65536);
    const PNGBytes twoEntries = {1, 2, 3, 4, 5, 6};
    const PNGBytes padding(200000, 0);  // makes a chunk early in the file too small to move the progress
    return {
        // Huge headers in front of a little data: the sizes are taken, the data end too soon.
        {"HugeRGBAWithTenBytes", HugeHeaderFile(PNGHeader{16000, 16000, 8, 6}), kPNGReadError},
        {"HugePaletteWithAlpha",
         PNGFile()
             .Header(PNGHeader{30000, 30000, 8, 3})
             .Add("PLTE", twoEntries)
             .Add("tRNS", {0, 9})
             .Add("IDAT", TenBytesOfImageData())
             .End()
             .Bytes,
         kPNGReadError},
        {"LargeRGBPastTheOldCap", ImageFile(PNGHeader{20000, 20000, 8, 2}, TenBytesOfImageData()), kPNGReadError},
        {"AtTheSizeLimit", ImageFile(PNGHeader{65536, rowsAtTheLimit, 8, 0}, TenBytesOfImageData()), kPNGReadError},
        {"PastTheSizeLimit", ImageFile(PNGHeader{65536, rowsAtTheLimit + 1, 8, 0}, TenBytesOfImageData()),
         kPNGImageTooLarge},
        // 8-bit RGB samples give their low bytes, before the image data and after them alike.
        {"RGBBackgroundAfterImageData", FileWithChunks(2, 8, {}, {{"bKGD", {0x01, 0x11, 0x02, 0x22, 0x03, 0x33}}}), "",
         -1, 0x332211},
        {"RGB16BackgroundAfterImageData", FileWithChunks(2, 16, {}, {{"bKGD", {0x11, 0x01, 0x22, 0x02, 0x33, 0x03}}}),
         "", -1, 0x332211},
        // Grey samples beyond the image's range name no colour, and never a palette entry.
        {"Gray8TransparencyPastTheRange", FileWithChunks(0, 8, {{"tRNS", {0x01, 0x23}}}), "", -1},
        {"Gray8BackgroundPastTheRange", FileWithChunks(0, 8, {{"bKGD", {0x01, 0x23}}}), "", -1, -1},
        {"Gray8BackgroundPastTheRangeAfterImageData", FileWithChunks(0, 8, {}, {{"bKGD", {0x01, 0x00}}}), "", -1, -1},
        {"Gray2TransparencyPastTheRange", FileWithChunks(0, 2, {{"tRNS", {0x00, 0x04}}}), "", -1},
        {"Gray8TopOfTheRange", FileWithChunks(0, 8, {{"tRNS", {0x00, 0xFF}}, {"bKGD", {0x00, 0xFF}}}), "", 0xFFFFFF,
         0xFFFFFF},
        {"Gray16TopOfTheRange", FileWithChunks(0, 16, {{"bKGD", {0xFF, 0xFF}}}), "", -1, 0xFFFFFF},
        // A palette transparency table that gives no entry is passed over, whatever the progress does.
        {"PaletteTransparencyBeforePalette", FileWithChunks(3, 8, {{"tRNS", {0}}, {"PLTE", twoEntries}}), ""},
        {"PaletteTransparencyBeforePaletteInALargeFile",
         FileWithChunks(3, 8, {{"tRNS", {0}}, {"PLTE", twoEntries}, {"zzZz", padding}}), ""},
        {"EmptyPaletteTransparency", FileWithChunks(3, 8, {{"PLTE", twoEntries}, {"tRNS", {}}}), ""},
        {"PaletteTransparencyAfterAPassedOverOne",
         FileWithChunks(3, 8, {{"tRNS", {0}}, {"PLTE", twoEntries}, {"tRNS", {255, 0}}}), "", 0x01000001},
        {"PaletteTransparencyBeforePaletteWithAlphaAfter",
         FileWithChunks(3, 8, {{"tRNS", {0}}, {"PLTE", twoEntries}, {"tRNS", {0, 0}}}), "", -1, -1, true},
        // Image data for an image without pixels.
        {"ZeroWidthWithRows", ImageFile(PNGHeader{0, 5, 8, 0}, Deflate(PNGBytes(5, 0))), kPNGReadError},
        {"ZeroWidthInterlacedWithRows", ImageFile(PNGHeader{0, 5, 8, 0, 0, 0, 1}, Deflate(PNGBytes(5, 0))),
         kPNGReadError},
        {"ZeroHeightWithRows", ImageFile(PNGHeader{5, 0, 8, 6}, TwoBlackRows()), kPNGReadError},
    };
}

// A case that loads must reach the end chunk and give a non-empty bitmap. Its colour key,
// background and alpha must match the case, and the bitmap's transparency flag must be set exactly
// when there is a colour key.
TEST(PNGReader, HostileAndDamagedFilesEndInAReaderErrorOrLoadWithSoundValues) {
    for (const HostileCase& c : HostileCases()) {
        HostileLoad load(c.file);
        EXPECT_EQ(load.error, c.message) << c.name;
        if (!c.message.empty()) continue;
        EXPECT_TRUE(load.reader.Chunks.Contains(pcIEND)) << c.name << ": stopped before the end";
        EXPECT_FALSE(load.bitmap.Empty()) << c.name;
        EXPECT_EQ(load.reader.TransColor, c.transColor) << c.name;
        EXPECT_EQ(load.reader.BGColor, c.bgColor) << c.name;
        EXPECT_EQ(load.reader.HasAlpha, c.alphaBitmap) << c.name;
        EXPECT_EQ(load.alpha.Empty(), !c.alphaBitmap) << c.name;
        EXPECT_EQ(load.bitmap.Transparent(), c.transColor != -1) << c.name;
    }
}

// ---- pixels ----

// A bitmap pixel of bits 1, 4, 8 or 16 as a number.
std::uint32_t PackedPixel(const std::uint8_t* row, std::int32_t x, std::int32_t bits) {
    // A 16-bit bitmap pixel is two bytes, low byte first.
    if (bits == 16) return row[2 * x] | std::uint32_t{row[2 * x + 1]} << 8;
    // Sub-byte pixels are taken most significant bits first: with 4 bits, pixel 1 sits at bit 4,
    // so the shift is 8 - 4 - 4 = 0 and the mask 0xF keeps the low nibble.
    const std::int32_t bit = x * bits;
    return static_cast<std::uint32_t>(row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

std::uint8_t HighByte(const PNGTestImage& image, std::int32_t x, std::int32_t y, std::int32_t c) {
    const std::uint16_t s = image.Sample(x, y, c);
    // A 16-bit sample keeps only its high byte, which is what the 8-bit bitmap stores.
    return static_cast<std::uint8_t>(image.Depth == 16 ? s >> 8 : s);
}

// Checks every pixel of the decoded bitmap (and alpha bitmap) against the samples.
void ExpectDecodedPixels(const PNGTestImage& image, TBitmap& bitmap, TBitmap& alpha, std::int32_t bitCount) {
    // Colour types 4 and 6 carry alpha. The alpha sample sits at index 1 for grey and index 3 for
    // colour.
    const bool hasAlpha = image.ColorType == 4 || image.ColorType == 6;
    const bool colour = image.ColorType == 2 || image.ColorType == 6;
    for (std::int32_t y = 0; y < image.Height; ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (std::int32_t x = 0; x < image.Width; ++x) {
            // 24-bit rows store blue, green, red, so the first byte of a pixel is sample 2.
            if (bitCount == 24) {
                ASSERT_EQ(row[3 * x], HighByte(image, x, y, 2)) << x << "," << y;
                ASSERT_EQ(row[3 * x + 1], HighByte(image, x, y, 1)) << x << "," << y;
                ASSERT_EQ(row[3 * x + 2], HighByte(image, x, y, 0)) << x << "," << y;
            } else if (bitCount == 16) {
                // The 16-bit case packs 5 bits of red, 6 of green and 5 of blue from the high
                // bytes, red in the top bits.
                const std::uint32_t expected = (HighByte(image, x, y, 0) >> 3u) << 11u |
                                               (HighByte(image, x, y, 1) >> 2u) << 5u | HighByte(image, x, y, 2) >> 3u;
                ASSERT_EQ(PackedPixel(row, x, 16), expected) << x << "," << y;
            } else {
                const std::uint32_t expected = image.Depth == 16 ? HighByte(image, x, y, 0) : image.Sample(x, y, 0);
                ASSERT_EQ(PackedPixel(row, x, bitCount), expected) << x << "," << y;
            }
            if (hasAlpha) {
                // The alpha bitmap holds 255 minus the alpha value.
                ASSERT_EQ(alpha.ScanLine(y)[x], 255 - HighByte(image, x, y, colour ? 3 : 1)) << x << "," << y;
            }
        }
    }
}

struct FormatCase {
    std::int32_t colorType;
    std::int32_t depth;
    std::int32_t bitCount;
    std::int32_t sourceBitCount;
};

// bitCount is the bitmap's bits per pixel and sourceBitCount the file's bits per pixel. Grey and
// palette depth 2 widen to 4-bit pixels, 16-bit grey narrows to 8, and 16-bit RGB and RGBA both
// become 24-bit bitmaps from 48 source bits.
constexpr FormatCase kFormatCases[] = {
    {0, 1, 1, 1},    {0, 2, 4, 2},   {0, 4, 4, 4},   {0, 8, 8, 8},    {0, 16, 8, 16},
    {4, 8, 8, 8},    {4, 16, 8, 16}, {2, 8, 24, 24}, {2, 16, 24, 48}, {6, 8, 24, 24},
    {6, 16, 24, 48}, {3, 1, 1, 1},   {3, 2, 4, 2},   {3, 4, 4, 4},    {3, 8, 8, 8},
};

struct DecodedImage {
    TZYLPNGReadStream reader;
    TBitmap bitmap;
    TBitmap alpha;

    // restore16 is copied to Restore16Bit before the load, so the reader can choose the 5-6-5 path
    // when the sBIT chunk allows it.
    DecodedImage(const PNGBytes& file, bool restore16 = false) {
        reader.AlphaBitmap = &alpha;
        reader.Restore16Bit = restore16;
        LoadInto(reader, file, &bitmap);
    }
};

TEST(PNGReader, EveryColorTypeAndDepthDecodesPlainAndInterlaced) {
    // The sizes include widths and heights smaller than an Adam7 block, so some interlace passes
    // are empty.
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{1, 1}, {2, 3}, {4, 4}, {5, 5}, {13, 11}, {21, 3}};
    for (const FormatCase& c : kFormatCases) {
        for (const auto& [width, height] : sizes) {
            PNGTestImage image{width, height, c.depth, c.colorType, {}};
            image.FillPattern();
            DecodedImage plain(ImageFile(image, false));
            DecodedImage interlaced(ImageFile(image, true));
            SCOPED_TRACE(::testing::Message()
                         << "type " << c.colorType << " depth " << c.depth << " " << width << "x" << height);
            EXPECT_EQ(plain.reader.BitCount, c.bitCount);
            EXPECT_EQ(plain.reader.SourceBitCount, c.sourceBitCount);
            EXPECT_EQ(plain.bitmap.PixelFormat(), ZYLPixelFormat(c.bitCount));
            EXPECT_EQ(plain.bitmap.Width(), width);
            EXPECT_EQ(plain.bitmap.Height(), height);
            ExpectDecodedPixels(image, plain.bitmap, plain.alpha, c.bitCount);
            ExpectDecodedPixels(image, interlaced.bitmap, interlaced.alpha, c.bitCount);
            const bool alpha = c.colorType == 4 || c.colorType == 6;
            EXPECT_EQ(plain.reader.HasAlpha, alpha);
            EXPECT_EQ(plain.alpha.Empty(), !alpha);
        }
    }
}

TEST(PNGReader, GrayPalettesSpreadTheLevels) {
    // Each grey depth spreads its values over 0 to 255, so 2 bits step by 85 and 4 bits by 17.
    // 16-bit grey keeps the plain 0 to 255 ramp.
    const std::pair<std::int32_t, std::vector<std::uint8_t>> cases[] = {
        {1, {0, 255}}, {2, {0, 85, 170, 255}}, {4, {0, 17, 34, 51}}, {16, {0, 1, 2, 3}}};
    for (const auto& [depth, levels] : cases) {
        PNGTestImage image{2, 1, depth, 0, {}};
        image.FillPattern();
        DecodedImage decoded(ImageFile(image, false));
        std::vector<TPaletteEntry> colors(256);
        GetPaletteEntries(decoded.bitmap.Palette(), 0, 256, colors.data());
        for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(colors[i].peGreen, levels[i]) << depth;
    }
}

TEST(PNGReader, AlphaBitmapIsAnInvertedGreyScale) {
    // The bitmap stores blue 30 first and red 10 third, and the alpha 200 is stored as 255 - 200 =
    // 55 in an 8-bit bitmap whose 256 palette entries are a grey ramp.
    PNGTestImage image{1, 1, 8, 6, {10, 20, 30, 200}};
    DecodedImage decoded(ImageFile(image, false));
    EXPECT_EQ(decoded.bitmap.ScanLine(0)[0], 30);
    EXPECT_EQ(decoded.bitmap.ScanLine(0)[2], 10);
    EXPECT_EQ(decoded.alpha.ScanLine(0)[0], 55);
    EXPECT_EQ(decoded.alpha.PixelFormat(), pf8bit);
    std::vector<TPaletteEntry> colors(256);
    EXPECT_EQ(GetPaletteEntries(decoded.alpha.Palette(), 0, 256, colors.data()), 256);
    EXPECT_EQ(colors[200].peRed, 200);
}

TEST(PNGReader, FifteenAndSixteenBitPathFollowsSignificantBits) {
    struct Case {
        PNGBytes sbit;
        std::int32_t colorType;
        std::int32_t depth;
        bool restore;
        std::int32_t bitCount;
        std::int32_t sourceBitCount;
    };
    // An sBIT of 5, 6, 5 with Restore16Bit gives a 16-bit bitmap from 16 source bits, and 5, 5, 5
    // gives one from 15. Without the flag, with 8-bit significance or at depth 16, the bitmap
    // stays 24-bit.
    const Case cases[] = {
        {{5, 6, 5}, 2, 8, true, 16, 16},  {{5, 5, 5}, 2, 8, true, 16, 15}, {{5, 6, 5, 8}, 6, 8, true, 16, 16},
        {{5, 6, 5}, 2, 8, false, 24, 24}, {{8, 8, 8}, 2, 8, true, 24, 24}, {{5, 6, 5}, 2, 16, true, 24, 48},
    };
    for (const Case& c : cases) {
        PNGTestImage image{9, 3, c.depth, c.colorType, {}};
        image.FillPattern();
        PNGBytes file = ImageFile(image, false, {Chars("sBIT"), c.sbit});
        DecodedImage decoded(file, c.restore);
        EXPECT_EQ(decoded.reader.BitCount, c.bitCount);
        EXPECT_EQ(decoded.reader.SourceBitCount, c.sourceBitCount);
        ExpectDecodedPixels(image, decoded.bitmap, decoded.alpha, c.bitCount);
        DecodedImage interlaced(ImageFile(image, true, {Chars("sBIT"), c.sbit}), c.restore);
        ExpectDecodedPixels(image, interlaced.bitmap, interlaced.alpha, c.bitCount);
    }
    // Pure white must fill every bit of the 5-6-5 pixel, so 0xFFFF is expected.
    PNGTestImage white{1, 1, 8, 2, {255, 255, 255}};
    DecodedImage decoded(ImageFile(white, false, {Chars("sBIT"), {5, 6, 5}}), true);
    EXPECT_EQ(PackedPixel(decoded.bitmap.ScanLine(0), 0, 16), 0xFFFFu);
}

TEST(PNGReader, PaletteTransparencyIsAColorKeyOrAnAlphaBitmap) {
    struct Case {
        std::int32_t depth;
        PNGBytes trns;
        std::int32_t transColor;
        bool alphaBitmap;
    };
    // Only entries 0 and 255 turn a palette tRNS into a single colour key, and only when exactly
    // one entry is 0. Two zero entries, or any partial value, give an alpha bitmap. A table longer
    // than the palette is cut to the palette's size.
    const Case cases[] = {
        {8, {255, 0}, 0x01000001, false},
        {8, {0}, 0x01000000, false},
        {8, {0, 0}, -1, true},
        {8, {255, 128}, -1, true},
        {1, {0, 255, 9, 9, 9}, 0x01000000, false},  // longer than the palette: cut to it
        {1, {77, 200}, -1, true},
        {2, {10, 20, 30, 40}, -1, true},
        {4, {255, 255, 1}, -1, true},
    };
    for (const Case& c : cases) {
        PNGTestImage image{11, 5, c.depth, 3, {}};
        image.FillPattern();
        for (bool adam7 : {false, true}) {
            DecodedImage decoded(ImageFile(image, adam7, {Chars("tRNS"), c.trns}));
            SCOPED_TRACE(::testing::Message() << "depth " << c.depth << " adam7 " << adam7);
            EXPECT_EQ(decoded.reader.TransColor, c.transColor);
            EXPECT_EQ(decoded.reader.PaletteAlpha, c.alphaBitmap);
            EXPECT_EQ(decoded.reader.HasAlpha, c.alphaBitmap);
            EXPECT_EQ(decoded.bitmap.Transparent(), !c.alphaBitmap);
            EXPECT_EQ(decoded.alpha.Empty(), !c.alphaBitmap);
            if (!c.alphaBitmap) {
                EXPECT_EQ(decoded.bitmap.TransparentColor(), c.transColor);
                continue;
            }
            for (std::int32_t y = 0; y < image.Height; ++y)
                for (std::int32_t x = 0; x < image.Width; ++x) {
                    const std::size_t index = image.Sample(x, y, 0);
                    // Indices past the end of the tRNS table are fully opaque.
                    const std::uint8_t a = index < c.trns.size() ? c.trns[index] : 255;
                    ASSERT_EQ(decoded.alpha.ScanLine(y)[x], 255 - a) << x << "," << y;
                }
        }
    }
}

TEST(PNGReader, ImageDataSplitIntoChunksOfAnySizeDecodeAlike) {
    PNGTestImage image{17, 9, 8, 6, {}};
    image.FillPattern();
    const PNGBytes data = Deflate(image.RawData(false));
    DecodedImage whole(ImageFile(image, false));
    // Pieces of one byte, seven bytes and all but one byte cover the smallest split, an odd one
    // and a split into just two chunks.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, data.size() - 1}) {
        PNGFile file;
        file.Header(image.Header(false));
        for (std::size_t at = 0; at < data.size(); at += piece)
            file.Add("IDAT", PNGBytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                                      data.begin() + static_cast<std::ptrdiff_t>(std::min(at + piece, data.size()))));
        file.Add("IDAT", {1, 2, 3}).End();  // image data past the image are passed over
        DecodedImage split(file.Bytes);
        ExpectDecodedPixels(image, split.bitmap, split.alpha, 24);
        EXPECT_TRUE(split.reader.Chunks.Contains(pcIEND)) << piece;
    }
}

TEST(PNGReader, EncodedLinesGoThroughTheDecodeHandlerOnce) {
    PNGTestImage image{6, 5, 8, 2, {}};
    image.FillPattern();
    for (bool adam7 : {false, true}) {
        // Every data byte of every row XOR-ed with the row number, filter bytes kept.
        PNGBytes raw = image.RawData(adam7);
        std::vector<std::int32_t> rowSizes;
        if (!adam7) {
            // Without interlacing each row is a filter byte plus 6 pixels of 3 bytes, 19 bytes in
            // all.
            rowSizes.assign(5, 19);
        } else {
            for (std::size_t p = 0; p < kAdam7Passes; ++p) {
                // Rounds up the number of columns and rows in each pass: for pass 1, starting at
                // column 0 with step 8, (6 - 0 + 7) / 8 = 1 column, so its rows are 1 + 3 = 4
                // bytes. Passes with no columns or rows have no lines at all.
                const std::int32_t cols = (6 - Adam7StartColumn[p] + Adam7ColumnStep[p] - 1) / Adam7ColumnStep[p];
                const std::int32_t rows = (5 - Adam7StartRow[p] + Adam7RowStep[p] - 1) / Adam7RowStep[p];
                if (cols > 0 && rows > 0) rowSizes.insert(rowSizes.end(), static_cast<std::size_t>(rows), 1 + 3 * cols);
            }
        }
        std::size_t at = 0;
        // Row r, counted from 0 over every pass, is XOR-ed with r + 1 on all bytes except its
        // filter byte. The handler's matching XOR restores the samples.
        for (std::size_t r = 0; r < rowSizes.size(); at += static_cast<std::size_t>(rowSizes[r]), ++r)
            for (std::int32_t i = 1; i < rowSizes[r]; ++i)
                raw[at + static_cast<std::size_t>(i)] ^= static_cast<std::uint8_t>(r + 1);
        PNGFile file;
        file.Header(image.Header(adam7))
            .Add("tpNG", Chars(std::string_view("ZYL3\1\0\0\0", 8)))
            .Add("IDAT", Deflate(raw))
            .End();
        TZYLPNGReadStream reader;
        reader.Password = "key";
        std::vector<std::int32_t> lines;
        reader.OnDecode = [&](TObject&, std::uint8_t* pbuf, std::int32_t buflen, std::int32_t lineno,
                              const std::string& password) {
            EXPECT_EQ(password, "key");
            // The buffer handed to the handler excludes the filter byte, and lineno counts rows
            // across all passes from 0.
            EXPECT_EQ(buflen + 1, rowSizes[static_cast<std::size_t>(lineno)]);
            lines.push_back(lineno);
            for (std::int32_t i = 0; i < buflen; ++i) pbuf[i] ^= static_cast<std::uint8_t>(lineno + 1);
        };
        TBitmap bitmap;
        TBitmap alpha;
        LoadInto(reader, file.Bytes, &bitmap);
        // Each line must reach the handler exactly once and in file order.
        ASSERT_EQ(lines.size(), rowSizes.size());
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], static_cast<std::int32_t>(i));
        ExpectDecodedPixels(image, bitmap, alpha, 24);
    }
}

TEST(PNGReader, NoBitmapLoadReadsChunksButSkipsImageData) {
    PNGTestImage image{3, 3, 8, 0, {}};
    image.FillPattern();
    // gAMA 0x000186A0 is 100000, which is a gamma of 1.0.
    PNGBytes file = ImageFile(image, false, {Chars("gAMA"), {0, 1, 0x86, 0xA0}});
    TZYLPNGReadStream reader;
    // With no bitmap, the image data are skipped, but the header values and later chunks are still
    // read through to the end chunk.
    LoadInto(reader, file, nullptr);
    EXPECT_DOUBLE_EQ(reader.Gamma, 1.0);
    EXPECT_EQ(reader.SourceBitCount, 8);
    EXPECT_TRUE(reader.Chunks.Contains(pcIEND));
}

// ---- progress ----

TEST(PNGReader, HundredRowsReportEveryFourthRowInTheImageStage) {
    PNGTestImage image{4, 100, 8, 0, {}};
    image.FillPattern();
    TRecordingReader reader;
    TBitmap bitmap;
    LoadInto(reader, ImageFile(image, false), &bitmap);
    std::vector<std::int32_t> expected;
    // Rows reported are 2, 6, 10 and so on to 98, each mapped into 29 to 97 percent. Row 2 gives
    // 29 + 136 / 100 = 30. Repeated percentages are dropped, because only a value higher than the
    // last one is reported.
    for (std::int32_t r = 2; r <= 98; r += 4) {
        const std::int32_t percent = 29 + r * 68 / 100;
        if (expected.empty() || percent > expected.back()) expected.push_back(percent);
    }
    std::vector<std::int32_t> imageStage;
    for (std::int32_t percent : reader.Reported)
        if (percent >= 29 && percent <= 97) imageStage.push_back(percent);
    EXPECT_EQ(imageStage, expected);
    ASSERT_FALSE(reader.Reported.empty());
    EXPECT_EQ(reader.Reported.front(), 0);
    EXPECT_EQ(reader.Reported.back(), 100);
}

TEST(PNGReader, StopRequestedDuringRowsEndsTheLoadQuietly) {
    PNGTestImage image{4, 100, 8, 0, {}};
    image.FillPattern();
    TRecordingReader reader;
    // Row 6 maps to 29 + 408 / 100 = 33 percent, so the stop comes at 33.
    reader.StopAt = {29 + 6 * 68 / 100};
    TBitmap bitmap;
    LoadInto(reader, ImageFile(image, false), &bitmap);
    // The stop comes with row 6 (bitmap row 5): that row is stored, no later one, no chunk after.
    EXPECT_FALSE(reader.Chunks.Contains(pcIEND));
    EXPECT_EQ(bitmap.ScanLine(5)[0], image.Sample(0, 5, 0));
    // The sample of row 6 must be non-zero, or the zero check of the unloaded row below would
    // prove nothing.
    ASSERT_NE(image.Sample(0, 6, 0), 0);
    EXPECT_EQ(bitmap.ScanLine(6)[0], 0);
    EXPECT_EQ(reader.Reported.back(), 100);
}

TEST(PNGTimes, PNGTimeKeepsTheFieldsAndSystemTimeIsPlausible) {
    // A second of 60 is kept as given by PNGTime.
    const TPNGTime t = PNGTime(2024, 12, 31, 23, 59, 60);
    EXPECT_EQ(+t.Year, 2024);
    EXPECT_EQ(t.Month, 12);
    EXPECT_EQ(t.Day, 31);
    EXPECT_EQ(t.Hour, 23);
    EXPECT_EQ(t.Minute, 59);
    EXPECT_EQ(t.Second, 60);
    // The system time only has to fall in plausible ranges, since its exact value cannot be known
    // in advance.
    const TPNGTime now = SystemPNGTime();
    EXPECT_GE(+now.Year, 2024);
    EXPECT_GE(now.Month, 1);
    EXPECT_LE(now.Month, 12);
    EXPECT_LE(now.Hour, 23);
}

}  // namespace
}  // namespace norvaldi
