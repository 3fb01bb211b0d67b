#include "media/shape/ShapedSongSource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stop_token>
#include <string>
#include <vector>

#include "media/shape/SongLevelling.h"
#include "media/shape/SongShaper.h"
#include "platform/write/CardWriter.h"
#include "platform/write/ContentHash.h"
#include "tests/media/loudness/Mp3Fixtures.h"
#include "tests/media/shape/MadeSongs.h"
#include "tests/media/tags/TagFixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::media {
namespace {

using testing::OpenToRead;
using testing::TempDir;

// A levelled song with the player's tag, and the stream that makes it.
struct ShapedSong {
    TempDir dir;
    std::string source;
    SongShaper shaper{ShapeOptions{.playerTag = true, .id3v1 = true, .levelled = true}};
    ShapeDecision decision;
    platform::UniqueFd fd;
    std::optional<LevelledMp3> levelled;

    ShapedSong() {
        const std::vector<std::uint8_t> mp3 =
            testing::EncodeMp3({.seconds = 4, .signal = {.levelDb = -30}});
        source = dir.write("a.mp3", {reinterpret_cast<const char*>(mp3.data()), mp3.size()});
        fd = OpenToRead(source);
        decision = shaper.DecideMp3(fd.get(), source, testing::LookAtSong(source));
        auto planned = PlanLevelledMp3(fd.get(), source, decision.layout, std::nullopt);
        if (planned.ok()) levelled = *planned;
    }

    ShapedStream Stream(std::stop_token stop = {}) const {
        return ShapedStream(fd.get(), decision.layout, levelled->levelling, std::move(stop));
    }
};

// The card writer takes the shaped song as it takes a file: the bytes the stream makes, hashed
// and read back, with the source's time.
TEST(ShapedSongSourceTest, TheCardWriterCopiesTheMadeSong) {
    const ShapedSong song;
    ASSERT_EQ(song.decision.making, SongMaking::Tagged);
    ASSERT_TRUE(song.levelled);
    ShapedStream reference = song.Stream();
    const std::string made = testing::ReadWhole(reference);
    ASSERT_EQ(made.size(), song.decision.bytes);

    const timespec time{1'700'000'000, 0};
    ShapedSongSource source(song.Stream(), time);
    platform::CardWriter writer;
    writer.ReadBackEachFile(true);
    const std::string target = song.dir.at("card.mp3");
    ASSERT_TRUE(writer.Copy(source, target).ok());
    EXPECT_TRUE(TempDir::read(target) == made);
    EXPECT_EQ(writer.lastWritten().hash, platform::HashOf(made));
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, time.tv_sec);

    // Made again from its first byte, levelled again the same.
    ASSERT_TRUE(source.Rewind().ok());
    std::string again(made.size() + 10, '\0');
    const auto read = source.Read(again);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(again.substr(0, *read), made);
}

// The user's stop ends the copy between chunks: nothing of it is left.
TEST(ShapedSongSourceTest, AStopLeavesNothingOnTheCard) {
    const ShapedSong song;
    ASSERT_TRUE(song.levelled);
    std::stop_source stop;
    ShapedSongSource source(song.Stream(stop.get_token()), std::nullopt);
    struct StopAfterTheFirstChunk final : platform::CopyPace {
        std::stop_source& stop;
        explicit StopAfterTheFirstChunk(std::stop_source& source) : stop(source) {}
        std::uint64_t ChunkBytes() override { return 16 * 1024; }
        platform::PaceStep Wrote(std::uint64_t, std::uint64_t) override {
            stop.request_stop();
            return platform::PaceStep::Go;
        }
    } pace(stop);
    platform::CardWriter writer;
    const std::string card = song.dir.mkdir("card");
    const platform::CopyResult copied = writer.Copy(source, card + "/a.mp3", &pace);
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.error().cause, platform::CopyCause::GivenUp);
    EXPECT_TRUE(TempDir::Names(card).empty());
}

}  // namespace
}  // namespace trekvoz::media
