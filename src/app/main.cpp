#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QIcon>

#include "app/main_window.h"
#include "app/window_command_line.h"
#include "desktop/application.h"
#include "desktop/handler_guard.h"
#include "icontool/icon_tool_window.h"
#include "png/image.h"

namespace {

constexpr int kExitUsage = 2;  // the command line was wrong; no window was shown

// argv for the Qt application: it may take options out of it, so it is a copy of its own,
// and it lives as long as the application.
class TQtArguments {
public:
    explicit TQtArguments(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
        for (std::string& argument : arguments_) pointers_.push_back(argument.data());
        pointers_.push_back(nullptr);
        count_ = static_cast<int>(arguments_.size());
    }
    int& Count() { return count_; }
    char** Values() { return pointers_.data(); }

private:
    std::vector<std::string> arguments_;
    std::vector<char*> pointers_;
    int count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace norvaldi;
    // Read before the Qt application exists: creating it needs a display, answering the
    // command line does not.
    const TWindowCommandLine commandLine = ReadWindowCommandLine(argc, argv);
    switch (commandLine.Action) {
        case TWindowCommandLine::TAction::ShowHelp: std::cout << WindowHelpText(); return 0;
        case TWindowCommandLine::TAction::ShowVersion:
            std::cout << "norvaldi " NORVALDI_VERSION "\n" NORVALDI_LICENSE "\n";
            return 0;
        case TWindowCommandLine::TAction::Refuse:
            std::cerr << "norvaldi: " << commandLine.Error << "\nRun \"norvaldi --help\" for the options.\n";
            return kExitUsage;
        case TWindowCommandLine::TAction::Run: break;
    }
    TQtArguments qtArguments(commandLine.QtArguments);
    TApplication application;
    // Pictures of every kind load PNG files through the codec while the program runs.
    TZYLPNGRegistration pngFormat;
    // Whatever escapes start-up or the message loop is reported; the program ends normally.
    RunHandler([&] {
        Application->Initialize(qtArguments.Count(), qtArguments.Values());
        Application->SetArguments(commandLine.Files);
        Application->SetTitle("norvaldi");
        // The installed icon theme holds the program's icon; elsewhere Qt's default stays.
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("norvaldi")));
        CreateForms();
        Application->Run();
    });
    return 0;
}
