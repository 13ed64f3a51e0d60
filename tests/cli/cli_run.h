#pragma once

#include <string>
#include <vector>

#include "support/program_run.h"

namespace norvaldi::testing {

// Runs the built norvaldi-cli (NORVALDI_CLI) in a child process, as a user would.

using CliRun = ProgramRun;
using CliSetup = ProgramSetup;

inline CliRun RunCli(const std::vector<std::string>& arguments, const CliSetup& setup = {}) {
    return RunProgram(NORVALDI_CLI, arguments, setup);
}

}  // namespace norvaldi::testing
