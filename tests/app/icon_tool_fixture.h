#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "desktop/application.h"
#include "icontool/icon_tool_window.h"
#include "png/zyl_png.h"
#include "support/application_environment.h"
#include "support/scripted_modals.h"
#include "support/temp_dir.h"

namespace norvaldi::testing {

// A colour that tells the pixel (x, y) of a sheet apart from its neighbours.
inline TColor SheetColor(int x, int y) {
    return RGB(static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ y));
}

inline void FillWithPattern(TBitmap& bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) bitmap.Canvas().SetPixel(x, y, SheetColor(x, y));
}

inline void SavePng(TBitmap& bitmap, const std::string& fileName, std::int32_t transColor = -1) {
    TZYLPNG png;
    png.SetImage(&bitmap);
    png.SetTransColor(transColor);
    png.SaveToFile(fileName);
}

// A 24-bit sheet whose every pixel has its own colour.
inline std::string WriteRgbSheet(const TempDir& dir, const std::string& name, int width = 162, int height = 248) {
    TBitmap sheet;
    sheet.SetPixelFormat(pf24bit);
    sheet.SetSize(width, height);
    FillWithPattern(sheet);
    SavePng(sheet, dir.File(name));
    return dir.File(name);
}

inline TColor PixelOf(const TBitmap& bitmap, int x, int y) { return const_cast<TBitmap&>(bitmap).Canvas().Pixel(x, y); }

// The program's windows created afresh for every test, in Japanese, with the dialogs and
// message boxes answered from a script and a folder of its own.
class IconToolFixture : public ::testing::Test {
protected:
    void SetUp() override { StartWith({}); }
    void TearDown() override { Application->DestroyForms(); }

    static void StartWith(std::vector<std::string> arguments) {
        Application->DestroyForms();
        Application->SetArguments(std::move(arguments));
        CreateForms();
    }

    LanguageScope japanese{Language::Japanese};
    ScriptedModals modals;
    TempDir dir;
};

}  // namespace norvaldi::testing
