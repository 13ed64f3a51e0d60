#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "desktop/application.h"
#include "icontool/icon_tool_window.h"
#include "png/image.h"
#include "support/application_environment.h"
#include "support/pattern_sheets.h"
#include "support/scripted_modals.h"
#include "support/temp_dir.h"

namespace norvaldi::testing {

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
