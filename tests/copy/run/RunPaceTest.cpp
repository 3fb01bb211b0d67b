#include "copy/run/RunPace.h"

#include <gtest/gtest.h>

namespace trekvoz {
namespace {

constexpr std::uint64_t kMB = 1024 * 1024;

// A run of `total` bytes that has written `written` of them and, checking, read back
// `readBack`.
RunProgress At(std::uint64_t written, std::uint64_t total, std::uint64_t readBack = 0,
               bool checking = false) {
    RunProgress progress;
    progress.files = 10;
    progress.bytes = written;
    progress.totalBytes = total;
    progress.checking = checking;
    progress.readBackBytes = readBack;
    return progress;
}

// Nothing for the first two seconds; then, within the first ten, the rate of the whole run.
TEST(RunPaceTest, NothingAtFirstThenTheWholeRunsRate) {
    RunPace pace;
    for (int tick = 1; tick < 10; ++tick) {
        pace.Add(tick * 0.2, At(tick * 3 * kMB, 100 * kMB));
        EXPECT_FALSE(pace.BytesPerSecond()) << tick;
        EXPECT_FALSE(pace.SecondsLeft()) << tick;
    }
    // A fast start, then slower: still the run's own rate from its start.
    pace.Add(2, At(30 * kMB, 100 * kMB));
    EXPECT_DOUBLE_EQ(*pace.BytesPerSecond(), 15.0 * kMB);
    pace.Add(6, At(50 * kMB, 100 * kMB));
    EXPECT_DOUBLE_EQ(*pace.BytesPerSecond(), 50.0 * kMB / 6);
    EXPECT_DOUBLE_EQ(*pace.SecondsLeft(), 6.0);
}

// Past the first ten seconds, the rate of the last ten alone.
TEST(RunPaceTest, LaterTheRateOfTheLastTenSeconds) {
    RunPace pace;
    pace.Add(2, At(40 * kMB, 200 * kMB));  // fast at first
    for (int second = 3; second <= 22; ++second)
        pace.Add(second, At((40 + 2 * (second - 2)) * kMB, 200 * kMB));  // then 2 MB/s
    EXPECT_DOUBLE_EQ(*pace.BytesPerSecond(), 2.0 * kMB);
    EXPECT_DOUBLE_EQ(*pace.SecondsLeft(), 60.0);  // 120 MB at 2 MB/s
}

// Checking the card, the work is each byte written and read back: the time left is the work
// left at the rate of the work, while the speed shown is that of the writing.
TEST(RunPaceTest, TheTimeLeftIsTheWorkLeftAtTheRateOfTheWork) {
    RunPace pace;
    pace.Add(4, At(4 * kMB, 10 * kMB, 2 * kMB, true));
    EXPECT_DOUBLE_EQ(*pace.BytesPerSecond(), 1.0 * kMB);
    // 14 MB of work left at 1.5 MB/s, where the writing's rate alone would say 14 s.
    EXPECT_DOUBLE_EQ(*pace.SecondsLeft(), 14.0 / 1.5);
    // All written, the read-back still going.
    pace.Add(8, At(10 * kMB, 10 * kMB, 8 * kMB, true));
    EXPECT_DOUBLE_EQ(*pace.SecondsLeft(), 2 * 8.0 / 18);
    pace.Add(9, At(10 * kMB, 10 * kMB, 10 * kMB, true));
    EXPECT_FALSE(pace.SecondsLeft()) << "nothing left";
}

// Nothing moves for longer than the window: a speed of 0, and no time left to tell.
TEST(RunPaceTest, AStalledRunHasNoTimeLeft) {
    RunPace pace;
    pace.Add(3, At(6 * kMB, 30 * kMB));
    for (int second = 4; second <= 20; ++second) pace.Add(second, At(6 * kMB, 30 * kMB));
    EXPECT_EQ(*pace.BytesPerSecond(), 0);
    EXPECT_FALSE(pace.SecondsLeft());
}

}  // namespace
}  // namespace trekvoz
