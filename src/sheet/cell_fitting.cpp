/*
 * Fits one picture into a sheet cell and paints it there. LayOutPicture turns the picture's and
 * cell's sizes into a content box, a source window and a repeat factor, according to the sizing.
 * PaintCell fills the cell, resamples the picture through TPictureRows, which yields premultiplied
 * RGBA rows, and writes each pixel as a 24-bit colour. That colour is either composited over the
 * background or replaced by the transparent colour.
 */
#include "sheet/cell_fitting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "platform/pixel_format.h"
#include "platform/pixel_rows.h"
#include "sheet/picture_resampler.h"

namespace norvaldi {

namespace {

constexpr float kHalfAlpha = 127.5f;

// Centres a box of width x height in a cell.
TRect Centred(int width, int height, int cellWidth, int cellHeight) {
    // Integer division puts an odd leftover pixel on the right or bottom: a 100-wide box in a
    // 121-wide cell starts at 10.
    const int left = (cellWidth - width) / 2;
    const int top = (cellHeight - height) / 2;
    return TRect{left, top, left + width, top + height};
}

// The size of a picture scaled by the smaller of the two factors that bring a side to its cell's.
TCellLayout FitWhole(int width, int height, int cellWidth, int cellHeight) {
    // Compared as products, so that equal aspects take the exact branch.
    const bool widthBound = std::int64_t{cellWidth} * height <= std::int64_t{cellHeight} * width;
    // A 200 x 100 picture in an 80 x 86 cell has 8000 <= 17200, so it is width-bound: 80 x 40,
    // centred 23 rows down. The clamp keeps at least one row or column.
    int fittedWidth = cellWidth;
    int fittedHeight = cellHeight;
    if (widthBound) {
        fittedHeight =
            std::clamp(static_cast<int>(std::lround(static_cast<double>(cellWidth) * height / width)), 1, cellHeight);
    } else {
        fittedWidth =
            std::clamp(static_cast<int>(std::lround(static_cast<double>(cellHeight) * width / height)), 1, cellWidth);
    }
    return {Centred(fittedWidth, fittedHeight, cellWidth, cellHeight), 0, 0, double(width), double(height), 0};
}

TCellLayout FillCovering(int width, int height, int cellWidth, int cellHeight) {
    TCellLayout layout{TRect{0, 0, cellWidth, cellHeight}, 0, 0, double(width), double(height), 0};
    // When the cell is relatively wider, rows are cropped: a 100 x 200 picture in 80 x 86 reads a
    // window 107.5 rows high from row 46.25. Otherwise columns are cropped the same way.
    if (std::int64_t{cellWidth} * height >= std::int64_t{cellHeight} * width) {
        layout.sourceHeight = static_cast<double>(width) * cellHeight / cellWidth;
        layout.sourceTop = (height - layout.sourceHeight) / 2;
    } else {
        layout.sourceWidth = static_cast<double>(height) * cellWidth / cellHeight;
        layout.sourceLeft = (width - layout.sourceWidth) / 2;
    }
    return layout;
}

TCellLayout RepeatPixels(int width, int height, int cellWidth, int cellHeight) {
    // A picture larger than its cell cannot be repeated whole, so it is fitted smoothly instead.
    if (width > cellWidth || height > cellHeight) return FitWhole(width, height, cellWidth, cellHeight);
    // This is the largest whole factor that fits both sides: 16 x 16 in 80 x 86 gives 5, an 80 x
    // 80 box 3 rows down.
    const int factor = std::min(cellWidth / width, cellHeight / height);
    return {
        Centred(width * factor, height * factor, cellWidth, cellHeight), 0, 0, double(width), double(height), factor};
}

// Reads a picture's rows as premultiplied RGBA, its alpha taken from the alpha bitmap or, without
// one, from its own transparent colour and the sheet's.
class TPictureRows {
public:
    TPictureRows(const TCellPicture& picture, TColor sheetKey)
        : image_(*picture.image),
          bitCount_(StoredBitCount(image_.PixelFormat())),
          toColor_(bitCount_, image_.Palette()),
          alpha_(UsableAlpha(picture)),
          sheetKey_(alpha_ == nullptr ? sheetKey : clNone),
          xs_(static_cast<std::size_t>(image_.Width())),
          raw_(xs_.size()) {
        std::iota(xs_.begin(), xs_.end(), 0);
        const TColor own = image_.Transparent() ? image_.TransparentColor() : clNone;
        // A palette index counts only on a palette image, where it is compared with the raw value.
        // A real colour is compared after conversion, and a palette index on any other image is
        // ignored.
        if (IsPaletteIndex(own) && IsPaletteBitCount(bitCount_)) {
            ownIndex_ = static_cast<std::uint32_t>(own & 0xFF);
        } else if (own != clNone && !IsPaletteIndex(own)) {
            ownColour_ = own;
        }
    }

    void operator()(int y, float* row) {
        ReadRawPixels(image_.ScanLine(y), bitCount_, xs_.data(), image_.Width(), raw_.data());
        const std::uint8_t* alphaRow = alpha_ != nullptr ? alpha_->ScanLine(y) : nullptr;
        for (int x = 0; x < image_.Width(); ++x) {
            const std::uint32_t raw = raw_[static_cast<std::size_t>(x)];
            const TColor colour = toColor_(raw);
            float alpha = 255.0f;
            if (alphaRow != nullptr) {
                // The alpha bitmap holds transparency: 0 is opaque and 255 fully transparent.
                alpha = static_cast<float>(255 - alphaRow[x]);
            } else if (raw == ownIndex_ || colour == ownColour_ || colour == sheetKey_) {
                alpha = 0.0f;
            }
            // Channels are premultiplied so that transparent pixels add nothing when neighbours
            // are mixed: alpha 191 takes red 200 to about 149.8.
            const float scale = alpha / 255.0f;
            float* pixel = row + 4 * x;
            pixel[0] = GetRValue(colour) * scale;
            pixel[1] = GetGValue(colour) * scale;
            pixel[2] = GetBValue(colour) * scale;
            pixel[3] = alpha;
        }
    }

private:
    static const TBitmap* UsableAlpha(const TCellPicture& picture) {
        const TBitmap* alpha = picture.alpha;
        // Only a non-empty 8-bit alpha bitmap of exactly the picture's size is used; otherwise the
        // transparent colours decide.
        if (alpha == nullptr || alpha->Empty() || alpha->PixelFormat() != pf8bit) return nullptr;
        const bool sameSize = alpha->Width() == picture.image->Width() && alpha->Height() == picture.image->Height();
        return sameSize ? alpha : nullptr;
    }

    const TBitmap& image_;
    int bitCount_;
    TPixelToColor toColor_;
    const TBitmap* alpha_;
    TColor sheetKey_;
    std::uint32_t ownIndex_ = ~std::uint32_t{0};
    TColor ownColour_ = clNone;
    std::vector<int> xs_;
    std::vector<std::uint32_t> raw_;
};

std::uint8_t ToByte(float value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// The colour a resampled pixel shows on the sheet.
TColor SheetColour(const float* pixel, const TCellColours& colours) {
    const float alpha = std::clamp(pixel[3], 0.0f, 255.0f);
    // Below half opacity the pixel is the transparent colour when the sheet has one, otherwise
    // plain background.
    if (alpha < kHalfAlpha) return colours.transColor != clNone ? colours.transColor : colours.background;
    // Otherwise the colour is laid over the background: alpha 191 and premultiplied red 149.8 over
    // white add 255 * 0.251 = 64, giving 214.
    const float under = (255.0f - alpha) / 255.0f;
    const TColor colour = RGB(ToByte(pixel[0] + GetRValue(colours.background) * under),
                              ToByte(pixel[1] + GetGValue(colours.background) * under),
                              ToByte(pixel[2] + GetBValue(colours.background) * under));
    // A visible pixel that came out in the transparent colour is moved one step so that it does
    // not turn transparent.
    return colour == colours.transColor ? NudgedOffTransparent(colour) : colour;
}

void PutRgb(std::uint8_t* row, int x, TColor colour) {
    // Three bytes a pixel, blue first, so the sheet's rows must be 24-bit.
    row[3 * x] = GetBValue(colour);
    row[3 * x + 1] = GetGValue(colour);
    row[3 * x + 2] = GetRValue(colour);
}

TAxisWeights AxisWeights(double start, double span, int sourceSize, int count, int repeat) {
    return repeat > 0 ? TAxisWeights::Repeated(0, repeat, count)
                      : TAxisWeights::Filtered(start, span, sourceSize, count);
}

}  // namespace

TCellLayout LayOutPicture(int pictureWidth, int pictureHeight, int cellWidth, int cellHeight, TSizing sizing) {
    switch (sizing) {
        case TSizing::Fit: return FitWhole(pictureWidth, pictureHeight, cellWidth, cellHeight);
        case TSizing::Fill: return FillCovering(pictureWidth, pictureHeight, cellWidth, cellHeight);
        case TSizing::PixelArt: return RepeatPixels(pictureWidth, pictureHeight, cellWidth, cellHeight);
        case TSizing::Stretch: break;
    }
    return {TRect{0, 0, cellWidth, cellHeight}, 0, 0, double(pictureWidth), double(pictureHeight), 0};
}

TColor NudgedOffTransparent(TColor colour) {
    const std::uint8_t blue = GetBValue(colour);
    // Blue moves one step toward the middle, so it never wraps: 0 becomes 1, 255 becomes 254 and
    // 128 becomes 127.
    return RGB(GetRValue(colour), GetGValue(colour), static_cast<std::uint8_t>(blue < 128 ? blue + 1 : blue - 1));
}

void PaintCell(TBitmap& sheet, const TRect& cell, const TCellPicture& picture, TSizing sizing,
               const TCellColours& colours) {
    // The whole cell is filled first, so the margins around the box show the transparent or
    // background colour, as does an empty picture's cell.
    sheet.Canvas().BrushColor = colours.transColor != clNone ? colours.transColor : colours.background;
    sheet.Canvas().FillRect(cell);
    const int width = picture.image->Width();
    const int height = picture.image->Height();
    if (width <= 0 || height <= 0 || cell.Width() <= 0 || cell.Height() <= 0) return;
    const TCellLayout layout = LayOutPicture(width, height, cell.Width(), cell.Height(), sizing);
    const TRect& box = layout.content;
    // Without an alpha bitmap, picture pixels already in the sheet's transparent colour read as
    // transparent.
    TPictureRows rows(picture, colours.transColor);
    const TRgbaImage resampled = Resample(
        std::ref(rows), width, AxisWeights(layout.sourceLeft, layout.sourceWidth, width, box.Width(), layout.repeat),
        AxisWeights(layout.sourceTop, layout.sourceHeight, height, box.Height(), layout.repeat));
    // Clipped to the sheet, which the cells of a family always lie in.
    const int left = cell.Left + box.Left;
    const int top = cell.Top + box.Top;
    for (int y = std::max(0, -top); y < box.Height() && top + y < sheet.Height(); ++y) {
        std::uint8_t* row = sheet.ScanLine(top + y);
        for (int x = std::max(0, -left); x < box.Width() && left + x < sheet.Width(); ++x) {
            PutRgb(row, left + x, SheetColour(resampled.Pixel(x, y), colours));
        }
    }
    // Pixels were written through ScanLine, so the bitmap is told that it changed.
    sheet.Changed();
}

}  // namespace norvaldi
