#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/graphic.h"
#include "platform/palette.h"
#include "platform/stream.h"

namespace norvaldi {

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
class TBitmap;

// Drawing on a bitmap. Every copy converts through RGB (into a palette bitmap by the nearest
// palette entry, into 15/16 bits by truncating each channel), clips to both bitmaps, and
// leaves the destination as it was where the source rectangle lies outside the source.
// A rectangle with no width or height, or a reversed one, draws nothing.
//
// Stretching replicates pixels: destination pixel (dest.Left + dx, dest.Top + dy) takes source
// pixel (src.Left + dx * srcWidth / destWidth, src.Top + dy * srcHeight / destHeight), the
// divisions rounding down; at equal sizes that is a plain copy.
class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}

    TColor BrushColor = clWhite;  // the fill colour

    void FillRect(const TRect& rect);
    // Copies sourceRect of source onto dest; a different size stretches by pixel replication.
    void CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect);
    // Draws all of source at (x, y); when source is Transparent, pixels of its
    // TransparentColor leave the destination unchanged.
    void Draw(int x, int y, const TBitmap& source);
    // Draw stretched onto dest by pixel replication.
    void StretchDraw(const TRect& dest, const TBitmap& source);

    // A pixel as an RGB colour value (clNone outside the bitmap); setting one outside does nothing.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

private:
    TBitmap& bitmap_;
};

// The most bytes of pixels one bitmap may hold: 4 GiB where the address space has room for it
// (64-bit builds), 1 GiB otherwise. A row must also fit an int. Larger sizes raise
// EOutOfResources instead of allocating.
constexpr std::int64_t kMaxBitmapBytes = sizeof(void*) >= 8 ? std::int64_t{1} << 32 : std::int64_t{1} << 30;
constexpr std::int64_t kMaxBitmapRowBytes = std::min<std::int64_t>(kMaxBitmapBytes, std::numeric_limits<int>::max());

// A device-independent bitmap: rows top-down, each padded to a multiple of 4 bytes;
// pixel formats 1, 4, 8 (with a palette), 15 (5-5-5), 16 (5-6-5), 24 (B, G, R) and
// 32 (B, G, R, x). A new bitmap is empty and has the device format (stored as 24 bits).
//
// PixelFormat() reports the format last set: pfDevice is stored exactly as pf24bit and pfCustom
// exactly as pf15bit, so 24 and 15 bits per pixel describe them.
//
// Colours: a 5-bit channel v reads as (v << 3) | (v >> 2), a 6-bit one as (v << 2) | (v >> 4);
// writing 15 or 16 bits keeps the top 5 or 6 bits of each channel. A pixel index past the end of
// the palette reads as black. A palette-index colour (0x01000000 + i) given to the canvas stands
// for the colour of entry i of the bitmap's palette; a colour that names nothing draws nothing.
class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const override;
    int Height() const override;
    // Size changes keep the pixels that still fit; new pixels are 0 (and take no memory until
    // written); a negative size counts as 0. A size whose row would pass kMaxBitmapRowBytes or
    // whose pixels would pass kMaxBitmapBytes raises EOutOfResources and leaves the bitmap as
    // it was.
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetSize(int width, int height);
    bool Empty() const override;

    TPixelFormat PixelFormat() const;
    // Converts the pixels there are into the new format through RGB. A palette format keeps
    // the bitmap's palette when the format can index all its entries, and otherwise takes the
    // default palette: grey levels evenly from black to white (2, 16 or 256 of them). The
    // other formats drop the palette. Raises EOutOfResources (bitmap unchanged) when the
    // pixels in the new format would pass kMaxBitmapBytes.
    void SetPixelFormat(TPixelFormat format);

    // The palette that the pixels index; a palette format always has one.
    HPALETTE Palette() const override;
    // The bitmap keeps the palette; pixel values stay as they are. The null handle gives a
    // palette format its default palette back.
    void SetPalette(HPALETTE palette) override;

    // The first byte of a row (0 is the top one); a row outside the bitmap raises EInvalidGraphic.
    std::uint8_t* ScanLine(int row);
    const std::uint8_t* ScanLine(int row) const;
    int LineSize() const;  // bytes of one row, padding included

    bool Transparent() const override;
    void SetTransparent(bool transparent) override;
    // An RGB colour value or a palette index colour (0x01000000 + i); clNone until set, so a
    // transparent bitmap without a colour draws like an opaque one. With an RGB colour, source
    // pixels whose RGB equals it are transparent; with a palette index colour, pixels of a
    // palette bitmap holding that index (for other formats, pixels of that entry's colour).
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);

    // A deep copy of a bitmap source (pixels, format, palette, transparency); nullptr makes
    // this one like a new bitmap (empty, device format, no palette, not transparent); another
    // graphic is asked to assign itself.
    void Assign(const TPersistent* source) override;
    std::string ClassName() const override { return "TBitmap"; }

    // Stretches the bitmap into rect.
    void Draw(TCanvas& canvas, const TRect& rect) const override;

    TCanvas& Canvas();
    // Fires OnChange; called after every change made through the bitmap's own operations
    // (size, format, palette, transparency, Assign, load, canvas drawing). Writing through
    // ScanLine does not fire it.
    void Changed() override;

    // BMP files: 1, 4 and 8 bits with their colour table; 15 bits as 16-bit 5-5-5, 16 bits as
    // 16-bit 5-6-5 bit fields, 24 and 32 bits. Saving writes bottom-up rows; loading also takes
    // top-down files and replaces the whole bitmap (not transparent afterwards). A malformed,
    // truncated or too large file raises EInvalidGraphic and leaves the bitmap as it was.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // The clipboard's form is the BMP file (CF_BITMAP) with the bitmap's palette beside it.
    void LoadFromClipboardFormat(TClipboardFormat format, const std::vector<std::uint8_t>& data,
                                 HPALETTE palette) override;
    void SaveToClipboardFormat(TClipboardFormat& format, std::vector<std::uint8_t>& data,
                               HPALETTE& palette) const override;

private:
    void AssignBitmap(const TBitmap* source);

    struct Image;
    std::unique_ptr<Image> image_;
    TCanvas canvas_;
};

}  // namespace norvaldi
