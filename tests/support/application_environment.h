#pragma once

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "desktop/application.h"

namespace norvaldi::testing {

// One application object, with its Qt application, for a whole window test program: Qt wants
// a single one per process. Runs on Qt's offscreen platform unless the caller chose another.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        application_ = std::make_unique<TApplication>();
        application_->Initialize(argc_, argv_);
        application_->SetTitle("norvaldi");
    }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char programName_[16] = "window-test";
    char* argv_[2] = {programName_, nullptr};
    std::unique_ptr<TApplication> application_;
};

// Speaks language while it lives and then the language spoken before. Window tests choose
// their language themselves, whatever the locale of the machine that runs them; windows
// created while it lives speak it.
class LanguageScope {
public:
    explicit LanguageScope(Language language) : previous_(Application->CurrentLanguage()) {
        Application->SetLanguage(language);
    }
    ~LanguageScope() { Application->SetLanguage(previous_); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    Language previous_;
};

inline ::testing::Environment* const kApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace norvaldi::testing
