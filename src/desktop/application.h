#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/modal_runner.h"
#include "platform/user_language.h"

class QApplication;
class QObject;
class QTranslator;
class QWidget;

namespace norvaldi {

// The application object: the Qt application, the windows it owns, the message loop, and
// the modal parts (message boxes, the exception report) that every window shares.
class TApplication {
public:
    TApplication();  // becomes Application
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Creates the Qt application and speaks the user's language. argc and argv must outlive
    // the application object; they hold Qt's own options only (the files come through
    // SetArguments).
    void Initialize(int& argc, char** argv);

    // Shows the program's texts, and Qt's own, in language: the system's Japanese texts, or the
    // English ones the program is written in. Windows created afterwards speak it.
    void SetLanguage(Language language);
    Language CurrentLanguage() const { return language_; }

    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    // The files named on the command line, as the system passed their bytes.
    const std::vector<std::string>& Arguments() const { return arguments_; }
    void SetArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }

    // Creates a window owned by the application and points reference at it (and back at
    // nothing when the window is destroyed). The first window created is the main window:
    // closing it ends the message loop, whatever other windows are shown.
    template <class TForm>
    void CreateForm(TForm*& reference) {
        auto form = std::make_unique<TForm>();
        reference = form.get();
        AddForm(std::move(form), [&reference] { reference = nullptr; });
    }
    QWidget* MainForm() const { return mainForm_; }
    // Destroys every window, the last created first; the application is then as before its
    // first CreateForm.
    void DestroyForms();

    // Shows the main window and runs the message loop until the main window is closed.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles every pending message; handlers run nested inside the caller.
    void ProcessMessages();

    // The standard report of an exception that no handler caught: a message box with its
    // message, captioned with the title.
    void ShowException(const std::exception& exception);
    // Shows a message box with the MB_ buttons and icon of flags; returns the ID answer.
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

    TModalRunner& ModalRunner() { return *modalRunner_; }
    // Installs runner (not owned; nullptr puts back the one that shows Qt dialogs) and
    // returns the one it replaces.
    TModalRunner* SetModalRunner(TModalRunner* runner);

private:
    struct OwnedForm {
        std::unique_ptr<QWidget> form;
        std::function<void()> forget;
    };

    void AddForm(std::unique_ptr<QWidget> form, std::function<void()> forget);

    std::unique_ptr<QApplication> qtApplication_;
    std::vector<std::unique_ptr<QTranslator>> translators_;
    Language language_ = Language::English;
    std::unique_ptr<TModalRunner> qtModalRunner_;
    std::unique_ptr<QObject> mainFormCloseWatch_;
    TModalRunner* modalRunner_;  // not owned
    std::vector<OwnedForm> forms_;
    QWidget* mainForm_ = nullptr;  // one of forms_
    std::string title_;
    std::vector<std::string> arguments_;
    bool terminated_ = false;
};

extern TApplication* Application;

}  // namespace norvaldi
