#pragma once

#include <optional>
#include <string>
#include <vector>

namespace norvaldi {

// Message box flags and answers, or-ed as the program passes them: one button set, one icon.
enum : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_BUTTONMASK = 0x0F,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// File dialog options, or-ed together.
enum : unsigned {
    ofHideReadOnly = 1u << 0,      // no "open read-only" box (Qt never shows one)
    ofAllowMultiSelect = 1u << 1,  // several files may be chosen
    ofPathMustExist = 1u << 2,     // the folder must exist
    ofFileMustExist = 1u << 3,     // the file must exist
    ofNoReadOnlyReturn = 1u << 4,  // refuse files (or their folders) that may not be written
    ofEnableSizing = 1u << 5,      // the dialog can be resized
    ofOverwritePrompt = 1u << 6,   // ask before a save replaces an existing file
};

enum class TFileDialogKind { Open, Save };

// What a file dialog is asked to show.
struct TFileDialogRequest {
    TFileDialogKind kind = TFileDialogKind::Open;
    std::string title;
    std::string filter;   // "description|pattern|description|pattern"
    int filterIndex = 1;  // 1-based, as the filter's pairs are counted
    std::string initialDir;
    std::string fileName;
    std::string defaultExt;
    unsigned options = 0;
};

struct TMessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned flags = MB_OK;
};

// Runs whatever waits modally for the user: file dialogs, message boxes and the exception
// report. The application holds one; window tests install one that answers from a script and
// records what was asked, so a handler runs exactly as it would for a person.
class TModalRunner {
public:
    virtual ~TModalRunner() = default;

    // The chosen paths in the dialog's order, or nothing when the user cancelled.
    virtual std::optional<std::vector<std::string>> RunFileDialog(const TFileDialogRequest& request) = 0;
    // One of the ID answers.
    virtual int RunMessageBox(const TMessageBoxRequest& request) = 0;
    // Shows an exception's message that no handler caught.
    virtual void ReportException(const std::string& message) = 0;
};

}  // namespace norvaldi
