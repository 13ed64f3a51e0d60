// Whole processes, as a person runs them: "norvaldi-cli decode" and "norvaldi-cli encode
// --filter none" at zlib levels 1 and 6 against spng_peer, a small program on libspng doing the
// same job, built with the same flags. Runs are paired (the two programs take turns, first one
// then the other) and each program's median per image is kept; printed are the ratios of the
// summed medians of time and the largest ratio of peak resident memory (from wait4).
//   process_bench [--cli NORVALDI-CLI] [PNG FILES OR FOLDERS...]
// Without files it makes three large photograph-like 24-bit pictures. Given files must be 8-bit
// RGB PNG files.

#include <fcntl.h>
#include <spng.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
// Rounds per picture and program. It is odd, so Median picks the exact middle of five times, and
// the alternation below lets the CLI go first in three rounds and the peer in two.
constexpr int kRounds = 5;

// One finished child: wall time from before fork to after wait4, and its peak resident set as
// wait4 reports it in ru_maxrss.
struct Run {
    double seconds = 0;
    long peakKiB = 0;
};

// Runs the program with its output thrown away; nothing when it fails.
std::optional<Run> RunProgram(const std::vector<std::string>& arguments) {
    // execv wants a null-terminated array of mutable char pointers; these point into arguments,
    // which must outlive the exec in the child.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    // The child sends stdout to /dev/null but keeps stderr, so a failing program's messages still
    // show. If execv returns, the child exits with status 127, which the parent reads as a failed
    // run.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    // Measured from before fork, the time includes process creation, loading and exit, as a
    // person's run would.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // A child killed by a signal, or any non-zero exit status (127 from a failed exec included),
    // yields nothing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return Run{elapsed.count(), usage.ru_maxrss};
}

// Takes its values by copy, so sorting leaves the caller's order alone. For an even count it
// returns the upper of the two middle values: {1,2,3,4} gives 3.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A smooth scene of broad shaded shapes with sensor-like noise, the way photographs deflate.
bool WritePhotoLike(const std::string& fileName, std::uint32_t width, std::uint32_t height, unsigned seed) {
    const std::size_t rowBytes = std::size_t{width} * 3;
    std::vector<std::uint8_t> image(rowBytes * height);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> place(0.0, 1.0);
    // Centre of a disc placed at random in the image; the radius is a fifth of the shorter side,
    // 800 pixels for 6000 x 4000.
    const double cx = place(random) * width, cy = place(random) * height, radius = 0.2 * std::min(width, height);
    std::vector<double> column(width);
    // The column and row waves each lie in [-1, 1], so shade below stays in [0, 1]. The seed
    // shifts their phase so each picture differs.
    for (std::uint32_t x = 0; x < width; ++x) column[x] = std::sin(x * 0.0013 + seed);
    // 32-bit noise state; unsigned arithmetic wraps modulo 2^32 at every step.
    std::uint32_t noise = seed * 2654435761u;
    for (std::uint32_t y = 0; y < height; ++y) {
        const double rowShade = std::cos(y * 0.0021 + seed * 0.5);
        std::uint8_t* row = image.data() + y * rowBytes;
        for (std::uint32_t x = 0; x < width; ++x) {
            const double shade = 0.5 + 0.25 * (column[x] + rowShade);
            // Pixels inside the disc gain 50 in red and 25 in green, a sharp edge amid the smooth
            // shading.
            const double disc = std::hypot(x - cx, y - cy) < radius ? 50.0 : 0.0;
            const double base[3] = {190 * shade + disc, 150 * shade + 0.5 * disc, 110 * (1 - shade) + 50};
            for (int c = 0; c < 3; ++c) {
                noise = noise * 1664525u + 1013904223u;
                // Top eight bits of the state, modulo 9, minus 4, give a jitter in -4..4 per
                // channel: a top byte of 200 gives 200 % 9 - 4 = -2.
                const double jitter = static_cast<double>((noise >> 24) % 9) - 4.0;
                // The clamp bounds each channel to 0..255 before the narrowing cast.
                row[3 * x + c] = static_cast<std::uint8_t>(std::clamp(base[c] + jitter, 0.0, 255.0));
            }
        }
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(fileName.c_str(), "wb"), std::fclose);
    if (!out) return false;
    // The header has compression, filter method and interlace fields of zero. The result is only
    // whether spng_encode_image succeeded; the context is freed either way.
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_png_file(context, out.get());
    spng_ihdr header{width, height, 8, SPNG_COLOR_TYPE_TRUECOLOR, 0, 0, 0};
    spng_set_ihdr(context, &header);
    const int failed = spng_encode_image(context, image.data(), image.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    spng_ctx_free(context);
    return failed == 0;
}

// One benchmarked task: both programs' argument builders, and whether they read the BMP copy (the
// encoders) or the PNG (the decoder).
struct Job {
    std::string name;
    // The arguments of each program for one image: input, output.
    std::vector<std::string> (*cli)(const std::string& cli, const std::string& in, const std::string& out);
    std::vector<std::string> (*peer)(const std::string& in, const std::string& out);
    bool fromBmp;
};

std::vector<std::string> CliDecode(const std::string& cli, const std::string& in, const std::string& out) {
    return {cli, "decode", in, out};
}
std::vector<std::string> PeerDecode(const std::string& in, const std::string& out) {
    return {SPNG_PEER, "decode", in, out};
}
std::vector<std::string> CliEncode1(const std::string& cli, const std::string& in, const std::string& out) {
    return {cli, "encode", in, out, "--level", "1", "--filter", "none"};
}
std::vector<std::string> PeerEncode1(const std::string& in, const std::string& out) {
    return {SPNG_PEER, "encode", in, out, "1"};
}
std::vector<std::string> CliEncode6(const std::string& cli, const std::string& in, const std::string& out) {
    return {cli, "encode", in, out, "--level", "6", "--filter", "none"};
}
std::vector<std::string> PeerEncode6(const std::string& in, const std::string& out) {
    return {SPNG_PEER, "encode", in, out, "6"};
}

// One job over every picture: paired rounds, the medians per picture, and the ratios.
bool Measure(const Job& job, const std::string& cli, const std::vector<std::string>& pngs,
             const std::vector<std::string>& bmps, const std::string& folder) {
    double cliTotal = 0, peerTotal = 0, worstMemory = 0;
    for (std::size_t i = 0; i < pngs.size(); ++i) {
        const std::string& in = job.fromBmp ? bmps[i] : pngs[i];
        // Every run overwrites one output file in the temporary folder: a PNG from encoding, a BMP
        // from decoding.
        const std::string out = folder + (job.fromBmp ? "/out.png" : "/out.bmp");
        std::vector<double> cliTimes, peerTimes;
        long cliPeak = 0, peerPeak = 0;
        for (int round = 0; round < kRounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                // Round 0 runs the CLI then the peer, round 1 the peer then the CLI, and so on, so
                // neither always runs right after the other's writes.
                const bool cliTurn = (turn == 0) == (round % 2 == 0);
                std::optional<Run> run = RunProgram(cliTurn ? job.cli(cli, in, out) : job.peer(in, out));
                if (!run) {
                    std::fprintf(stderr, "%s failed on %s\n", cliTurn ? "norvaldi-cli" : "spng_peer", in.c_str());
                    // The first failed run ends the whole job, and no totals are printed for it.
                    return false;
                }
                (cliTurn ? cliTimes : peerTimes).push_back(run->seconds);
                long& peak = cliTurn ? cliPeak : peerPeak;
                // Memory keeps each program's maximum over all rounds, while time keeps the
                // median.
                peak = std::max(peak, run->peakKiB);
            }
        }
        const double cliMedian = Median(cliTimes), peerMedian = Median(peerTimes);
        cliTotal += cliMedian;
        peerTotal += peerMedian;
        // The summed medians weight larger pictures more. Memory reports the worst per-picture
        // ratio instead: 120000 KiB against 100000 KiB gives 1.20.
        worstMemory = std::max(worstMemory, static_cast<double>(cliPeak) / static_cast<double>(peerPeak));
        std::printf("  %-12s %-28s norvaldi %7.3f s %7ld KiB   libspng %7.3f s %7ld KiB   time %.2fx  memory %.2fx\n",
                    job.name.c_str(), fs::path(pngs[i]).filename().c_str(), cliMedian, cliPeak, peerMedian, peerPeak,
                    cliMedian / peerMedian, static_cast<double>(cliPeak) / static_cast<double>(peerPeak));
    }
    std::printf("%-12s time %.2fx of libspng's, peak memory at most %.2fx\n", job.name.c_str(), cliTotal / peerTotal,
                worstMemory);
    return true;
}

std::vector<std::string> PngFilesIn(const std::string& path) {
    // Anything that is not a directory, a missing path included, is passed on as a file. A
    // directory adds only its own .png entries, not those of subfolders, sorted by name for a
    // stable order.
    if (!fs::is_directory(path)) return {path};
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path))
        if (entry.path().extension() == ".png") names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    std::string cli = NORVALDI_CLI;
    std::vector<std::string> pngs;
    for (int i = 1; i < argc; ++i) {
        // "--cli" takes the next argument as the program path; as the last argument it has no
        // value and is treated as a file name.
        if (std::string(argv[i]) == "--cli" && i + 1 < argc) {
            cli = argv[++i];
            continue;
        }
        for (std::string& name : PngFilesIn(argv[i])) pngs.push_back(std::move(name));
    }
    // Holds the generated pictures, the BMP copies and the outputs for the whole run.
    norvaldi::testing::TempDir dir;
    const std::string folder = dir.path().string();
    if (pngs.empty()) {
        // Seeds 1, 2 and 3 go with these sizes, so the generated pictures are the same in every
        // run.
        const std::uint32_t sizes[][2] = {{6000, 4000}, {4000, 3000}, {3000, 2000}};
        for (unsigned i = 0; i < std::size(sizes); ++i) {
            const std::string name =
                folder + "/photo_" + std::to_string(sizes[i][0]) + "x" + std::to_string(sizes[i][1]) + ".png";
            if (!WritePhotoLike(name, sizes[i][0], sizes[i][1], i + 1)) return 1;
            pngs.push_back(name);
        }
    }
    // The encoders' input: each picture as the peer writes it as a BMP file.
    std::vector<std::string> bmps;
    // Both encoders read the same BMP bytes, made once by the peer's decoder before any timing. A
    // picture it cannot decode ends the run.
    for (std::size_t i = 0; i < pngs.size(); ++i) {
        bmps.push_back(folder + "/in" + std::to_string(i) + ".bmp");
        if (!RunProgram(PeerDecode(pngs[i], bmps.back()))) {
            std::fprintf(stderr, "spng_peer cannot decode %s\n", pngs[i].c_str());
            return 1;
        }
    }
    std::printf("%zu pictures, %d paired rounds each; %s against libspng\n", pngs.size(), kRounds, cli.c_str());
    // The jobs run in this order, each over all pictures; the encoders take the BMPs made above.
    const Job jobs[] = {{"decode", CliDecode, PeerDecode, false},
                        {"encode -1", CliEncode1, PeerEncode1, true},
                        {"encode -6", CliEncode6, PeerEncode6, true}};
    for (const Job& job : jobs)
        if (!Measure(job, cli, pngs, bmps, folder)) return 1;
    return 0;
}
