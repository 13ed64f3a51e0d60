// Times "norvaldi-cli tag" over a batch of ordinary PNG files against the floor, a plain copy
// of the same files (each read whole and written anew), and prints both and their ratio.
// "tag_bench OTHER-CLI" also times another build of norvaldi-cli on the same files, round by
// round in turn with this one, and prints this build's time as a ratio of the other's.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "support/temp_dir.h"
#include "tag_batch.h"

namespace {

using namespace norvaldi;
using namespace norvaldi::bench;

constexpr int kFiles = 1000;
constexpr int kRounds = 8;  // even, so that two builds compared take equal turns

void CopyFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        TMemoryStream content;
        content.LoadFromFile(file);
        TFileStream copy(file, fmCreate);  // written in place: the plain floor
        copy.WriteBuffer(content.Memory(), content.Size());
    }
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

}  // namespace

int main(int argc, char** argv) {
    const char* other = argc > 1 ? argv[1] : nullptr;
    testing::TempDir dir;
    std::vector<std::string> files = MakeSheets(dir, kFiles);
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
    std::printf("%d files of %zu bytes, median of %d rounds\n", kFiles, testing::ReadBytes(files[0]).size(), kRounds);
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
