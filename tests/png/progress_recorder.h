#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace norvaldi::testing {

// A stream base whose CallBackProc records every percent it is given and answers true for
// the percents listed in StopAt.
template <typename Base>
class TProgressRecorder : public Base {
public:
    std::vector<std::int32_t> Reported;
    std::set<std::int32_t> StopAt;

    bool CallBackProc(std::int32_t percent) override {
        Reported.push_back(percent);
        return StopAt.count(percent) != 0;
    }
};

}  // namespace norvaldi::testing
