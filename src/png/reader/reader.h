#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/zeroed_memory.h"
#include "png/rows/rows.h"
#include "png/stream/graphic_stream.h"
#include "png/types.h"

namespace norvaldi {

// The reader's failure messages, spelt as the program has always shown them.
inline constexpr char kPNGNotPNGFormat[] = "PNG LoadStream: Not PNG Format";
inline constexpr char kPNGTwoIHDR[] = "Read Header(PNG): appear two IHDR";
inline constexpr char kPNGErrorColorType[] = "Read Header(PNG): Error ColorType";
inline constexpr char kPNGNoCompression[] = "Read Header(PNG): not support Compression";
inline constexpr char kPNGNoFilter[] = "Read Header(PNG): not supprt Filter";
inline constexpr char kPNGNoInterlace[] = "Read Header(PNG): not interlace type";
inline constexpr char kPNGErrorGrayBitdepth[] = "Read Header(PNG): Error Bitdepth";
inline constexpr char kPNGNoAlphaChannel[] = "Read Header(PNG): not Use AlphaChannel";
inline constexpr char kPNGErrorBitDepth[] = "Read Header(PNG): Error BitDepth";
inline constexpr char kPNGErrorZLIB[] = "PNG LoadStream: Error ZLIB";
inline constexpr char kPNGReadError[] = "Read Image (PNG): Read Error";
// The image's size cannot be held: a negative (>= 2^31) width or height, a row that does not
// fit 32 bits, or pixels beyond kPNGMaxBitmapBytes.
inline constexpr char kPNGImageTooLarge[] = "Read Header(PNG): Image Size too large";

// The reader's largest bitmap: the most bytes of pixels (rows padded to 4 bytes) that the
// bitmap of one image, and on its own its alpha bitmap, may take; the line buffers of one row
// count against it too. 4 GiB on a 64-bit build, 1 GiB on a 32-bit one: as much as a bitmap
// can hold. A larger image ends in kPNGImageTooLarge before anything is allocated.
inline constexpr std::int64_t kPNGMaxBitmapBytes = kMaxBitmapBytes;

// Chunks a reader has dealt with (bit n of TZYLPNGChunk for flag n).
enum TZYLPNGChunkFlag : std::uint8_t { pcIHDR = 0, pcIDAT = 1, pcIEND = 2, pcPLTE = 3, pcTPNG = 4 };

struct TZYLPNGChunk {
    std::uint8_t Bits = 0;

    bool Contains(TZYLPNGChunkFlag flag) const { return (Bits >> flag & 1) != 0; }
    void Include(TZYLPNGChunkFlag flag) { Bits = static_cast<std::uint8_t>(Bits | 1u << flag); }
};

// Mask of pixel i of a byte in a 1-bit row, most significant bit first (SetPixels_Inter1).
inline constexpr std::array<std::uint32_t, 8> BitROr = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Transparent colour while a palette tRNS table awaits evaluation in CreateDIB.
constexpr std::int32_t kPaletteAlphaPending = 0x01FFFFFF;

// Reads a PNG file into a bitmap (and, when the image has alpha, an 8-bit alpha bitmap holding
// 255 - alpha). CRCs are not checked and unknown chunks, critical ones included, are skipped.
// The image's values (the base TZYLPNGImageValues) start from their defaults at every load.
// One reader serves one load: Chunks is not reset between loads.
class TZYLPNGReadStream : public TZYLCustomGraphicReadStream, public TZYLPNGImageValues {
public:
    // Per-row routines chosen once per image. A converter writes the bitmap layout of the
    // current line to out and returns it; ConvertNone returns the line itself instead.
    using TLineConverter = const std::uint8_t* (TZYLPNGReadStream::*)(std::uint8_t* out);
    using TPixelSetter = void (TZYLPNGReadStream::*)(std::uint8_t* destination, const std::uint8_t* source);

    TZYLPNGReadStream();
    ~TZYLPNGReadStream() override;

    TZYLPNGInfo Info;                   // inflater state and line buffers
    ZeroedMemory BufBlock;              // one allocation holding the line buffers
    std::uint8_t* ConvLine = nullptr;   // converted line
    std::uint8_t* AlphaLine = nullptr;  // alpha values of the line
    std::int32_t ChunkLeft = 0;         // data bytes of the current chunk not yet consumed
    std::uint32_t ChunkType = 0;        // type of the current chunk, big-endian
    TZYLPNGChunk Chunks;                // chunks dealt with so far
    std::int32_t LastPass = 0;          // 0 without interlace, 6 with Adam7
    std::int32_t PassWidth = 0;         // pixels in a row of the current pass
    std::int32_t DIBLineSize = 0;       // bytes of one bitmap row
    std::int32_t PixelStart = 0;        // a pass's first pixel in a bitmap row (bits, nibbles or bytes)
    std::int32_t PixelStep = 0;
    std::int32_t AlphaStart = 0;  // the same in the alpha row (bytes)
    std::int32_t AlphaStep = 0;
    std::string LinePassword;  // password of encoded lines; empty when they are not
    bool HasAlpha = false;
    bool PaletteAlpha = false;                   // a palette tRNS needs an alpha bitmap
    std::int32_t Interlace = 0;                  // 0, or 1 for Adam7
    std::int32_t ColorType = -1;                 // 0 grey, 2 RGB, 3 palette (alpha bit removed); -1 before IHDR
    TBitmap* AlphaBitmap = nullptr;              // optional alpha target; not owned
    TBitmap* AlphaTarget = nullptr;              // AlphaBitmap once in use for this image
    TPNGTime* TimeRecord = nullptr;              // not owned
    TPNGChromaticities* ChrmRecord = nullptr;    // not owned
    TPNGGIFExtension* GIFExtRecord = nullptr;    // not owned
    std::int32_t TransColor = -1;                // colour value; -1 none; kPaletteAlphaPending
    std::array<std::uint8_t, 256> AlphaTable{};  // alpha of each palette entry; 255 where none was given
    TLineConverter LineConverter = nullptr;
    TPixelSetter PixelSetter = nullptr;
    TPixelSetter AlphaSetter = nullptr;
    bool CheckSignature = true;  // ReadStream compares the signature
    bool Restore16Bit = false;   // decode 5-5-5 / 5-6-5 sBIT images into a 16-bit bitmap
    std::string Password;
    TPNGPasswordEvent OnPassword;
    TPNGDECodeEvent OnDecode;

    void ReadStream() override;
    void CreateDIB() override;

    // Chunks (read_chunks.cpp).
    void ReadChunk();
    void ReadHeader();
    void ReadPalette();
    void ReadTransColor();
    void ReadBGColor();
    void ReadGamma();
    void ReadsBIT();
    void ReadAspectData();
    void ReadText();
    void ReadTime();
    void ReadChrm();
    void ReadGIFExt();
    void ReadZYLData();
    void EndChunk();
    void SkipChunk();

    // Image data (read_pixels.cpp).
    void ReadImage();
    void CheckImageFormat();
    void ConvertPAlpha();
    void GetBufMem();
    void FreeBufMem();

    // Line converters: each returns the converted pixels of the current line (line_converters.cpp).
    const std::uint8_t* ConvertNone(std::uint8_t* out);
    const std::uint8_t* Change2to4(std::uint8_t* out);
    const std::uint8_t* ChangeGray16(std::uint8_t* out);
    const std::uint8_t* ChangeGray16A(std::uint8_t* out);
    const std::uint8_t* ChangeGray8A(std::uint8_t* out);
    const std::uint8_t* RGBtoBGR24(std::uint8_t* out);
    const std::uint8_t* RGBtoBGR48(std::uint8_t* out);
    const std::uint8_t* RGBAtoBGRA32(std::uint8_t* out);
    const std::uint8_t* RGBAtoBGRA64(std::uint8_t* out);
    const std::uint8_t* RGBtoBGR16(std::uint8_t* out);
    const std::uint8_t* RGBAtoBGRA16(std::uint8_t* out);

    // Setters: store the converted pixels (or alpha bytes) in a bitmap row.
    void SetPixels_Normal(std::uint8_t* destination, const std::uint8_t* source);
    void SetPixels_Normal_A(std::uint8_t* destination, const std::uint8_t* source);
    void SetPixels_Inter1(std::uint8_t* destination, const std::uint8_t* source);
    void SetPixels_Inter4(std::uint8_t* destination, const std::uint8_t* source);
    void SetPixels_Inter8(std::uint8_t* destination, const std::uint8_t* source);
    void SetPixels_Inter16(std::uint8_t* destination, const std::uint8_t* source);
    void SetPixels_Inter24(std::uint8_t* destination, const std::uint8_t* source);
    void SetPixels_InterA(std::uint8_t* destination, const std::uint8_t* source);

    // Lowers ChunkLeft by n bytes consumed; a length taken as negative stays negative without
    // overflowing.
    void UseChunkBytes(std::int32_t n);

private:
    void ResetLoadState();
    void ReadSignature();
    void DispatchChunk();
    bool Has(TZYLPNGChunkFlag flag) const { return Chunks.Contains(flag); }
    std::int32_t ReadGrayColor();
    std::int32_t ReadRGBColor();
    std::uint8_t ReadSampleByte();
    // The header's bits per sample; SourceBitCount stops holding them at the first IDAT.
    std::int32_t SampleDepth = 0;
    std::int32_t BytesLeftInRange() const { return DataSize - Consumed; }
    [[noreturn]] void RaiseFormatError() const;
    void ChooseInterlaceRoutines();
    void CheckImageSize() const;
    void CreateAlphaBitmap();
    void ResolvePaletteTransparency();
    void EndImageData();
    void DecodeImageRows();
    struct TPassRows {
        std::int32_t FirstRow = 0;
        std::int32_t Rows = 0;
        std::int32_t RowStep = 1;
    };
    bool BeginPass(std::int32_t pass, std::int32_t width, std::int32_t height, TPassRows& rows);
    void DecodeRow(std::int32_t y, std::int32_t lineNo);
    static std::int32_t SupplyImageData(TZYLZLIBInfo& info);
};

}  // namespace norvaldi
