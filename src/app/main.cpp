#include "app/main_window.h"
#include "desktop/application.h"
#include "desktop/handler_guard.h"
#include "icontool/icon_tool_window.h"

int main(int argc, char** argv) {
    using namespace norvaldi;
    TApplication application;
    // Whatever escapes start-up or the message loop is reported; the program ends normally.
    RunHandler([&] {
        Application->Initialize(argc, argv);
        Application->SetTitle("norvaldi");
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->Run();
    });
    return 0;
}
