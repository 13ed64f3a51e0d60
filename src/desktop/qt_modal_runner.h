#pragma once

#include "desktop/modal_runner.h"

namespace norvaldi {

class TApplication;

// The modal runner of a person at the screen: Qt's file dialog and message box.
class TQtModalRunner : public TModalRunner {
public:
    explicit TQtModalRunner(const TApplication& application) : application_(application) {}

    std::optional<std::vector<std::string>> RunFileDialog(const TFileDialogRequest& request) override;
    int RunMessageBox(const TMessageBoxRequest& request) override;
    void ReportException(const std::string& message) override;

private:
    const TApplication& application_;
};

}  // namespace norvaldi
