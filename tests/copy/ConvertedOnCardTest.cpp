// The next run of a playlist that converts: a song converted by an earlier run is on the card
// already while its source, the quality and the file on the card are as the record says; a
// stopped run leaves the songs it converted recorded, so the next one converts the rest.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "copy/CopyEnableRule.h"
#include "copy/plan/CopyOptions.h"
#include "copy/run/CopyWorker.h"
#include "copy/texts/CopyMessages.h"
#include "copy/texts/CopyReport.h"
#include "media/convert/AudioProbe.h"
#include "platform/write/DestinationTraits.h"
#include "tests/copy/NextRun.h"
#include "tests/copy/run/RunListener.h"
#include "tests/media/convert/Mp3Bytes.h"
#include "tests/media/convert/SongFixtures.h"
#include "tests/support/ExfatCard.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StandInPhone.h"
#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using testing::TempDir;

constexpr std::int64_t kSecond = 1'000'000'000;

timespec Time(std::int64_t nanoseconds) {
    return {static_cast<time_t>(nanoseconds / kSecond), static_cast<long>(nanoseconds % kSecond)};
}

void SetTime(const std::string& path, const timespec& time) {
    const timespec times[2] = {time, time};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// Cuts the last byte off a file and gives it back its time: only its size tells the change.
void CutLastByte(const std::string& path) {
    const struct stat before = StatOf(path);
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(before.st_size) - 1);
    SetTime(path, before.st_mtim);
}

// A song to convert and a file on the card that an earlier run converted from it, with the
// record that says so; the plan's look at the song is given, not made.
struct RecordedConversion {
    static constexpr std::uint64_t kSourceBytes = 1000;
    static constexpr std::uint64_t kTargetBytes = 700;

    RecordedConversion() {
        state.Tracks.emplace();
        state.PlaylistFile = dir.at("music/list.m3u");
        state.DestFolder = card;
        SetTime(dir.write("music/song.flac", std::string(kSourceBytes, 'f')), sourceTime);
        AddTrackFile(state.tracks(), source, testing::kPointNumbers);
        SetTime(dir.write("card/song.mp3", std::string(kTargetBytes, 'm')), sourceTime);
        recorded.name = "song.mp3";
        recorded.size = kTargetBytes;
        recorded.stored = StatOf(target).st_mtim;
        recorded.playlists = {"list.m3u"};
        recorded.source = {source, kSourceBytes, sourceTime};
        recorded.convertedAt = 192;
        facts.container = "flac";
        facts.codec = "flac";
        facts.sampleRate = 44100;
        facts.channels = 2;
        facts.seconds = 10;
    }

    void WriteRecord() const {
        CardRecord record;
        record.Put(recorded);
        dir.write("card/" + std::string(CardRecord::kFileName), record.ToJson());
    }

    CopyOptions Options(int kbps) const {
        CopyOptions options;
        options.conversion = Conversion{kbps, [this](const std::string&) {
                                            return std::optional(convert::SongLooks::Look(facts));
                                        }};
        return options;
    }

    TempDir dir;
    const std::string card = dir.mkdir("card");
    const std::string source = dir.at("music/song.flac");
    const std::string target = dir.at("card/song.mp3");
    const timespec sourceTime = Time(1'600'000'000 * kSecond + kSecond / 2);
    ProgramState state;
    RecordedFile recorded;
    convert::AudioFacts facts;
};

// Looked up, never read: the source's size and time, the quality, the target's size and,
// where the destination keeps times, the time the card stored.
TEST(ConvertedOnCardTest, AConversionIsOnTheCardWhileAllTheRecordSaysHolds) {
    struct Case {
        const char* name;
        std::function<void(RecordedConversion&)> change;  // after the earlier run
        bool onCard;
        int kbps = 192;
    };
    const Case cases[] = {
        {.name = "as recorded", .change = [](RecordedConversion&) {}, .onCard = true},
        {.name = "another quality",
         .change = [](RecordedConversion&) {},
         .onCard = false,
         .kbps = 256},
        {.name = "recorded as a copy",
         .change = [](RecordedConversion& f) { f.recorded.convertedAt.reset(); },
         .onCard = false},
        {.name = "the source's size changed",
         .change =
             [](RecordedConversion& f) {
                 f.dir.write("music/song.flac", std::string(f.kSourceBytes + 1, 'f'));
                 SetTime(f.source, f.sourceTime);
             },
         .onCard = false},
        {.name = "the source's time changed by a nanosecond",
         .change =
             [](RecordedConversion& f) {
                 SetTime(f.source, Time(1'600'000'000 * kSecond + kSecond / 2 + 1));
             },
         .onCard = false},
        {.name = "the file on the card cut by hand",
         .change = [](RecordedConversion& f) { CutLastByte(f.target); },
         .onCard = false},
        {.name = "the file on the card of another time",
         .change = [](RecordedConversion& f) { SetTime(f.target, Time(1'700'000'000 * kSecond)); },
         .onCard = false},
        {.name = "of another time, where the destination keeps no times",
         .change =
             [](RecordedConversion& f) {
                 SetTime(f.target, Time(1'700'000'000 * kSecond));
                 f.state.Destination.keepsTimes = false;
             },
         .onCard = true},
        {.name = "the file on the card gone",
         .change = [](RecordedConversion& f) { std::filesystem::remove(f.target); },
         .onCard = false},
        {.name = "the record names another file",
         .change = [](RecordedConversion& f) { f.recorded.name = "other.mp3"; },
         .onCard = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedConversion f;
        c.change(f);
        f.WriteRecord();
        const CopyOptions options = f.Options(c.kbps);
        KeptCardRecord kept;
        const CopyPlan plan = *PlanOfNextRun(f.state, options, &kept.Read(f.card + "/"));
        ASSERT_EQ(plan.items.size(), 1u);
        EXPECT_EQ(plan.items[0].convertAt, c.kbps);
        EXPECT_EQ(plan.items[0].action, c.onCard ? PlanAction::AlreadyOnCard : PlanAction::Copy);
        // The copy-enable rule and «Будет записано» count it as the run does, reading the
        // record themselves.
        const std::optional<PlanTotals> totals = testing::NextRun(f.state, options).toWrite;
        ASSERT_TRUE(totals);
        EXPECT_EQ(totals->files, c.onCard ? 0u : 1u);
        EXPECT_EQ(totals->bytes == 0, c.onCard);
    }
}

// Runs of the plan one after another, each as «Копировать» makes it: the card's record read,
// every song converted for real into the card's folder.
class ConvertedOnCardRunTest : public ::testing::Test {
  protected:
    // What one run did.
    struct Run {
        CopyPlan plan;
        RunOutcome outcome;
        std::string report;
        // The targets the run wrote, by name.
        std::vector<std::string> written() const {
            std::vector<std::string> names;
            for (std::size_t i = 0; i < plan.items.size(); ++i)
                if (outcome.items[i] == ItemOutcome::Copied)
                    names.push_back(plan.items[i].targetName);
            return names;
        }
    };

    ConvertedOnCardRunTest() : cache({{"XDG_CACHE_HOME", dir.at("cache")}}) {
        state.Tracks.emplace();
        state.PlaylistFile = dir.at("music/list.m3u");
        state.DestFolder = card;
        dir.mkdir("music");
        Song("a.flac");
        Song("b.flac");
        testing::SongSpec mp3;
        mp3.muxer = "mp3";
        mp3.encoder = "libmp3lame";
        Song("c.mp3", mp3);
        Song("d.flac");
    }

    void Song(const std::string& name, const testing::SongSpec& spec = {}) {
        const std::string path = dir.at("music/" + name);
        ASSERT_TRUE(testing::WriteSong(path, spec));
        AddTrackFile(state.tracks(), path, testing::kPointNumbers);
    }

    // A run at `kbps`; `stopAt`: the user's stop as that item begins.
    Run RunAt(int kbps, std::optional<std::size_t> stopAt = std::nullopt) {
        CopyOptions options;
        options.conversion = Conversion{kbps, [](const std::string& source) {
                                            return std::optional(convert::ProbeSong(source));
                                        }};
        // Looked at again at each run, as «Копировать» does.
        state.Destination = platform::DestinationTraitsOf(card);
        const CardRecord record = ReadCardRecord(card + "/");
        Run run{*PlanOfNextRun(state, options, &record), {}, {}};
        Watcher watcher(stopAt);
        {
            CopyWorker worker(run.plan, platform::CardWriter(run.plan.destination), record,
                              "list.m3u", watcher);
            run.outcome = watcher.Wait(worker);
        }
        run.report = RunReport(run.plan, run.outcome, testing::kPointNumbers).text;
        return run;
    }

    // What identifies each file on the card and its bytes, by name.
    struct Seen {
        ino_t inode;
        std::int64_t mtimeNs;
        std::string bytes;
        bool operator==(const Seen&) const = default;
    };
    std::map<std::string, Seen> Songs() const {
        std::map<std::string, Seen> songs;
        for (const std::string& name : TempDir::Names(card)) {
            if (!name.ends_with(".mp3")) continue;
            const std::string path = card + "/" + name;
            const struct stat info = StatOf(path);
            songs.emplace(name,
                          Seen{info.st_ino, info.st_mtim.tv_sec * kSecond + info.st_mtim.tv_nsec,
                               TempDir::read(path)});
        }
        return songs;
    }

    // Answers each failure at once, as a failure of the test; stops the run as the item
    // `stopAt` begins, as the user would.
    class Watcher final : public testing::RunListener {
      public:
        explicit Watcher(std::optional<std::size_t> stopAt) : stopAt_(stopAt) {}

        void ItemStarted(std::size_t item) override {
            if (item != stopAt_) return;
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return worker_ != nullptr; });
            worker_->Stop();
        }
        void ItemFailed(std::size_t item, const platform::CopyError& error) override {
            ADD_FAILURE() << CauseText(error);
            RunListener::ItemFailed(item, error);
        }
        RunOutcome Wait(CopyWorker& worker) {
            {
                const std::lock_guard lock(mutex_);
                worker_ = &worker;
                changed_.notify_all();
            }
            return RunListener::Wait(worker);
        }

      private:
        const std::optional<std::size_t> stopAt_;
        CopyWorker* worker_ = nullptr;
    };

    TempDir dir;
    const testing::ScopedEnvironment cache;
    std::string card = dir.mkdir("card");
    ProgramState state;
};

// The run after a completed one writes no song: every one is «уже на карте», each file on the
// card the same one, untouched; the record says how each was made.
TEST_F(ConvertedOnCardRunTest, TheNextRunConvertsAndCopiesNothingAgain) {
    const Run first = RunAt(192);
    EXPECT_EQ(first.written(), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", "d.mp3"}));
    const CardRecord record = ReadCardRecord(card + "/");
    ASSERT_EQ(record.size(), 4u);
    for (const char* name : {"a.mp3", "b.mp3", "d.mp3"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(record.Find(name)->convertedAt, 192);
        EXPECT_EQ(record.Find(name)->source.path,
                  dir.at("music/" + std::string(name).replace(2, 3, "flac")));
    }
    EXPECT_EQ(record.Find("c.mp3")->convertedAt, std::nullopt) << "copied as it is";
    const std::map<std::string, Seen> before = Songs();

    const Run second = RunAt(192);
    EXPECT_TRUE(second.outcome.Completed());
    EXPECT_EQ(second.written(), std::vector<std::string>{});
    for (const PlanItem& item : second.plan.items)
        EXPECT_EQ(item.action, PlanAction::AlreadyOnCard) << item.source;
    EXPECT_NE(second.report.find("Скопировано файлов: 0\nПропущено файлов: 4 — уже на карте"),
              std::string::npos)
        << second.report;
    EXPECT_EQ(Songs(), before);
    EXPECT_EQ(ReadCardRecord(card + "/").size(), 4u);
}

// On a real exFAT card taken out and put back between the runs, the times it stored are
// read back as the record has them: nothing is converted again.
TEST_F(ConvertedOnCardRunTest, AnExfatCardPutBackHoldsTheConversions) {
    testing::ExfatCard exfat(dir.mkdir("exfat"), 16 * 1024 * 1024);
    if (!exfat.mounted()) GTEST_SKIP() << exfat.error();
    card = exfat.path();
    state.DestFolder = card;
    EXPECT_EQ(RunAt(192).written().size(), 4u);
    const std::map<std::string, Seen> before = Songs();
    ASSERT_TRUE(exfat.Unmount());
    ASSERT_TRUE(exfat.Mount());

    const Run next = RunAt(192);
    EXPECT_EQ(next.written(), std::vector<std::string>{}) << next.report;
    const std::map<std::string, Seen> after = Songs();
    ASSERT_EQ(after.size(), 4u);
    for (const auto& [name, seen] : after) {
        SCOPED_TRACE(name);
        EXPECT_EQ(seen.mtimeNs, before.at(name).mtimeNs);
        EXPECT_EQ(seen.bytes, before.at(name).bytes);
    }
}

// A phone, which takes each file as one upload and keeps its record in two files, plugged in
// again: no song is sent a second time.
TEST_F(ConvertedOnCardRunTest, APhoneIsSentEachConversionOnce) {
    testing::StandInPhone phone(dir, "Music");
    if (!phone.mounted()) GTEST_SKIP() << phone.error();
    card = phone.folder();
    state.DestFolder = card;
    EXPECT_EQ(RunAt(192).written().size(), 4u);
    phone.Remount();

    const Run next = RunAt(192);
    EXPECT_FALSE(next.plan.destination.keepsTimes);
    EXPECT_EQ(next.written(), std::vector<std::string>{}) << next.report;
    const std::vector<std::string> log = phone.Log();
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"})
        EXPECT_EQ(std::ranges::count(log, "create\t/mtp:host=Stand-in/Music/" + std::string(name)),
                  1)
            << name;
}

// What changed since the earlier run is converted again, and nothing else.
TEST_F(ConvertedOnCardRunTest, WhatChangedIsConvertedAgain) {
    struct Case {
        const char* name;
        std::function<void()> change;
        int kbps;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"another quality: the MP3 stays", [] {}, 320, {"a.mp3", "b.mp3", "d.mp3"}},
        {"a source of another size",
         [this] {
             testing::SongSpec longer;
             longer.seconds = 2;
             ASSERT_TRUE(testing::WriteSong(dir.at("music/a.flac"), longer));
         },
         192,
         {"a.mp3"}},
        {"a source of another time",
         [this] {
             const std::string path = dir.at("music/b.flac");
             timespec time = StatOf(path).st_mtim;
             time.tv_sec += 10;
             SetTime(path, time);
         },
         192,
         {"b.mp3"}},
        {"a converted song cut on the card by hand",
         [this] { CutLastByte(card + "/d.mp3"); },
         192,
         {"d.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(card);
        std::filesystem::create_directory(card);
        (void)RunAt(192);
        c.change();
        const std::map<std::string, Seen> before = Songs();

        const Run next = RunAt(c.kbps);
        EXPECT_TRUE(next.outcome.Completed()) << next.report;
        EXPECT_EQ(next.written(), c.written);
        const std::map<std::string, Seen> after = Songs();
        ASSERT_EQ(after.size(), 4u);
        for (const auto& [name, seen] : after) {
            SCOPED_TRACE(name);
            const bool written = std::ranges::find(c.written, name) != c.written.end();
            EXPECT_EQ(seen.inode != before.at(name).inode, written);
            if (!written) {
                EXPECT_EQ(seen, before.at(name));
            }
        }
        const auto converted = testing::ReadMp3Bytes(after.at(c.written.front()).bytes);
        ASSERT_FALSE(converted.mpeg.empty());
        EXPECT_EQ(converted.mpeg.front().kbps, c.kbps);
        EXPECT_EQ(ReadCardRecord(card + "/").Find(c.written.front())->convertedAt, c.kbps);
        // And the run after that finds every song there.
        EXPECT_EQ(RunAt(c.kbps).written(), std::vector<std::string>{});
    }
}

// Stopped as its second song begins, a run leaves the first converted and recorded; the next
// run converts only the rest.
TEST_F(ConvertedOnCardRunTest, AStoppedRunResumesWithTheSongsNotConvertedYet) {
    const Run stopped = RunAt(192, 1);
    EXPECT_TRUE(stopped.outcome.stoppedByUser);
    EXPECT_NE(stopped.report.find("Остановлено"), std::string::npos) << stopped.report;
    EXPECT_EQ(stopped.written(), std::vector<std::string>{"a.mp3"});
    const CardRecord record = ReadCardRecord(card + "/");
    ASSERT_EQ(record.size(), 1u);
    ASSERT_NE(record.Find("a.mp3"), nullptr);
    EXPECT_EQ(record.Find("a.mp3")->convertedAt, 192);
    const Seen first = Songs().at("a.mp3");

    const Run resumed = RunAt(192);
    EXPECT_TRUE(resumed.outcome.Completed()) << resumed.report;
    EXPECT_EQ(resumed.plan.items[0].action, PlanAction::AlreadyOnCard);
    EXPECT_EQ(resumed.written(), (std::vector<std::string>{"b.mp3", "c.mp3", "d.mp3"}));
    EXPECT_NE(resumed.report.find("Скопировано файлов: 3 "), std::string::npos) << resumed.report;
    EXPECT_NE(resumed.report.find("Пропущено файлов: 1 — уже на карте"), std::string::npos);
    EXPECT_EQ(Songs().at("a.mp3"), first);
    EXPECT_EQ(ReadCardRecord(card + "/").size(), 4u);
}

}  // namespace
}  // namespace trekvoz
