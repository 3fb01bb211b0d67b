#include "media/shape/SongLevelling.h"

#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>

#include <string>
#include <vector>

#include "media/loudness/LevelGain.h"
#include "media/loudness/MeasureSong.h"
#include "media/shape/SongShaper.h"
#include "tests/media/convert/SongWriter.h"
#include "tests/media/loudness/Mp3Fixtures.h"
#include "tests/media/loudness/Mp3Layout.h"
#include "tests/media/shape/MadeSongs.h"
#include "tests/media/tags/TagFixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::media {
namespace {

using loudness::kStepDb;
using loudness::kTargetLufs;
using loudness::MeasureSong;
using testing::Id3v2Builder;
using testing::MadeSong;
using testing::OpenToRead;
using testing::ReadTagsOf;
using testing::TempDir;

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A quiet noise-like MP3 (LAME's, with its Info frame), behind a tag that holds ReplayGain.
struct QuietMp3 {
    std::string head = Id3v2Builder()
                           .Text("TIT2", "Тише")
                           .UserText("REPLAYGAIN_TRACK_GAIN", "+11.00 dB")
                           .UserText("CATALOGNUMBER", "Q1")
                           .Render(TagLib::ID3v2::v4);
    std::string audio = Text(testing::EncodeMp3({.seconds = 6, .signal = {.levelDb = -31}}));
};

ShapeDecision Decide(SongShaper& shaper, const std::string& path) {
    const platform::UniqueFd fd = OpenToRead(path);
    return shaper.DecideMp3(fd.get(), path, testing::LookAtSong(path));
}

void ExpectAtTheTarget(const std::string& path, double tolerance) {
    const auto after = MeasureSong(path);
    ASSERT_TRUE(after.ok()) << NotLevelledLine(after.error());
    EXPECT_NEAR(after->lufs, kTargetLufs, tolerance);
    EXPECT_LE(after->truePeakDb, 0);
}

// With the player's tag or without it, only the frames' gains change, the ReplayGain values
// go, and the song plays at the target, measured on what was written.
TEST(SongLevellingTest, LevelsAnMp3WithoutReencodingIt) {
    const TempDir dir;
    const QuietMp3 song;
    const std::string source = dir.write("a.mp3", song.head + song.audio);
    const auto before = MeasureSong(source);
    ASSERT_TRUE(before.ok());
    const struct {
        const char* name;
        ShapeOptions options;
        const char* fingerprint;
        char version;
    } rows[] = {
        {"the player's tag", {.playerTag = true, .levelled = true}, "id3v2.3+level", 3},
        {"the source's own tag", {.levelled = true}, "level", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SongShaper shaper(row.options);
        const ShapeDecision decision = Decide(shaper, source);
        ASSERT_EQ(decision.making, SongMaking::Tagged);
        EXPECT_TRUE(decision.levelled);
        EXPECT_EQ(decision.fingerprint, row.fingerprint);

        const MadeSong made = testing::MakeSong(shaper, decision, source, dir.path().string());
        ASSERT_FALSE(made.notLevelled) << *made.notLevelled;
        EXPECT_EQ(made.bytes.size(), decision.bytes);
        EXPECT_EQ(made.bytes[3], row.version);
        const std::size_t head = decision.layout.head.size();
        testing::ExpectOnlyGainsChanged(Bytes(song.audio), Bytes(made.bytes).subspan(head),
                                        made.steps);
        EXPECT_GT(made.steps, 0);
        // The source's loudness, for the record to keep.
        ASSERT_TRUE(made.loudness);
        EXPECT_EQ(made.loudness->loudness, *before);

        const std::string path = dir.write("made.mp3", made.bytes);
        ExpectAtTheTarget(path, 0.8);
        const TagValues tags = ReadTagsOf(path);
        EXPECT_EQ(tags.title, "Тише");
        EXPECT_EQ(tags.userTexts, (std::vector<UserText>{{"CATALOGNUMBER", "Q1"}}));
    }
}

// The next run gives the loudness the record kept for the source as it is: nothing is
// measured. A source changed since is measured again.
TEST(SongLevellingTest, TakesTheKeptLoudnessOfAnUnchangedSource) {
    const TempDir dir;
    const QuietMp3 song;
    const std::string source = dir.write("a.mp3", song.head + song.audio);
    const platform::UniqueFd fd = OpenToRead(source);
    const auto measured = LoudnessOf(fd.get(), source, std::nullopt);
    ASSERT_TRUE(measured.ok());
    EXPECT_EQ(measured->sourceBytes,
              static_cast<std::int64_t>(song.head.size() + song.audio.size()));

    // A loudness no measure of this song gives: what comes back tells whether it was measured.
    KeptLoudness kept = *measured;
    kept.loudness = {.lufs = -24, .truePeakDb = -12};
    const auto again = LoudnessOf(fd.get(), source, kept);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, kept);

    SongShaper shaper({.levelled = true});
    const MadeSong made =
        testing::MakeSong(shaper, Decide(shaper, source), source, dir.path().string(), kept);
    EXPECT_EQ(made.steps, 4) << "(−18 − −24) / 1.5";

    KeptLoudness stale = kept;
    stale.sourceModifiedNs -= 1'000'000'000;
    const auto remeasured = LoudnessOf(fd.get(), source, stale);
    ASSERT_TRUE(remeasured.ok());
    EXPECT_EQ(*remeasured, *measured);
}

// Frames the editor refuses: the song is written as it would be without levelling, and the
// report says why.
TEST(SongLevellingTest, WritesWhatItCantLevelAsWithoutLevelling) {
    const TempDir dir;
    QuietMp3 song;
    std::vector<std::uint8_t> audio(song.audio.begin(), song.audio.end());
    const auto frames = testing::WalkFrames(audio);
    ASSERT_GT(frames.size(), 60u);
    audio[frames[50].offset + 1] = 0x00;
    song.audio = Text(audio);
    const std::string source = dir.write("a.mp3", song.head + song.audio);

    for (const bool playerTag : {false, true}) {
        SCOPED_TRACE(playerTag ? "the player's tag" : "the source's own tag");
        SongShaper shaper({.playerTag = playerTag, .levelled = true});
        const ShapeDecision decision = Decide(shaper, source);
        ASSERT_EQ(decision.making, SongMaking::Tagged);
        const MadeSong made = testing::MakeSong(shaper, decision, source, dir.path().string());
        ASSERT_TRUE(made.notLevelled);
        EXPECT_EQ(made.notLevelled->rfind("громкость не выровнена: ", 0), 0u) << *made.notLevelled;
        if (playerTag) {
            EXPECT_EQ(made.bytes, decision.layout.head + song.audio);
        } else {
            EXPECT_EQ(made.bytes, song.head + song.audio);
        }
    }
}

// A converted song is levelled before its encoder, within what encoding moves it, and carries
// its tags.
TEST(SongLevellingTest, LevelsAConversionBeforeItsEncoder) {
    const TempDir dir;
    testing::SongSpec spec;
    spec.seconds = 6;
    spec.tags = {{"title", "Громко"}, {"artist", "Кино"}, {"REPLAYGAIN_TRACK_GAIN", "-9 dB"}};
    const std::string source = dir.at("loud.flac");
    ASSERT_TRUE(testing::WriteSongFile(source, spec));
    const auto before = MeasureSong(source);
    ASSERT_TRUE(before.ok());
    ASSERT_GT(std::abs(before->lufs - kTargetLufs), 3) << "a fixture that needs levelling";

    for (const bool playerTag : {false, true}) {
        SCOPED_TRACE(playerTag ? "the player's tag" : "the six tags");
        SongShaper shaper({.playerTag = playerTag, .levelled = true});
        const platform::UniqueFd fd = OpenToRead(source);
        const ShapeDecision decision =
            shaper.DecideConversion(fd.get(), source, testing::LookAtSong(source), 192);
        EXPECT_EQ(decision.fingerprint, playerTag ? "id3v2.3+level" : "level");
        const MadeSong made = testing::MakeSong(shaper, decision, source, dir.path().string());
        ASSERT_FALSE(made.notLevelled);
        const std::string path = dir.write("made.mp3", made.bytes);
        ExpectAtTheTarget(path, 1.0);
        const TagValues tags = ReadTagsOf(path);
        EXPECT_EQ(tags.title, "Громко");
        EXPECT_EQ(tags.artist, "Кино");
        EXPECT_TRUE(tags.userTexts.empty()) << "no ReplayGain: it describes the source";
    }
}

}  // namespace
}  // namespace trekvoz::media
