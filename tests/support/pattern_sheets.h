#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "png/image.h"
#include "support/sli_files.h"
#include "support/temp_dir.h"

namespace norvaldi::testing {

// A colour of its own for every pixel of a sheet up to 1024 x 512 (the largest handset sheet is
// 519 x 371): red and green are the low bytes of x and y, blue their high bits above 128. So a
// pixel of a preview tells which sheet pixel it shows, and the pattern never holds white, black or
// a grey.
inline TColor SheetColor(int x, int y) {
    return RGB(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
               static_cast<std::uint8_t>(128 + (x >> 8) + 4 * (y >> 8)));
}

inline void FillWithPattern(TBitmap& bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) bitmap.Canvas().SetPixel(x, y, SheetColor(x, y));
}

// A 24-bit sheet of the size filled with the pattern.
inline void MakePatternSheet(TBitmap& sheet, int width, int height) {
    sheet.SetPixelFormat(pf24bit);
    sheet.SetSize(width, height);
    FillWithPattern(sheet);
}

inline void SavePng(TBitmap& bitmap, const std::string& fileName, std::int32_t transColor = -1) {
    TZYLPNG png;
    png.SetImage(&bitmap);
    png.SetTransColor(transColor);
    png.SaveToFile(fileName);
}

// The pattern sheet saved as a PNG file in the folder; its path. 162 x 248 is an A3012CA sheet.
inline std::string WritePatternSheet(const TempDir& dir, const std::string& name, int width = 162, int height = 248) {
    TBitmap sheet;
    MakePatternSheet(sheet, width, height);
    SavePng(sheet, dir.File(name));
    return dir.File(name);
}

// The pattern sheet packed byte by byte into an .sli file titled "icons", with the arrangement
// bytes an A5503SA sheet of that size is stored with (one icon 1 0, a cross 2 2, a grid 2 1); its path.
inline std::string WritePatternSli(const TempDir& dir, const std::string& name, int width, int height) {
    const Bytes png = ReadBytes(WritePatternSheet(dir, name + ".png", width, height));
    const bool oneIcon = width == 320 && height == 86;
    const bool cross = width == 480 && height == 172;
    WriteBytes(dir.File(name), SliFile("icons", oneIcon ? 1 : 2, oneIcon ? 0 : cross ? 2 : 1, png));
    return dir.File(name);
}

}  // namespace norvaldi::testing
