/*
 * Implements TCanvas's drawing on its bitmap: copies, stretches, fills and single-pixel reads and
 * writes. Every copy goes through CopyMapped. It uses MapAxis to list, per axis, the destination
 * pixels inside both bitmaps and the source pixel each one repeats, then PixelCopy walks the rows.
 * For each row it either memcpys it or reads, converts, masks and writes pixel by pixel. Colours
 * pass through ResolveColor against the bitmap's palette before being stored, and each call that
 * changes pixels ends with the bitmap's Changed().
 */
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/bitmap.h"
#include "platform/pixel_format.h"
#include "platform/pixel_rows.h"

namespace norvaldi {

namespace {

// One axis of a rectangle in 64 bits, so that the width of any int rectangle and x + width
// never overflow.
struct Span {
    std::int64_t start;
    std::int64_t length;
};

// Which destination pixels along one axis a copy writes and the source pixel each one takes:
// destination first + i reads source sources[i]. Only pixels inside both bitmaps are listed.
struct AxisMapping {
    // Destination coordinate of sources[0]; it has meaning only when sources is non-empty.
    int first = 0;
    std::vector<int> sources;
    // True when the source indices run one by one upward. For example, {4,5,6} is contiguous,
    // while {4,4,5} from stretching or {4,6} from shrinking is not.
    bool Contiguous() const { return sources.empty() || sources.back() - sources.front() + 1 == int(sources.size()); }
};

// Maps dest onto source by pixel replication: d takes source.start + d * source.length / dest.length.
// The product is split so that it stays within 64 bits for any int rectangle.
AxisMapping MapAxis(Span dest, int destLimit, Span source, int sourceLimit) {
    AxisMapping mapping;
    // An empty or reversed rectangle on either side maps nothing.
    if (dest.length <= 0 || source.length <= 0) return mapping;
    // Clips d to destination pixels 0..destLimit-1. For example, start -3, length 10 and limit 5
    // give d from 3 to 7, which is destinations 0..4.
    const std::int64_t first = std::max<std::int64_t>(0, -dest.start);
    const std::int64_t last = std::min<std::int64_t>(dest.length, destLimit - dest.start);
    const auto whole = static_cast<std::uint64_t>(source.length / dest.length);
    const auto part = static_cast<std::uint64_t>(source.length % dest.length);
    const auto divisor = static_cast<std::uint64_t>(dest.length);
    for (std::int64_t d = first; d < last; ++d) {
        const auto ud = static_cast<std::uint64_t>(d);
        // For dest length 4 and source length 10 from 0, whole is 2 and part is 2. d=3 gives 6 +
        // 6/4 = 7, the same as 3*10/4 without forming the full product.
        const std::int64_t s = source.start + static_cast<std::int64_t>(ud * whole + ud * part / divisor);
        if (s < 0 || s >= sourceLimit) continue;  // a monotonic run: only its ends are skipped
        // Set once, at the first kept pixel; later kept pixels take the following destination
        // coordinates.
        if (mapping.sources.empty()) mapping.first = static_cast<int>(dest.start + d);
        mapping.sources.push_back(static_cast<int>(s));
    }
    return mapping;
}

Span HorizontalSpan(const TRect& rect) { return {rect.Left, std::int64_t{rect.Right} - rect.Left}; }
Span VerticalSpan(const TRect& rect) { return {rect.Top, std::int64_t{rect.Bottom} - rect.Top}; }

// The RGB colour a colour value stands for on a bitmap with this palette; none for clNone or an
// index past the palette.
std::optional<TColor> ResolveColor(TColor color, const HPALETTE& palette) {
    if (color == clNone) return std::nullopt;
    // A direct colour keeps only its low 24 bits as RGB.
    if (!IsPaletteIndex(color)) return color & 0xFFFFFF;
    const int index = color & 0xFFFFFF;
    // A bitmap without a palette cannot resolve a palette index, so the colour counts as none.
    if (!palette || index >= static_cast<int>(palette->Entries().size())) return std::nullopt;
    const TPaletteEntry& entry = palette->Entries()[static_cast<std::size_t>(index)];
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

bool SamePalette(const HPALETTE& a, const HPALETTE& b) {
    // Covers two null palettes and one shared palette; otherwise the colours are compared entry by
    // entry.
    if (a == b) return true;
    if (!a || !b) return false;
    const auto& x = a->Entries();
    const auto& y = b->Entries();
    // Only red, green and blue are compared, so any other entry fields do not stop a raw copy.
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) {
               return p.peRed == q.peRed && p.peGreen == q.peGreen && p.peBlue == q.peBlue;
           });
}

// Which source pixels a transparent draw leaves out.
class TransparentPixels {
public:
    TransparentPixels() = default;
    TransparentPixels(const TBitmap& source, int bitCount) {
        if (!source.Transparent()) return;
        const TColor color = source.TransparentColor();
        // On a palette bitmap a palette-index colour is matched by raw index, so two entries with
        // the same RGB stay distinct; otherwise it is matched by RGB.
        if (IsPaletteIndex(color) && IsPaletteBitCount(bitCount)) {
            index_ = static_cast<std::uint32_t>(color & 0xFFFFFF);
            return;
        }
        // If the colour cannot be resolved, rgb_ stays empty and Any() is false, so the draw is
        // opaque.
        rgb_ = ResolveColor(color, source.Palette());
    }
    bool Any() const { return index_.has_value() || rgb_.has_value(); }
    // Marks in keep the pixels of raw (their colours in rgb) that are transparent.
    void Mark(const std::uint32_t* raw, const std::vector<TColor>& rgb, std::vector<std::uint8_t>& keep) const {
        // Matching by RGB needs rgb filled; Run sizes colors_ whenever transparency is in use.
        for (std::size_t i = 0; i < keep.size(); ++i) keep[i] = index_ ? raw[i] == *index_ : rgb[i] == *rgb_;
    }

private:
    std::optional<std::uint32_t> index_;
    std::optional<TColor> rgb_;
};

// One copy of mapped pixels from a source bitmap onto a destination, a row at a time.
class PixelCopy {
public:
    // sameLayout_ holds when raw pixel values mean the same colour in both bitmaps: equal stored
    // bit counts and, for palette formats, palettes with matching colours.
    PixelCopy(TBitmap& dest, const TBitmap& source, bool transparent)
        : dest_(dest),
          source_(source),
          destBits_(StoredBitCount(dest.PixelFormat())),
          sourceBits_(StoredBitCount(source.PixelFormat())),
          sameLayout_(destBits_ == sourceBits_ &&
                      (!IsPaletteBitCount(destBits_) || SamePalette(dest.Palette(), source.Palette()))),
          toColor_(sourceBits_, source.Palette()),
          toPixel_(destBits_, dest.Palette()),
          transparency_(transparent ? TransparentPixels(source, sourceBits_) : TransparentPixels()) {}

    void Run(const AxisMapping& columns, const AxisMapping& rows) {
        const int count = static_cast<int>(columns.sources.size());
        raw_.resize(static_cast<std::size_t>(count));
        // colors_ is needed to test transparency by RGB or to convert between layouts; CopyRow
        // fills it only when it is non-empty.
        if (transparency_.Any() || !sameLayout_) colors_.resize(raw_.size());
        // keep_ is sized only for a transparent draw; when it is empty, CopyRow passes no mask.
        if (transparency_.Any()) keep_.resize(raw_.size());
        // A whole-row memcpy needs identical raw values, no mask, pixels of at least a byte and
        // consecutive source columns. Sub-byte formats and stretched columns take CopyRow.
        const bool rowCopy = sameLayout_ && !transparency_.Any() && destBits_ >= 8 && columns.Contiguous();
        for (std::size_t i = 0; i < rows.sources.size(); ++i) {
            std::uint8_t* to = dest_.ScanLine(rows.first + static_cast<int>(i));
            const std::uint8_t* from = source_.ScanLine(rows.sources[i]);
            if (rowCopy) {
                const int bytes = PixelBytes(destBits_);
                std::memcpy(to + columns.first * bytes, from + columns.sources.front() * bytes,
                            static_cast<std::size_t>(count) * static_cast<std::size_t>(bytes));
            } else {
                CopyRow(to, from, columns);
            }
        }
    }

private:
    void CopyRow(std::uint8_t* to, const std::uint8_t* from, const AxisMapping& columns) {
        const int count = static_cast<int>(raw_.size());
        ReadRawPixels(from, sourceBits_, columns.sources.data(), count, raw_.data());
        if (!colors_.empty())
            for (int i = 0; i < count; ++i) colors_[i] = toColor_(raw_[i]);
        // Marking runs before raw_ is overwritten with destination values below, because an index
        // match compares the source's own raw pixels.
        if (transparency_.Any()) transparency_.Mark(raw_.data(), colors_, keep_);
        if (!sameLayout_)
            for (int i = 0; i < count; ++i) raw_[i] = toPixel_(colors_[i]);
        WriteRawPixels(to, destBits_, columns.first, count, raw_.data(), keep_.empty() ? nullptr : keep_.data());
    }

    TBitmap& dest_;
    const TBitmap& source_;
    int destBits_;
    int sourceBits_;
    bool sameLayout_;
    TPixelToColor toColor_;
    TColorToPixel toPixel_;
    TransparentPixels transparency_;
    std::vector<std::uint32_t> raw_;
    std::vector<TColor> colors_;
    std::vector<std::uint8_t> keep_;
};

// Copies with pixel replication; a source that is the destination itself is read from a copy.
void CopyMapped(TBitmap& dest, Span destX, Span destY, const TBitmap& source, const TRect& sourceRect,
                bool transparent) {
    if (dest.Empty() || source.Empty()) return;
    // Copying overlapping areas within one bitmap would read pixels already overwritten, so the
    // source is snapshotted first.
    if (&dest == &source) {
        TBitmap copy;
        copy.Assign(&source);
        CopyMapped(dest, destX, destY, copy, sourceRect, transparent);
        return;
    }
    const AxisMapping columns = MapAxis(destX, dest.Width(), HorizontalSpan(sourceRect), source.Width());
    const AxisMapping rows = MapAxis(destY, dest.Height(), VerticalSpan(sourceRect), source.Height());
    // Nothing falls inside both bitmaps, so nothing is written and Changed() is not called.
    if (columns.sources.empty() || rows.sources.empty()) return;
    PixelCopy(dest, source, transparent).Run(columns, rows);
    dest.Changed();
}

TRect WholeOf(const TBitmap& bitmap) { return {0, 0, bitmap.Width(), bitmap.Height()}; }

}  // namespace

void TCanvas::CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect) {
    CopyMapped(bitmap_, HorizontalSpan(dest), VerticalSpan(dest), source, sourceRect, false);
}

void TCanvas::Draw(int x, int y, const TBitmap& source) {
    // The whole source maps one-to-one from (x, y), and transparency follows the source's own
    // flag; CopyRect never draws transparently.
    CopyMapped(bitmap_, {x, source.Width()}, {y, source.Height()}, source, WholeOf(source), source.Transparent());
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& source) {
    // The whole source is stretched or shrunk by replication to fill dest.
    CopyMapped(bitmap_, HorizontalSpan(dest), VerticalSpan(dest), source, WholeOf(source), source.Transparent());
}

void TCanvas::FillRect(const TRect& rect) {
    if (bitmap_.Empty()) return;
    // A brush colour that cannot be resolved fills nothing; otherwise one raw value is computed
    // once and written across each clipped row.
    const std::optional<TColor> color = ResolveColor(BrushColor, bitmap_.Palette());
    const std::int64_t left = std::max<std::int64_t>(rect.Left, 0);
    const std::int64_t right = std::min<std::int64_t>(rect.Right, bitmap_.Width());
    const std::int64_t top = std::max<std::int64_t>(rect.Top, 0);
    const std::int64_t bottom = std::min<std::int64_t>(rect.Bottom, bitmap_.Height());
    if (!color || left >= right || top >= bottom) return;
    const int bitCount = StoredBitCount(bitmap_.PixelFormat());
    const std::vector<std::uint32_t> raw(static_cast<std::size_t>(right - left),
                                         ColorToRawPixel(bitCount, bitmap_.Palette(), *color));
    for (auto y = static_cast<int>(top); y < bottom; ++y)
        WriteRawPixels(bitmap_.ScanLine(y), bitCount, static_cast<int>(left), static_cast<int>(raw.size()), raw.data(),
                       nullptr);
    bitmap_.Changed();
}

TColor TCanvas::Pixel(int x, int y) const {
    // Coordinates outside the bitmap return clNone rather than raising.
    if (x < 0 || y < 0 || x >= bitmap_.Width() || y >= bitmap_.Height()) return clNone;
    const int bitCount = StoredBitCount(bitmap_.PixelFormat());
    std::uint32_t raw = 0;
    ReadRawPixels(bitmap_.ScanLine(y), bitCount, &x, 1, &raw);
    // The stored value is turned back into an RGB colour through the bitmap's palette, not into a
    // palette index.
    return TPixelToColor(bitCount, bitmap_.Palette())(raw);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    if (x < 0 || y < 0 || x >= bitmap_.Width() || y >= bitmap_.Height()) return;
    const std::optional<TColor> rgb = ResolveColor(color, bitmap_.Palette());
    // clNone or an index past the palette leaves the pixel and the bitmap unchanged.
    if (!rgb) return;
    const int bitCount = StoredBitCount(bitmap_.PixelFormat());
    const std::uint32_t raw = ColorToRawPixel(bitCount, bitmap_.Palette(), *rgb);
    WriteRawPixels(bitmap_.ScanLine(y), bitCount, x, 1, &raw, nullptr);
    bitmap_.Changed();
}

}  // namespace norvaldi
