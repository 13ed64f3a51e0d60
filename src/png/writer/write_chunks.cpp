// The PNG writer's chunk sequence: every chunk but the image data.
#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "platform/pixel_format.h"
#include "png/chunks/chunks.h"
#include "png/rows/adam7.h"
#include "png/stream/pixel_format.h"
#include "png/writer/writer.h"

namespace norvaldi {

namespace {

// PNG colour type values; the alpha bit is ORed onto grey (0 becomes 4) or RGB (2 becomes 6) when
// an alpha channel goes out.
constexpr std::uint8_t kColorTypeGray = 0;
constexpr std::uint8_t kColorTypeRGB = 2;
constexpr std::uint8_t kColorTypePalette = 3;
constexpr std::uint8_t kColorTypeAlphaBit = 4;
// Longest keyword a tEXt chunk may carry; WriteTextMes drops the whole chunk for a longer one
// rather than cutting it.
constexpr std::int32_t kMaxKeywordBytes = 79;
// Set in a colour value, this bit makes its low byte a palette index rather than a colour.
constexpr std::uint32_t kPaletteIndexFlag = 0x01000000;
// sBIT bytes for 15- and 16-bit sources, read low byte first by WritesBIT: 5, 5, 5 and 5, 6, 5
// bits per sample; kSBitAlpha8 puts 8 in the fourth byte for the alpha sample.
constexpr std::uint32_t kSBit555 = 0x00050505;
constexpr std::uint32_t kSBit565 = 0x00050605;
constexpr std::uint32_t kSBitAlpha8 = 0x08000000;
constexpr std::uint8_t kUnitMeter = 1;

// Appends big-endian values to a chunk's data.
class TChunkData {
public:
    // Writes at size_ and advances; the largest chunk built with this class, cHRM at eight
    // four-byte values, fills all 32 bytes.
    void Put8(std::uint32_t value) { bytes_[size_++] = static_cast<std::uint8_t>(value); }
    void Put16(std::uint32_t value) {
        Put8(value >> 8);
        Put8(value);
    }
    // High byte first, so Put32(300) gives 00 00 01 2C.
    void Put32(std::uint32_t value) {
        Put16(value >> 16);
        Put16(value);
    }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::int32_t size() const { return size_; }

private:
    std::array<std::uint8_t, 32> bytes_{};
    std::int32_t size_ = 0;
};

bool NamesPaletteIndex(std::int32_t color) { return (static_cast<std::uint32_t>(color) & kPaletteIndexFlag) != 0; }

// Byte which of a colour value, counted from the low end: which 0 is bits 0-7, which 2 is bits
// 16-23.
std::uint32_t ColorByte(std::int32_t color, int which) {
    return static_cast<std::uint32_t>(color) >> (8 * which) & 0xFF;
}

// Grey level of a colour by the weights 77, 150 and 29 (of 256).
std::uint32_t GrayLevel(std::int32_t color) {
    // The weights add to 256, so 255 in all three bytes stays 255 and all zeros stay 0.
    return (77 * ColorByte(color, 0) + 150 * ColorByte(color, 1) + 29 * ColorByte(color, 2)) / 256;
}

bool IsValidTime(const TPNGTime& time) {
    // Second may be 60, as PNG's tIME allows; a zero year or any field out of range drops the
    // chunk.
    return time.Year != 0 && time.Month >= 1 && time.Month <= 12 && time.Day >= 1 && time.Day <= 31 &&
           time.Hour <= 23 && time.Minute <= 59 && time.Second <= 60;
}

// PNG's four-byte values stop at 2^31 - 1, the image's width and height among them.
constexpr std::int64_t kMaxPNGSide = kPngMaxDimension;
constexpr long double kLargestValue = kMaxPNGSide;

// Pixels per metre for a value in pixels per inch: v * 100 / 254 * 100, truncated.
std::uint32_t PerMetre(std::int32_t perInch) {
    // Example: 72 per inch gives 7200 / 254 * 100 = 2834.6, written as 2834; the result is capped
    // at 2^31 - 1.
    return static_cast<std::uint32_t>(std::min(static_cast<long double>(perInch) * 100 / 254 * 100, kLargestValue));
}

}  // namespace

// The compressor calls FlushIDAT with this writer as Owner whenever its buffer goes out, so IDAT
// chunks are written while rows are still being compressed.
TZYLPNGWriteStream::TZYLPNGWriteStream() {
    Info.ZLib.Owner = this;
    Info.ZLib.OnBuffer = &FlushIDAT;
}

TZYLPNGWriteStream::~TZYLPNGWriteStream() = default;

void TZYLPNGWriteStream::SetIDATSize(std::int32_t size) {
    // Out of range the size stays as it was and EZYLPNG is raised.
    if (size < kMinIDATSize || size > kMaxIDATSize) throw EZYLPNG(kPNGBadIDATSize);
    IDATSize = size;
}

void TZYLPNGWriteStream::WriteStream() {
    // Reset before the bitmap check, so a failed call leaves no grey or alpha state behind.
    UsedAlpha = nullptr;
    AlphaOut = false;
    GrayOut = false;
    if (Bitmap == nullptr) throw EZYLPNG(kPNGWriteError);
    // WriteImage holds the compressor and the row buffers only while it runs.
    BitCount = ZYLBitCount(Bitmap->PixelFormat());
    // 15- and 16-bit pixels are widened to 8-bit samples, so they are written as 24-bit RGB.
    WriteBits = BitCount == 15 || BitCount == 16 ? 24 : BitCount;
    // UsedAlpha must be known before CheckImageSize, whose HeaderFormat counts the alpha sample in
    // the row width.
    UsedAlpha = UsableAlpha();
    // Size errors are raised before StartCallBack and before the signature goes out.
    CheckImageSize();
    StartCallBack();
    SetCallBackParam(1, 10, 30);
    if (WriteSignature) WriteByte(kPNGSignature.data(), static_cast<std::int32_t>(kPNGSignature.size()));
    // IHDR comes first because it sets GrayOut, AlphaOut and WriteBits, which sBIT, PLTE, bKGD and
    // tRNS read; PLTE then precedes bKGD and tRNS as PNG requires.
    WriteIHDR();
    WritetIMe();
    WritetExt();
    WriteTextMes(kSoftwareKeyword, kSoftwareName);
    WritetpNg();
    WritegIFg();
    WritegAMA();
    WritecHRM();
    WritesBIT();
    WritePLTE();
    WritebKGD();
    WritetRNS();
    WritepHYs();
    DoCallBack(10);
    // An abort during the header chunks or the image leaves the file without IEND and skips
    // EndCallBack.
    if (!Aborted) WriteImage();
    if (!Aborted) {
        WriteChunk(kIEND, nullptr, 0);
        EndCallBack();
    }
}

const TBitmap* TZYLPNGWriteStream::UsableAlpha() const {
    // The alpha bitmap is used only when it is a separate, non-empty 8-bit bitmap of exactly the
    // image's size; otherwise the image goes out without alpha.
    const TBitmap* alpha = AlphaBitmap;
    if (alpha == nullptr || alpha == Bitmap || alpha->Empty()) return nullptr;
    if (alpha->Width() != Bitmap->Width() || alpha->Height() != Bitmap->Height()) return nullptr;
    return alpha->PixelFormat() == pf8bit ? alpha : nullptr;
}

void TZYLPNGWriteStream::WriteChunk(std::uint32_t type, const void* data, std::int32_t length) {
    std::span<const std::uint8_t> bytes;
    // Null data or a zero length writes the length word and no body; IEND uses this, its CRC
    // covering the type alone.
    if (data != nullptr && length > 0)
        bytes = {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(length)};
    WriteMDWord(static_cast<std::uint32_t>(length));
    WriteMDWord(type);
    if (!bytes.empty()) WriteByte(bytes.data(), length);
    WriteMDWord(PngChunkCrc(type, bytes));
}

// Examples: a grey 24-bit source with alpha gives type 4, depth 8, 16 bits per pixel; a 4-bit
// palette source gives type 3, depth 4; a 32-bit source with alpha gives type 6, 32 bits.
TZYLPNGWriteStream::THeaderFormat TZYLPNGWriteStream::HeaderFormat() const {
    THeaderFormat format;
    const bool packed = WriteBits < 8;  // 1 or 4 bits: always written as they are, without alpha
    if (GrayScale) {
        format.ColorType = kColorTypeGray;
        format.AlphaOut = !packed && UsedAlpha != nullptr;
        if (packed) format.Depth = static_cast<std::uint8_t>(WriteBits);
        format.PixelBits = packed ? WriteBits : format.AlphaOut ? 16 : 8;
    } else if (WriteBits <= 8) {
        format.ColorType = kColorTypePalette;
        format.Depth = static_cast<std::uint8_t>(WriteBits);
        format.PixelBits = WriteBits;
    } else {
        format.ColorType = kColorTypeRGB;
        format.AlphaOut = UsedAlpha != nullptr;
        format.PixelBits = format.AlphaOut ? 32 : 24;
    }
    if (format.AlphaOut) format.ColorType |= kColorTypeAlphaBit;
    return format;
}

void TZYLPNGWriteStream::CheckImageSize() const {
    const auto isPNGSide = [](std::int64_t pixels) { return pixels >= 1 && pixels <= kMaxPNGSide; };
    // Zero or negative sides fail here as well as sides over 2^31 - 1.
    if (!isPNGSide(Bitmap->Width()) || !isPNGSide(Bitmap->Height())) throw EZYLPNG(kPNGWriteBadImageSize);
    // The same limit as the row buffers', known here before the first byte goes out.
    if (GetLineSize(Bitmap->Width(), HeaderFormat().PixelBits) < 0) throw EZYLPNG(kPNGWriteNoMemory);
}

void TZYLPNGWriteStream::WriteIHDR() {
    GrayOut = GrayScale;
    const THeaderFormat format = HeaderFormat();
    // The clamp follows HeaderFormat, which needs the source depth to tell packed from deeper
    // sources; from here WriteBits, DIBLineSize and Info.SourceBits count one 8-bit grey sample
    // per pixel.
    if (GrayScale && WriteBits > 8) WriteBits = 8;
    AlphaOut = format.AlphaOut;
    // Info.PixelBits is the PNG pixel's width in bits; GetBufMem and BeginPass size the rows by
    // it.
    Info.PixelBits = format.PixelBits;

    TChunkData header;
    header.Put32(static_cast<std::uint32_t>(Bitmap->Width()));
    header.Put32(static_cast<std::uint32_t>(Bitmap->Height()));
    header.Put8(format.Depth);
    header.Put8(format.ColorType);
    header.Put8(0);  // compression method
    header.Put8(0);  // filter method
    // Any interlace setting but none writes the Adam7 passes, so the header says Adam7.
    header.Put8(Interlace == gptNone ? 0 : kInterlaceAdam7);
    WriteChunk(kIHDR, header.data(), header.size());
    // DIBLineSize is the byte count copied per row when a packed or palette row needs no
    // rearranging.
    DIBLineSize = GetLineSize(Bitmap->Width(), WriteBits);
    Info.SourceBits = WriteBits;
}

void TZYLPNGWriteStream::WritetIMe() {
    TPNGTime time{};
    // The system clock wins over Time when both are set; with neither, no tIME chunk is written.
    if (UseSystemTime) {
        time = SystemPNGTime();
    } else if (Time != nullptr) {
        time = *Time;
    } else {
        return;
    }
    if (!IsValidTime(time)) return;
    TChunkData data;
    data.Put16(time.Year);
    // Year in two bytes, then five single bytes: 7 bytes in all.
    for (std::uint8_t field : {time.Month, time.Day, time.Hour, time.Minute, time.Second}) data.Put8(field);
    WriteChunk(ktIME, data.data(), data.size());
}

void TZYLPNGWriteStream::WritetExt() { WriteTextMes(kCommentKeyword, Comment); }

void TZYLPNGWriteStream::WriteTextMes(const std::string& keyword, const std::string& text) {
    // Nothing is written for empty text.
    if (text.empty() || keyword.size() > kMaxKeywordBytes) return;
    std::string data = keyword;
    data.push_back('\0');
    data += text;
    WriteChunk(ktEXt, data.data(), static_cast<std::int32_t>(data.size()));
}

void TZYLPNGWriteStream::WritetpNg() {
    TChunkData data;
    // Four bytes of kZYL3, a flag byte, then three zero bytes: 8 bytes.
    data.Put32(kZYL3);
    data.Put8(!Password.empty() && OnEncode ? 1 : 0);  // the rows went through OnEncode
    data.Put8(0);                                      // grey samples are never palette indices
    data.Put16(0);
    WriteChunk(ktpNG, data.data(), data.size());
}

void TZYLPNGWriteStream::WritegIFg() {
    if (GIFExt == nullptr) return;
    // A gIFg whose three fields are all zero is not written.
    if (GIFExt->DisposalMethod == 0 && GIFExt->UserInputFlag == 0 && GIFExt->DelayTime == 0) return;
    // The struct's bytes go out as they lie in memory, so the chunk's size and byte order follow
    // TPNGGIFExtension's layout.
    WriteChunk(kgIFg, GIFExt, sizeof(TPNGGIFExtension));
}

void TZYLPNGWriteStream::WritegAMA() {
    // Computed in long double so a large Gamma is capped below rather than overflowing an integer.
    const auto value = static_cast<long double>(Gamma) * static_cast<long double>(kGammaScale);
    if (!(value >= 1)) return;  // also NaN
    TChunkData data;
    // Truncated toward zero and capped at 2^31 - 1.
    data.Put32(static_cast<std::uint32_t>(std::min(value, kLargestValue)));
    WriteChunk(kgAMA, data.data(), data.size());
}

void TZYLPNGWriteStream::WritecHRM() {
    // A zero white-point coordinate means no chromaticities; otherwise all eight go out, white
    // point first, 32 bytes.
    if (Chrm == nullptr || Chrm->WhiteX == 0 || Chrm->WhiteY == 0) return;
    TChunkData data;
    for (std::uint32_t value :
         {Chrm->WhiteX, Chrm->WhiteY, Chrm->RedX, Chrm->RedY, Chrm->GreenX, Chrm->GreenY, Chrm->BlueX, Chrm->BlueY})
        data.Put32(value);
    WriteChunk(kcHRM, data.data(), data.size());
}

void TZYLPNGWriteStream::WritesBIT() {
    // 15- and 16-bit sources replace any SBit the caller set; a 16-bit image with alpha gets
    // 0x08050605, written as 5, 6, 5, 8.
    if (BitCount == 15 || BitCount == 16) {
        const std::uint32_t colour = BitCount == 15 ? kSBit555 : kSBit565;
        SBit = static_cast<std::int32_t>(AlphaOut ? colour | kSBitAlpha8 : colour);
    }
    // Grey output never gets sBIT here, and a zero or negative SBit means none; the samples are
    // the low three bytes, plus the fourth with alpha.
    if (SBit <= 0 || GrayOut) return;
    TChunkData data;
    const int samples = AlphaOut ? 4 : 3;
    for (int k = 0; k < samples; ++k) data.Put8(ColorByte(SBit, k));
    WriteChunk(ksBIT, data.data(), data.size());
}

void TZYLPNGWriteStream::WritePLTE() {
    // Only palette output gets PLTE: grey output and sources over 8 bits have none.
    if (GrayOut || WriteBits > 8) return;
    std::array<TZYLPalRGB, kColorTableEntries> table{};
    const std::int32_t count = GetPaletteColorTable(Bitmap->Palette(), table.data());
    // A bitmap with no palette entries writes no PLTE.
    if (count < 1) return;
    std::array<std::uint8_t, 3 * kColorTableEntries> data{};
    for (std::int32_t k = 0; k < count; ++k) {
        data[3 * k] = table[k].Red;
        data[3 * k + 1] = table[k].Green;
        data[3 * k + 2] = table[k].Blue;
    }
    WriteChunk(kPLTE, data.data(), 3 * count);
}

std::int32_t TZYLPNGWriteStream::PaletteIndexOf(std::int32_t color) const {
    // A flagged colour takes its low byte as the index; any other colour is matched to the nearest
    // palette entry.
    const std::int32_t index = NamesPaletteIndex(color) ? static_cast<std::int32_t>(ColorByte(color, 0))
                                                        : GetNearestPaletteIndex(Bitmap->Palette(), color);
    // An index past the palette would make the chunk invalid; it names nothing.
    return GetPaletteColor(Bitmap->Palette(), index) != -1 ? index : -1;
}

std::int32_t TZYLPNGWriteStream::GraySampleOf(std::int32_t color) const {
    const std::uint32_t level = GrayLevel(color);
    // Scaled to the output's grey depth: for a 1-bit image level 128 and up is 1; for 4 bits level
    // 200 gives 12; 8 bits and deeper keep the level.
    switch (BitCount) {
        case 1: return level >= 128 ? 1 : 0;
        case 4: return static_cast<std::int32_t>(level / 16);
        default: return static_cast<std::int32_t>(level);
    }
}

std::int32_t TZYLPNGWriteStream::ColorSampleData(std::int32_t color, std::uint8_t* data) const {
    if (GrayOut) {
        // In a palette image a flagged colour means that entry's colour, which is then turned
        // grey; a missing entry gives 0 bytes and no chunk.
        if (NamesPaletteIndex(color) && BitCount <= 8) {
            color = GetPaletteColor(Bitmap->Palette(), static_cast<std::int32_t>(ColorByte(color, 0)));
            if (color == -1) return 0;
        }
        const auto sample = static_cast<std::uint32_t>(GraySampleOf(color));
        // Grey bKGD and tRNS samples are two bytes, high byte first.
        data[0] = static_cast<std::uint8_t>(sample >> 8);
        data[1] = static_cast<std::uint8_t>(sample);
        return 2;
    }
    // RGB samples are 16-bit values with a zero high byte, taken from the colour value's bytes low
    // to high: 6 bytes.
    for (int k = 0; k < 3; ++k) {
        data[2 * k] = 0;
        data[2 * k + 1] = static_cast<std::uint8_t>(ColorByte(color, k));
    }
    return 6;
}

void TZYLPNGWriteStream::WritebKGD() {
    // -1 means no background colour.
    if (BGColor == -1) return;
    std::array<std::uint8_t, 6> data{};
    std::int32_t length = 0;
    // Palette output names the background by index in one byte; grey and RGB output give the
    // sample itself.
    if (WritesPaletteIndices()) {
        const std::int32_t index = PaletteIndexOf(BGColor);
        if (index < 0) return;
        data[0] = static_cast<std::uint8_t>(index);
        length = 1;
    } else {
        length = ColorSampleData(BGColor, data.data());
        if (length == 0) return;
    }
    WriteChunk(kbKGD, data.data(), length);
}

void TZYLPNGWriteStream::WritetRNS() {
    // With an alpha channel written, no tRNS goes out; -1 means no transparent colour.
    if (AlphaOut || TransColor == -1) return;
    std::array<std::uint8_t, kColorTableEntries> data{};
    std::int32_t length = 0;
    if (WritesPaletteIndices()) {
        // Every entry before the transparent one stays opaque.
        const std::int32_t index = PaletteIndexOf(TransColor);
        if (index < 0) return;
        // Example: index 3 gives 255, 255, 255, 0, four bytes; entries past the last one written
        // count as opaque in PNG.
        std::fill_n(data.begin(), index, std::uint8_t{255});
        data[static_cast<std::size_t>(index)] = 0;
        length = index + 1;
    } else {
        length = ColorSampleData(TransColor, data.data());
        if (length == 0) return;
    }
    WriteChunk(ktRNS, data.data(), length);
}

void TZYLPNGWriteStream::WritepHYs() {
    // Both values must be positive, else no pHYs.
    if (AspectX <= 0 || AspectY <= 0) return;
    const bool inch = AspectUnit == gpuInch;
    TChunkData data;
    // Inch values are converted because PNG's pHYs unit is the metre; other units pass through,
    // AspectUnit's low byte becoming the unit byte.
    data.Put32(inch ? PerMetre(AspectX) : static_cast<std::uint32_t>(AspectX));
    data.Put32(inch ? PerMetre(AspectY) : static_cast<std::uint32_t>(AspectY));
    data.Put8(inch ? kUnitMeter : static_cast<std::uint32_t>(AspectUnit) & 0xFF);
    WriteChunk(kpHYs, data.data(), data.size());
}

}  // namespace norvaldi
