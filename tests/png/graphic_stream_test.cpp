/*
 * Tests the graphic read and write stream bases through a scripted reader and writer whose stream
 * method runs a lambda the test supplies, so each test decides what happens inside a load or a
 * save. The progress tests check how a percent passed to CallBackProc becomes a stage and percent
 * on the bitmap's OnProgress event. The LoadFromStream tests check what is restored afterwards,
 * whether the body returns or throws: the stream position, the freed buffers and the bitmap's
 * OnChange handler. Further tests cover CreateDIB rebuilding the target bitmap, the mapping
 * between bit counts and pixel formats, and SaveToStream flushing buffered output.
 */
#include "png/stream/graphic_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/exceptions.h"
#include "png/stream/pixel_format.h"
#include "recording_stream.h"

namespace norvaldi {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::PatternBytes;
using testing::TRecordingStream;

// ReadStream hands this reader to Body, so a test scripts the body of a load; the default body
// reads nothing.
class TScriptedReader : public TZYLCustomGraphicReadStream {
public:
    std::function<void(TScriptedReader&)> Body = [](TScriptedReader&) {};
    void ReadStream() override { Body(*this); }
};

// WriteStream runs Body in the same way; the default body writes nothing.
class TScriptedWriter : public TZYLCustomGraphicWriteStream {
public:
    std::function<void(TScriptedWriter&)> Body = [](TScriptedWriter&) {};
    void WriteStream() override { Body(*this); }
};

// One call of the bitmap's OnProgress handler, with the sender kept as a pointer so it can be
// compared with the bitmap's address.
struct ProgressEvent {
    TObject* sender;
    TProgressStage stage;
    std::uint8_t percent;
    bool redrawNow;
    TRect rect;
    std::string message;
};

// Records the progress events of a bitmap.
struct ProgressLog {
    std::vector<ProgressEvent> Events;
    // The handler captures this, so the log must still exist whenever the bitmap reports progress
    // after Attach.
    void Attach(TBitmap& bitmap) {
        bitmap.OnProgress = [this](TObject& sender, TProgressStage stage, std::uint8_t percent, bool redrawNow,
                                   const TRect& rect, const std::string& message) {
            Events.push_back({&sender, stage, percent, redrawNow, rect, message});
        };
    }
};

// --- progress to the bitmap -----------------------------------------------------------------

template <typename Stream>
void ExpectPercentsMapToStages(Stream& stream, TBitmap& bitmap) {
    struct Case {
        std::int32_t percent;
        TProgressStage stage;
        std::uint8_t shown;
    };
    // 0 is the start, 1 to 99 run with the percent passed unchanged, and 100 or more ends with 100
    // shown. A negative percent such as -1 is also taken as the end, with 100 shown.
    const Case cases[] = {{0, psStarting, 0},   {1, psRunning, 1},    {50, psRunning, 50},  {99, psRunning, 99},
                          {100, psEnding, 100}, {101, psEnding, 100}, {256, psEnding, 100}, {-1, psEnding, 100}};
    ProgressLog log;
    log.Attach(bitmap);
    stream.ProgressMessage = "loading";
    for (const auto& c : cases) {
        // Cleared for every case, so each CallBackProc call must raise exactly one event.
        log.Events.clear();
        EXPECT_FALSE(stream.CallBackProc(c.percent)) << "the event watches but cannot stop";
        ASSERT_EQ(log.Events.size(), 1u) << c.percent;
        const ProgressEvent& e = log.Events[0];
        EXPECT_EQ(e.sender, &bitmap);
        EXPECT_EQ(e.stage, c.stage) << c.percent;
        EXPECT_EQ(e.percent, c.shown) << c.percent;
        EXPECT_FALSE(e.redrawNow);
        EXPECT_EQ(e.rect, TRect{});
        EXPECT_EQ(e.message, "loading");
    }
}

TEST(GraphicProgress, ReaderMapsPercentsToStagesOfTheBitmapsEvent) {
    TBitmap bitmap;
    TScriptedReader reader;
    reader.Bitmap = &bitmap;
    ExpectPercentsMapToStages(reader, bitmap);
}

TEST(GraphicProgress, WriterMapsPercentsToStagesOfTheBitmapsEvent) {
    TBitmap bitmap;
    TScriptedWriter writer;
    writer.Bitmap = &bitmap;
    ExpectPercentsMapToStages(writer, bitmap);
}

TEST(GraphicProgress, NothingIsReportedWithoutABitmapOrAHandler) {
    TBitmap bitmap;
    ProgressLog log;
    log.Attach(bitmap);
    TScriptedReader reader;
    reader.Bitmap = &bitmap;
    reader.NoBitmap = true;  // a load without a target: the field decides, not the pointer
    EXPECT_FALSE(reader.CallBackProc(50));
    TScriptedWriter writer;
    // This writer was never given a Bitmap, so it has nowhere to report.
    EXPECT_FALSE(writer.CallBackProc(50));
    EXPECT_TRUE(log.Events.empty());

    // A bitmap with no OnProgress handler attached: both calls must still return false without
    // raising anything.
    TBitmap silent;
    writer.Bitmap = &silent;
    reader.Bitmap = &silent;
    reader.NoBitmap = false;
    EXPECT_FALSE(writer.CallBackProc(50));
    EXPECT_FALSE(reader.CallBackProc(50));
}

TEST(GraphicProgress, ALoadReportsItsStagesToTheBitmap) {
    TMemoryStream stream;
    stream.SetSize(1000);
    TBitmap bitmap;
    ProgressLog log;
    log.Attach(bitmap);
    TScriptedReader reader;
    // The 1000-byte stream is half consumed when DoCallBack runs. The expected running percent of
    // 14 follows from that position under the parameters 0, 0 and 30.
    reader.Body = [](TScriptedReader& r) {
        r.StartCallBack();
        r.SetCallBackParam(0, 0, 30);
        r.ReadSkipByte(500);
        r.DoCallBack(0);
        r.EndCallBack();
    };
    reader.LoadFromStream(&bitmap, stream, 0);
    ASSERT_EQ(log.Events.size(), 3u);
    EXPECT_EQ(log.Events[0].stage, psStarting);
    EXPECT_EQ(log.Events[1].stage, psRunning);
    EXPECT_EQ(log.Events[1].percent, 14);
    EXPECT_EQ(log.Events[2].stage, psEnding);
    EXPECT_EQ(log.Events[2].percent, 100);
}

// --- LoadFromStream -------------------------------------------------------------------------

struct LoadCase {
    const char* name;
    bool memory;
    bool raises;
};

// Covers every pairing of a memory stream or a buffered recording stream with a body that returns
// or throws.
TEST(LoadFromStream, CleansUpOnEveryWayOut) {
    const LoadCase cases[] = {
        {"memory, returns", true, false},
        {"memory, raises", true, true},
        {"buffered, returns", false, false},
        {"buffered, raises", false, true},
    };
    // 100,000 bytes, so that the 70,004 bytes the body consumes run past the 65,536-byte refill
    // point of a buffered read.
    Bytes bytes = PatternBytes(100'000);
    for (const auto& c : cases) {
        std::unique_ptr<TStream> stream;
        if (c.memory) {
            auto memory = std::make_unique<TMemoryStream>();
            memory->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            stream = std::move(memory);
        } else {
            stream = std::make_unique<TRecordingStream>(bytes);
        }
        stream->SetPosition(5);

        TBitmap bitmap;
        int changes = 0;
        bitmap.OnChange = [&changes](TObject&) { ++changes; };
        TScriptedReader reader;
        // With this off, the final position must be exactly the start of 5 plus the 70,004 bytes
        // the body reads.
        reader.SkipMacBinary = false;
        bool handlerClearedInside = false;
        reader.Body = [&](TScriptedReader& r) {
            // Records whether the load took the bitmap's OnChange handler away while the body
            // runs.
            handlerClearedInside = !bitmap.OnChange;
            r.ReadSkipByte(70'000);
            // Reads four bytes, which brings the consumed total to 70,004.
            r.ReadMDword();
            r.Width = 3;
            r.Height = 2;
            r.BitCount = 8;
            r.ColorCount = CreateGrayScalePalette(r.CreateColorBuf(), 8);
            r.CreateDIB();
            // Throws only after CreateDIB, so the bitmap is already resized when the error leaves
            // the load.
            if (c.raises) throw std::runtime_error("format error");
        };
        if (c.raises) {
            EXPECT_THROW(reader.LoadFromStream(&bitmap, *stream, 0), std::runtime_error) << c.name;
        } else {
            reader.LoadFromStream(&bitmap, *stream, 0);
        }
        EXPECT_TRUE(handlerClearedInside) << c.name;
        EXPECT_EQ(changes, 0) << c.name << ": the load fires no change notification";
        // On every way out, the stream ends just past the bytes the body consumed, not at the end
        // of any read-ahead.
        EXPECT_EQ(stream->Position(), 5 + 70'004) << c.name;
        EXPECT_FALSE(reader.ColorBuf) << c.name;
        EXPECT_FALSE(reader.InBuffer) << c.name;
        // The width set before the throw remains, so even a failed load leaves the bitmap
        // CreateDIB made.
        EXPECT_EQ(bitmap.Width(), 3) << c.name;
        ASSERT_TRUE(bitmap.OnChange) << c.name;
        // Firing a change by hand proves the original handler was put back.
        bitmap.Changed();
        EXPECT_EQ(changes, 1) << c.name << ": the handler is back";
    }
}

TEST(LoadFromStream, AShortStreamsReadErrorPassesThroughAfterTheCleanUp) {
    struct Case {
        const char* name;
        std::size_t streamSize;
        std::int32_t size;
        std::int64_t position;  // of the stream afterwards
    };
    // A 100-byte stream asked for a 1000-byte range fails before the body reads anything, so the
    // position stays 0. A 70,000-byte stream asked for 100,000 fails at the refill after 65,536
    // bytes.
    const Case cases[] = {
        {"while preparing the range", 100, 1000, 0},
        {"at a refill", 70'000, 100'000, 65'536},
    };
    for (const auto& c : cases) {
        TRecordingStream stream(PatternBytes(c.streamSize));
        TBitmap bitmap;
        int changes = 0;
        bitmap.OnChange = [&changes](TObject&) { ++changes; };
        TScriptedReader reader;
        reader.Body = [](TScriptedReader& r) {
            r.CreateColorBuf();
            // The skip uses up the first 65,536 bytes, so the single byte read next forces a
            // refill.
            r.ReadSkipByte(65'536);
            r.Read1Byte();
        };
        EXPECT_THROW(reader.LoadFromStream(&bitmap, stream, c.size), EReadError) << c.name;
        EXPECT_EQ(stream.Position(), c.position) << c.name;
        EXPECT_FALSE(reader.ColorBuf) << c.name;
        ASSERT_TRUE(bitmap.OnChange) << c.name;
    }
}

TEST(LoadFromStream, RunsWithoutABitmap) {
    TMemoryStream stream;
    stream.SetSize(10);
    TScriptedReader reader;
    reader.Body = [](TScriptedReader& r) {
        r.Width = 4;
        r.Height = 4;
        r.CreateDIB();
        r.StartCallBack();
        r.ReadSkipByte(4);
    };
    // With a null bitmap the load runs with NoBitmap set: CreateDIB leaves nothing to check and
    // the skip still moves the stream to 4.
    reader.LoadFromStream(nullptr, stream, 0);
    EXPECT_TRUE(reader.NoBitmap);
    EXPECT_EQ(stream.Position(), 4);
}

// --- CreateDIB and the pixel formats ----------------------------------------------------------

TEST(ZYLPixelFormat, MapsBitCountsAndFallsBackTo24Bits) {
    // Only 1, 4, 8, 15, 16, 24 and 32 have formats of their own; any other count, including 0,
    // negatives and 48, becomes 24 bits.
    const std::pair<std::int32_t, TPixelFormat> cases[] = {{1, pf1bit},   {4, pf4bit},   {8, pf8bit},   {15, pf15bit},
                                                           {16, pf16bit}, {24, pf24bit}, {32, pf32bit}, {2, pf24bit},
                                                           {0, pf24bit},  {48, pf24bit}, {-8, pf24bit}};
    for (const auto& [bits, format] : cases) EXPECT_EQ(ZYLPixelFormat(bits), format) << bits;
}

TEST(ZYLBitCount, GivesTheBitsOfEveryFormat) {
    // pfCustom reports 15 bits and pfDevice reports 24.
    const std::pair<TPixelFormat, std::int32_t> cases[] = {{pf1bit, 1},   {pf4bit, 4},    {pf8bit, 8},
                                                           {pf15bit, 15}, {pf16bit, 16},  {pf24bit, 24},
                                                           {pf32bit, 32}, {pfCustom, 15}, {pfDevice, 24}};
    for (const auto& [format, bits] : cases) EXPECT_EQ(ZYLBitCount(format), bits) << format;
}

TEST(CreateDIB, MakesAFreshBitmapOfTheImagesFormatSizeAndPalette) {
    struct Case {
        std::int32_t bitCount;
        std::int32_t colors;  // 0: no colour table
        TPixelFormat format;
    };
    // The 8-bit case with 3 colours checks that a short colour table goes into the palette with
    // its own count.
    const Case cases[] = {{1, 2, pf1bit},   {4, 16, pf4bit},  {8, 256, pf8bit}, {8, 3, pf8bit},
                          {24, 0, pf24bit}, {32, 0, pf32bit}, {16, 0, pf16bit}, {2, 0, pf24bit}};
    for (const auto& c : cases) {
        TBitmap bitmap;
        // The bitmap starts with another format, size, white content and transparency, so every
        // property CreateDIB resets shows a change.
        bitmap.SetPixelFormat(pf32bit);
        bitmap.SetSize(50, 50);
        bitmap.Canvas().FillRect(TRect{0, 0, 50, 50});  // white
        bitmap.SetTransparent(true);
        TScriptedReader reader;
        reader.Bitmap = &bitmap;
        reader.Width = 7;
        reader.Height = 3;
        reader.BitCount = c.bitCount;
        if (c.colors > 0) {
            TZYLPalRGB* table = reader.CreateColorBuf();
            for (int k = 0; k < c.colors; ++k) {
                // Entry k is stored as blue k, green 255 - k and red 9, so entry 1 should read
                // back as 1, 254 and 9.
                table[k] = TZYLPalRGB{static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(255 - k), 9, 0};
            }
            reader.ColorCount = c.colors;
        }
        reader.CreateDIB();
        EXPECT_EQ(bitmap.PixelFormat(), c.format) << c.bitCount;
        EXPECT_EQ(bitmap.Width(), 7);
        EXPECT_EQ(bitmap.Height(), 3);
        EXPECT_FALSE(bitmap.Transparent());
        // The white fill would give 255 here; 0 means the pixels were made anew.
        EXPECT_EQ(bitmap.ScanLine(0)[0], 0) << "the old pixels are gone";
        if (c.colors > 0) {
            ASSERT_TRUE(bitmap.Palette()) << c.bitCount;
            std::vector<TZYLPalRGB> back(256);
            // The palette's colour table must hold exactly the number of entries set as
            // ColorCount.
            ASSERT_EQ(GetPaletteColorTable(bitmap.Palette(), back.data()), c.colors) << c.bitCount;
            EXPECT_EQ(back[1].Blue, 1);
            EXPECT_EQ(back[1].Green, 254);
            EXPECT_EQ(back[1].Red, 9);
        }
    }
}

TEST(CreateDIB, LeavesTheBitmapAloneWithoutATarget) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetSize(5, 5);
    TScriptedReader reader;
    reader.Bitmap = &bitmap;
    // NoBitmap wins over the pointer, so CreateDIB must leave the 5 x 5 8-bit bitmap untouched.
    reader.NoBitmap = true;
    reader.Width = 1;
    reader.Height = 1;
    reader.BitCount = 24;
    reader.CreateDIB();
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
}

// --- SaveToStream ---------------------------------------------------------------------------

TEST(SaveToStream, FlushesWhatTheWriterBufferedUnlessItRaised) {
    for (bool raises : {false, true}) {
        TBitmap bitmap;
        TRecordingStream stream;
        TScriptedWriter writer;
        TBitmap* seen = nullptr;
        writer.Body = [&](TScriptedWriter& w) {
            seen = w.Bitmap;
            // Written big-endian, so the stream should hold the bytes 89 50 4E 47 in that order.
            w.WriteMDWord(0x89504E47);
            if (raises) throw std::runtime_error("format error");
        };
        if (raises) {
            EXPECT_THROW(writer.SaveToStream(&bitmap, stream), std::runtime_error);
            // When the body throws, nothing it buffered reaches the stream.
            EXPECT_TRUE(stream.Bytes().empty());
        } else {
            writer.SaveToStream(&bitmap, stream);
            EXPECT_EQ(stream.Bytes(), (Bytes{0x89, 0x50, 0x4E, 0x47}));
        }
        // In both cases the body saw the bitmap given to SaveToStream.
        EXPECT_EQ(seen, &bitmap);
    }
}

}  // namespace
}  // namespace norvaldi
