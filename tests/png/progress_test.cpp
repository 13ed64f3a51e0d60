#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "png/stream/read_stream.h"
#include "png/stream/write_stream.h"
#include "progress_recorder.h"
#include "recording_stream.h"

namespace norvaldi {
namespace {

using testing::TProgressRecorder;
using Reader = TProgressRecorder<TZYLCustomReadStream>;
using Writer = TProgressRecorder<TZYLCustomWriteStream>;
using Reports = std::vector<std::int32_t>;

TEST(ReadProgress, StagesShareTheSpanAsTheLoadOfAnImageDoes) {
    TMemoryStream stream;
    stream.SetSize(100);
    Reader reader;
    reader.SetLoadStream(stream, 0);
    reader.StartCallBack();
    reader.SetCallBackParam(0, 0, 30);  // 29 percent over the bytes
    reader.ReadSkipByte(50);
    reader.DoCallBack(0);  // 50 of 100 bytes of 29 percent: 14.5, truncated

    reader.SetCallBackParam(1, 10, 98);  // from 29 on, 68 percent over ten rows
    reader.DoCallBack(3);                // 29 + 20.4
    reader.DoCallBack(10);               // the whole share
    reader.DoCallBack(25);               // past the total: still the whole share, not reported again
    reader.DoCallBack(5);                // lower than the last report
    reader.EndCallBack();
    EXPECT_EQ(reader.Reported, (Reports{0, 14, 49, 97, 100}));
}

// A stage's share shows in the percent its last row reports; the next stage, given 0, takes
// what the first left of the 99 before the end.
TEST(ReadProgress, PercentOfZeroOrAHundredAndAboveTakesAllThatIsLeft) {
    struct Case {
        std::int32_t percent;
        std::int32_t share;
    };
    const Case cases[] = {{0, 99}, {1, 0}, {30, 29}, {50, 49}, {99, 98}, {100, 99}, {150, 99}, {-5, 99}};
    for (const auto& c : cases) {
        Reader reader;
        reader.StartCallBack();
        reader.SetCallBackParam(1, 10, c.percent);
        reader.DoCallBack(10);
        EXPECT_EQ(reader.Reported.back(), c.share) << c.percent;
        reader.SetCallBackParam(1, 10, 0);
        reader.DoCallBack(10);
        EXPECT_EQ(reader.Reported.back(), 99) << c.percent;
        reader.EndCallBack();
        EXPECT_EQ(reader.Reported.back(), 100) << c.percent;
        EXPECT_TRUE(std::is_sorted(reader.Reported.begin(), reader.Reported.end())) << c.percent;
    }
}

TEST(ReadProgress, ACountStageOfZeroRowsCountsAsOne) {
    Reader reader;
    reader.StartCallBack();
    reader.SetCallBackParam(1, 0, 0);
    reader.DoCallBack(0);
    reader.DoCallBack(1);
    EXPECT_EQ(reader.Reported, (Reports{0, 99}));
}

TEST(ReadProgress, ByteStagesOfLargeRangesDoNotOverflow) {
    // 90 million bytes times 29 percent does not fit in 32 bits.
    testing::TRecordingStream stream;
    stream.ZeroTail = 100'000'000;
    Reader reader;
    reader.SetLoadStream(stream, 0);
    reader.StartCallBack();
    reader.SetCallBackParam(0, 0, 30);
    reader.ReadSkipByte(90'000'000);
    reader.DoCallBack(0);
    EXPECT_EQ(reader.Reported, (Reports{0, 26}));
}

TEST(ReadProgress, AStageStartsCountingBytesWhereItBegins) {
    TMemoryStream stream;
    stream.SetSize(1000);
    Reader reader;
    reader.SetLoadStream(stream, 0);
    reader.StartCallBack();
    reader.ReadSkipByte(600);
    reader.SetCallBackParam(0, 0, 0);  // 99 percent over DataSize, from byte 600 on
    reader.DoCallBack(0);
    reader.ReadSkipByte(400);
    reader.DoCallBack(0);  // 400 * 99 / 1000 = 39.6
    EXPECT_EQ(reader.Reported, (Reports{0, 39}));
}

TEST(ReadProgress, EveryReportReplacesAborted) {
    TMemoryStream stream;
    stream.SetSize(10);
    Reader reader;
    reader.StopAt = {0, 50};
    reader.SetLoadStream(stream, 0);
    reader.StartCallBack();
    EXPECT_TRUE(reader.Aborted);

    reader.SetCallBackParam(1, 100, 0);
    reader.DoCallBack(10);  // 9: the answer false clears the stop
    EXPECT_FALSE(reader.Aborted);
    reader.ReadByte(nullptr, 0);  // a zero-length read asks to stop ...
    EXPECT_TRUE(reader.Aborted);
    reader.DoCallBack(10);  // ... and a report that does not rise keeps that
    EXPECT_TRUE(reader.Aborted);
    reader.DoCallBack(20);  // 19: a rising report answers again
    EXPECT_FALSE(reader.Aborted);
    reader.DoCallBack(51);  // 50: answered true
    EXPECT_TRUE(reader.Aborted);
    reader.EndCallBack();
    EXPECT_FALSE(reader.Aborted);
    EXPECT_EQ(reader.Reported, (Reports{0, 9, 19, 50, 100}));
}

TEST(WriteProgress, CountsHaveNoUpperClamp) {
    Writer writer;
    writer.StartCallBack();
    writer.SetCallBackParam(1, 10, 30);  // the header stage of a save: 29 percent in 10 steps
    writer.DoCallBack(5);                // 14.5
    writer.DoCallBack(10);
    writer.DoCallBack(20);  // twice the total: twice the share
    EXPECT_EQ(writer.Reported, (Reports{0, 14, 29, 58}));
}

TEST(WriteProgress, TheModeIsAlwaysACount) {
    Writer writer;
    writer.StartCallBack();
    writer.SetCallBackParam(0, 10, 30);  // asked for bytes, counted in steps all the same
    writer.DoCallBack(5);                // 5 of 10 steps of 29 percent: 14.5
    writer.SetCallBackParam(1, 40, 0);   // the rows take what the header stage left: 70 from 29 on
    writer.DoCallBack(-8);               // below the base: nothing
    writer.DoCallBack(6);                // 29 + 10.5
    writer.DoCallBack(40);
    writer.EndCallBack();
    EXPECT_EQ(writer.Reported, (Reports{0, 14, 39, 99, 100}));
}

TEST(WriteProgress, HugeCountsReportAHighPercentNotAWrappedOne) {
    Writer writer;
    writer.StartCallBack();
    writer.SetCallBackParam(1, 1, 0);
    writer.DoCallBack(INT_MAX);
    ASSERT_EQ(writer.Reported.size(), 2u);
    EXPECT_EQ(writer.Reported[1], INT_MAX);
    writer.DoCallBack(INT_MAX);
    EXPECT_EQ(writer.Reported.size(), 2u);
}

}  // namespace
}  // namespace norvaldi
