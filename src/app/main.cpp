#include <iostream>
#include <string_view>

#include <QApplication>
#include <QIcon>

#include "app/main_window.h"
#include "desktop/application.h"
#include "desktop/handler_guard.h"
#include "icontool/icon_tool_window.h"
#include "png/zyl_png.h"

namespace {

// Answered before the Qt application exists: creating it needs a display, printing the
// version does not.
bool AsksForVersion(int argc, char** argv) { return argc >= 2 && std::string_view(argv[1]) == "--version"; }

}  // namespace

int main(int argc, char** argv) {
    using namespace norvaldi;
    if (AsksForVersion(argc, argv)) {
        std::cout << "norvaldi " NORVALDI_VERSION "\n";
        return 0;
    }
    TApplication application;
    // Pictures of every kind load PNG files through the codec while the program runs.
    TZYLPNGRegistration pngFormat;
    // Whatever escapes start-up or the message loop is reported; the program ends normally.
    RunHandler([&] {
        Application->Initialize(argc, argv);
        Application->SetTitle("norvaldi");
        // The installed icon theme holds the program's icon; elsewhere Qt's default stays.
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("norvaldi")));
        CreateForms();
        Application->Run();
    });
    return 0;
}
