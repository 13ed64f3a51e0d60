#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace norvaldi::testing {

// Runs body in a forked child and returns its exit status (or 128 + signal), so a test can
// change the child's user or limits without touching its own process.
inline int RunInChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In a child: becomes the unprivileged user "nobody" when running as root, since root is not
// stopped by file modes. Returns false when that is not possible.
inline bool BecomeUnprivileged() {
    if (::geteuid() != 0) return true;
    constexpr uid_t kNobody = 65534;
    return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Whether the unprivileged user may do mode (access(2) bits) to path: a folder on its way that
// only its owner may enter stops that user before any file mode does. True as well when root's
// privileges cannot be dropped, which the test that drops them then reports.
inline bool UnprivilegedUserMay(const std::string& path, int mode) {
    return RunInChild([&] { return !BecomeUnprivileged() || ::access(path.c_str(), mode) == 0 ? 0 : 1; }) == 0;
}

// In a child: writes past limitBytes fail with EFBIG instead of killing the process, the
// way a full disk makes a write fail part-way.
inline void LimitFileSize(rlim_t limitBytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
        limitBytes, limitBytes
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace norvaldi::testing
