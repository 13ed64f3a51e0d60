/*
 * Tests the file dialog wrappers without a real window. ParseFilter splits a filter string into
 * descriptions and their patterns. Execute on a save or open dialog hands its settings to the
 * scripted modals, which record each request and answer with whatever the test queued before the
 * call, either chosen files or a cancel.
 */
#include "desktop/file_dialog.h"

#include <gtest/gtest.h>

#include "support/application_environment.h"
#include "support/scripted_modals.h"

namespace norvaldi {
namespace {

TEST(ParseFilter, SplitsPairsAndTheirPatterns) {
    struct Case {
        std::string filter;
        std::vector<std::pair<std::string, std::vector<std::string>>> pairs;
    };
    // Descriptions and patterns alternate around '|', and ';' separates the patterns of one
    // description. As the last two cases show, a description with no pattern after it yields no
    // pair.
    const Case cases[] = {
        {"PNGファイル(*.png)|*.png|すべてのファイル(*.*)|*.*",
         {{"PNGファイル(*.png)", {"*.png"}}, {"すべてのファイル(*.*)", {"*.*"}}}},
        {"Pictures|*.png;*.bmp", {{"Pictures", {"*.png", "*.bmp"}}}},
        {"", {}},
        {"A description alone", {}},
        {"Icons|*.sli|Dangling", {{"Icons", {"*.sli"}}}},
    };
    for (const Case& c : cases) {
        std::vector<TFileFilter> filters = ParseFilter(c.filter);
        ASSERT_EQ(filters.size(), c.pairs.size()) << c.filter;
        for (std::size_t i = 0; i < filters.size(); ++i) {
            EXPECT_EQ(filters[i].description, c.pairs[i].first) << c.filter;
            EXPECT_EQ(filters[i].patterns, c.pairs[i].second) << c.filter;
        }
    }
}

TEST(FileDialog, ExecuteAsksWithTheDialogsSettingsAndKeepsTheChoice) {
    testing::ScriptedModals modals;
    TSaveDialog dialog;
    dialog.Title = "保存";
    dialog.Filter = "PNG|*.png";
    dialog.FilterIndex = 1;
    dialog.InitialDir = "/sheets";
    dialog.FileName = "*.png";
    dialog.DefaultExt = "png";
    dialog.Options = ofOverwritePrompt | ofPathMustExist;
    // The chosen file is queued before Execute, so the request already has an answer waiting when
    // it is made.
    modals.ChooseFiles({"/sheets/icon.png"});

    EXPECT_TRUE(dialog.Execute());

    ASSERT_EQ(modals.fileDialogs.size(), 1u);
    const TFileDialogRequest& asked = modals.fileDialogs[0];
    EXPECT_EQ(asked.kind, TFileDialogKind::Save);
    EXPECT_EQ(asked.title, "保存");
    EXPECT_EQ(asked.filter, "PNG|*.png");
    EXPECT_EQ(asked.initialDir, "/sheets");
    EXPECT_EQ(asked.fileName, "*.png");
    EXPECT_EQ(asked.defaultExt, "png");
    EXPECT_EQ(asked.options, ofOverwritePrompt | ofPathMustExist);
    // On acceptance the chosen file replaces the wildcard FileName held before, and Files holds
    // the whole choice.
    EXPECT_EQ(dialog.FileName, "/sheets/icon.png");
    EXPECT_EQ(dialog.Files, (std::vector<std::string>{"/sheets/icon.png"}));
}

TEST(FileDialog, CancelLeavesTheNamesAsTheyWere) {
    testing::ScriptedModals modals;
    TOpenDialog dialog;
    dialog.FileName = "*.png";
    dialog.Files = {"/earlier.png"};
    // With a cancel queued, Execute returns false and touches neither FileName nor Files.
    modals.CancelFileDialog();

    EXPECT_FALSE(dialog.Execute());

    EXPECT_EQ(dialog.FileName, "*.png");
    EXPECT_EQ(dialog.Files, (std::vector<std::string>{"/earlier.png"}));
}

}  // namespace
}  // namespace norvaldi
