// The PNG reader's image data: pixel format, bitmaps, line buffers and the row loop.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/pixel_format.h"
#include "png/reader/reader.h"
#include "png/rows/adam7.h"

namespace norvaldi {

namespace {

constexpr auto kCRCBytes = static_cast<std::int32_t>(kPngChunkCrcSize);

// One row of the pixel format table: what a colour type and bit depth decode into.
struct TPNGPixelFormat {
    std::int32_t ColorType;
    bool Alpha;
    std::int32_t Depth;
    std::int32_t BitCount;    // bits per bitmap pixel
    std::int32_t PixelBits;   // bits per PNG pixel, alpha included
    std::int32_t SourceBits;  // SourceBitCount afterwards
    TZYLPNGReadStream::TLineConverter Converter;
};

using R = TZYLPNGReadStream;
// clang-format off
constexpr TPNGPixelFormat kPixelFormats[] = {
    {0, false, 1, 1, 1, 1, &R::ConvertNone},
    {0, false, 2, 4, 2, 2, &R::Change2to4},
    {0, false, 4, 4, 4, 4, &R::ConvertNone},
    {0, false, 8, 8, 8, 8, &R::ConvertNone},
    {0, false, 16, 8, 16, 16, &R::ChangeGray16},
    {0, true, 8, 8, 16, 8, &R::ChangeGray8A},
    {0, true, 16, 8, 32, 16, &R::ChangeGray16A},
    {2, false, 8, 24, 24, 24, &R::RGBtoBGR24},
    {2, false, 16, 24, 48, 48, &R::RGBtoBGR48},
    {2, true, 8, 24, 32, 24, &R::RGBAtoBGRA32},
    {2, true, 16, 24, 64, 48, &R::RGBAtoBGRA64},
    {3, false, 1, 1, 1, 1, &R::ConvertNone},
    {3, false, 2, 4, 2, 2, &R::Change2to4},
    {3, false, 4, 4, 4, 4, &R::ConvertNone},
    {3, false, 8, 8, 8, 8, &R::ConvertNone},
};
// clang-format on

// The 15/16-bit path: 8-bit RGB(A) whose sBIT says 5-5-5 or 5-6-5 goes into a 5-6-5 bitmap.
constexpr TPNGPixelFormat kRestoredRGB = {2, false, 8, 16, 24, 16, &R::RGBtoBGR16};
constexpr TPNGPixelFormat kRestoredRGBA = {2, true, 8, 16, 32, 16, &R::RGBAtoBGRA16};
constexpr std::uint32_t kSBit555 = 0x050505;
constexpr std::uint32_t kSBit565 = 0x050605;  // red in the low byte

const TPNGPixelFormat* FindPixelFormat(std::int32_t colorType, bool alpha, std::int32_t depth) {
    for (const TPNGPixelFormat& format : kPixelFormats)
        if (format.ColorType == colorType && format.Alpha == alpha && format.Depth == depth) return &format;
    return nullptr;
}

bool IsGrayDepth(std::int32_t depth) { return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; }

// Adam7 passes that an image too narrow or too low for them leaves out.
constexpr std::array<std::int32_t, kAdam7Passes> kAdam7MinWidth = {0, 5, 0, 3, 0, 2, 0};
constexpr std::array<std::int32_t, kAdam7Passes> kAdam7MinHeight = {0, 0, 5, 0, 3, 0, 2};

std::int32_t CeilDiv(std::int64_t n, std::int32_t step) { return static_cast<std::int32_t>((n + step - 1) / step); }

// Bytes per pixel position in a bitmap row for the setters that address bytes; 1 for 1-, 4-
// and 8-bit rows, which count bit, nibble and byte positions.
std::int32_t PositionScale(std::int32_t bitCount) {
    switch (bitCount) {
        case 16: return 2;
        case 24: return 3;
        default: return 1;
    }
}

}  // namespace

[[noreturn]] void TZYLPNGReadStream::RaiseFormatError() const {
    switch (ColorType) {
        case 0:
            if (!IsGrayDepth(SourceBitCount)) throw EZYLPNG(kPNGErrorGrayBitdepth);
            throw EZYLPNG(kPNGNoAlphaChannel);
        case 2:
        case 3: throw EZYLPNG(kPNGErrorBitDepth);
        default: throw EZYLPNG(kPNGErrorColorType);  // image data before any header
    }
}

void TZYLPNGReadStream::CheckImageFormat() {
    const TPNGPixelFormat* format = FindPixelFormat(ColorType, HasAlpha, SourceBitCount);
    if (format == nullptr) RaiseFormatError();
    // Only 8-bit samples take the 15/16-bit path: the 5-6-5 converters read one byte a sample.
    const std::uint32_t sbit = static_cast<std::uint32_t>(SBit) & 0xFFFFFF;
    std::int32_t sourceBits = format->SourceBits;
    if (Restore16Bit && ColorType == 2 && SourceBitCount == 8 && (sbit == kSBit555 || sbit == kSBit565)) {
        format = HasAlpha ? &kRestoredRGBA : &kRestoredRGB;
        sourceBits = sbit == kSBit555 ? 15 : 16;
    }
    BitCount = format->BitCount;
    Info.PixelBits = format->PixelBits;
    LineConverter = format->Converter;
    SourceBitCount = sourceBits;
    ChooseInterlaceRoutines();
}

void TZYLPNGReadStream::ChooseInterlaceRoutines() {
    if (Interlace == 0) {
        LastPass = 0;
        PixelSetter = &R::SetPixels_Normal;
        AlphaSetter = &R::SetPixels_Normal_A;
        return;
    }
    LastPass = kAdam7Passes - 1;
    AlphaSetter = &R::SetPixels_InterA;
    switch (BitCount) {
        case 1: PixelSetter = &R::SetPixels_Inter1; break;
        case 4: PixelSetter = &R::SetPixels_Inter4; break;
        case 8: PixelSetter = &R::SetPixels_Inter8; break;
        case 16: PixelSetter = &R::SetPixels_Inter16; break;
        default: PixelSetter = &R::SetPixels_Inter24; break;
    }
}

namespace {

// The line buffers of one image, in the order they sit in BufBlock: the current and the
// previous PNG line (each with its filter byte and slack), the converted line, the alpha line.
struct LineBuffers {
    std::int64_t pngLine;
    std::int64_t convLine;
    std::int64_t alphaLine;
    std::int64_t Total() const { return 2 * pngLine + convLine + alphaLine; }
};

LineBuffers LineBuffersFor(std::int32_t width, std::int32_t pixelBits, std::int32_t bitCount) {
    return {std::int64_t{GetLineSize(width, pixelBits)} + 4, std::int64_t{GetLineSize(width, bitCount)} + 4,
            GetLineSize(width, 8)};
}

}  // namespace

// Refuses, before anything is allocated, an image whose bitmap, alpha bitmap or line buffers
// could not be held. The line buffers count on their own: an image of no rows may still
// claim rows of gigabytes. Image data for an image without pixels cannot be read either.
void TZYLPNGReadStream::CheckImageSize() const {
    const std::int32_t pngLine = GetLineSize(Width, Info.PixelBits);
    const std::int32_t dibLine = GetLineSize(Width, BitCount);
    const std::int32_t alphaLine = GetLineSize(Width, 8);
    if (Height < 0 || pngLine < 0 || dibLine < 0 || alphaLine < 0 ||
        LineBuffersFor(Width, Info.PixelBits, BitCount).Total() > kPNGMaxBitmapBytes)
        throw EZYLPNG(kPNGImageTooLarge);
    if (std::int64_t{dibLine} * Height > kPNGMaxBitmapBytes) throw EZYLPNG(kPNGImageTooLarge);
    const bool mayHaveAlpha = HasAlpha || TransColor == kPaletteAlphaPending;
    if (AlphaBitmap != nullptr && mayHaveAlpha && std::int64_t{alphaLine} * Height > kPNGMaxBitmapBytes)
        throw EZYLPNG(kPNGImageTooLarge);
    if (Width == 0 || Height == 0) throw EZYLPNG(kPNGReadError);
}

void TZYLPNGReadStream::ResolvePaletteTransparency() {
    std::int32_t zeros = 0;
    std::int32_t opaque = 0;
    std::int32_t lastZero = 0;
    std::int32_t scanned = 0;
    for (; scanned < static_cast<std::int32_t>(AlphaTable.size()); ++scanned) {
        const std::uint8_t alpha = AlphaTable[static_cast<std::size_t>(scanned)];
        if (alpha == 0) {
            ++zeros;
            lastZero = scanned;
        } else if (alpha == 255) {
            ++opaque;
        } else {
            break;
        }
    }
    // One fully transparent entry among opaque ones is a colour key; anything else needs alpha.
    if (scanned == 256 && zeros == 1 && opaque == 255) {
        TransColor = PaletteIndex(static_cast<std::uint8_t>(lastZero));
    } else {
        TransColor = -1;
        PaletteAlpha = true;
    }
}

void TZYLPNGReadStream::CreateAlphaBitmap() {
    AlphaBitmap->Assign(nullptr);
    AlphaBitmap->SetTransparent(false);
    AlphaBitmap->SetPixelFormat(pf8bit);
    AlphaBitmap->SetSize(Bitmap->Width(), Bitmap->Height());
    std::array<TZYLPalRGB, kColorTableEntries> grey{};
    const std::int32_t levels = CreateGrayScalePalette(grey.data(), 8);
    AlphaBitmap->SetPalette(CreatePaletteHandle(grey.data(), levels));
    AlphaTarget = AlphaBitmap;
}

void TZYLPNGReadStream::CreateDIB() {
    if (ColorType == 0 && BitCount <= 8) ColorCount = CreateGrayScalePalette(CreateColorBuf(), SourceBitCount);
    if (TransColor == kPaletteAlphaPending) ResolvePaletteTransparency();
    try {
        TZYLCustomGraphicReadStream::CreateDIB();
        if ((HasAlpha || PaletteAlpha) && AlphaBitmap != nullptr && !NoBitmap) CreateAlphaBitmap();
    } catch (const EOutOfResources&) {
        throw EZYLPNG(kPNGImageTooLarge);
    }
}

void TZYLPNGReadStream::GetBufMem() {
    FreeBufMem();
    const LineBuffers sizes = LineBuffersFor(Width, Info.PixelBits, BitCount);
    try {
        BufBlock = ZeroedMemory(static_cast<std::size_t>(sizes.Total()));
    } catch (const std::bad_alloc&) {
        throw EZYLPNG(kPNGImageTooLarge);
    }
    Info.CurLine = BufBlock.Data();
    Info.PrevLine = BufBlock.Data() + sizes.pngLine;
    ConvLine = BufBlock.Data() + 2 * sizes.pngLine;
    AlphaLine = ConvLine + sizes.convLine;
    DIBLineSize = static_cast<std::int32_t>(sizes.convLine - 4);
}

void TZYLPNGReadStream::FreeBufMem() {
    BufBlock = ZeroedMemory();
    Info.CurLine = nullptr;
    Info.PrevLine = nullptr;
    ConvLine = nullptr;
    AlphaLine = nullptr;
}

void TZYLPNGReadStream::ReadImage() {
    if (Has(pcIDAT)) {
        SkipChunk();
        return;
    }
    CheckImageFormat();
    if (NoBitmap) {
        SkipChunk();
        Chunks.Include(pcIDAT);
        return;
    }
    CheckImageSize();
    if (ZLIBDecodeInit(Info.ZLib) != 0) throw EZYLPNG(kPNGErrorZLIB);
    try {
        CreateDIB();
        GetBufMem();
        DecodeImageRows();
        Chunks.Include(pcIDAT);
    } catch (...) {
        EndImageData();
        throw;
    }
    EndImageData();
}

void TZYLPNGReadStream::EndImageData() {
    ZLIBDecodeFlush(Info.ZLib);
    ZLIBDecodeFinish(Info.ZLib);
    FreeBufMem();
    SetCallBackParam(0, 0, 0);
}

bool TZYLPNGReadStream::BeginPass(std::int32_t pass, std::int32_t width, std::int32_t height, TPassRows& rows) {
    if (LastPass == 0) {
        PassWidth = width;
        rows = TPassRows{0, height, 1};
        PixelStart = 0;
        PixelStep = 1;
        return true;
    }
    const auto p = static_cast<std::size_t>(pass);
    if (width < kAdam7MinWidth[p] || height < kAdam7MinHeight[p]) return false;
    PassWidth = CeilDiv(std::int64_t{width} - Adam7StartColumn[p], Adam7ColumnStep[p]);
    rows =
        TPassRows{Adam7StartRow[p], CeilDiv(std::int64_t{height} - Adam7StartRow[p], Adam7RowStep[p]), Adam7RowStep[p]};
    AlphaStart = Adam7StartColumn[p];
    AlphaStep = Adam7ColumnStep[p];
    PixelStart = AlphaStart * PositionScale(BitCount);
    PixelStep = AlphaStep * PositionScale(BitCount);
    return true;
}

void TZYLPNGReadStream::DecodeImageRows() {
    const std::int32_t width = Bitmap->Width();
    const std::int32_t height = Bitmap->Height();
    std::int32_t r = 1;
    SetCallBackParam(1, TotalLineCount(Interlace, height), 98);
    for (std::int32_t pass = 0; pass <= LastPass; ++pass) {
        TPassRows rows;
        if (!BeginPass(pass, width, height, rows)) continue;
        Info.LineSize = static_cast<std::int32_t>((std::int64_t{PassWidth} * Info.PixelBits + 7) / 8 + 1);
        // Each pass starts from a zero previous line. The line buffers are zero until the first
        // row is decoded, so a header alone never has a whole row's memory touched.
        if (r > 1) std::memset(Info.PrevLine, 0, static_cast<std::size_t>(Info.LineSize));
        std::int32_t y = rows.FirstRow;
        for (std::int32_t i = 0; i < rows.Rows; ++i) {
            DecodeRow(y, r - 1);
            y += rows.RowStep;
            if (r % 4 == 2 || height < 4) DoCallBack(r);
            ++r;
            if (Aborted) break;
        }
        if (AtEnd || Aborted) break;
    }
}

void TZYLPNGReadStream::DecodeRow(std::int32_t y, std::int32_t lineNo) {
    std::uint8_t* row = Bitmap->ScanLine(y);
    std::uint8_t* alphaRow = AlphaTarget != nullptr ? AlphaTarget->ScanLine(y) : nullptr;
    if (png_read_line(Info) < 0) throw EZYLPNG(kPNGReadError);
    const bool encoded = !LinePassword.empty() && OnDecode;
    if (encoded) {
        // The next row's filter refers to this one as it was encoded.
        std::memcpy(Info.PrevLine, Info.CurLine, static_cast<std::size_t>(Info.LineSize));
        OnDecode(*this, Info.CurLine + 1, Info.LineSize - 1, lineNo, LinePassword);
    }
    // A whole row is converted straight into the bitmap; a pass row goes through ConvLine.
    const std::uint8_t* pixels = (this->*LineConverter)(LastPass == 0 ? row : ConvLine);
    if (pixels != row) (this->*PixelSetter)(row, pixels);
    if (alphaRow != nullptr) (this->*AlphaSetter)(alphaRow, AlphaLine);
    if (!encoded) std::swap(Info.CurLine, Info.PrevLine);
}

// Refills the inflater's input from the IDAT chunks, moving on to the next chunk when the
// current one is used up; -1 when the image data end before the image does.
std::int32_t TZYLPNGReadStream::SupplyImageData(TZYLZLIBInfo& info) {
    auto& reader = static_cast<TZYLPNGReadStream&>(*info.Owner);
    if (reader.ChunkLeft <= 0) {
        reader.ReadSkipByte(kCRCBytes);
        reader.ChunkLeft = static_cast<std::int32_t>(reader.ReadMDword());
        reader.ChunkType = reader.ReadMDword();
        if (reader.ChunkType != kIDAT) return -1;
    }
    const std::int32_t count = std::min(reader.ChunkLeft, info.BufferSize);
    reader.ReadByte(info.Buffer.get(), count);
    reader.UseChunkBytes(std::max(count, 0));
    // Bytes that could not be read are never handed to the inflater.
    const bool supplied = count > 0 && !reader.AtEnd && !reader.Aborted;
    info.Stream.next_in = info.Buffer.get();
    info.Stream.avail_in = supplied ? static_cast<uInt>(count) : 0;
    return reader.AtEnd ? -1 : 0;
}

}  // namespace norvaldi
