#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace norvaldi::testing {

// Runs a built program in a child process, as a user would.

struct ProgramRun {
    int status;
    std::string out;
    std::string err;
    // The most memory the child held resident at once, in KiB; it counts from the fork, so the
    // test process's own resident pages (small) are a floor under it.
    long peakResidentKiB = 0;
};

struct ProgramSetup {
    std::function<void()> inChild{};                               // runs in the child before the program starts
    int errorFd = -1;                                              // standard error goes here instead of being caught
    std::vector<std::string> removedVariables{};                   // environment variables the program does not get
    std::vector<std::pair<std::string, std::string>> variables{};  // set for the program, name and value
    std::optional<Bytes> input{};  // standard input, through a pipe; none: this process's own
};

// This process's environment without the removed variables and with the set ones, ready for
// execve. The strings stay owned by environ and by settings.
inline std::vector<char*> ChildEnvironment(const ProgramSetup& setup, std::vector<std::string>& settings) {
    std::vector<std::string> removed = setup.removedVariables;
    for (const auto& [name, value] : setup.variables) {
        removed.push_back(name);
        settings.push_back(name + "=" + value);
    }
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view variable(*entry);
        std::string_view name = variable.substr(0, variable.find('='));
        if (std::find(removed.begin(), removed.end(), name) == removed.end()) environment.push_back(*entry);
    }
    for (std::string& setting : settings) environment.push_back(setting.data());
    environment.push_back(nullptr);
    return environment;
}

// A copy of a built program in a fresh folder that every user may enter, for a test that runs
// it as the unprivileged user: the build folder may lie where only its owner can go (a private
// home, a clone under a 0700 folder).
class ProgramCopyForAnyUser {
public:
    explicit ProgramCopyForAnyUser(const std::string& program)
        : path_(folder_.File(std::filesystem::path(program).filename().string())) {
        using std::filesystem::perms;
        const perms anyoneMayRun =
            perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec;
        std::filesystem::permissions(folder_.path(), anyoneMayRun);
        std::filesystem::copy_file(program, path_);
        std::filesystem::permissions(path_, anyoneMayRun);
    }

    const char* path() const { return path_.c_str(); }

private:
    TempDir folder_;
    std::string path_;
};

// A pipe that already holds all of bytes, its writing end closed: a reader sees them and then
// the end, as from a program that wrote them. Gives the reading end, or -1 when the bytes do not
// fit into a pipe here.
inline int PipeHolding(const Bytes& bytes) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    const bool fits = ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(bytes.size())) >= static_cast<int>(bytes.size());
    const bool written =
        fits && (bytes.empty() || ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    if (written) return ends[0];
    ::close(ends[0]);
    return -1;
}

// Runs the program with the arguments and catches what it prints.
inline ProgramRun RunProgram(const char* program, const std::vector<std::string>& arguments,
                             const ProgramSetup& setup = {}) {
    TempDir outputs;
    std::string outFile = outputs.File("out");
    std::string errFile = outputs.File("err");
    // Built before the fork: the child of a threaded process should only exec.
    std::vector<std::string> settings;
    std::vector<char*> environment = ChildEnvironment(setup, settings);
    const int inputFd = setup.input ? PipeHolding(*setup.input) : -1;
    if (setup.input && inputFd < 0) return {-1, "", "the input does not fit into a pipe"};
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), STDOUT_FILENO);
        ::dup2(setup.errorFd >= 0 ? setup.errorFd : ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666),
               STDERR_FILENO);
        if (inputFd >= 0) ::dup2(inputFd, STDIN_FILENO);
        if (setup.inChild) setup.inChild();
        ::execve(program, argv.data(), environment.data());
        ::_exit(127);
    }
    if (inputFd >= 0) ::close(inputFd);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    Bytes out = ReadBytes(outFile);
    Bytes err = ReadBytes(errFile);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), std::string(out.begin(), out.end()),
            std::string(err.begin(), err.end()), usage.ru_maxrss};
}

}  // namespace norvaldi::testing
