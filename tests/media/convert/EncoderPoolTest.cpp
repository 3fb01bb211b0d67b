#include "media/convert/EncoderPool.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "tests/media/convert/SongFixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::convert {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

std::vector<SongSource> Songs(const TempDir& dir, int count, double seconds) {
    testing::SongSpec spec;
    spec.muxer = "wav";
    spec.encoder = "pcm_s16le";
    spec.seconds = seconds;
    const std::string first = dir.at("song0.wav");
    if (!testing::WriteSong(first, spec)) return {};
    const std::string bytes = TempDir::read(first);
    std::vector<SongSource> songs{first};
    for (int i = 1; i < count; ++i)
        songs.push_back(dir.write("song" + std::to_string(i) + ".wav", bytes));
    return songs;
}

TEST(EncoderPoolTest, EverySongComesOutOnceAFailureAmongThem) {
    TempDir dir;
    auto sources = Songs(dir, 7, 0.3);
    ASSERT_EQ(sources.size(), 7u);
    sources.insert(sources.begin() + 3, dir.write("broken.flac", "no song"));
    EncoderPool pool(sources, {192, dir.at("cache")}, 3);
    std::set<std::size_t> seen;
    while (auto done = pool.Next()) {
        EXPECT_TRUE(seen.insert(done->index).second);
        EXPECT_EQ(done->song.ok(), done->index != 3) << done->index;
    }
    EXPECT_EQ(seen.size(), sources.size());
    EXPECT_EQ(TempDir::Names(dir.at("cache")), std::vector<std::string>{}) << "nothing named";
}

// Encoders run ahead of the writer by two finished songs each, no more.
TEST(EncoderPoolTest, AtMostTwoFinishedSongsWaitPerEncoder) {
    TempDir dir;
    const auto sources = Songs(dir, 12, 0.1);
    std::mutex mutex;
    std::set<std::size_t> started;
    EncoderPool pool(sources, {128, dir.at("cache")}, 2, 2,
                     [&](std::size_t index, const ConvertProgress&) {
                         std::lock_guard lock(mutex);
                         started.insert(index);
                     });
    std::this_thread::sleep_for(1s);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(started, (std::set<std::size_t>{0, 1, 2, 3}));
    }
    ASSERT_TRUE(pool.Next());
    std::this_thread::sleep_for(300ms);
    std::lock_guard lock(mutex);
    EXPECT_EQ(started.size(), 5u) << "one taken, one more begun";
}

TEST(EncoderPoolTest, TheStopEndsEveryEncoderWithinHalfASecond) {
    TempDir dir;
    const auto sources = Songs(dir, 6, 120);
    std::atomic<int> running{0};
    std::mutex mutex;
    std::set<std::size_t> started;
    auto pool = std::make_unique<EncoderPool>(sources, ConvertOptions{320, dir.at("cache")}, 3, 2,
                                              [&](std::size_t index, const ConvertProgress&) {
                                                  std::lock_guard lock(mutex);
                                                  if (started.insert(index).second) ++running;
                                              });
    while (running < 3) std::this_thread::sleep_for(5ms);
    const auto before = std::chrono::steady_clock::now();
    pool.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
    EXPECT_EQ(TempDir::Names(dir.at("cache")), std::vector<std::string>{});
}

TEST(EncoderPoolTest, EncodersRunBelowTheWindowsPriority) {
    TempDir dir;
    const auto sources = Songs(dir, 1, 0.2);
    const int window = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    std::atomic<int> encoder{-100};
    EncoderPool pool(sources, {192, dir.at("cache")}, 1, 2,
                     [&](std::size_t, const ConvertProgress&) {
                         encoder = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
                     });
    ASSERT_TRUE(pool.Next());
    EXPECT_GT(encoder.load(), window);
}

// One encoder per core the run may use: a process held to two cores (taskset, a container's
// share) gets two, not one per core of the machine.
TEST(EncoderPoolTest, ByDefaultOneEncoderPerCoreThisProcessMayUse) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> allowed;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &all)) allowed.push_back(core);
    if (allowed.size() < 3) GTEST_SKIP() << "needs three cores to hold the test to two";
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(allowed[0], &two);
    CPU_SET(allowed[1], &two);
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    struct Restore {
        cpu_set_t& all;
        ~Restore() { sched_setaffinity(0, sizeof all, &all); }
    } restore{all};
    TempDir dir;
    const auto sources = Songs(dir, 4, 0.1);
    EXPECT_EQ(EncoderPool(sources, {192, dir.at("cache")}).encoders(), 2u);
}

}  // namespace
}  // namespace trekvoz::convert
