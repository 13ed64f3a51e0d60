#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/application.h"
#include "desktop/modal_runner.h"

namespace norvaldi::testing {

// Answers the application's file dialogs and message boxes from a script and records what
// each asked, so that a test clicks and the handler runs as it would for a person. While it
// lives it replaces the Qt dialogs. A dialog without a scripted answer fails the test and is
// cancelled instead of waiting; an answer left unasked, or an exception report the test did
// not take, fails it too.
class ScriptedModals : public TModalRunner {
public:
    ScriptedModals() : previous_(Application->SetModalRunner(this)) {}
    ~ScriptedModals() override {
        Application->SetModalRunner(previous_);
        EXPECT_TRUE(fileAnswers_.empty()) << fileAnswers_.size() << " file dialog answer(s) never asked for";
        EXPECT_TRUE(messageBoxAnswers_.empty())
            << messageBoxAnswers_.size() << " message box answer(s) never asked for";
        for (const std::string& message : exceptionReports_)
            ADD_FAILURE() << "unexpected exception report: " << message;
    }
    ScriptedModals(const ScriptedModals&) = delete;
    ScriptedModals& operator=(const ScriptedModals&) = delete;

    void ChooseFiles(std::vector<std::string> files) { fileAnswers_.push_back({false, std::move(files)}); }
    void CancelFileDialog() { fileAnswers_.push_back({true, {}}); }
    void AnswerMessageBox(int answer) { messageBoxAnswers_.push_back(answer); }
    // The messages of the exception reports so far; the test has seen them.
    std::vector<std::string> TakeExceptionReports() { return std::exchange(exceptionReports_, {}); }

    std::vector<TFileDialogRequest> fileDialogs;  // every file dialog asked, in order
    std::vector<TMessageBoxRequest> messageBoxes;

    std::optional<std::vector<std::string>> RunFileDialog(const TFileDialogRequest& request) override {
        fileDialogs.push_back(request);
        if (fileAnswers_.empty()) {
            ADD_FAILURE() << "file dialog \"" << request.title << "\" shown without a scripted answer";
            return std::nullopt;
        }
        FileAnswer answer = std::move(fileAnswers_.front());
        fileAnswers_.pop_front();
        if (answer.cancelled) return std::nullopt;
        return std::move(answer.files);
    }

    int RunMessageBox(const TMessageBoxRequest& request) override {
        messageBoxes.push_back(request);
        if (messageBoxAnswers_.empty()) {
            ADD_FAILURE() << "message box \"" << request.text << "\" shown without a scripted answer";
            return IDCANCEL;
        }
        int answer = messageBoxAnswers_.front();
        messageBoxAnswers_.pop_front();
        return answer;
    }

    void ReportException(const std::string& message) override { exceptionReports_.push_back(message); }

private:
    struct FileAnswer {
        bool cancelled;
        std::vector<std::string> files;
    };

    TModalRunner* previous_;
    std::deque<FileAnswer> fileAnswers_;
    std::deque<int> messageBoxAnswers_;
    std::vector<std::string> exceptionReports_;
};

}  // namespace norvaldi::testing
