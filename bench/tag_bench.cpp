// Times "norvaldi-cli tag" over a batch of ordinary PNG files against the floor, a plain copy
// of the same files (each read whole and written anew), and prints both and their ratio.
// "tag_bench OTHER-CLI" also times another build of norvaldi-cli on the same files, round by
// round in turn with this one, and prints this build's time as a ratio of the other's.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "support/png_chunks.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace norvaldi;
using namespace norvaldi::testing;

constexpr int kFiles = 1000;
constexpr int kRounds = 8;  // even, so that two builds compared take equal turns
constexpr std::size_t kIdatSize = 8192;  // where encoders usually cut the image data

// About 17 KB, shaped as an encoder writes it: header, two text chunks, image data in
// several chunks (random bytes, as compressed data looks), end.
Bytes BenchPng(std::mt19937& random) {
    auto data = [&](std::size_t size) {
        Bytes bytes(size);
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
        return bytes;
    };
    return Png({Ihdr(120, 160), TextChunk("Title", "bench"), TextChunk("Software", "an encoder 1.0"),
                Chunk("IDAT", data(kIdatSize)), Chunk("IDAT", data(kIdatSize)), Chunk("IDAT", data(500)), Iend()});
}

std::vector<std::string> MakeFiles(const TempDir& dir) {
    std::mt19937 random(17);
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        files.push_back(dir.File("image" + std::to_string(i) + ".png"));
        WriteBytes(files.back(), BenchPng(random));
    }
    return files;
}

template <typename Work>
double Milliseconds(Work work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void CopyFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        TMemoryStream content;
        content.LoadFromFile(file);
        content.SaveToFile(file);
    }
}

// The wall-clock and processor times (user and system) of one run, in milliseconds.
struct RunTimes {
    double wall = 0;
    double processor = 0;
};

double Milliseconds(const timeval& time) { return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3; }

// One norvaldi-cli process over all files, its log lines discarded; nothing when it failed.
// The processor time is the child's own, so it shows the work done apart from the waits on a
// busy machine.
std::optional<RunTimes> TagFiles(const char* program, const std::vector<std::string>& files) {
    std::vector<char*> argv{const_cast<char*>(program), const_cast<char*>("tag")};
    for (const std::string& file : files) argv.push_back(const_cast<char*>(file.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int failed = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (failed != 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    RunTimes times;
    times.wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    times.processor = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
    return times;
}

// The medians of several runs of one program.
struct ProgramTimes {
    std::vector<double> wall, processor;
    bool failed = false;

    void Run(const char* program, const std::vector<std::string>& files) {
        std::optional<RunTimes> times = TagFiles(program, files);
        failed = failed || !times;
        if (!times) return;
        wall.push_back(times->wall);
        processor.push_back(times->processor);
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* other = argc > 1 ? argv[1] : nullptr;
    TempDir dir;
    std::vector<std::string> files = MakeFiles(dir);
    std::vector<double> copyTimes;
    ProgramTimes tag, otherTag;
    for (int round = 0; round < kRounds; ++round) {
        copyTimes.push_back(Milliseconds([&] { CopyFiles(files); }));
        // The run right after the copy is slowed by its writes: the two builds take turns at it.
        if (other && round % 2 == 1) otherTag.Run(other, files);
        tag.Run(NORVALDI_CLI, files);
        if (other && round % 2 == 0) otherTag.Run(other, files);
    }
    if (tag.failed || otherTag.failed) {
        std::fprintf(stderr, "tag_bench: norvaldi-cli failed\n");
        return 1;
    }
    double copy = Median(copyTimes), tagWall = Median(tag.wall), tagProcessor = Median(tag.processor);
    std::printf("%d files of %zu bytes, median of %d rounds\n", kFiles, ReadBytes(files[0]).size(), kRounds);
    std::printf("plain copy  %8.1f ms\n", copy);
    std::printf("tag         %8.1f ms  (processor %.1f ms)\n", tagWall, tagProcessor);
    std::printf("ratio       %8.2f\n", tagWall / copy);
    if (other) {
        double otherWall = Median(otherTag.wall), otherProcessor = Median(otherTag.processor);
        std::printf("other tag   %8.1f ms  (processor %.1f ms)  %s\n", otherWall, otherProcessor, other);
        std::printf("tag / other %8.2f  (processor %.2f)\n", tagWall / otherWall, tagProcessor / otherProcessor);
    }
    return 0;
}
