/*
 * Tests the TZYLPNG graphic: its defaults, the IDAT size limits, and binding outside bitmaps as
 * the image or the alpha bitmap. It also covers how tRNS becomes a colour key or alpha, what a
 * failed load keeps, gamma and settings surviving a save, and the stored form written by WriteData
 * and read by ReadData. Further tests check Assign, change and progress events, and file loading,
 * saving and registration with TPicture. Most input comes from PaletteFile and is loaded through a
 * memory stream rewound to its start.
 */
#include "png/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/palette.h"
#include "png/writer/writer.h"
#include "support/png_chunks.h"
#include "support/png_test_file.h"
#include "support/temp_dir.h"
#include "support/utc_clock.h"

namespace norvaldi {
namespace {

using testing::Deflate;
using testing::PNGBytes;
using testing::PNGFile;
using testing::PNGHeader;

// A 4 x 2 palette image of 8 entries whose tRNS table is alphas, with or without gAMA.
PNGBytes PaletteFile(const PNGBytes& alphas, bool gamma = true) {
    // The header is 4 x 2 at depth 8 with colour type 3. PLTE gives 8 entries of 0x40, and tEXt
    // holds the keyword Comment with the text hi.
    PNGFile file;
    file.Header(PNGHeader{4, 2, 8, 3});
    // 0x0000B18F is 45455, and gAMA stores gamma times 100,000, so this is 0.45455.
    if (gamma) file.Add("gAMA", {0, 0, 0xB1, 0x8F});
    file.Add("PLTE", PNGBytes(24, 0x40));
    if (!alphas.empty()) file.Add("tRNS", alphas);
    file.Add("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
    // Two rows, each with filter byte 0 and four indices: 0, 1, 7, 3 and then 4, 5, 6, 7.
    return file.Add("IDAT", Deflate({0, 0, 1, 7, 3, 0, 4, 5, 6, 7})).End().Bytes;
}

void Load(TZYLPNG& png, const PNGBytes& bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // Rewound so the load reads from the first byte written.
    stream.SetPosition(0);
    png.LoadFromStream(stream);
}

testing::Bytes Save(const TZYLPNG& png) {
    TMemoryStream stream;
    png.SaveToStream(stream);
    return testing::Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

// Returns the message of an EZYLPNG, or an empty string when the load succeeds. Any other
// exception leaves this function.
std::string LoadError(TZYLPNG& png, const PNGBytes& bytes) {
    try {
        Load(png, bytes);
    } catch (const EZYLPNG& e) {
        return e.Message();
    }
    return "";
}

bool HasChunk(const testing::Bytes& png, const std::string& type) {
    for (const auto& chunk : testing::ParseChunks(png))
        if (chunk.type == type) return true;
    return false;
}

TEST(ZYLPNG, ANewObjectIsEmptyWithTheDefaults) {
    TZYLPNG png;
    EXPECT_TRUE(png.Empty());
    EXPECT_EQ(png.Width(), 0);
    EXPECT_EQ(png.Height(), 0);
    EXPECT_FALSE(png.Transparent());
    EXPECT_EQ(png.TransColor(), -1);
    EXPECT_EQ(png.BGColor, -1);
    EXPECT_DOUBLE_EQ(png.Gamma, 0.45455);
    EXPECT_EQ(png.IDATSize(), 32768);
    EXPECT_EQ(png.CompressionLevel, -1);
    EXPECT_EQ(png.Filter, gpfNone);
    EXPECT_TRUE(png.SkipMacBinary);
    EXPECT_TRUE(png.UseSystemTime);
}

TEST(ZYLPNG, ANewImageTakesTheTimeOfItsCreationInUTC) {
    // The time zone is moved far from UTC, so the last check can tell local time from UTC.
    // Sampling before and after construction covers a creation that falls across an hour or day
    // boundary.
    const testing::FarFromUtcTimeZone farFromUtc;
    const std::tm before = testing::UtcNow();
    TZYLPNG png;
    const std::tm after = testing::UtcNow();
    const TPNGTime time = png.GetTime();
    EXPECT_TRUE(time.Year == before.tm_year + 1900 || time.Year == after.tm_year + 1900) << +time.Year;
    EXPECT_TRUE(time.Day == before.tm_mday || time.Day == after.tm_mday) << +time.Day;
    EXPECT_TRUE(time.Hour == before.tm_hour || time.Hour == after.tm_hour) << +time.Hour;
    EXPECT_NE(time.Hour, testing::LocalNow().tm_hour) << "local time, not UTC";
}

TEST(ZYLPNG, IDATSizeLimits) {
    TZYLPNG png;
    // 256 and 100,000 are the inclusive limits. 255 and 100,001 are refused with the message
    // below, and the size stays at the last one accepted.
    for (std::int32_t size : {256, 100000}) {
        png.SetIDATSize(size);
        EXPECT_EQ(png.IDATSize(), size);
    }
    for (std::int32_t size : {255, 100001}) {
        try {
            png.SetIDATSize(size);
            ADD_FAILURE() << size;
        } catch (const EZYLPNG& e) {
            EXPECT_EQ(e.Message(), "PNG Param: Err IDAT Size(min:256  max:100000)");
        }
        EXPECT_EQ(png.IDATSize(), 100000);
    }
}

TEST(ZYLPNG, ABoundImageReceivesTheLoadAndUnbindingGoesBackToTheOwnImage) {
    TZYLPNG png;
    Load(png, PaletteFile({}));
    TBitmap bound;
    png.SetImage(&bound);
    EXPECT_EQ(&png.GetImage(), &bound);
    // The newly bound bitmap is empty, so the graphic reports empty although its own image holds
    // the earlier load.
    EXPECT_TRUE(png.Empty());
    Load(png, PaletteFile({}));
    EXPECT_EQ(bound.Width(), 4);
    EXPECT_EQ(bound.PixelFormat(), pf8bit);
    png.SetImage(nullptr);
    EXPECT_NE(&png.GetImage(), &bound);
    // Unbinding does not copy the bound bitmap's contents back into the graphic's own image.
    EXPECT_EQ(png.Width(), 4) << "the own image keeps what it held";
}

TEST(ZYLPNG, OneBitmapCannotBeBothImageAndAlpha) {
    TZYLPNG png;
    TBitmap first;
    TBitmap second;
    png.SetImage(&first);
    png.SetABmp(&first);
    // Binding the bitmap that is already the image as alpha has no effect.
    EXPECT_NE(&png.GetAlphaBitmap(), &first) << "the bound image is not taken as alpha";
    png.SetABmp(&second);
    EXPECT_EQ(&png.GetAlphaBitmap(), &second);
    png.SetImage(&second);
    EXPECT_EQ(&png.GetImage(), &second);
    EXPECT_NE(&png.GetAlphaBitmap(), &second) << "binding the alpha bitmap as image clears the alpha binding";
    png.SetABmp(nullptr);
    EXPECT_NE(&png.GetAlphaBitmap(), &first);
}

TEST(ZYLPNG, OneTransparentPaletteEntryIsAColourKeyAndTwoNeedAlpha) {
    // Eight fully opaque alphas. In one only entry 7 is transparent, in two entries 2 and 7 are,
    // and in partial entry 3 is half transparent.
    const PNGBytes opaque7(8, 255);
    PNGBytes one = opaque7;
    one[7] = 0;
    PNGBytes two = one;
    two[2] = 0;
    PNGBytes partial = opaque7;
    partial[3] = 128;

    TZYLPNG png;
    Load(png, PaletteFile(one));
    // The palette index 7 of the single transparent entry shows in the low byte of the colour key.
    EXPECT_EQ(png.TransColor(), 0x01000007);
    EXPECT_TRUE(png.Transparent());
    EXPECT_TRUE(png.GetImage().Transparent());
    EXPECT_FALSE(png.HasAlpha);
    // A second transparent entry or any partial alpha switches from a colour key to an alpha
    // bitmap.
    for (const PNGBytes& alphas : {two, partial}) {
        Load(png, PaletteFile(alphas));
        EXPECT_EQ(png.TransColor(), -1);
        EXPECT_TRUE(png.HasAlpha);
        EXPECT_FALSE(png.Transparent());
        EXPECT_EQ(png.GetAlphaBitmap().Width(), 4);
        // With an alpha bitmap present, the call reports true even without a target.
        EXPECT_TRUE(png.AlphaBitmapAssignTo(nullptr));
    }
    TBitmap copy;
    EXPECT_TRUE(png.AlphaBitmapAssignTo(&copy));
    // Pixel 3 of row 0 uses index 3, whose alpha is 128. The alpha bitmap holds 255 minus the tRNS
    // alpha, here 127.
    EXPECT_EQ(copy.ScanLine(0)[3], 255 - 128);
    png.FreeAlphaBitmap();
    EXPECT_FALSE(png.AlphaBitmapAssignTo(&copy));
}

TEST(ZYLPNG, AFailedLoadKeepsTheValuesOfTheLastOne) {
    TZYLPNG png;
    PNGBytes one(8, 255);
    one[5] = 0;
    Load(png, PaletteFile(one));
    const std::string text = "this is not a picture at all, just some text";
    // The text is refused before any state is touched, so every value from the previous load
    // remains.
    EXPECT_EQ(LoadError(png, PNGBytes(text.begin(), text.end())), "PNG LoadStream: Not PNG Format");
    EXPECT_EQ(png.TransColor(), 0x01000005);
    EXPECT_EQ(png.Comment, "hi\r\n");  // each Comment chunk ends a line
    EXPECT_NEAR(png.Gamma, 0.45455, 1e-9);
    EXPECT_EQ(png.SourceBitCount, 8);
}

TEST(ZYLPNG, AFileWithoutGammaIsSavedAgainWithoutIt) {
    TZYLPNG png;
    Load(png, PaletteFile({}, false));
    // A file without gAMA leaves Gamma at 0 instead of the default, and saving then writes no
    // gAMA. A fresh object keeps the default and writes one.
    EXPECT_EQ(png.Gamma, 0.0);
    EXPECT_FALSE(HasChunk(Save(png), "gAMA"));
    TZYLPNG fresh;
    fresh.GetImage().SetSize(2, 2);
    EXPECT_TRUE(HasChunk(Save(fresh), "gAMA"));
}

TEST(ZYLPNG, SavingWritesTheSettingsAndTheLoadedAlpha) {
    PNGBytes two(8, 255);
    // Entries 1 and 2 are fully transparent, so the load builds an alpha bitmap.
    two[1] = two[2] = 0;
    TZYLPNG png;
    Load(png, PaletteFile(two));
    png.CompressionLevel = 0;
    png.Interlace = gptAdam7;
    png.SetIDATSize(256);
    png.Comment = "note";
    const testing::Bytes saved = Save(png);
    const auto chunks = testing::ParseChunks(saved);
    ASSERT_FALSE(chunks.empty());
    // In IHDR's payload, byte 9 is the colour type and byte 12 the interlace method, so 3 means
    // the palette type and 1 means Adam7.
    EXPECT_EQ(chunks[0].data[9], 3) << "a palette image keeps its palette; alpha is not written for it";
    EXPECT_EQ(chunks[0].data[12], 1);
    EXPECT_TRUE(HasChunk(saved, "tEXt"));

    TZYLPNG again;
    Load(again, saved);
    EXPECT_EQ(again.Interlace, gptAdam7);
    // Loading appends a line end to each Comment chunk's text.
    EXPECT_EQ(again.Comment, "note\r\n");
}

TEST(ZYLPNG, WriteDataWritesOnlyTheOwnImage) {
    TZYLPNG png;
    TBitmap bound;
    bound.SetSize(3, 3);
    png.SetImage(&bound);
    TMemoryStream stream;
    png.WriteData(stream);
    // While an outside bitmap is bound, WriteData writes nothing.
    EXPECT_EQ(stream.Size(), 0);

    png.SetImage(nullptr);
    png.GetImage().SetSize(2, 1);
    png.CompressionLevel = 0;  // WriteData keeps the writer's own defaults
    png.WriteData(stream);
    const testing::Bytes written(stream.Memory(), stream.Memory() + stream.Size());
    // The full chunk sequence that WriteData writes for a 2 x 1 own image.
    EXPECT_EQ(testing::ChunkTypes(written), "IHDR tIME tEXt tpNG gAMA IDAT IEND");

    TZYLPNG read;
    read.SetImage(&bound);
    stream.SetPosition(0);
    read.ReadData(stream);
    EXPECT_EQ(bound.Width(), 3) << "the bitmap bound before is left as it was";
    // ReadData loads into the graphic's own image and drops the binding.
    EXPECT_NE(&read.GetImage(), &bound) << "reading the stored form unbinds the image";
    EXPECT_EQ(read.Width(), 2);
}

TEST(ZYLPNG, AssignTakesOverBindingsAndCopiesChrmButNotGIFExt) {
    TZYLPNG source;
    TBitmap image;
    TBitmap alpha;
    image.SetSize(5, 4);
    source.SetImage(&image);
    source.SetABmp(&alpha);
    source.SetChrm(TPNGChromaticities{1, 2, 3, 4, 5, 6, 7, 8});
    source.SetGIFExt(TPNGGIFExtension{1, 1, 0x100});
    source.BGColor = 0x123456;
    source.SetTransColor(0x00FF00);
    source.Comment = "from source";
    source.Password = "not copied";

    TZYLPNG dest;
    // Assign takes over both bindings and copies chromaticities, background, colour key and
    // comment.
    dest.Assign(&source);
    EXPECT_EQ(&dest.GetImage(), &image);
    EXPECT_EQ(&dest.GetAlphaBitmap(), &alpha);
    EXPECT_EQ(dest.GetChrm().BlueY, 8u);
    // The GIF extension is not copied, so its disposal method stays 0; the password is not copied
    // either.
    EXPECT_EQ(dest.GetGIFEXt().DisposalMethod, 0);
    EXPECT_EQ(dest.BGColor, 0x123456);
    EXPECT_EQ(dest.TransColor(), 0x00FF00);
    EXPECT_EQ(dest.Comment, "from source");
    EXPECT_TRUE(dest.Password.empty());
}

TEST(ZYLPNG, AssignmentToAndFromBitmaps) {
    TZYLPNG png;
    Load(png, PaletteFile({}));
    TBitmap sheet;
    sheet.Assign(&png);
    EXPECT_EQ(sheet.Width(), 4);
    EXPECT_EQ(sheet.PixelFormat(), pf8bit);

    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(7, 3);
    TZYLPNG other;
    other.Assign(&bitmap);
    EXPECT_EQ(other.Width(), 7);
    // Assigning from a null source raises EConvertError instead of clearing the graphic.
    EXPECT_THROW(other.Assign(nullptr), EConvertError);
}

TEST(ZYLPNG, SizeChangesNotifyEvenWhenNothingIsResized) {
    TZYLPNG png;
    int changes = 0;
    png.OnChange = [&](TObject&) { ++changes; };
    // The change event fires although the empty image keeps no width.
    png.SetWidth(10);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(png.Empty());
    png.GetImage().SetSize(2, 2);
    png.SetHeight(6);
    EXPECT_EQ(png.Height(), 6);
    EXPECT_EQ(changes, 2);
}

// During a load the graphic's own OnProgress takes over the image's reports. After the load, even
// one that fails, the image gets back the handler it had.
TEST(ZYLPNG, TheProgressHandlerIsLentForALoadAndGivenBackAfterAFailure) {
    TZYLPNG png;
    std::vector<int> reported;
    png.OnProgress = [&](TObject&, TProgressStage, std::uint8_t percent, bool, const TRect&, const std::string&) {
        reported.push_back(percent);
    };
    int imageReports = 0;
    png.GetImage().OnProgress = [&](TObject&, TProgressStage, std::uint8_t, bool, const TRect&, const std::string&) {
        ++imageReports;
    };
    Load(png, PaletteFile({}));
    EXPECT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 100);
    PNGFile bad;
    bad.Header(PNGHeader{4, 2, 8, 1});
    reported.clear();
    // Colour type 1 fails while the header is read, after the handler was lent.
    EXPECT_EQ(LoadError(png, bad.End().Bytes), "Read Header(PNG): Error ColorType");
    ASSERT_TRUE(png.GetImage().OnProgress);
    png.GetImage().OnProgress(png.GetImage(), psRunning, 1, false, TRect{}, "");
    EXPECT_EQ(imageReports, 1) << "the image has its own handler back";
}

TEST(ZYLPNG, LoadFromFileRefusesAFileThatIsBeingWritten) {
    testing::TempDir dir;
    const std::string name = dir.File("held.png");
    {
        TFileStream out(name, fmCreate);
        const PNGBytes bytes = PaletteFile({});
        out.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
    TZYLPNG png;
    png.LoadFromFile(name);
    EXPECT_EQ(png.Width(), 4);
    TFileStream writer(name, fmOpenWrite);
    // A write handle held on the file makes opening it for loading fail with EFOpenError.
    EXPECT_THROW(png.LoadFromFile(name), EFOpenError);
}

TEST(ZYLPNG, APictureTheWriterRefusesLeavesTheFileItWouldReplaceAsItWas) {
    testing::TempDir dir;
    const std::string name = dir.File("sheet.png");
    const testing::Bytes before = testing::BytesOf("the sheet saved yesterday");
    testing::WriteBytes(name, before);
    TZYLPNG empty;
    // An empty image is refused, and the file it would have replaced keeps its old bytes.
    EXPECT_THROW(empty.SaveToFile(name), EZYLPNG);
    EXPECT_EQ(testing::ReadBytes(name), before);
}

TEST(ZYLPNG, PicturesLoadPNGFilesThroughTheRegisteredClass) {
    testing::TempDir dir;
    const std::string name = dir.File("sheet.PNG");
    TZYLPNG source;
    source.GetImage().SetSize(3, 2);
    source.SaveToFile(name);

    TPicture picture;
    // Without registration no graphic class handles the extension.
    EXPECT_THROW(picture.LoadFromFile(name), EInvalidGraphic);
    {
        // The registration lasts only for this scope. Within it the lower-case extension png
        // matches the file's PNG, and after it the description is empty again.
        TZYLPNGRegistration registration;
        EXPECT_EQ(TPicture::FileFormatDescription("png"), "PNG Format");
        picture.LoadFromFile(name);
        ASSERT_NE(dynamic_cast<TZYLPNG*>(picture.Graphic()), nullptr);
        EXPECT_EQ(picture.Graphic()->Width(), 3);
    }
    EXPECT_EQ(TPicture::FileFormatDescription("png"), "");
}

}  // namespace
}  // namespace norvaldi
