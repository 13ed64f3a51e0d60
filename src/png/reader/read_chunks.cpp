// The PNG reader's chunk loop: signature, header and the ancillary chunks.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <string_view>

#include "png/reader/reader.h"

namespace norvaldi {

namespace {

constexpr auto kHeaderBytes = static_cast<std::int32_t>(kPngIhdrDataSize);
constexpr auto kCRCBytes = static_cast<std::int32_t>(kPngChunkCrcSize);
constexpr std::string_view kCommentLineEnd = "\r\n";

// Grey colour value of one grey level (0..255).
std::int32_t GrayColor(std::uint32_t level) { return static_cast<std::int32_t>(level * 0x010101u); }

}  // namespace

TPNGTime PNGTime(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute,
                 std::int32_t second) {
    return TPNGTime{static_cast<std::uint16_t>(year),  static_cast<std::uint8_t>(month),
                    static_cast<std::uint8_t>(day),    static_cast<std::uint8_t>(hour),
                    static_cast<std::uint8_t>(minute), static_cast<std::uint8_t>(second)};
}

TPNGTime SystemPNGTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto today = floor<days>(now);
    const year_month_day date{today};
    const hh_mm_ss clock{floor<seconds>(now - today)};
    return PNGTime(static_cast<int>(date.year()), static_cast<std::int32_t>(static_cast<unsigned>(date.month())),
                   static_cast<std::int32_t>(static_cast<unsigned>(date.day())),
                   static_cast<std::int32_t>(clock.hours().count()), static_cast<std::int32_t>(clock.minutes().count()),
                   static_cast<std::int32_t>(clock.seconds().count()));
}

TZYLPNGReadStream::TZYLPNGReadStream() {
    Info.ZLib.Owner = this;
    Info.ZLib.OnBuffer = &TZYLPNGReadStream::SupplyImageData;
    AlphaTable.fill(255);
}

TZYLPNGReadStream::~TZYLPNGReadStream() = default;

void TZYLPNGReadStream::UseChunkBytes(std::int32_t n) {
    const std::int64_t left = std::int64_t{ChunkLeft} - n;
    ChunkLeft = static_cast<std::int32_t>(std::max<std::int64_t>(left, std::numeric_limits<std::int32_t>::min()));
}

void TZYLPNGReadStream::ResetLoadState() {
    AlphaTarget = nullptr;
    ImageValues() = {};
    HasAlpha = false;
    PaletteAlpha = false;
    Interlace = 0;
    ColorType = -1;
    LinePassword.clear();
    TransColor = -1;
    AlphaTable.fill(255);
    if (TimeRecord != nullptr) *TimeRecord = TPNGTime{};
    if (GIFExtRecord != nullptr) *GIFExtRecord = TPNGGIFExtension{};
    if (ChrmRecord != nullptr) *ChrmRecord = TPNGChromaticities{};
    SourceBitCount = 0;
    SampleDepth = 0;
}

void TZYLPNGReadStream::ReadSignature() {
    std::array<std::uint8_t, kPNGSignature.size()> bytes{};
    ReadByte(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    if (bytes != kPNGSignature) throw EZYLPNG(kPNGNotPNGFormat);
}

void TZYLPNGReadStream::ReadStream() {
    StartCallBack();
    SetCallBackParam(0, 0, 30);
    ResetLoadState();
    // The inflater and line buffers go on every path, also when a chunk raises.
    struct TImageResources {
        TZYLPNGReadStream& Reader;
        ~TImageResources() {
            ZLIBDecodeFinish(Reader.Info.ZLib);
            Reader.FreeBufMem();
        }
    } release{*this};
    if (CheckSignature) ReadSignature();
    ReadChunk();
    if (!NoBitmap && !AtEnd && !Aborted && !HasAlpha && TransColor != -1) {
        Bitmap->SetTransparent(true);
        Bitmap->SetTransparentColor(TransColor);
    }
    if (PaletteAlpha && AlphaTarget != nullptr) ConvertPAlpha();
    EndCallBack();
}

void TZYLPNGReadStream::ReadChunk() {
    while (!AtEnd && !Aborted && !Has(pcIEND)) {
        ChunkLeft = static_cast<std::int32_t>(ReadMDword());
        ChunkType = ReadMDword();
        DispatchChunk();
        if (ChunkLeft > 0) SkipChunk();
        ReadSkipByte(kCRCBytes);  // CRCs are not checked
    }
}

void TZYLPNGReadStream::DispatchChunk() {
    switch (ChunkType) {
        case kIHDR: ReadHeader(); break;
        case kPLTE: ReadPalette(); break;
        case kIDAT: ReadImage(); break;
        case kIEND: EndChunk(); break;
        case ktRNS: ReadTransColor(); break;
        case kbKGD: ReadBGColor(); break;
        case kgAMA: ReadGamma(); break;
        case ksBIT: ReadsBIT(); break;
        case kpHYs: ReadAspectData(); break;
        case ktEXt: ReadText(); break;
        case ktIME: ReadTime(); break;
        case kcHRM: ReadChrm(); break;
        case kgIFg: ReadGIFExt(); break;
        case ktpNG: ReadZYLData(); break;
        default: break;  // unknown chunks, critical ones too, are passed over
    }
}

void TZYLPNGReadStream::SkipChunk() {
    if (ChunkLeft <= 0) return;
    ReadSkipByte(ChunkLeft);
    ChunkLeft = 0;
}

void TZYLPNGReadStream::EndChunk() { Chunks.Include(pcIEND); }

void TZYLPNGReadStream::ReadHeader() {
    if (Has(pcIHDR)) throw EZYLPNG(kPNGTwoIHDR);
    // Field by field, each refused as soon as it is read: a file cut inside the header, or one
    // refused there, leaves the stream where the reader has always left it. The reader passes
    // more than CheckPngIhdr does: sizes are its own business (CheckImageSize), bit depths are
    // looked at with the first IDAT, and colour types and methods are taken as below.
    Width = static_cast<std::int32_t>(ReadMDword());
    Height = static_cast<std::int32_t>(ReadMDword());
    SourceBitCount = Read1Byte();
    SampleDepth = SourceBitCount;
    // The upper five bits of the colour type are ignored, so type 8 reads as grey.
    std::int32_t colorType = Read1Byte() & 7;
    if (colorType == 1 || colorType == 5 || colorType == 7) throw EZYLPNG(kPNGErrorColorType);
    if ((colorType & 4) != 0) {
        HasAlpha = true;
        colorType &= 3;
    }
    if (colorType == 0) GrayScale = true;
    ColorType = colorType;
    // Methods 1 pass as well: only 2 and above are refused.
    if (Read1Byte() >= 2) throw EZYLPNG(kPNGNoCompression);
    if (Read1Byte() >= 2) throw EZYLPNG(kPNGNoFilter);
    const std::uint8_t interlace = Read1Byte();
    if (interlace > 1) throw EZYLPNG(kPNGNoInterlace);
    Interlace = interlace;
    Chunks.Include(pcIHDR);
    DoCallBack(0);
    UseChunkBytes(kHeaderBytes);
}

void TZYLPNGReadStream::ReadPalette() {
    if (!Has(pcIHDR) || Has(pcIDAT) || Has(pcPLTE) || (ColorType != 2 && ColorType != 3)) return;
    const std::int32_t n = std::clamp(ChunkLeft / 3, 0, kMaxPaletteEntries);
    TZYLPalRGB* table = CreateColorBuf();
    for (std::int32_t i = 0; i < n; ++i) {
        table[i].Red = Read1Byte();
        table[i].Green = Read1Byte();
        table[i].Blue = Read1Byte();
    }
    ColorCount = n;
    UseChunkBytes(3 * n);
    Chunks.Include(pcPLTE);
    DoCallBack(0);
}

std::uint8_t TZYLPNGReadStream::ReadSampleByte() {
    const std::uint16_t sample = ReadMWord();
    return static_cast<std::uint8_t>(SampleDepth > 8 ? sample >> 8 : sample & 0xFF);
}

// A grey sample as a colour value, or -1 when it lies beyond the image's sample range: such a
// sample names no grey level, and its bits would otherwise spill into a palette-index colour.
std::int32_t TZYLPNGReadStream::ReadGrayColor() {
    std::uint32_t level = ReadMWord();
    UseChunkBytes(2);
    if (SampleDepth < 16 && level >> SampleDepth != 0) return -1;
    if (SampleDepth > 8) level >>= 8;
    // Depths 1, 2 and 4 get a grey palette spread over 0..255, so the level is spread the same
    // way: the colour value then names the colour the transparent or background pixels show.
    if (SampleDepth == 1 || SampleDepth == 2 || SampleDepth == 4) level = level * 255 / ((1u << SampleDepth) - 1);
    return GrayColor(level);
}

std::int32_t TZYLPNGReadStream::ReadRGBColor() {
    const std::uint8_t red = ReadSampleByte();
    const std::uint8_t green = ReadSampleByte();
    const std::uint8_t blue = ReadSampleByte();
    UseChunkBytes(6);
    return RGB(red, green, blue);
}

void TZYLPNGReadStream::ReadTransColor() {
    if (!Has(pcIHDR) || Has(pcIDAT) || HasAlpha) return;
    switch (ColorType) {
        case 0: TransColor = ReadGrayColor(); break;
        case 2: TransColor = ReadRGBColor(); break;
        case 3: {
            // Never more entries than the palette has, so the table cannot overflow. A table
            // that gives no entry (before the palette, or empty) is passed over like a chunk
            // out of place.
            const std::int32_t n = std::min(ChunkLeft, ColorCount);
            if (n <= 0) return;
            ReadByte(AlphaTable.data(), n);
            UseChunkBytes(n);
            TransColor = kPaletteAlphaPending;
            break;
        }
        default: return;
    }
    DoCallBack(0);
}

void TZYLPNGReadStream::ReadBGColor() {
    if (!Has(pcIHDR)) return;
    switch (ColorType) {
        case 0: BGColor = ReadGrayColor(); break;
        case 2: BGColor = ReadRGBColor(); break;
        case 3:
            BGColor = PaletteIndex(Read1Byte());
            UseChunkBytes(1);
            break;
        default: return;
    }
    DoCallBack(0);
}

void TZYLPNGReadStream::ReadGamma() {
    if (!Has(pcIHDR) || Has(pcIDAT) || Has(pcPLTE)) return;
    Gamma = ReadMDword() / kGammaScale;
    UseChunkBytes(4);
    DoCallBack(0);
}

void TZYLPNGReadStream::ReadsBIT() {
    if (!Has(pcIHDR) || Has(pcIDAT) || Has(pcPLTE) || (ColorType != 2 && ColorType != 3)) return;
    const std::uint32_t red = Read1Byte();
    const std::uint32_t green = Read1Byte();
    const std::uint32_t blue = Read1Byte();
    std::uint32_t bits = red | green << 8 | blue << 16;
    UseChunkBytes(3);
    if (HasAlpha) {
        bits |= std::uint32_t{Read1Byte()} << 24;
        UseChunkBytes(1);
    }
    SBit = static_cast<std::int32_t>(bits);
    DoCallBack(0);
}

void TZYLPNGReadStream::ReadAspectData() {
    if (!Has(pcIHDR) || Has(pcIDAT)) return;
    AspectX = static_cast<std::int32_t>(ReadMDword());
    AspectY = static_cast<std::int32_t>(ReadMDword());
    AspectUnit = static_cast<TZYLPNGUnitSpecifier>(Read1Byte());
    UseChunkBytes(9);
    DoCallBack(0);
}

void TZYLPNGReadStream::ReadText() {
    // A length beyond the data there are is left to the loop's skip, which ends the load, so
    // the text block never grows past the file.
    if (ChunkLeft <= 0 || ChunkLeft > BytesLeftInRange()) return;
    std::string data(static_cast<std::size_t>(ChunkLeft), '\0');
    ReadByte(data.data(), ChunkLeft);
    ChunkLeft = 0;
    const std::size_t zero = data.find('\0');
    if (std::string_view(data).substr(0, zero) != kCommentKeyword) return;
    const std::string_view text =
        zero == std::string::npos ? std::string_view{} : std::string_view(data).substr(zero + 1);
    if (!text.empty()) {
        if (!Comment.empty()) Comment += kCommentLineEnd;
        Comment += text;
        Comment += kCommentLineEnd;
    }
    DoCallBack(0);
}

void TZYLPNGReadStream::ReadTime() {
    if (ChunkLeft != static_cast<std::int32_t>(sizeof(TPNGTime)) || TimeRecord == nullptr) return;
    TimeRecord->Year = ReadMWord();
    TimeRecord->Month = Read1Byte();
    TimeRecord->Day = Read1Byte();
    TimeRecord->Hour = Read1Byte();
    TimeRecord->Minute = Read1Byte();
    TimeRecord->Second = Read1Byte();
    UseChunkBytes(sizeof(TPNGTime));
    DoCallBack(0);
}

void TZYLPNGReadStream::ReadChrm() {
    if (!Has(pcIHDR) || Has(pcIDAT) || Has(pcPLTE) ||
        ChunkLeft != static_cast<std::int32_t>(sizeof(TPNGChromaticities)) || ChrmRecord == nullptr)
        return;
    ChrmRecord->WhiteX = ReadMDword();
    ChrmRecord->WhiteY = ReadMDword();
    ChrmRecord->RedX = ReadMDword();
    ChrmRecord->RedY = ReadMDword();
    ChrmRecord->GreenX = ReadMDword();
    ChrmRecord->GreenY = ReadMDword();
    ChrmRecord->BlueX = ReadMDword();
    ChrmRecord->BlueY = ReadMDword();
    UseChunkBytes(sizeof(TPNGChromaticities));
    DoCallBack(0);
}

void TZYLPNGReadStream::ReadGIFExt() {
    if (!Has(pcIHDR) || Has(pcIDAT) || Has(pcPLTE) ||
        ChunkLeft != static_cast<std::int32_t>(sizeof(TPNGGIFExtension)) || GIFExtRecord == nullptr)
        return;
    // A byte copy: DelayTime stays in the file's byte order for the writer to copy back.
    ReadByte(GIFExtRecord, sizeof(TPNGGIFExtension));
    UseChunkBytes(sizeof(TPNGGIFExtension));
    DoCallBack(0);
}

void TZYLPNGReadStream::ReadZYLData() {
    if (!Has(pcIHDR) || Has(pcTPNG) || Has(pcIDAT)) return;
    Chunks.Include(pcTPNG);
    const std::uint32_t magic = ReadMDword();
    UseChunkBytes(4);
    if (ChunkLeft <= 0 || magic != kZYL3) return;
    if (Read1Byte() != 0) {
        LinePassword = Password;
        if (OnPassword) OnPassword(*this, LinePassword);
    }
    UseChunkBytes(1);
    Read1Byte();  // the grey-palette flag is only for the writer's round trip
    UseChunkBytes(1);
}

}  // namespace norvaldi
