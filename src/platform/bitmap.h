#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/palette.h"
#include "platform/stream.h"

namespace norvaldi {

// The root of the runtime layer's objects that events name as their sender.
class TObject {
public:
    virtual ~TObject() = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;   // exclusive
    int Bottom = 0;  // exclusive
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TProgressStage { psStarting, psRunning, psEnding };

using TNotifyEvent = std::function<void(TObject& sender)>;
using TProgressEvent = std::function<void(TObject& sender, TProgressStage stage, std::uint8_t percentDone,
                                          bool redrawNow, const TRect& rect, const std::string& message)>;

class TBitmap;

// Drawing on a bitmap. Every copy converts through RGB (into a palette bitmap by the nearest
// palette entry, into 15/16 bits by truncating each channel), clips to both bitmaps, and
// leaves the destination as it was where the source rectangle lies outside the source.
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

// A device-independent bitmap: rows top-down, each padded to a multiple of 4 bytes;
// pixel formats 1, 4, 8 (with a palette), 15 (5-5-5), 16 (5-6-5), 24 (B, G, R) and
// 32 (B, G, R, x). A new bitmap is empty and has the device format (stored as 24 bits).
class TBitmap : public TObject {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const;
    int Height() const;
    // Size changes keep the pixels that still fit; new pixels are 0. A size whose pixels
    // cannot be held raises EOutOfResources and leaves the bitmap as it was.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);
    bool Empty() const;

    TPixelFormat PixelFormat() const;
    // Converts the pixels there are into the new format through RGB.
    void SetPixelFormat(TPixelFormat format);

    HPALETTE Palette() const;
    // The bitmap keeps the palette; pixel values stay as they are.
    void SetPalette(HPALETTE palette);

    std::uint8_t* ScanLine(int row);
    const std::uint8_t* ScanLine(int row) const;
    int LineSize() const;  // bytes of one row, padding included

    bool Transparent() const;
    void SetTransparent(bool transparent);
    // An RGB colour value or a palette index colour (0x01000000 + i).
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);

    // A deep copy of source (pixels, format, palette, transparency); nullptr empties this one.
    void Assign(const TBitmap* source);

    TCanvas& Canvas();
    // Fires OnChange; called after every change made through the bitmap's own operations.
    void Changed();

    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

private:
    struct Image;
    std::unique_ptr<Image> image_;
    TCanvas canvas_;
};

}  // namespace norvaldi
