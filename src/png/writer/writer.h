#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "png/rows/rows.h"
#include "png/stream/graphic_stream.h"
#include "png/types.h"

namespace norvaldi {

inline constexpr char kPNGBadIDATSize[] = "Write PNG Param: Err IDAT Size(min:256  max:100000)";
inline constexpr char kPNGWriteError[] = "Write Image (PNG): Write Error";
// The row buffers of an image this wide cannot be had.
inline constexpr char kPNGWriteNoMemory[] = "Write Image (PNG): Out of Memory";
// PNG holds no empty image and no side beyond 2^31 - 1 pixels.
inline constexpr char kPNGWriteBadImageSize[] =
    "Write Header(PNG): Image Size out of range (width and height 1 to 2147483647)";

inline constexpr char kSoftwareKeyword[] = "Software";
inline constexpr char kSoftwareName[] = "ZYLPNG ver 3.4";

// Writes one bitmap (and optionally an 8-bit alpha bitmap holding 255 - alpha) as a complete
// PNG file. One writer serves one save: fill the settings, then SaveToStream.
class TZYLPNGWriteStream : public TZYLCustomGraphicWriteStream, public TZYLPNGImageValues {
public:
    TZYLPNGWriteStream();
    ~TZYLPNGWriteStream() override;

    // Filled by the caller before SaveToStream, as are the image's values (the base
    // TZYLPNGImageValues; SBit is set anew for 15- and 16-bit images).
    bool WriteSignature = true;
    std::int32_t IDATSize = kDefaultIDATSize;  // set through SetIDATSize
    std::int32_t CompressionLevel = -1;        // 0..9, anything else zlib's default
    TZYLPNGFilterType Filter = gpfNone;
    TZYLPNGInterlaceType Interlace = gptNone;
    std::int32_t TransColor = -1;  // colour value; -1 none
    bool UseSystemTime = true;
    const TPNGTime* Time = nullptr;            // not owned
    const TPNGChromaticities* Chrm = nullptr;  // not owned
    const TPNGGIFExtension* GIFExt = nullptr;  // not owned
    std::string Password;
    TPNGDECodeEvent OnEncode;
    const TBitmap* AlphaBitmap = nullptr;  // 0 opaque .. 255 fully transparent; not owned

    // Working state of one save.
    std::int32_t BitCount = 0;     // bits per image pixel
    std::int32_t WriteBits = 0;    // bits per source pixel as written
    std::int32_t DIBLineSize = 0;  // bytes of a source row of WriteBits bits per pixel
    const TBitmap* UsedAlpha = nullptr;
    bool AlphaOut = false;
    bool GrayOut = false;
    TZYLPNGInfo Info;
    std::array<std::uint8_t, 256> GrayMap{};  // palette index to grey sample
    std::int32_t PassWidth = 0;
    std::int32_t PixelStart = 0;  // a pass's first column in the source row (bits, nibbles or bytes)
    std::int32_t PixelStep = 0;
    std::int32_t AlphaStart = 0;  // the same in the alpha row (bytes)
    std::int32_t AlphaStep = 0;
    std::unique_ptr<std::uint8_t[]> BufMem;  // the one block holding every row buffer

    // Raises EZYLPNG(kPNGBadIDATSize) outside kMinIDATSize..kMaxIDATSize.
    void SetIDATSize(std::int32_t size);

    void WriteStream() override;
    // One chunk: length, type, data, CRC over type and data.
    void WriteChunk(std::uint32_t type, const void* data, std::int32_t length);

    // Chunk writers (write_chunks.cpp); each decides whether its chunk is due.
    void WriteIHDR();
    void WritetIMe();
    void WritetExt();
    void WriteTextMes(const std::string& keyword, const std::string& text);
    void WritetpNg();
    void WritegIFg();
    void WritegAMA();
    void WritecHRM();
    void WritesBIT();
    void WritePLTE();
    void WritebKGD();
    void WritetRNS();
    void WritepHYs();

    // Image data (write_pixels.cpp).
    void WriteImage();
    void GetBufMem();
    void FreeBufMem();
    void SetGrayScalePaletteIndex();
    // Converts one row of the current pass into Info.CurLine; alpha is the alpha bitmap's row
    // when AlphaOut, else nullptr.
    void GetLinePixels(const std::uint8_t* source, const std::uint8_t* alpha);
    // The compressor's OnBuffer: one IDAT chunk of the filled part of the buffer.
    static std::int32_t FlushIDAT(TZYLZLIBInfo& info);

private:
    // What the header says of the PNG's pixels; WriteIHDR takes it over into the working state.
    struct THeaderFormat {
        std::uint8_t Depth = 8;
        std::uint8_t ColorType = 0;
        std::int32_t PixelBits = 0;
        bool AlphaOut = false;
    };
    THeaderFormat HeaderFormat() const;
    // Raises EZYLPNG before anything is written for an image no PNG of this writer can hold.
    void CheckImageSize() const;
    const TBitmap* UsableAlpha() const;
    bool WritesPaletteIndices() const { return !GrayOut && BitCount <= 8; }
    // The bKGD / tRNS data of a grey or RGB sample for a colour value; 0 bytes when the colour
    // names a palette entry there is not.
    std::int32_t ColorSampleData(std::int32_t color, std::uint8_t* data) const;
    std::int32_t PaletteIndexOf(std::int32_t color) const;
    std::int32_t GraySampleOf(std::int32_t color) const;

    struct TPass {
        std::int32_t FirstRow = 0;
        std::int32_t RowStep = 1;
        std::int64_t Rows = 0;
    };
    bool BeginPass(std::int32_t pass, TPass& rows);
    void EncodeRows();
    void ReleaseEncoder();
    void GatherPackedPixels(const std::uint8_t* source, std::int32_t bits);
    void MapGrayNibbles();
    void GatherBytePixels(const std::uint8_t* source, const std::uint8_t* alpha);
    template <typename TSourcePixel, bool Gray, bool Alpha>
    void GatherDeepPixels(const std::uint8_t* source, const std::uint8_t* alpha);
    void GatherDeepPixels(const std::uint8_t* source, const std::uint8_t* alpha);
};

}  // namespace norvaldi
