// A run that converts: songs the player can't play reach the card as MP3, the rest as they are.
#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "copy/plan/CopyOptions.h"
#include "copy/run/CopyWorker.h"
#include "copy/texts/CopyMessages.h"
#include "media/convert/AudioProbe.h"
#include "tests/copy/run/RunListener.h"
#include "tests/media/convert/Mp3Bytes.h"
#include "tests/media/convert/SongFixtures.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"

extern "C" {
#include <libavcodec/packet.h>
}

namespace trekvoz {
namespace {

using testing::TempDir;

testing::SongSpec Spec(const char* muxer, const char* encoder) {
    testing::SongSpec spec;
    spec.muxer = muxer;
    spec.encoder = encoder;
    spec.tags = {{"title", "Песня"}};
    return spec;
}

// A fresh folder and a window's state whose playlist lies in its music/, with no track yet.
class ConvertingRunTest : public ::testing::Test {
  protected:
    ConvertingRunTest() {
        state.Tracks.emplace();
        state.PlaylistFile = dir.at("music/list.m3u");
        dir.mkdir("music");
    }

    // Writes the song `name` into music/ and adds it to the tracks; whether FFmpeg wrote it.
    bool AddSong(const std::string& name, const testing::SongSpec& spec) {
        const std::string path = dir.at("music/" + name);
        if (!testing::WriteSong(path, spec)) return false;
        AddTrackFile(state.tracks(), path, testing::kPointNumbers);
        return true;
    }

    TempDir dir;
    ProgramState state;
};

TEST_F(ConvertingRunTest, ConvertsWhatThePlayerCantPlayAndCopiesTheMp3s) {
    const testing::ScopedEnvironment cache({{"XDG_CACHE_HOME", dir.at("cache")}});
    state.DestFolder = dir.mkdir("card");
    ASSERT_TRUE(AddSong("Песня.flac", Spec("flac", "flac")));
    ASSERT_TRUE(AddSong("Песня.mp3", Spec("mp3", "libmp3lame")));
    ASSERT_TRUE(AddSong("mp3.flac", Spec("mp3", "libmp3lame")));
    testing::SongSpec locked = Spec("matroska", "libvorbis");
    locked.spoil = [](AVPacket& packet, int) { packet.data[0] |= 1; };
    ASSERT_TRUE(AddSong("locked.mka", locked));

    PlanOptions options = PlanOptionsFor(state, CopyOptions(), state.DestFolder + "/");
    options.conversion = Conversion{
        256, [](const std::string& source) { return std::optional(convert::ProbeSong(source)); }};
    const CopyPlan plan = MakeCopyPlan(state.tracks(), options);
    testing::RunListener listener;
    const CardRecord noRecord;
    CopyWorker worker(plan, platform::CardWriter(), noRecord, "Дорога.m3u", listener);
    const RunProgress atStart = worker.Progress();
    listener.Wait(worker);
    EXPECT_TRUE(atStart.converting);
    EXPECT_FALSE(worker.Progress().converting);

    const testing::RunListener::Failures failures = listener.failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].first, 3u);
    EXPECT_EQ(CauseText(failures[0].second),
              "не удаётся прочитать звук: звук защищён от копирования");
    EXPECT_EQ(TempDir::Names(state.DestFolder),
              (std::vector<std::string>{".trekvoz.json", "mp3.mp3", "Песня (2).mp3", "Песня.mp3"}));
    const auto converted = testing::ReadMp3Bytes(TempDir::read(dir.at("card/Песня.mp3")));
    EXPECT_EQ(converted.id3Major, 3);
    EXPECT_TRUE(converted.infoInFirstFrame);
    EXPECT_EQ(converted.mpeg.front().kbps, 256);
    EXPECT_EQ(TempDir::read(dir.at("card/Песня (2).mp3")),
              TempDir::read(dir.at("music/Песня.mp3")));
    EXPECT_EQ(TempDir::read(dir.at("card/mp3.mp3")), TempDir::read(dir.at("music/mp3.flac")));
    struct stat source {
    }, target{};
    ASSERT_EQ(::stat(dir.at("music/Песня.flac").c_str(), &source), 0);
    ASSERT_EQ(::stat(dir.at("card/Песня.mp3").c_str(), &target), 0);
    EXPECT_EQ(target.st_mtim.tv_sec, source.st_mtim.tv_sec) << "the source's time";
    EXPECT_EQ(target.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
    EXPECT_EQ(TempDir::Names(dir.at("cache/trekvoz")), std::vector<std::string>{});
}

// FAT32 holds no file of 4 GiB or more: a song whose estimate passes that fails before it is
// converted, and the run goes on. This kernel mounts no vfat, so the card is a folder with
// the traits of a vfat mount; the file really converted would fail otherwise (a header of
// 40 h over 1 s of sound), and on a card with no limit it is converted.
TEST_F(ConvertingRunTest, ASongTooLargeForAFat32CardFailsBeforeItIsConverted) {
    const testing::ScopedEnvironment cache({{"XDG_CACHE_HOME", dir.at("cache")}});
    for (const char* name : {"short.flac", "long.flac"})
        ASSERT_TRUE(AddSong(name, Spec("flac", "flac")));
    testing::ClaimFlacSamples(dir.at("music/long.flac"), std::uint64_t{40} * 3600 * 44100);
    const auto look = [](const std::string& source) {
        return std::optional(convert::ProbeSong(source));
    };
    struct Case {
        const char* name;
        const char* mountType;
        bool tooLarge;
    };
    for (const Case& c : {Case{"FAT32", "vfat", true}, Case{"exFAT", "exfat", false}}) {
        SCOPED_TRACE(c.name);
        state.DestFolder = dir.mkdir(std::string("card-") + c.name);
        PlanOptions options = PlanOptionsFor(state, CopyOptions(), state.DestFolder + "/");
        options.conversion = Conversion{320, look};
        options.destination = platform::TraitsOfMount(c.mountType, "");
        const CopyPlan plan = MakeCopyPlan(state.tracks(), options);
        ASSERT_EQ(plan.items.size(), 2u);
        EXPECT_GT(plan.items[1].estimate, platform::kFat32LargestFile);
        EXPECT_EQ(plan.items[1].tooLarge, c.tooLarge);
        EXPECT_EQ(ToCopy(plan).bytes,
                  plan.items[0].estimate + (c.tooLarge ? 0 : plan.items[1].estimate))
            << "what will not be written counts no bytes";

        testing::RunListener listener;
        const CardRecord noRecord;
        CopyWorker worker(plan, platform::CardWriter(), noRecord, "list.m3u", listener);
        const RunOutcome outcome = listener.Wait(worker);
        const testing::RunListener::Failures failures = listener.failures();
        EXPECT_TRUE(outcome.Completed());
        if (c.tooLarge) {
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].first, 1u);
            EXPECT_EQ(CauseText(failures[0].second), "файл слишком велик для карты");
            EXPECT_EQ(TempDir::Names(state.DestFolder),
                      (std::vector<std::string>{".trekvoz.json", "short.mp3"}));
        } else {
            EXPECT_TRUE(failures.empty());
            // Its header claims 40 h: converted up to where it ends, and said so.
            ASSERT_EQ(outcome.damaged.size(), 1u);
            EXPECT_EQ(outcome.damaged[0].first, 1u);
            EXPECT_TRUE(outcome.damaged[0].second.cutShort);
            EXPECT_EQ(TempDir::Names(state.DestFolder),
                      (std::vector<std::string>{".trekvoz.json", "long.mp3", "short.mp3"}));
        }
    }
}

// A cache folder that takes no conversion is the one stop of the run, with its cause.
TEST_F(ConvertingRunTest, AReadOnlyCacheFolderEndsTheRun) {
    const std::string folder = dir.mkdir("cache");
    testing::TmpfsMount cache(folder, "1m");
    if (!cache.mounted()) GTEST_SKIP() << cache.error();
    dir.mkdir("cache/trekvoz");
    ASSERT_EQ(::mount("none", folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    const testing::ScopedEnvironment home({{"XDG_CACHE_HOME", folder}});
    state.DestFolder = dir.mkdir("card");
    for (const char* name : {"a.flac", "b.flac"}) ASSERT_TRUE(AddSong(name, Spec("flac", "flac")));
    PlanOptions options = PlanOptionsFor(state, CopyOptions(), state.DestFolder + "/");
    options.conversion = Conversion{
        192, [](const std::string& source) { return std::optional(convert::ProbeSong(source)); }};
    const CopyPlan plan = MakeCopyPlan(state.tracks(), options);
    testing::RunListener listener;
    const CardRecord noRecord;
    CopyWorker worker(plan, platform::CardWriter(), noRecord, "Дорога.m3u", listener);
    const RunOutcome outcome = listener.Wait(worker);
    ASSERT_TRUE(outcome.endingFailure);
    EXPECT_EQ(CauseText(outcome.endingFailure->error),
              "папка " + folder + "/trekvoz закрыта для записи");
    // Only the card's record, which every run writes.
    EXPECT_EQ(TempDir::Names(state.DestFolder), std::vector<std::string>{".trekvoz.json"});
}

}  // namespace
}  // namespace trekvoz
