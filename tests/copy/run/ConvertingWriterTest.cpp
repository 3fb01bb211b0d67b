// The card writer of a run that converts: each file written as soon as it is ready, the
// renames in plan order, the progress's total corrected to the real sizes, and a stop while
// the last encoder flushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

#include "copy/plan/CopyOptions.h"
#include "copy/run/CopyWorker.h"
#include "copy/run/PlanPlaylists.h"
#include "copy/texts/CopyReport.h"
#include "media/convert/AudioProbe.h"
#include "platform/write/WorkFolder.h"
#include "tests/copy/run/RunListener.h"
#include "tests/media/convert/Mp3Bytes.h"
#include "tests/media/convert/SongFixtures.h"
#include "tests/support/ExfatCard.h"
#include "tests/support/ExfatDirectory.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace trekvoz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;
using Items = std::vector<std::size_t>;

// Hears the worker: the items in the order the writer began them, the failures (each
// answered at once), the end; and, on the encoders' threads, their progress.
class Recorder final : public testing::RunListener {
  public:
    void ItemStarted(std::size_t item) override {
        const std::lock_guard lock(mutex_);
        started_.push_back(item);
        changed_.notify_all();
    }
    void Converting(std::size_t item, const convert::ConvertProgress& progress) override {
        if (onConverting) onConverting(item, progress);
    }

    Items Started() {
        const std::lock_guard lock(mutex_);
        return started_;
    }
    // Waits up to 30 s for `count` items begun; whether they were.
    bool AwaitStarted(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 30s, [&] { return started_.size() >= count; });
    }

    // Set before the worker starts.
    std::function<void(std::size_t, const convert::ConvertProgress&)> onConverting;

  private:
    Items started_;
};

// Holds an encoder back until opened; opens by itself after 30 s, so that a failed test
// never leaves one waiting.
class Gate final {
  public:
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void Pass() {
        std::unique_lock lock(mutex_);
        opened_.wait_for(lock, 30s, [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Songs listed in a playlist, converted at 192 kbit/s (each listed song looked at when the
// plan is made); the card a folder of a test's own.
class ConvertingWriterTest : public ::testing::Test {
  protected:
    ConvertingWriterTest() : cache({{"XDG_CACHE_HOME", dir.at("cache")}}) {
        state.Tracks.emplace();
        state.PlaylistFile = dir.at("music/list.m3u");
        dir.mkdir("music");
    }

    // A WAV of `seconds`, converted; or, with `muxer` "mp3", an MP3 copied as it is.
    void Add(const std::string& name, double seconds, const char* muxer = "wav") {
        testing::SongSpec spec;
        spec.muxer = muxer;
        spec.encoder = std::string_view(muxer) == "mp3" ? "libmp3lame" : "pcm_s16le";
        spec.seconds = seconds;
        ASSERT_TRUE(testing::WriteSong(dir.at("music/" + name), spec));
        AddTrackFile(state.tracks(), dir.at("music/" + name), testing::kPointNumbers);
    }
    // `count` MP3s of the same bytes, named from `first`.
    void AddMp3s(int first, int count) {
        const std::string model = dir.at("music/model.mp3");
        if (!fs::exists(model)) {
            testing::SongSpec spec;
            spec.muxer = "mp3";
            spec.encoder = "libmp3lame";
            spec.seconds = 0.2;
            ASSERT_TRUE(testing::WriteSong(model, spec));
        }
        for (int i = first; i < first + count; ++i) {
            const std::string path = dir.at("music/" + std::to_string(i) + ".mp3");
            fs::copy_file(model, path);
            AddTrackFile(state.tracks(), path, testing::kPointNumbers);
        }
    }

    // The plan onto `folder`, with its work folder and its playlist written first as a run
    // does: that proves the card renames.
    void Plan(const std::string& folder, platform::DestinationTraits destination = {}) {
        state.DestFolder = folder;
        CopyOptions options;
        options.writeMpl = true;
        PlanOptions planOptions = PlanOptionsFor(state, options, folder + "/");
        planOptions.destination = destination;
        planOptions.conversion = Conversion{192, [](const std::string& source) {
                                                return std::optional(convert::ProbeSong(source));
                                            }};
        plan = MakeCopyPlan(state.tracks(), planOptions);
        if (plan.destination.canRename) work.emplace(plan.folder);
        writer = platform::CardWriter(plan.destination);
        writer.ReadBackEachFile(true);
        ASSERT_EQ(WritePlanPlaylists(plan, writer), std::nullopt);
    }
    void Start() {
        worker = std::make_unique<CopyWorker>(plan, writer, noRecord, "list.m3u", recorder);
    }

    // The songs of a folder, the playlists and the record left out.
    static std::vector<std::string> Songs(const std::vector<std::string>& names) {
        std::vector<std::string> songs;
        std::ranges::copy_if(names, std::back_inserter(songs),
                             [](const std::string& name) { return name.ends_with(".mp3"); });
        return songs;
    }

    TempDir dir;
    const testing::ScopedEnvironment cache;
    ProgramState state;
    CopyPlan plan;
    platform::CardWriter writer;
    const CardRecord noRecord;
    Recorder recorder;
    Gate gate;
    std::optional<platform::WorkFolder> work;
    std::unique_ptr<CopyWorker> worker;  // last: it goes before what it reads
};

// While the first song is converted, the MP3s after it, and a short conversion, go to the
// card; the first song comes last, and the folder on the card holds them all in plan order.
TEST_F(ConvertingWriterTest, EachFileGoesAsSoonAsItIsReadyTheFolderInPlanOrder) {
    TempDir cardDir;
    testing::ExfatCard card(cardDir.path().string(), 32 * 1024 * 1024);
    if (!card.mounted()) GTEST_SKIP() << card.error();
    Add("slow.wav", 1);
    AddMp3s(1, 2);
    Add("short.wav", 0.2);
    AddMp3s(4, 1);
    Plan(card.path());
    recorder.onConverting = [&](std::size_t item, const convert::ConvertProgress&) {
        if (item == 0) gate.Pass();
    };
    Start();
    ASSERT_TRUE(recorder.AwaitStarted(4));
    // Waiting for the first song: the progress names the file begun last by its place among
    // those the run copies, not by how many were begun before it.
    EXPECT_EQ(worker->Progress().file, recorder.Started().back() + 1);
    gate.Open();
    const RunOutcome outcome = recorder.Wait(*worker);
    ASSERT_TRUE(outcome.Completed());
    Items started = recorder.Started();
    ASSERT_EQ(started.size(), 5u);
    EXPECT_EQ(started.back(), 0u) << "the first song, held back, is written last";
    std::sort(started.begin(), started.end() - 1);
    EXPECT_EQ(started, (Items{1, 2, 3, 4, 0}));

    worker.reset();
    work.reset();
    ASSERT_TRUE(card.Unmount());
    const auto entries = testing::ExfatFolderEntries(card.image(), "");
    ASSERT_TRUE(entries);
    EXPECT_EQ(Songs(*entries),
              (std::vector<std::string>{"slow.mp3", "1.mp3", "2.mp3", "short.mp3", "4.mp3"}));
}

// Copies waiting for an earlier song to take its name are held to kMostWaitingForTurn: the
// writer then waits for that song, which always goes on, and the run ends whole.
TEST_F(ConvertingWriterTest, CopiesWaitingForAnEarlierSongAreBoundedAndTheRunEnds) {
    constexpr std::size_t kMost = CopyWorker::kMostWaitingForTurn;
    Add("slow.wav", 1);
    AddMp3s(1, static_cast<int>(kMost) + 8);
    const std::string folder = dir.mkdir("card");
    Plan(folder);
    recorder.onConverting = [&](std::size_t item, const convert::ConvertProgress&) {
        if (item == 0) gate.Pass();
    };
    Start();
    ASSERT_TRUE(recorder.AwaitStarted(kMost));
    std::this_thread::sleep_for(300ms);  // time enough for the writer to go past the bound
    Items expected;
    for (std::size_t i = 1; i <= kMost; ++i) expected.push_back(i);
    EXPECT_EQ(recorder.Started(), expected);
    EXPECT_LE(TempDir::Names(folder + "/.trekvoz-work").size(), kMost);
    EXPECT_EQ(Songs(TempDir::Names(folder)), std::vector<std::string>{}) << "none before the first";
    gate.Open();
    const RunOutcome outcome = recorder.Wait(*worker);
    EXPECT_TRUE(outcome.Completed());
    expected.push_back(0);
    for (std::size_t i = kMost + 1; i < plan.items.size(); ++i) expected.push_back(i);
    EXPECT_EQ(recorder.Started(), expected);
    EXPECT_EQ(Songs(TempDir::Names(folder)).size(), plan.items.size());
}

// A destination that can't rename takes each file under its name as it is written: in plan
// order, the writer waiting for the conversion in front.
TEST_F(ConvertingWriterTest, ADestinationThatCantRenameIsWrittenInPlanOrder) {
    Add("slow.wav", 1);
    AddMp3s(1, 2);
    platform::DestinationTraits phone;
    phone.canRename = false;
    phone.frontToBackOnly = true;
    Plan(dir.mkdir("card"), phone);
    std::atomic<bool> heldOnce{false};
    std::atomic<std::size_t> startedWhileHeld{0};
    recorder.onConverting = [&](std::size_t item, const convert::ConvertProgress&) {
        if (item != 0 || heldOnce.exchange(true)) return;
        std::this_thread::sleep_for(500ms);
        startedWhileHeld = recorder.Started().size();
    };
    Start();
    const RunOutcome outcome = recorder.Wait(*worker);
    EXPECT_TRUE(outcome.Completed());
    EXPECT_EQ(startedWhileHeld.load(), 0u);
    EXPECT_EQ(recorder.Started(), (Items{0, 1, 2}));
}

// The total starts as the plan's, each conversion's estimate then replaced by its real size
// (a song that can't be converted counts nothing), so that the bar, the read-back counted
// too, ends full.
TEST_F(ConvertingWriterTest, TheTotalIsCorrectedToTheRealSizesAndTheBarEndsFull) {
    Add("one.wav", 1.5);
    Add("two.wav", 0.7);
    AddMp3s(3, 1);
    testing::SongSpec locked;
    locked.muxer = "matroska";
    locked.encoder = "libvorbis";
    locked.spoil = [](AVPacket& packet, int) { packet.data[0] |= 1; };
    ASSERT_TRUE(testing::WriteSong(dir.at("music/locked.mka"), locked));
    AddTrackFile(state.tracks(), dir.at("music/locked.mka"), testing::kPointNumbers);
    const std::string folder = dir.mkdir("card");
    Plan(folder);
    ASSERT_GT(plan.items[3].estimate, 0u) << "looked at, then not converted";
    Start();
    const RunProgress atStart = worker->Progress();
    const RunOutcome outcome = recorder.Wait(*worker);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].first, 3u);
    const RunProgress atEnd = worker->Progress();

    EXPECT_EQ(atStart.totalBytes, ToCopy(plan).bytes);
    EXPECT_TRUE(atStart.converting);
    std::uint64_t written = 0;
    for (const std::string& song : Songs(TempDir::Names(folder)))
        written += fs::file_size(fs::path(folder) / song);
    EXPECT_NE(written, atStart.totalBytes) << "the estimates are not the sizes";
    EXPECT_EQ(atEnd.totalBytes, written);
    EXPECT_EQ(atEnd.bytes, written);
    EXPECT_TRUE(atEnd.checking);
    EXPECT_EQ(WorkDone(atEnd), WorkInAll(atEnd)) << "the bar ends at its maximum";
    EXPECT_FALSE(atEnd.converting);
}

// Stopped just as the last encoder flushes its song: the songs already in place stay, whole;
// nothing of the last one is on the card, nor in the cache; the report says it was stopped.
TEST_F(ConvertingWriterTest, AStopDuringTheLastEncodersFlushLeavesNothingHalfWritten) {
    Add("a.wav", 0.5);
    Add("b.wav", 1);
    Add("c.wav", 6);
    const std::string folder = dir.mkdir("card");
    Plan(folder);
    std::atomic<CopyWorker*> running{nullptr};
    std::atomic<bool> stoppedInFlush{false};
    recorder.onConverting = [&](std::size_t item, const convert::ConvertProgress& progress) {
        if (item != 2 || !progress.flushing) return;
        // The others are in place by now, or soon.
        for (int i = 0;
             i < 2000 && !(fs::exists(folder + "/a.mp3") && fs::exists(folder + "/b.mp3")); ++i)
            std::this_thread::sleep_for(10ms);
        while (running.load() == nullptr) std::this_thread::sleep_for(1ms);
        running.load()->Stop();
        stoppedInFlush = true;
    };
    Start();
    running = worker.get();
    const RunOutcome outcome = recorder.Wait(*worker);
    ASSERT_TRUE(stoppedInFlush.load());
    EXPECT_TRUE(outcome.stoppedByUser);
    EXPECT_EQ(outcome.items, (std::vector<ItemOutcome>{ItemOutcome::Copied, ItemOutcome::Copied,
                                                       ItemOutcome::NotReached}));
    worker.reset();
    EXPECT_EQ(TempDir::Names(folder + "/.trekvoz-work"), std::vector<std::string>{});
    work.reset();
    EXPECT_EQ(TempDir::Names(folder),
              (std::vector<std::string>{".trekvoz.json", "a.mp3", "b.mp3", "list.mpl"}));
    EXPECT_EQ(TempDir::Names(dir.at("cache/trekvoz")), std::vector<std::string>{});
    for (const char* name : {"a.mp3", "b.mp3"}) {
        const auto song = testing::ReadMp3Bytes(TempDir::read(folder + "/" + name));
        EXPECT_TRUE(song.infoInFirstFrame) << name;
        EXPECT_TRUE(song.framesReachTheEnd) << name;
    }
    EXPECT_EQ(TempDir::read(folder + "/list.mpl"), "a.mp3\r\nb.mp3\r\n");
    const CardRecord record = ReadCardRecord(folder + "/");
    EXPECT_NE(record.Find("a.mp3"), nullptr);
    EXPECT_NE(record.Find("b.mp3"), nullptr);
    EXPECT_EQ(record.Find("c.mp3"), nullptr);
    const std::string report = RunReport(plan, outcome, testing::kPointNumbers).text;
    EXPECT_EQ(report.rfind("Остановлено\nСкопировано файлов: 2 (", 0), 0u) << report;
    EXPECT_NE(report.find("\nНе скопировано файлов: 1\n"), std::string::npos) << report;
}

}  // namespace
}  // namespace trekvoz
