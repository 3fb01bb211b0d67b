#include "copy/run/PacedPoster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace trekvoz {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kGap{30};

// What the poster handed on, and when.
struct Handed {
    std::mutex mutex;
    std::vector<std::size_t> values;
    std::vector<Clock::time_point> times;

    PacedPoster::Hand Hand() {
        return [this](std::size_t value) {
            const std::lock_guard lock(mutex);
            values.push_back(value);
            times.push_back(Clock::now());
        };
    }
    std::vector<std::size_t> Values() {
        const std::lock_guard lock(mutex);
        return values;
    }
};

// A flood of values is handed on one at a time, each a whole gap after the one before, and
// the last value offered is the last handed on, with none after it.
TEST(PacedPosterTest, AFloodIsHandedOnAtItsPaceEndingWithTheNewest) {
    Handed handed;
    PacedPoster poster(kGap, handed.Hand());
    const Clock::time_point began = Clock::now();
    std::size_t offered = 0;
    while (Clock::now() - began < 10 * kGap) poster.Offer(++offered);
    std::this_thread::sleep_for(3 * kGap);
    const std::lock_guard lock(handed.mutex);
    ASSERT_FALSE(handed.values.empty());
    EXPECT_EQ(handed.values.back(), offered);
    EXPECT_LE(handed.values.size(), 12u) << "out of " << offered;
    for (std::size_t i = 1; i < handed.times.size(); ++i) {
        // Stamped here a little after the poster's own stamp.
        EXPECT_GE(handed.times[i] - handed.times[i - 1], kGap - milliseconds(1)) << i;
        EXPECT_LT(handed.values[i - 1], handed.values[i]) << i;
    }
}

// A value after a quiet while goes at once, on its caller's thread; Flush() hands on what
// waits, on its caller's thread too, and leaves nothing behind to come later.
TEST(PacedPosterTest, AFirstValueGoesAtOnceAndAFlushTakesWhatWaits) {
    Handed handed;
    PacedPoster poster(milliseconds(5000), handed.Hand());
    poster.Offer(1);
    EXPECT_EQ(handed.Values(), std::vector<std::size_t>{1});
    poster.Offer(2);
    poster.Offer(3);
    EXPECT_EQ(handed.Values(), std::vector<std::size_t>{1}) << "waits for its gap";
    poster.Flush();
    EXPECT_EQ(handed.Values(), (std::vector<std::size_t>{1, 3}));
    poster.Flush();
    std::this_thread::sleep_for(kGap);
    EXPECT_EQ(handed.Values(), (std::vector<std::size_t>{1, 3}));
}

}  // namespace
}  // namespace trekvoz
