// The PNG writer's image data: row buffers, pixel rows, passes and IDAT chunks.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/pixel_format.h"
#include "png/rows/adam7.h"
#include "png/writer/writer.h"

namespace norvaldi {

namespace {

// Each row buffer starts on a 32-byte boundary inside BufMem.
constexpr std::int64_t kBufferAlign = 32;
// 256 four-byte counters placed after the row buffers.
constexpr std::int64_t kCountsBytes = 256 * sizeof(std::uint32_t);

// Grey level of an 8-bit colour by the weights 77, 150 and 29 (of 256).
std::uint8_t GrayOf(unsigned red, unsigned green, unsigned blue) {
    // Same weights as GrayLevel in the chunk writer, so bKGD and tRNS colours turn grey by the
    // same rule as the pixels.
    return static_cast<std::uint8_t>((77 * red + 150 * green + 29 * blue) / 256);
}

// The source pixel formats of more than 8 bits: red, green and blue of the pixel at s.
struct TPixel15 {
    static void Read(const std::uint8_t* s, std::uint8_t* rgb) {
        // Two bytes, low byte first; bits 10-14, 5-9 and 0-4 are red, green and blue, each widened
        // by Expand5.
        const unsigned word = s[0] | unsigned{s[1]} << 8;
        rgb[0] = Expand5(word >> 10 & 0x1F);
        rgb[1] = Expand5(word >> 5 & 0x1F);
        rgb[2] = Expand5(word & 0x1F);
    }
};
struct TPixel16 {
    static void Read(const std::uint8_t* s, std::uint8_t* rgb) {
        // As TPixel15 but 5-6-5: red bits 11-15, green 5-10, blue 0-4.
        const unsigned word = s[0] | unsigned{s[1]} << 8;
        rgb[0] = Expand5(word >> 11 & 0x1F);
        rgb[1] = Expand6(word >> 5 & 0x3F);
        rgb[2] = Expand5(word & 0x1F);
    }
};
// 24- and 32-bit pixels alike: the pass's step skips the fourth byte.
struct TPixelBGR {
    static void Read(const std::uint8_t* s, std::uint8_t* rgb) {
        // The source bytes are blue, green, red; rgb gets them as red, green, blue.
        rgb[0] = s[2];
        rgb[1] = s[1];
        rgb[2] = s[0];
    }
};

// Source units per column: bytes for deep pixels, else pixels (bits, nibbles or bytes).
std::int32_t UnitsPerColumn(std::int32_t bitCount) {
    // Example: a 24-bit pass starting at column 4 begins 12 bytes into the row; a 4-bit one begins
    // at pixel 4.
    switch (bitCount) {
        case 15:
        case 16: return 2;
        case 32: return 4;
        case 24: return 3;
        default: return 1;
    }
}

std::uint8_t PackedPixel(const std::uint8_t* source, std::int64_t position, std::int32_t bits) {
    // Pixels are packed from the high bits down: with 4 bits, position 3 is byte 1 shifted by 0
    // (its low nibble); with 1 bit, position 0 is byte 0's top bit.
    const std::int32_t perByte = 8 / bits;
    const auto shift = static_cast<unsigned>(8 - bits - bits * (position % perByte));
    return static_cast<std::uint8_t>(source[position / perByte] >> shift & ((1u << bits) - 1));
}

// Places from first on, by step, below end: the columns or rows of a pass.
std::int64_t StepsFrom(std::int64_t first, std::int64_t step, std::int64_t end) {
    // Example: places from 4 by 8 below 13 are 4 and 12, so (13 - 4 + 7) / 8 = 2; an end at or
    // before first gives 0.
    return end > first ? (end - first + step - 1) / step : 0;
}

// The progress total stops at the largest int32 (TotalLineCount), and so does the count.
std::int32_t ProgressCount(std::int64_t row) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(row, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void TZYLPNGWriteStream::GetBufMem() {
    // Any earlier block is freed first, so a second call replaces it rather than adding to it.
    FreeBufMem();
    const std::int64_t rowBytes = GetLineSize(Bitmap->Width(), Info.PixelBits);
    if (rowBytes < 0) throw EZYLPNG(kPNGWriteNoMemory);
    // Each stride is the row's bytes plus at least 8, rounded up to 32: 100 row bytes give 139 /
    // 32 * 32 = 128.
    const std::int64_t stride = (rowBytes + 39) / kBufferAlign * kBufferAlign;
    // Four row buffers, then 1064 bytes that hold up to 31 bytes of alignment shift and the 1024
    // bytes of counters.
    const std::int64_t total = 4 * stride + 1064;
    BufMem.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(total)]);
    if (!BufMem) throw EZYLPNG(kPNGWriteNoMemory);
    const auto address = reinterpret_cast<std::uintptr_t>(BufMem.get());
    std::uint8_t* first =
        BufMem.get() + (kBufferAlign - static_cast<std::int64_t>(address % kBufferAlign)) % kBufferAlign;
    Info.CurLine = first;
    Info.PrevLine = first + stride;
    Info.OutLine = first + 2 * stride;
    // CurLine and PrevLine trade places after each row in EncodeRows.
    Info.TrialLine = first + 3 * stride;
    Info.Counts = reinterpret_cast<std::uint32_t*>(first + 4 * stride);
    static_assert(1064 >= kBufferAlign + kCountsBytes, "the block holds the counters after the alignment");
}

void TZYLPNGWriteStream::FreeBufMem() {
    BufMem.reset();
    // Pointers cleared so nothing still refers to the freed block.
    Info.CurLine = Info.PrevLine = Info.OutLine = Info.TrialLine = nullptr;
    Info.Counts = nullptr;
}

void TZYLPNGWriteStream::ReleaseEncoder() {
    // Ends the compressor before its row buffers go.
    ZLIBEncodeFinish(Info.ZLib);
    FreeBufMem();
}

void TZYLPNGWriteStream::SetGrayScalePaletteIndex() {
    std::array<TZYLPalRGB, kColorTableEntries> table{};
    const std::int32_t count = GetPaletteColorTable(Bitmap->Palette(), table.data());
    auto grayOfEntry = [&](std::int32_t i) { return GrayOf(table[i].Red, table[i].Green, table[i].Blue); };
    // Without a palette each index is its own grey: 0..1, 0..15 or 0..255.
    if (count == 0) {
        for (std::int32_t i = 0; i < (1 << BitCount); ++i) GrayMap[i] = static_cast<std::uint8_t>(i);
        return;
    }
    switch (BitCount) {
        // For 1 bit, GrayMap[0] is only a flag read by GetLinePixels: 255 inverts every byte, 0
        // keeps the bits.
        case 1:
            // A light entry 0 asks for the bits to be inverted, so that light stays light.
            GrayMap[0] = grayOfEntry(0) > grayOfEntry(1) ? 255 : 0;
            return;
        case 4:
            // 4-bit entries map to 0..15; at most 16 entries are read even from a longer palette.
            for (std::int32_t i = 0; i < std::min(count, 16); ++i) GrayMap[i] = grayOfEntry(i) / 16;
            return;
        default:
            // 8-bit entries get their full 0..255 grey; indices at or past count are left
            // untouched.
            for (std::int32_t i = 0; i < count; ++i) GrayMap[i] = grayOfEntry(i);
            return;
    }
}

void TZYLPNGWriteStream::GetLinePixels(const std::uint8_t* source, const std::uint8_t* alpha) {
    switch (BitCount) {
        case 1:
        case 4:
            // Packed rows keep the source's bits; only grey output changes them afterward.
            GatherPackedPixels(source, BitCount);
            if (!GrayOut) return;
            if (BitCount == 4) {
                MapGrayNibbles();
            } else if (GrayMap[0] == 255) {
                // LineSize counts the filter byte, so LineSize - 1 is the row's pixel bytes.
                for (std::int32_t i = 0; i < Info.LineSize - 1; ++i)
                    Info.CurLine[i] = static_cast<std::uint8_t>(~Info.CurLine[i]);
            }
            return;
        case 8: GatherBytePixels(source, alpha); return;
        default: GatherDeepPixels(source, alpha); return;
    }
}

void TZYLPNGWriteStream::GatherPackedPixels(const std::uint8_t* source, std::int32_t bits) {
    std::uint8_t* out = Info.CurLine;
    if (Interlace == gptNone) {
        // Without interlacing the whole source row is copied unchanged, DIBLineSize bytes.
        std::memcpy(out, source, static_cast<std::size_t>(DIBLineSize));
        return;
    }
    const std::int32_t perByte = 8 / bits;
    // Cleared first because each pixel is ORed into its byte.
    std::fill_n(out, Info.LineSize - 1, std::uint8_t{0});
    for (std::int32_t k = 0; k < PassWidth; ++k) {
        const std::uint8_t pixel = PackedPixel(source, PixelStart + std::int64_t{k} * PixelStep, bits);
        // Pixel k lands at the same packed place in the output that PackedPixel reads in the
        // source.
        out[k / perByte] |= static_cast<std::uint8_t>(pixel << (8 - bits - bits * (k % perByte)));
    }
}

void TZYLPNGWriteStream::MapGrayNibbles() {
    for (std::int32_t i = 0; i < Info.LineSize - 1; ++i) {
        const std::uint8_t pair = Info.CurLine[i];
        // Both nibbles of a byte are separate pixels, each mapped by GrayMap to 0..15.
        Info.CurLine[i] = static_cast<std::uint8_t>(GrayMap[pair >> 4] << 4 | (GrayMap[pair & 0x0F] & 0x0F));
    }
}

void TZYLPNGWriteStream::GatherBytePixels(const std::uint8_t* source, const std::uint8_t* alpha) {
    std::uint8_t* out = Info.CurLine;
    if (!GrayOut) {
        if (Interlace == gptNone) {
            std::memcpy(out, source, static_cast<std::size_t>(DIBLineSize));
            return;
        }
        // Palette indices pass through as they are, every PixelStep-th byte for a pass.
        for (std::int32_t k = 0; k < PassWidth; ++k) out[k] = source[PixelStart + std::int64_t{k} * PixelStep];
        return;
    }
    // Grey output maps each index through GrayMap, followed by alpha when there is an alpha row;
    // the alpha bitmap holds 255 - alpha, so ~ turns 0 (opaque) into 255.
    for (std::int32_t k = 0; k < PassWidth; ++k) {
        *out++ = GrayMap[source[PixelStart + std::int64_t{k} * PixelStep]];
        if (alpha != nullptr) *out++ = static_cast<std::uint8_t>(~alpha[AlphaStart + std::int64_t{k} * AlphaStep]);
    }
}

template <typename TSourcePixel, bool Gray, bool Alpha>
void TZYLPNGWriteStream::GatherDeepPixels(const std::uint8_t* source, const std::uint8_t* alpha) {
    std::uint8_t* out = Info.CurLine;
    // PixelStart and PixelStep are in bytes here: a 32-bit pass of column step 8 moves 32 bytes
    // per output pixel.
    const std::uint8_t* pixel = source + PixelStart;
    const std::uint8_t* opacity = Alpha ? alpha + AlphaStart : nullptr;
    for (std::int32_t k = 0; k < PassWidth; ++k) {
        std::uint8_t rgb[3];
        TSourcePixel::Read(pixel, rgb);
        if constexpr (Gray) {
            *out++ = GrayOf(rgb[0], rgb[1], rgb[2]);
        } else {
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
            out += 3;
        }
        // Alpha follows the colour samples, inverted as in GatherBytePixels.
        if constexpr (Alpha) {
            *out++ = static_cast<std::uint8_t>(~*opacity);
            opacity += AlphaStep;
        }
        pixel += PixelStep;
    }
}

void TZYLPNGWriteStream::GatherDeepPixels(const std::uint8_t* source, const std::uint8_t* alpha) {
    using TGather = void (TZYLPNGWriteStream::*)(const std::uint8_t*, const std::uint8_t*);
    // One routine per source format, grey output and alpha, chosen without a test per pixel.
    auto pick = [&]<typename TSourcePixel>() -> TGather {
        using W = TZYLPNGWriteStream;
        if (GrayOut) {
            return alpha != nullptr ? &W::GatherDeepPixels<TSourcePixel, true, true>
                                    : &W::GatherDeepPixels<TSourcePixel, true, false>;
        }
        return alpha != nullptr ? &W::GatherDeepPixels<TSourcePixel, false, true>
                                : &W::GatherDeepPixels<TSourcePixel, false, false>;
    };
    TGather gather = nullptr;
    // 24- and 32-bit sources share TPixelBGR; they differ only in PixelStep.
    switch (BitCount) {
        case 15: gather = pick.operator()<TPixel15>(); break;
        case 16: gather = pick.operator()<TPixel16>(); break;
        default: gather = pick.operator()<TPixelBGR>(); break;
    }
    (this->*gather)(source, alpha);
}

bool TZYLPNGWriteStream::BeginPass(std::int32_t pass, TPass& rows) {
    // In 64 bits: a side of 2^31 - 1 plus a pass's step passes 32 bits.
    const std::int64_t width = Bitmap->Width();
    const std::int64_t height = Bitmap->Height();
    std::int32_t startColumn = 0;
    std::int32_t columnStep = 1;
    rows = TPass{0, 1, height};
    // Without interlacing, one pass over every row and column.
    if (Interlace != gptNone) {
        startColumn = Adam7StartColumn[pass];
        columnStep = Adam7ColumnStep[pass];
        rows.FirstRow = Adam7StartRow[pass];
        rows.RowStep = Adam7RowStep[pass];
        rows.Rows = StepsFrom(rows.FirstRow, rows.RowStep, height);
    }
    PassWidth = static_cast<std::int32_t>(StepsFrom(startColumn, columnStep, width));
    // An empty pass writes no rows: a 1-pixel-wide image has no columns in passes that start at a
    // later column.
    if (PassWidth == 0 || rows.Rows == 0) return false;
    const std::int32_t units = UnitsPerColumn(BitCount);
    // Start and step are in source units (UnitsPerColumn); the alpha row has one byte per pixel,
    // so its start and step stay in columns.
    PixelStart = startColumn * units;
    PixelStep = columnStep * units;
    AlphaStart = startColumn;
    AlphaStep = columnStep;
    // No wider than the full row that GetBufMem found room for.
    Info.LineSize = static_cast<std::int32_t>((std::int64_t{PassWidth} * Info.PixelBits + 7) / 8 + 1);
    // Zeroed because the first row of a pass is filtered against a row of zeros.
    std::fill_n(Info.PrevLine, Info.LineSize, std::uint8_t{0});
    return true;
}

void TZYLPNGWriteStream::WriteImage() {
    // Buffers come first, sized by Info.PixelBits that WriteIHDR set.
    GetBufMem();
    // Grey output of a palette source needs GrayMap before the first row.
    if (GrayOut && BitCount <= 8) SetGrayScalePaletteIndex();
    // A failed start shows at the first row as a compression error.
    ZLIBEncodeInit(Info.ZLib, CompressionLevel >= 0 && CompressionLevel <= 9 ? CompressionLevel : -1, IDATSize);
    Info.FilterType = Filter;
    // Progress runs over the rows of all passes together.
    SetCallBackParam(1, TotalLineCount(Interlace, Bitmap->Height()), 0);
    try {
        EncodeRows();
    } catch (...) {
        // Whatever follows a failure would never be read; the compressor just ends.
        ReleaseEncoder();
        throw;
    }
    const std::int32_t flushed = ZLIBEncodeFlush(Info.ZLib);
    ReleaseEncoder();
    // A negative flush result is reported only when the save was not aborted.
    if (flushed < 0 && !Aborted) throw EZYLPNG(kPNGWriteError);
}

void TZYLPNGWriteStream::EncodeRows() {
    const std::int32_t height = Bitmap->Height();
    // The same condition that the tpNg flag records.
    const bool encoded = !Password.empty() && OnEncode;
    const std::int32_t passes = Interlace == gptNone ? 1 : kAdam7Passes;
    // The rows of all passes together pass 32 bits for the tallest images.
    std::int64_t e = 1;
    // e numbers the rows from 1 across every pass; OnEncode gets e - 1.
    for (std::int32_t pass = 0; pass < passes && !Aborted; ++pass) {
        TPass rows;
        if (!BeginPass(pass, rows)) continue;
        for (std::int64_t k = 0; k < rows.Rows; ++k) {
            // Below the image height by StepsFrom, so it fits int32.
            const auto y = static_cast<std::int32_t>(rows.FirstRow + k * rows.RowStep);
            GetLinePixels(Bitmap->ScanLine(y), AlphaOut ? UsedAlpha->ScanLine(y) : nullptr);
            // OnEncode gets the row's pixel bytes, LineSize - 1 of them, before filtering.
            if (encoded) OnEncode(*this, Info.CurLine, Info.LineSize - 1, static_cast<std::int32_t>(e - 1), Password);
            if (png_write_line(Info) < 0) throw EZYLPNG(kPNGWriteError);
            // The row just written becomes PrevLine, the row the next one is filtered against; the
            // old PrevLine buffer takes the next row.
            std::swap(Info.CurLine, Info.PrevLine);
            // Progress is reported every fourth row (e = 2, 6, 10 and so on), or at each row for
            // images under 4 rows tall.
            if (e % 4 == 2 || height < 4) DoCallBack(ProgressCount(e));
            ++e;
            // An abort ends the rows at once; WriteImage then flushes and releases without raising
            // an error.
            if (Aborted) return;
        }
    }
}

std::int32_t TZYLPNGWriteStream::FlushIDAT(TZYLZLIBInfo& info) {
    // Owner was set to this writer in its constructor.
    auto& writer = static_cast<TZYLPNGWriteStream&>(*info.Owner);
    // The filled part is the buffer's size minus the room zlib still has free.
    writer.WriteChunk(kIDAT, info.Buffer.get(), info.BufferSize - static_cast<std::int32_t>(info.Stream.avail_out));
    return 0;
}

}  // namespace norvaldi
