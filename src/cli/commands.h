#pragma once

#include <span>

#include "cli/usage.h"

namespace norvaldi::cli {

// A command of the program: its help and what runs it with the arguments after its name.
struct Command {
    const CommandHelp& help;
    int (*run)(Arguments arguments);
};

// Every command, in the order the usage lists them.
std::span<const Command> Commands();

}  // namespace norvaldi::cli
