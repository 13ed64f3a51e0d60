#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace norvaldi::testing {

// Runs the built program (NORVALDI_CLI) in a child process, as a user would.

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

struct CliSetup {
    std::function<void()> inChild;  // runs in the child before the program starts
    int errorFd = -1;               // standard error goes here instead of being caught
};

// Runs the program with the arguments and catches what it prints.
inline CliRun RunCli(const std::vector<std::string>& arguments, const CliSetup& setup = {}) {
    TempDir outputs;
    std::string outFile = outputs.File("out");
    std::string errFile = outputs.File("err");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), STDOUT_FILENO);
        ::dup2(setup.errorFd >= 0 ? setup.errorFd : ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666),
               STDERR_FILENO);
        if (setup.inChild) setup.inChild();
        std::vector<char*> argv{const_cast<char*>(NORVALDI_CLI)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(NORVALDI_CLI, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Bytes out = ReadBytes(outFile);
    Bytes err = ReadBytes(errFile);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), std::string(out.begin(), out.end()),
            std::string(err.begin(), err.end())};
}

}  // namespace norvaldi::testing
