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

inline ::testing::Environment* const kApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace norvaldi::testing
