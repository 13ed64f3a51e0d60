/*
 * Holds a bitmap's pixels, format, palette and transparency in one Image reached through a
 * pointer, so conversions and loads can build a whole replacement and swap it in. Sizes are
 * checked against the byte limits before anything is allocated, and each new buffer is built
 * before the old one is dropped, so a failed resize or conversion leaves the bitmap unchanged.
 * Setters compare against the current value and call Changed, which fires OnChange, only on a real
 * change.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/exceptions.h"
#include "platform/pixel_format.h"
#include "platform/zeroed_memory.h"

namespace norvaldi {

// All of a bitmap's state in one place, so that AssignBitmap copies it and SetPixelFormat and
// LoadFromStream swap it as a unit.
struct TBitmap::Image {
    TPixelFormat format = pfDevice;
    int width = 0;
    int height = 0;
    // Bytes per row including padding, as returned by CheckedRowBytes; ScanLine steps rows by it.
    int lineSize = 0;
    ZeroedMemory bits;  // pages become resident as rows are written
    HPALETTE palette;
    bool transparent = false;
    TColor transparentColor = clNone;

    int BitCount() const { return StoredBitCount(format); }
};

namespace {

// Grey levels evenly from black to white, one per index the format has.
HPALETTE DefaultPalette(int bitCount) {
    const int count = 1 << bitCount;
    // For 4 bits: count 16, step 255 / 15 = 17, giving levels 0, 17, …, 255. For 1 bit the step is
    // 255, and for 8 bits it is 1.
    const int step = 255 / (count - 1);
    std::vector<TPaletteEntry> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto level = static_cast<std::uint8_t>(i * step);
        entries[static_cast<std::size_t>(i)] = {level, level, level, 0};
    }
    return CreatePalette(entries.data(), count);
}

// The palette a palette format keeps: the one given when the format can index all its entries.
HPALETTE PaletteForFormat(const HPALETTE& palette, int bitCount) {
    if (!IsPaletteBitCount(bitCount)) return nullptr;
    // A palette with more entries than the format can index is replaced by greys. For example, a
    // 256-entry palette on a switch to 4 bits becomes the 16-grey palette.
    if (palette && static_cast<int>(palette->Entries().size()) <= (1 << bitCount)) return palette;
    return DefaultPalette(bitCount);
}

// The bytes of one row, or EOutOfResources when the row or the whole image passes the limit.
int CheckedRowBytes(int width, int height, int bitCount) {
    // Both limits are checked on 64-bit values, so the product cannot overflow. A row of 400000
    // bytes with a height of 20000 gives 8,000,000,000 bytes, which passes even the 4 GiB limit
    // and throws.
    const std::int64_t rowBytes = RowBytes(width, bitCount);
    if (rowBytes > kMaxBitmapRowBytes || rowBytes * height > kMaxBitmapBytes)
        throw EOutOfResources(ErrorFacts(ErrorKind::BitmapTooLarge, {std::int64_t{width}, std::int64_t{height},
                                                                     std::int64_t{bitCount}, kMaxBitmapBytes}));
    return static_cast<int>(rowBytes);
}

// Zero pixels that take no memory until written, so rows a load never reaches stay 0 for free.
ZeroedMemory AllocatePixels(int lineSize, int height) {
    try {
        return ZeroedMemory(static_cast<std::size_t>(lineSize) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        // Allocation failure is reported as the same EOutOfResources kind that a size over the
        // limit raises.
        throw EOutOfResources(ErrorFacts(ErrorKind::BitmapOutOfMemory));
    }
}

// Copies the first bitCount-wide pixels of a row; the bits of pixels past them stay 0.
void CopyRowStart(std::uint8_t* to, const std::uint8_t* from, std::int64_t pixels, int bitCount) {
    // 15-bit pixels occupy 16 bits. Five 4-bit pixels make 20 bits: 2 whole bytes are copied, then
    // mask 0xFF00 >> 4 keeps the low byte 0xF0, the high nibble of the third byte.
    const std::int64_t bits = pixels * (bitCount == 15 ? 16 : bitCount);
    const auto wholeBytes = static_cast<std::size_t>(bits / 8);
    std::memcpy(to, from, wholeBytes);
    if (const auto partBits = static_cast<unsigned>(bits % 8); partBits != 0)
        to[wholeBytes] = static_cast<std::uint8_t>(from[wholeBytes] & (0xFF00u >> partBits));
}

}  // namespace

TBitmap::TBitmap() : image_(std::make_unique<Image>()), canvas_(*this) {}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return image_->width; }
int TBitmap::Height() const { return image_->height; }
bool TBitmap::Empty() const { return image_->width == 0 || image_->height == 0; }
int TBitmap::LineSize() const { return image_->lineSize; }

void TBitmap::SetWidth(int width) { SetSize(width, image_->height); }
void TBitmap::SetHeight(int height) { SetSize(image_->width, height); }

void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An unchanged size returns before allocating and fires no Changed.
    if (width == image_->width && height == image_->height) return;
    const int bitCount = image_->BitCount();
    const int lineSize = CheckedRowBytes(width, height, bitCount);
    // Both the check and the allocation happen before image_ is touched, so a throw here leaves
    // the old pixels and size in place.
    ZeroedMemory bits = AllocatePixels(lineSize, height);
    const int keptRows = std::min(height, image_->height);
    const int keptPixels = std::min(width, image_->width);
    // ScanLine still reads the old buffer with the old lineSize here, which is why image_ is
    // updated only after this loop. Pixels outside the overlap stay zero.
    for (int y = 0; y < keptRows; ++y)
        CopyRowStart(bits.Data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(lineSize), ScanLine(y),
                     keptPixels, bitCount);
    image_->width = width;
    image_->height = height;
    image_->lineSize = lineSize;
    image_->bits = std::move(bits);
    Changed();
}

TPixelFormat TBitmap::PixelFormat() const { return image_->format; }

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == image_->format) return;
    const int bitCount = StoredBitCount(format);
    // Same storage size (pfDevice with pf24bit, pfCustom with pf15bit) or no pixels: the format is
    // relabelled in place without conversion.
    if (bitCount == image_->BitCount() || Empty()) {
        const int lineSize = CheckedRowBytes(image_->width, image_->height, bitCount);
        if (bitCount != image_->BitCount()) image_->bits = AllocatePixels(lineSize, image_->height);
        image_->lineSize = lineSize;
        image_->palette = PaletteForFormat(image_->palette, bitCount);
        image_->format = format;
        Changed();
        return;
    }
    // Otherwise the pixels are converted into a separate bitmap. The palette is set before
    // CopyRect because copying into a palette format picks the nearest entry. Any throw before the
    // swap leaves this bitmap untouched.
    TBitmap converted;
    converted.SetPixelFormat(format);
    converted.SetPalette(PaletteForFormat(image_->palette, bitCount));
    converted.SetSize(image_->width, image_->height);
    const TRect whole{0, 0, image_->width, image_->height};
    converted.Canvas().CopyRect(whole, *this, whole);
    converted.image_->transparent = image_->transparent;
    converted.image_->transparentColor = image_->transparentColor;
    image_.swap(converted.image_);
    Changed();
}

HPALETTE TBitmap::Palette() const { return image_->palette; }

void TBitmap::SetPalette(HPALETTE palette) {
    // Null is stored as is for non-palette formats; for palette formats it is replaced by the
    // default greys.
    if (!palette && IsPaletteBitCount(image_->BitCount())) palette = DefaultPalette(image_->BitCount());
    // Handles are compared, so a different handle with equal entries still counts as a change.
    if (palette == image_->palette) return;
    image_->palette = std::move(palette);
    Changed();
}

std::uint8_t* TBitmap::ScanLine(int row) { return const_cast<std::uint8_t*>(std::as_const(*this).ScanLine(row)); }

const std::uint8_t* TBitmap::ScanLine(int row) const {
    // Width 0 also raises, so an empty bitmap has no addressable rows even when its height is
    // positive.
    if (row < 0 || row >= image_->height || image_->width == 0)
        throw EInvalidGraphic(ErrorFacts(ErrorKind::ScanLineOutOfRange, {std::int64_t{row}}));
    return image_->bits.Data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image_->lineSize);
}

bool TBitmap::Transparent() const { return image_->transparent; }

void TBitmap::SetTransparent(bool transparent) {
    if (transparent == image_->transparent) return;
    image_->transparent = transparent;
    Changed();
}

TColor TBitmap::TransparentColor() const { return image_->transparentColor; }

void TBitmap::SetTransparentColor(TColor color) {
    if (color == image_->transparentColor) return;
    image_->transparentColor = color;
    Changed();
}

void TBitmap::Assign(const TPersistent* source) {
    if (source == this) return;
    // A non-bitmap source goes to the base class; nullptr passes on to AssignBitmap, which resets
    // to a new Image.
    if (source != nullptr && dynamic_cast<const TBitmap*>(source) == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    AssignBitmap(static_cast<const TBitmap*>(source));
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const { canvas.StretchDraw(rect, *this); }

void TBitmap::AssignBitmap(const TBitmap* source) {
    try {
        // The new Image is built before image_ is replaced, so a failed copy keeps the current
        // contents.
        image_ = source != nullptr ? std::make_unique<Image>(*source->image_) : std::make_unique<Image>();
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(ErrorFacts(ErrorKind::BitmapOutOfMemory));
    }
    Changed();
}

TCanvas& TBitmap::Canvas() { return canvas_; }

void TBitmap::Changed() {
    if (OnChange) OnChange(*this);
}

}  // namespace norvaldi
