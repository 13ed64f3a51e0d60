#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace norvaldi::testing {

// AddressSanitizer writes a shadow byte for every 8 bytes it hands out, so under it a claimed
// size does cost memory (an eighth of it): memory is measured only in builds without it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryIsThePrograms = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMemoryIsThePrograms = false;
#else
inline constexpr bool kMemoryIsThePrograms = true;
#endif
#else
inline constexpr bool kMemoryIsThePrograms = true;
#endif

// The most memory a load whose header claims a huge image may take resident.
inline constexpr long kHostileLoadLimitKiB = 64 * 1024;

// A field of this process's memory status in KiB: "VmRSS" now, "VmHWM" at the peak.
inline long ProcessMemoryKiB(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Starts this process's peak over from the memory resident now.
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace norvaldi::testing
