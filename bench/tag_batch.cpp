/*
 * Builds the tagging benchmarks' input files and measures runs of a program on them. MakeSheets
 * writes PNG sheets from one seeded generator, so each run sees the same bytes. TagFiles spawns
 * the program on the files and takes the child's own times from wait4. ProcessorMilliseconds reads
 * this process's usage, which Measure in the header subtracts around work done in-process.
 */
#include "tag_batch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "support/png_chunks.h"

extern char** environ;

namespace norvaldi::bench {

namespace {

using namespace norvaldi::testing;

constexpr std::size_t kIdatSize = 8192;  // where encoders usually cut the image data

// Each byte is the low eight bits of one generator output.
Bytes RandomBytes(std::mt19937& random, std::size_t size) {
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// Three IDAT chunks of 8192, 8192 and 500 random bytes follow the header and the text chunks.
Bytes Sheet(std::mt19937& random) {
    return Png({Ihdr(162, 248), TextChunk("Title", "bench"), TextChunk("Software", "an encoder 1.0"),
                Chunk("IDAT", RandomBytes(random, kIdatSize)), Chunk("IDAT", RandomBytes(random, kIdatSize)),
                Chunk("IDAT", RandomBytes(random, 500)), Iend()});
}

double Milliseconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

double ProcessorMilliseconds(const rusage& usage) {
    return Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
}

}  // namespace

std::vector<std::string> MakeSheets(const TempDir& dir, int count) {
    // A fixed seed and one generator across all files make sheet i the same in every run, while
    // the sheets differ from each other.
    std::mt19937 random(17);
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        files.push_back(dir.File("sheet" + std::to_string(i) + ".png"));
        WriteBytes(files.back(), Sheet(random));
    }
    return files;
}

std::optional<RunTimes> TagFiles(const char* program, const std::vector<std::string>& files) {
    std::vector<char*> argv{const_cast<char*>(program), const_cast<char*>("tag")};
    for (const std::string& file : files) argv.push_back(const_cast<char*>(file.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stdout is redirected; stderr passes through.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so wall time counts process creation and exit.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int failed = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // When the spawn fails, short-circuiting skips wait4. A non-zero exit or a signal also yields
    // nothing.
    if (failed != 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    RunTimes times;
    times.wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    times.processor = ProcessorMilliseconds(usage);
    return times;
}

// RUSAGE_SELF counts this process's threads but not its waited children, so spawned runs stay out
// of Measure's difference.
double ProcessorMilliseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return ProcessorMilliseconds(usage);
}

}  // namespace norvaldi::bench
