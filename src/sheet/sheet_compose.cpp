/*
 * Creates blank 24-bit sheets and converts sheets to 8-bit palette form. ToPaletteSheet reads
 * pixels as 24-bit rows and collects the distinct colours in a TColourTable, the leading ones
 * first. When the colours number 256 or fewer, it builds a palette from the table in that same
 * order and writes each pixel as its table index.
 */
#include "sheet/sheet_compose.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/palette.h"

namespace norvaldi {

namespace {

constexpr std::size_t kPaletteEntries = 256;

TRect WholeOf(const TBitmap& bitmap) { return TRect{0, 0, bitmap.Width(), bitmap.Height()}; }

// Pixel x of a 24-bit row (B, G, R).
TColor RgbPixel(const std::uint8_t* row, int x) {
    const std::uint8_t* pixel = row + 3 * x;
    // The row bytes run blue, green, red, so they are reversed into the RGB order.
    return RGB(pixel[2], pixel[1], pixel[0]);
}

// The colours in order of first appearance, each with its palette index.
class TColourTable {
public:
    void Add(TColor colour) {
        // try_emplace inserts only an unseen colour, so a duplicate keeps its first index and is
        // not appended twice.
        if (indices_.try_emplace(colour, colours_.size()).second) colours_.push_back(colour);
    }
    std::size_t Count() const { return colours_.size(); }
    // at throws for a colour never added; each pixel's colour was added while counting, so the
    // writing loop finds every one.
    std::uint8_t IndexOf(TColor colour) const { return static_cast<std::uint8_t>(indices_.at(colour)); }

    HPALETTE CreatePaletteOfColours() const {
        std::vector<TPaletteEntry> entries;
        for (const TColor colour : colours_) {
            entries.push_back(TPaletteEntry{GetRValue(colour), GetGValue(colour), GetBValue(colour), 0});
        }
        return CreatePalette(entries.data(), static_cast<int>(entries.size()));
    }

private:
    std::vector<TColor> colours_;
    std::unordered_map<TColor, std::size_t> indices_;
};

}  // namespace

std::unique_ptr<TBitmap> BlankSheet(int width, int height, TColor background) {
    auto sheet = std::make_unique<TBitmap>();
    sheet->SetPixelFormat(pf24bit);
    sheet->SetSize(width, height);
    sheet->Canvas().BrushColor = background;
    sheet->Canvas().FillRect(WholeOf(*sheet));
    return sheet;
}

TPaletteSheet ToPaletteSheet(const TBitmap& sheet, std::span<const TColor> leading) {
    // The pixels are read as 24-bit rows; a sheet of another format is read through a copy.
    TBitmap converted;
    const bool rgb = sheet.PixelFormat() == pf24bit || sheet.PixelFormat() == pfDevice;
    if (!rgb) {
        converted.Assign(&sheet);
        converted.SetPixelFormat(pf24bit);
    }
    const TBitmap& source = rgb ? sheet : converted;
    TColourTable table;
    for (const TColor colour : leading) table.Add(colour);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) table.Add(RgbPixel(source.ScanLine(y), x));
    TPaletteSheet result{table.Count(), nullptr};
    // With more than 256 colours the count is still reported but sheet stays null.
    if (table.Count() > kPaletteEntries) return result;
    result.sheet = std::make_unique<TBitmap>();
    result.sheet->SetPixelFormat(pf8bit);
    result.sheet->SetPalette(table.CreatePaletteOfColours());
    result.sheet->SetSize(source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y) {
        const std::uint8_t* from = source.ScanLine(y);
        std::uint8_t* to = result.sheet->ScanLine(y);
        // Indices fit a byte because the table holds at most 256 colours at this point.
        for (int x = 0; x < source.Width(); ++x) to[x] = table.IndexOf(RgbPixel(from, x));
    }
    result.sheet->Changed();
    return result;
}

}  // namespace norvaldi
