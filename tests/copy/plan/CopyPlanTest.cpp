#include "copy/plan/CopyPlan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "copy/CopyEnableRule.h"
#include "platform/write/ContentHash.h"
#include "tests/copy/NextRun.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

namespace fs = std::filesystem;
using testing::BytesToWrite;
using testing::kPointNumbers;
using testing::NextRun;
using testing::TempDir;

constexpr std::int64_t kSecond = 1'000'000'000;
// The sources' modification time: some day in 2020, half a second past.
constexpr std::int64_t kSourceTime = 1'600'000'000 * kSecond + kSecond / 2;

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void SetTime(const std::string& path, std::int64_t nanoseconds) {
    const timespec time{static_cast<time_t>(nanoseconds / kSecond),
                        static_cast<long>(nanoseconds % kSecond)};
    const timespec times[2] = {time, time};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A music folder, a card folder, and a list of the songs given.
struct PlanFixture {
    PlanFixture() {
        state.Tracks.emplace();
        state.PlaylistFile = dir.at("music/list.m3u");
        state.DestFolder = card;
    }

    std::string Song(const std::string& name, std::size_t bytes) {
        std::string path = dir.write("music/" + name, std::string(bytes, 's'));
        SetTime(path, kSourceTime);
        AddTrackFile(state.tracks(), path, kPointNumbers);
        return path;
    }
    CopyPlan Plan() {
        return MakeCopyPlan(state.tracks(), PlanOptionsFor(state, CopyOptions(), card + "/"));
    }

    TempDir dir;
    const std::string card = dir.mkdir("card");
    ProgramState state;
};

// A file on the card is the song's copy, and is not copied again, when it has the song's size
// and its modification time within the 2 s that FAT stores times in.
TEST(CopyPlanTest, AFileOnTheCardIsSkippedWhenItIsTheSourcesCopy) {
    struct Case {
        const char* name;
        std::function<void(const std::string& target)> make;  // what is at the target
        PlanAction action;
        const char* targetName = "song.mp3";  // as spelt on the card
    };
    const auto file = [](std::size_t bytes, std::int64_t time) {
        return [bytes, time](const std::string& target) {
            WriteFile(target, std::string(bytes, 'c'));
            SetTime(target, time);
        };
    };
    const Case cases[] = {
        {.name = "same size, same time",
         .make = file(1000, kSourceTime),
         .action = PlanAction::AlreadyOnCard},
        {.name = "FAT's 2 s: stored rounded down",
         .make = file(1000, kSourceTime - kSecond / 2),
         .action = PlanAction::AlreadyOnCard},
        {.name = "FAT's 2 s: stored rounded up",
         .make = file(1000, kSourceTime + 3 * kSecond / 2),
         .action = PlanAction::AlreadyOnCard},
        {.name = "exFAT's 10 ms",
         .make = file(1000, kSourceTime - kSecond / 100),
         .action = PlanAction::AlreadyOnCard},
        {.name = "2 s apart at most",
         .make = file(1000, kSourceTime + 2 * kSecond),
         .action = PlanAction::AlreadyOnCard},
        {.name = "2.5 s apart",
         .make = file(1000, kSourceTime - 5 * kSecond / 2),
         .action = PlanAction::Copy},
        {.name = "same time, other size",
         .make = file(999, kSourceTime),
         .action = PlanAction::Copy},
        {.name = "an older copy",
         .make = file(1000, kSourceTime - 86400 * kSecond),
         .action = PlanAction::Copy},
        {.name = "a card clock far in the future",
         .make = file(1000, kSourceTime + 10LL * 365 * 86400 * kSecond),
         .action = PlanAction::Copy},
        {.name = "a symbolic link to a copy",
         .make =
             [&](const std::string& target) {
                 file(1000, kSourceTime)(target + ".real");
                 fs::create_symlink(target + ".real", target);
             },
         .action = PlanAction::Copy},
        {.name = "a folder of that name",
         .make = [](const std::string& target) { fs::create_directory(target); },
         .action = PlanAction::Copy},
        {.name = "the copy in other letter case",
         .make =
             [&](const std::string& target) {
                 file(1000, kSourceTime)(fs::path(target).parent_path().string() + "/SONG.MP3");
             },
         .action = PlanAction::AlreadyOnCard,
         .targetName = "SONG.MP3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanFixture f;
        f.Song("song.mp3", 1000);
        c.make(f.card + "/song.mp3");
        const CopyPlan plan = f.Plan();
        ASSERT_EQ(plan.items.size(), 1u);
        EXPECT_EQ(plan.items[0].action, c.action);
        EXPECT_EQ(plan.items[0].targetPath, f.card + "/" + c.targetName);
        // The planning worker's plan, from the folder as it listed it, is the same.
        const std::optional<platform::FolderListing> listing =
            platform::FolderListing::Read(f.card + "/");
        PlanOptions listed = PlanOptionsFor(f.state, CopyOptions(), f.card + "/");
        listed.listing = &*listing;
        const CopyPlan fromListing = MakeCopyPlan(f.state.tracks(), listed);
        ASSERT_EQ(fromListing.items.size(), 1u);
        EXPECT_EQ(fromListing.items[0].action, c.action);
        EXPECT_EQ(fromListing.items[0].targetPath, plan.items[0].targetPath);
    }
}

// The megabytes as the free space counts them.
double AsFreeSpace(std::uint64_t bytes) {
    return std::nearbyint(static_cast<double>(bytes) / 10485) / 100;
}

// "Копировать" weighs what the run would write: each file not on the card yet in whole
// allocation units, a replacement in full, against the free space, strictly.
TEST(CopyPlanTest, TheEnableRuleCountsWhatARunWrites) {
    struct Case {
        const char* name;
        std::function<void(PlanFixture&)> card;  // what is on the card before
        int filesWritten;                        // of the three songs of 100 000 bytes
    };
    const auto copyOfOne = [](PlanFixture& f) {
        WriteFile(f.card + "/b.mp3", std::string(100000, 'c'));
        SetTime(f.card + "/b.mp3", kSourceTime);
    };
    const Case cases[] = {
        {"all new", [](PlanFixture&) {}, 3},
        {"one on the card already: fits only with skipping", copyOfOne, 2},
        {"an older, smaller file replaced: written in full beside it",
         [](PlanFixture& f) { WriteFile(f.card + "/b.mp3", "old"); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanFixture f;
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) f.Song(name, 100000);
        c.card(f);
        struct statvfs info {};
        ASSERT_EQ(statvfs(f.card.c_str(), &info), 0);
        const std::uint64_t unit = info.f_frsize;
        const std::uint64_t expected = c.filesWritten * ((100000 + unit - 1) / unit * unit);

        const std::optional<std::uint64_t> bytes = BytesToWrite(f.state, CopyOptions());
        EXPECT_EQ(bytes, expected);
        EXPECT_FALSE(CopyAllowed(bytes, AsFreeSpace(expected))) << "equal is not less";
        EXPECT_TRUE(CopyAllowed(bytes, AsFreeSpace(expected) + 0.01));
    }
}

TEST(CopyPlanTest, TheEnableRuleWantsAFolderAndPlansIntoTheSubfolder) {
    PlanFixture f;
    f.Song("a.mp3", 100000);
    // A copy in the card's folder, none in the sub-folder the run would make.
    WriteFile(f.card + "/a.mp3", std::string(100000, 'c'));
    SetTime(f.card + "/a.mp3", kSourceTime);
    EXPECT_EQ(BytesToWrite(f.state, CopyOptions()), 0u);
    CopyOptions subfolder;
    subfolder.makeSubfolder = true;
    EXPECT_GT(*BytesToWrite(f.state, subfolder), 100000u);
    EXPECT_TRUE(CopyAllowed(0, 0.01)) << "nothing to write fits any card";

    f.state.DestFolder.clear();
    EXPECT_EQ(BytesToWrite(f.state, CopyOptions()), std::nullopt);
    EXPECT_FALSE(CopyAllowed(std::nullopt, 1e9));
}

// The entries with no file that the list shows are kept by name, for the report; those the
// mp3 filter hides are not.
TEST(CopyPlanTest, TheEntriesNotFoundAreKeptAsListed) {
    PlanFixture f;
    f.Song("a.mp3", 100);
    AddMissingEntry(f.state.tracks(), "C:\\Music\\gone.mp3");
    AddMissingEntry(f.state.tracks(), "gone.wav");
    EXPECT_EQ(f.Plan().missing, (std::vector<std::string>{"C:\\Music\\gone.mp3", "gone.wav"}));
    f.state.OnlyMp3 = true;
    EXPECT_EQ(f.Plan().missing, (std::vector<std::string>{"C:\\Music\\gone.mp3"}));
    EXPECT_EQ(f.Plan().items.size(), 1u);
}

// On FAT32 a file holds at most 4 GiB less a byte: a song beyond is planned to fail, with no
// bytes counted; exFAT takes it. The songs are sparse files: no 4 GiB is written.
TEST(CopyPlanTest, OnFat32ASongOf4GiBIsTooLarge) {
    PlanFixture f;
    for (const auto& [name, bytes] : {std::pair("edge.mp3", platform::kFat32LargestFile),
                                      std::pair("over.mp3", platform::kFat32LargestFile + 1)}) {
        const std::string path = f.dir.write("music/" + std::string(name), "");
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes)), 0);
        AddTrackFile(f.state.tracks(), path, kPointNumbers);
    }
    PlanOptions options = PlanOptionsFor(f.state, CopyOptions(), f.card + "/");
    options.destination = platform::TraitsOfMount("vfat", "");
    const CopyPlan fat = MakeCopyPlan(f.state.tracks(), options);
    ASSERT_EQ(fat.items.size(), 2u);
    EXPECT_FALSE(fat.items[0].tooLarge);
    EXPECT_TRUE(fat.items[1].tooLarge);
    EXPECT_EQ(ToCopy(fat).files, 2u);
    EXPECT_EQ(ToCopy(fat).bytes, platform::kFat32LargestFile);
    options.destination = platform::TraitsOfMount("exfat", "");
    const CopyPlan exfat = MakeCopyPlan(f.state.tracks(), options);
    EXPECT_FALSE(exfat.items[1].tooLarge);
    EXPECT_EQ(ToCopy(exfat).bytes, 2 * platform::kFat32LargestFile + 1);
}

// With conversion on, a song not looked at yet has no size on the card: no copy may begin,
// however much room there is; once looked at, its estimate counts as a copy's size does.
TEST(CopyPlanTest, TheEnableRuleWaitsForEveryLook) {
    PlanFixture f;
    f.Song("a.mp3", 100000);
    convert::AudioFacts anMp3;
    anMp3.isMp3 = true;
    bool looked = false;
    CopyOptions options;
    options.conversion =
        Conversion{192, [&](const std::string&) -> std::optional<convert::SongLooks::Look> {
                       if (!looked) return std::nullopt;
                       return convert::SongLooks::Look(anMp3);
                   }};
    const std::optional<PlanTotals> waiting = NextRun(f.state, options).toWrite;
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->pending, 1u);
    EXPECT_FALSE(CopyAllowedByTotals(waiting, 1e9));
    looked = true;
    const std::optional<PlanTotals> known = NextRun(f.state, options).toWrite;
    ASSERT_TRUE(known);
    EXPECT_EQ(known->pending, 0u);
    EXPECT_EQ(known->bytes, BytesToWrite(f.state, CopyOptions()));
    EXPECT_TRUE(CopyAllowedByTotals(known, 1e9));
    EXPECT_FALSE(CopyAllowedByTotals(known, AsFreeSpace(known->bytes)));
    EXPECT_FALSE(CopyAllowedByTotals(std::nullopt, 1e9));
}

// While «Удалить с карты…» is checked the rule adds what the deletions the run would choose
// free, each file in whole allocation units; what the run writes stays what it writes.
TEST(CopyPlanTest, TheEnableRuleCountsTheFreedSpaceOnlyWhileDeleting) {
    struct Case {
        const char* name;
        bool deleteRemoved;
        std::function<void(PlanFixture&)> change;  // to the card after the record was made
        bool allowed;
    };
    const Case cases[] = {
        {"deleting: the removed song's space counts", true, [](PlanFixture&) {}, true},
        {"not deleting: the free space alone", false, [](PlanFixture&) {}, false},
        {"the removed song changed by hand stays, and frees nothing", true,
         [](PlanFixture& f) { WriteFile(f.card + "/old.mp3", "changed"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanFixture f;
        f.Song("new.mp3", 100000);
        WriteFile(f.card + "/old.mp3", std::string(200000, 'o'));
        CardRecord record;
        RecordedFile old;
        old.name = "old.mp3";
        old.size = 200000;
        old.hash = platform::HashOf(std::string(200000, 'o'));
        old.playlists = {"list.m3u"};
        old.source.path = f.dir.at("music/old.mp3");
        record.Put(old);
        WriteFile(f.card + "/" + std::string(CardRecord::kFileName), record.ToJson());
        c.change(f);
        CopyOptions options;
        options.deleteRemoved = c.deleteRemoved;

        const NextRunTotals next = NextRun(f.state, options);
        ASSERT_TRUE(next.toWrite);
        EXPECT_EQ(next.toWrite->bytes, BytesToWrite(f.state, CopyOptions()));
        const double freeSpace = AsFreeSpace(next.toWrite->bytes);  // equal: no room without
        EXPECT_EQ(CopyAllowed(next.toWrite->bytes, freeSpace, next.freed), c.allowed);
    }
}

// Rebuilt at every change of the list or the options, the plan lists the card's folder once,
// however many songs: a look-up per song among many files there stays linear.
TEST(CopyPlanTest, APlanOfManyNewFilesIntoAFullFolderStaysLinear) {
    constexpr int kSongs = 20000;
    PlanFixture f;
    const std::string music = f.dir.mkdir("many");
    for (int i = 0; i < kSongs; ++i) {
        const std::string song = music + "/song " + std::to_string(i) + ".mp3";
        const std::string other = f.card + "/other " + std::to_string(i) + ".mp3";
        for (const std::string& path : {song, other})
            close(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        AddTrackFile(f.state.tracks(), song, 0, kPointNumbers);
    }
    const auto start = std::chrono::steady_clock::now();
    const CopyPlan plan = f.Plan();
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(plan.items.size(), std::size_t{kSongs});
    EXPECT_EQ(plan.items.back().targetPath, f.card + "/song 19999.mp3");
    EXPECT_EQ(ToCopy(plan).files, std::size_t{kSongs});
    EXPECT_LT(seconds.count(), 30.0);  // a listing per song would take hours
}

}  // namespace
}  // namespace trekvoz
