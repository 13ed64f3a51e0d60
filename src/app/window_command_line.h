#pragma once

#include <string>
#include <vector>

namespace norvaldi {

// What the window program's command line asks for. It is read before the Qt application
// exists, so that --help, --version and a wrong command line need no display.
struct TWindowCommandLine {
    enum class TAction { Run, ShowHelp, ShowVersion, Refuse };

    TAction Action = TAction::Run;
    // The program name and the Qt options given (-platform NAME, -style NAME and the like),
    // for the Qt application and for nothing else.
    std::vector<std::string> QtArguments;
    // Every other argument, and every argument after "--", as the system passed its bytes.
    std::vector<std::string> Files;
    // Why the command line was refused.
    std::string Error;
};

TWindowCommandLine ReadWindowCommandLine(int argc, const char* const* argv);

// What --help prints.
std::string WindowHelpText();

}  // namespace norvaldi
