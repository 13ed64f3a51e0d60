/*
 * Splits the range 0..99 among consecutive stages. Each OpenStage folds the finished stage's share
 * into ProgressBase and gives the next stage a portion of what remains. ReportStage adds a
 * stage-relative value to that base. StartCallBack must run first, because it sets ProgressLeft to
 * 99.
 */
#include "png/stream/progress.h"

#include <algorithm>
#include <limits>

namespace norvaldi {

namespace {
constexpr std::int32_t kStagePercent = 99;  // 100 is kept for EndCallBack
constexpr std::int32_t kEndPercent = 100;
}  // namespace

void TZYLProgressStages::StartCallBack() {
    ProgressBase = 0;
    ProgressLast = 0;
    ProgressShare = 0;
    ProgressLeft = kStagePercent;
    Aborted = false;
    Aborted = CallBackProc(0);
}

void TZYLProgressStages::EndCallBack() { Aborted = CallBackProc(kEndPercent); }

bool TZYLProgressStages::CallBackProc(std::int32_t /*percent*/) { return false; }

void TZYLProgressStages::OpenStage(std::int32_t mode, std::int32_t total, std::int32_t percent) {
    ProgressBase += ProgressShare;
    // Setting ProgressLast to the base keeps the new stage from reporting its starting percentage
    // again.
    ProgressLast = ProgressBase;
    ProgressLeft -= ProgressShare;
    ProgressTotal = total == 0 ? 1 : total;
    ProgressMode = mode;
    if (percent > 0 && percent < kEndPercent) {
        // Example: with 99 left, a stage given 50 gets 49; a following stage given 0 takes the
        // remaining 50, so the shares add up to 99.
        ProgressShare = static_cast<std::int32_t>(std::int64_t{ProgressLeft} * percent / kEndPercent);
    } else {
        ProgressShare = ProgressLeft;
    }
}

std::int64_t TZYLProgressStages::StageValue(std::int64_t count) const { return count * ProgressShare / ProgressTotal; }

void TZYLProgressStages::ReportStage(std::int64_t value) {
    auto percent = static_cast<std::int32_t>(
        std::min<std::int64_t>(value + ProgressBase, std::numeric_limits<std::int32_t>::max()));
    if (percent <= ProgressLast) return;
    ProgressLast = percent;
    Aborted = CallBackProc(percent);
}

}  // namespace norvaldi
