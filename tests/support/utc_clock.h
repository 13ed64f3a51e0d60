#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace norvaldi::testing {

// Puts the process in a time zone fourteen hours ahead of UTC for its lifetime, so that local
// time and UTC never share an hour: a clock that gave local time would show.
class FarFromUtcTimeZone {
public:
    FarFromUtcTimeZone() {
        if (const char* zone = std::getenv("TZ")) saved_ = zone;
        ::setenv("TZ", "FAR-14", 1);
        ::tzset();
    }
    ~FarFromUtcTimeZone() {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    FarFromUtcTimeZone(const FarFromUtcTimeZone&) = delete;
    FarFromUtcTimeZone& operator=(const FarFromUtcTimeZone&) = delete;

private:
    std::optional<std::string> saved_;
};

// The C library's own reading of UTC now, an oracle apart from the codec's clock.
inline std::tm UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    return utc;
}

inline std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

}  // namespace norvaldi::testing
