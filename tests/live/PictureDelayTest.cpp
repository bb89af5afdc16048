// The timing tool's delay arithmetic: the simulator's picture log read
// back, paints matched to it and nearest-rank percentiles.
#include "bench/PictureDelay.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace picture_delay;

TEST(PictureDelay, TheLogOfTheNewestConnectionIsRead)
{
    // The fields are connection, camera, picture number, taken µs and queued µs. Connection 0's
    // line is dropped because connection 1 is newer. The garbage line and the short line are
    // skipped, which leaves three entries keyed by camera and number.
    std::istringstream log("0 3 0 1000 1500\n"
                           "1 3 0 5000 5200\n"
                           "garbage\n"
                           "1 3 1 38000 38300\n"
                           "1 4 0 5000 5400\n"
                           "1 4 1\n");
    const TakenTimes taken = ReadPictureLog(log);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken.at({3, 0}).takenUs, 5000);
    EXPECT_EQ(taken.at({3, 1}).queuedUs, 38300);
    EXPECT_EQ(taken.at({4, 0}).queuedUs, 5400);
    std::istringstream empty("");
    EXPECT_TRUE(ReadPictureLog(empty).empty());
}

TEST(PictureDelay, PaintsAreMatchedByCameraAndNumber)
{
    TakenTimes taken;
    taken[{0, 0}] = {1000, 1500};
    taken[{0, 1}] = {34000, 34100};
    taken[{1, 0}] = {1000, 2000};
    // The toPaint delay is paint time minus taken time in ms: (41000 - 1000) / 1000 = 40.
    // inSimulator is queued minus taken: 500 µs gives 0.5. Camera 0 picture 2 and camera 2 are not
    // in the log, so missing is 2.
    const std::vector<PaintedPicture> painted = {{0, 0, 41000}, {1, 0, 51000}, {0, 1, 84000}, {0, 2, 90000}, {2, 0, 90000}};
    const Delays delays = MatchDelays(painted, taken);
    EXPECT_EQ(delays.toPaint, (std::vector<double>{40.0, 50.0, 50.0}));
    EXPECT_EQ(delays.inSimulator, (std::vector<double>{0.5, 1.0, 0.1}));
    EXPECT_EQ(delays.missing, 2);
}

TEST(PictureDelay, PercentilesTakeTheNearestRank)
{
    struct Case {
        std::vector<double> values;
        double percent;
        double expected;
    };
    // The rank is the percent of the count rounded up. For four values, 50% gives rank 2, the
    // value 2, and 51% gives ceil(2.04) = 3, the value 3. An empty list gives 0.
    const Case cases[] = {
        {{}, 50, 0},
        {{7}, 50, 7},
        {{7}, 99, 7},
        {{3, 1, 2, 4}, 50, 2},
        {{3, 1, 2, 4}, 51, 3},
        {{3, 1, 2, 4}, 100, 4},
        {{5, 1, 4, 2, 3}, 50, 3},
        {{5, 1, 4, 2, 3}, 95, 5},
        {{5, 1, 4, 2, 3}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_DOUBLE_EQ(Percentile(c.values, c.percent), c.expected);
    }
}

TEST(PictureDelay, TheLocalSecondOfATime)
{
    const std::time_t when = 1700000000;
    std::tm local{};
    localtime_r(&when, &local);
    // The extra 999999 µs is less than a second, so the local second is the same as that of the
    // whole-second time.
    EXPECT_EQ(LocalSecond(std::int64_t(when) * 1000000 + 999999), local.tm_sec);
}
