// Times "norvaldi-cli tag" over a batch of ordinary PNG files against the floor, a plain copy
// of the same files (each read whole and written anew), and prints both and their ratio.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
constexpr int kRounds = 7;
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

// One norvaldi-cli process over all files, its log lines discarded.
bool TagFiles(const std::vector<std::string>& files) {
    std::vector<char*> argv{const_cast<char*>(NORVALDI_CLI), const_cast<char*>("tag")};
    for (const std::string& file : files) argv.push_back(const_cast<char*>(file.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, NORVALDI_CLI, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return failed == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main() {
    TempDir dir;
    std::vector<std::string> files = MakeFiles(dir);
    std::vector<double> copyTimes, tagTimes;
    bool tagged = true;
    for (int round = 0; round < kRounds; ++round) {
        copyTimes.push_back(Milliseconds([&] { CopyFiles(files); }));
        tagTimes.push_back(Milliseconds([&] { tagged = TagFiles(files) && tagged; }));
    }
    if (!tagged) {
        std::fprintf(stderr, "tag_bench: norvaldi-cli failed\n");
        return 1;
    }
    double copy = Median(copyTimes), tag = Median(tagTimes);
    std::printf("%d files of %zu bytes, median of %d rounds\n", kFiles, ReadBytes(files[0]).size(), kRounds);
    std::printf("plain copy  %8.1f ms\n", copy);
    std::printf("tag         %8.1f ms\n", tag);
    std::printf("ratio       %8.2f\n", tag / copy);
    return 0;
}
