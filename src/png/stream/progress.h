#pragma once

#include <cstdint>

#include "platform/bitmap.h"

namespace norvaldi {

// The progress protocol shared by the readers and writers: a load or save runs in stages that
// share 0..99 percent between them, 100 is reported at the end, and only rising percentages
// reach CallBackProc. Every report stores the callback's answer in Aborted. A TObject, so that
// a format reader or writer can name itself as the sender of its events.
class TZYLProgressStages : public TObject {
public:
    TZYLProgressStages() = default;
    TZYLProgressStages(const TZYLProgressStages&) = delete;
    TZYLProgressStages& operator=(const TZYLProgressStages&) = delete;

    std::int32_t ProgressBase = 0;   // percent covered by the stages before the current one
    std::int32_t ProgressLast = 0;   // last percent reported
    std::int32_t ProgressShare = 0;  // percent span of the current stage
    std::int32_t ProgressLeft = 0;   // percent not yet given to any stage
    std::int32_t ProgressTotal = 0;  // denominator of the current stage; never 0
    std::int32_t ProgressMode = 0;   // 0: measured by bytes consumed; 1: by a count
    bool Aborted = false;            // a stop was requested

    void StartCallBack();
    void EndCallBack();
    // Answers true to ask the work to stop; the bases never do.
    virtual bool CallBackProc(std::int32_t percent);

protected:
    // Closes the current stage and opens one of total units (0 counts as 1) that gets percent
    // of what is left; 0 or 100 and above takes all that is left.
    void OpenStage(std::int32_t mode, std::int32_t total, std::int32_t percent);
    // count units of the current stage in percent of the stage's share, truncated; the
    // product is taken in 64 bits, as a count given by the caller may be large.
    std::int64_t StageValue(std::int64_t count) const;
    // Reports ProgressBase + value when that rises above the last report.
    void ReportStage(std::int64_t value);
};

}  // namespace norvaldi
