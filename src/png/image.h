#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/graphic.h"
#include "png/types.h"

namespace norvaldi {

inline constexpr char kPNGBadParamIDATSize[] = "PNG Param: Err IDAT Size(min:256  max:100000)";
inline constexpr char kPNGFileExtension[] = "PNG";
inline constexpr char kPNGFormatDescription[] = "PNG Format";

class TZYLPNGWriteStream;

// A PNG picture: one image bitmap (its own, or one bound by the caller), an 8-bit alpha bitmap
// beside it (255 - alpha, 0 opaque), the settings of the next save and the ancillary values of
// the last load. Every load and save runs a fresh reader or writer.
class TZYLPNG : public TGraphic, public TZYLPNGImageValues {
public:
    TZYLPNG();
    ~TZYLPNG() override;

    // Only saves read these; a load sets Interlace alone, so that saving again keeps the file's.
    std::int32_t CompressionLevel = -1;  // 0..9, anything else zlib's default
    TZYLPNGFilterType Filter = gpfNone;
    TZYLPNGInterlaceType Interlace = gptNone;  // also the last load's
    bool UseSystemTime = true;
    // The caller's choices for every load (and, for the password and OnEncode, every save);
    // neither changes them.
    bool SkipMacBinary = true;
    bool Restore16Bit = false;
    std::string Password;
    TPNGPasswordEvent OnPassword;
    TPNGDECodeEvent OnEncode;
    TPNGDECodeEvent OnDecode;
    // Beside the image's values (the base TZYLPNGImageValues): what the last load found.
    bool HasAlpha = false;  // the last load produced alpha data; a save writes it
    std::int32_t SourceBitCount = 0;

    std::int32_t IDATSize() const { return idatSize_; }
    // Raises EZYLPNG(kPNGBadParamIDATSize) outside 256..100000, keeping the old size.
    void SetIDATSize(std::int32_t size);
    std::int32_t TransColor() const { return transColor_; }
    // Also makes the image's transparent colour the value (-1: the picture not transparent).
    void SetTransColor(std::int32_t color);
    TPNGTime GetTime() const { return time_; }
    void SetTime(const TPNGTime& time) { time_ = time; }
    TPNGChromaticities GetChrm() const { return chrm_; }
    void SetChrm(const TPNGChromaticities& chrm) { chrm_ = chrm; }
    TPNGGIFExtension GetGIFEXt() const { return gifExt_; }
    void SetGIFExt(const TPNGGIFExtension& gifExt) { gifExt_ = gifExt; }

    // The bound image, else the own one.
    TBitmap& GetImage() const { return externalImage_ != nullptr ? *externalImage_ : *ownImage_; }
    // Binds the caller's bitmap as the image (nullptr: back to the own image).
    void SetImage(TBitmap* bitmap);
    // The bound alpha bitmap, else the own one.
    TBitmap& GetAlphaBitmap() const { return externalAlpha_ != nullptr ? *externalAlpha_ : *ownAlpha_; }
    // Binds the caller's alpha bitmap; nullptr or the bound image clears the binding.
    void SetABmp(TBitmap* bitmap);
    // Copies an alpha bitmap into the own one (another TZYLPNG's own alpha bitmap, or the graphic).
    void AlphaBitmapAssign(const TGraphic* graphic);
    // Whether the own alpha bitmap holds anything; then graphic (if any) receives a copy.
    bool AlphaBitmapAssignTo(TPersistent* graphic) const;
    void FreeAlphaBitmap();
    // Takes over graphic's transparent flag and marks the palette as modified.
    void SetTransFlag(const TGraphic& graphic);

    // The stored form of a picture: the own image as a PNG with the image values.
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;

    bool Empty() const override { return GetImage().Empty(); }
    int Width() const override { return GetImage().Width(); }
    int Height() const override { return GetImage().Height(); }
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    HPALETTE Palette() const override { return GetImage().Palette(); }
    void SetPalette(HPALETTE palette) override;
    void SetTransparent(bool transparent) override;
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    void LoadFromClipboardFormat(TClipboardFormat format, const std::vector<std::uint8_t>& data,
                                 HPALETTE palette) override;
    void SaveToClipboardFormat(TClipboardFormat& format, std::vector<std::uint8_t>& data,
                               HPALETTE& palette) const override;
    void Assign(const TPersistent* source) override;
    std::string ClassName() const override { return "TZYLPNG"; }

protected:
    void AssignTo(TPersistent& dest) const override;

private:
    class TProgressHandlerSwap;
    void CopyFrom(const TZYLPNG& source);
    // The image's values and records for a save, and the alpha bitmap when a load left alpha.
    void HandImageValues(TZYLPNGWriteStream& writer, const TBitmap& alpha) const;

    bool transFlagGuard_ = false;
    std::int32_t idatSize_ = kDefaultIDATSize;
    std::int32_t transColor_ = -1;
    TPNGTime time_{};
    TPNGChromaticities chrm_{};
    TPNGGIFExtension gifExt_{};
    TBitmap* externalAlpha_ = nullptr;  // not owned
    std::unique_ptr<TBitmap> ownAlpha_;
    TBitmap* externalImage_ = nullptr;  // not owned
    std::unique_ptr<TBitmap> ownImage_;
};

// Loads a PNG file into picture through an image object bound to it; the file's transparent
// colour value (-1 for none).
std::int32_t LoadPictureFile(const std::string& fileName, TBitmap& picture);
// The same from a stream that holds a PNG file.
std::int32_t LoadPictureStream(TStream& stream, TBitmap& picture);

// Registers TZYLPNG for ".png" files with the picture class for as long as it lives.
class TZYLPNGRegistration {
public:
    TZYLPNGRegistration();
    ~TZYLPNGRegistration();
    TZYLPNGRegistration(const TZYLPNGRegistration&) = delete;
    TZYLPNGRegistration& operator=(const TZYLPNGRegistration&) = delete;
};

}  // namespace norvaldi
