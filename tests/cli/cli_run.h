#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/user_language.h"
#include "support/program_run.h"

namespace norvaldi::testing {

// Runs the built norvaldi-cli (NORVALDI_CLI) in a child process, as a user would.

using CliRun = ProgramRun;
using CliSetup = ProgramSetup;

// The locale variables that make the program speak a language, whatever the test's own
// environment holds: every variable that could decide it is set.
inline std::vector<std::pair<std::string, std::string>> LocaleVariables(Language language) {
    const std::string locale = language == Language::Japanese ? "ja_JP.UTF-8" : "C";
    return {{"LANGUAGE", locale}, {"LC_ALL", locale}, {"LC_MESSAGES", locale}, {"LANG", locale}};
}

// A program run under a locale of the language: it speaks it, whatever the test's own locale.
inline CliSetup InLanguage(Language language, CliSetup setup = {}) {
    setup.variables = LocaleVariables(language);
    return setup;
}

// Without a language chosen the program runs in English, so that what a test reads does not
// hang on the locale of whoever runs it.
inline CliRun RunCli(const std::vector<std::string>& arguments, const CliSetup& setup = {}) {
    if (!setup.variables.empty()) return RunProgram(NORVALDI_CLI, arguments, setup);
    return RunProgram(NORVALDI_CLI, arguments, InLanguage(Language::English, setup));
}

}  // namespace norvaldi::testing
