// Sources that are no regular file, and sources that are slow to read: no look or conversion
// waits on them for good, and a stop ends either at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <stop_token>
#include <thread>

#include "media/convert/AudioProbe.h"
#include "media/convert/ConvertToMp3.h"
#include "media/convert/SongLooks.h"
#include "tests/media/convert/SongFixtures.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/SwappedFifo.h"
#include "tests/support/TempDir.h"

namespace trekvoz::convert {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::SongOf;
using testing::TempDir;

constexpr auto kNoHang = 5s;  // far more than any of these needs, far less than CTest's limit
constexpr const char* kNotRegular = "не удаётся прочитать звук: не обычный файл";

// Waits for `done` up to kNoHang; past that the test fails, and the FIFO lets go of whoever
// waits in its open until `done`.
void AwaitWithoutHanging(const std::function<bool()>& done, const testing::SwappedFifo* fifo) {
    const auto end = Clock::now() + kNoHang;
    while (!done() && Clock::now() < end) std::this_thread::sleep_for(2ms);
    if (done()) return;
    ADD_FAILURE() << "still waiting after " << kNoHang.count() << " s";
    while (!done()) {
        if (fifo != nullptr) fifo->Release();
        std::this_thread::sleep_for(10ms);
    }
}

template <typename Result>
Result AwaitWithoutHanging(std::future<Result> result, const testing::SwappedFifo* fifo) {
    AwaitWithoutHanging([&] { return result.wait_for(0s) == std::future_status::ready; }, fifo);
    return result.get();
}

// What may stand where a listed song was: a FIFO put in its place after it was written
// (opening one for reading waits for a writer), a device, a folder.
class NotRegularTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        const std::string kind = GetParam();
        ASSERT_TRUE(testing::WriteSong(source, wav));
        if (kind == "fifo") {
            fifo.emplace(source);
            ASSERT_TRUE(fifo->made());
        } else if (kind == "device") {
            source = "/dev/zero";
        } else {
            source = dir.mkdir("folder.flac");
        }
    }

    const testing::SwappedFifo* Fifo() const { return fifo ? &*fifo : nullptr; }

    TempDir dir;
    const testing::SongSpec wav = SongOf("wav", "pcm_s16le", 1);
    std::string source = dir.at("turns.wav");
    std::optional<testing::SwappedFifo> fifo;
};

TEST_P(NotRegularTest, TheLookSaysSoAtOnce) {
    const auto facts = AwaitWithoutHanging(
        std::async(std::launch::async, [&] { return ProbeSong(source); }), Fifo());
    ASSERT_FALSE(facts.ok());
    EXPECT_EQ(facts.error().cause, ConvertCause::NotRegularFile);
    EXPECT_EQ(CauseText(facts.error()), kNotRegular);
}

TEST_P(NotRegularTest, TheConversionSaysSoAtOnceAndLeavesNothing) {
    const std::string cache = dir.mkdir("cache");
    const auto song = AwaitWithoutHanging(std::async(std::launch::async,
                                                     [&] {
                                                         return ConvertToMp3(source, {192, cache});
                                                     }),
                                          Fifo());
    ASSERT_FALSE(song.ok());
    EXPECT_EQ(CauseText(song.error()), kNotRegular);
    EXPECT_EQ(TempDir::Names(cache), std::vector<std::string>{});
}

TEST_P(NotRegularTest, TheLooksGoOnPastIt) {
    const std::string after = dir.at("after.wav");
    ASSERT_TRUE(testing::WriteSong(after, wav));
    const std::vector<std::string> listed = {source, after};
    SongLooks looks;
    looks.Want(listed);
    AwaitWithoutHanging([&] { return looks.AllSeen(listed); }, Fifo());
    EXPECT_EQ(CauseText(looks.Find(source)->error()), kNotRegular);
    EXPECT_TRUE(looks.Find(after)->ok());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotRegularTest, ::testing::Values("fifo", "device", "folder"),
                         [](const auto& row) { return std::string(row.param); });

// A source on a disk that gives its bytes slowly (the tests' fault file system at 512 KB/s):
// a stop in the middle of its reads ends the work within a fraction of a second.
class SlowSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!disk.mounted()) GTEST_SKIP() << disk.error();
    }
    // Starts `work` on a thread of its own, stops it after `before`, and returns how long the
    // stop took to end it, and whether it ended as stopped.
    template <typename Work>
    std::pair<std::chrono::duration<double>, bool> StopAfter(std::chrono::milliseconds before,
                                                             Work work) {
        testing::Faults slow;
        slow.readRate = 512 * 1024;
        disk.Set(slow);
        auto result = std::async(std::launch::async, [&] { return work(stop.get_token()); });
        EXPECT_EQ(result.wait_for(before), std::future_status::timeout) << "ended before the stop";
        const auto stopped = Clock::now();
        stop.request_stop();
        const auto outcome = result.get();
        const bool asStopped = !outcome.ok() && outcome.error().cause == ConvertCause::Stopped;
        return {Clock::now() - stopped, asStopped};
    }

    TempDir dir;
    const std::string backing = dir.mkdir("backing");
    const std::string mounted = dir.mkdir("disk");
    testing::FaultFileSystem disk{backing, mounted};
    std::stop_source stop;
};

// A look that FFmpeg's probe reads a megabyte for (bytes it can't place), and the conversion
// of a long FLAC: each stopped in its reads.
TEST_F(SlowSourceTest, AStopEndsALookOrAConversionAtOnce) {
    std::mt19937 random(7);
    std::string noise(4 << 20, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    dir.write("backing/noise.bin", noise);
    const auto [lookStop, lookStopped] = StopAfter(300ms, [&](const std::stop_token& token) {
        return ProbeSong(mounted + "/noise.bin", token);
    });
    EXPECT_TRUE(lookStopped);
    EXPECT_LT(lookStop.count(), 0.7);

    stop = {};
    ASSERT_TRUE(testing::WriteSong(backing + "/long.flac", SongOf("flac", "flac", 30)));
    const std::string cache = dir.mkdir("cache");
    std::atomic<bool> converting{false};
    const auto [convertStop, convertStopped] = StopAfter(1s, [&](const std::stop_token& token) {
        return ConvertToMp3(mounted + "/long.flac", {192, cache}, token,
                            [&](const ConvertProgress&) { converting = true; });
    });
    EXPECT_TRUE(converting);
    EXPECT_TRUE(convertStopped);
    EXPECT_LT(convertStop.count(), 0.7);
    EXPECT_EQ(TempDir::Names(cache), std::vector<std::string>{});
}

}  // namespace
}  // namespace trekvoz::convert
