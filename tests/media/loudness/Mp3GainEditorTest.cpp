#include "media/loudness/Mp3GainEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string_view>

#include "tests/media/loudness/CheckedDecode.h"
#include "tests/media/loudness/Mp3Fixtures.h"
#include "tests/media/loudness/Mp3Layout.h"
#include "tests/support/TempDir.h"

namespace trekvoz::media::loudness {
namespace {

using testing::ChannelMode;
using testing::Mp3Spec;
using testing::Signal;
using Bytes = std::vector<std::uint8_t>;

Mp3Spec Song(ChannelMode mode = ChannelMode::JointStereo, bool crc = false, int rate = 44100) {
    return {.rate = rate, .mode = mode, .kbps = rate >= 32000 ? 192 : 96, .crc = crc, .seconds = 3};
}

// Levels `bytes` as a copy would: a walk to learn the music CRC, then the edit, in stretches
// of `stretch` bytes.
LevelExpected<Mp3Facts> Level(Bytes& bytes, int steps, std::size_t stretch = 1 << 30) {
    Bytes trial = bytes;
    Mp3GainEditor learn(steps);
    const auto learnt = learn.Finish(trial);
    if (!learnt.ok()) return learnt.error();
    Mp3GainEditor editor(steps, learnt->musicCrc);
    std::span<std::uint8_t> rest(bytes);
    while (rest.size() > stretch) {
        const auto done = editor.Edit(rest.first(stretch));
        if (!done.ok()) return done.error();
        rest = rest.subspan(*done);
    }
    return editor.Finish(rest);
}

TEST(Mp3GainEditorTest, RefusesWhatItCannotLevel) {
    const Bytes song = testing::EncodeMp3(Song());
    const Bytes protectedSong = testing::EncodeMp3(Song(ChannelMode::Mono, true));
    ASSERT_FALSE(song.empty());
    const auto frames = testing::WalkFrames(song);
    const auto protectedFrames = testing::WalkFrames(protectedSong);
    ASSERT_GT(frames.size(), 60u);
    struct Row {
        const char* name;
        Bytes bytes;
        std::function<void(Bytes&)> spoil;
        LevelCause cause;
    } rows[] = {
        {"free format", song,
         [&](Bytes& bytes) {
             for (const auto& frame : frames) bytes[frame.offset + 2] &= 0x0F;
         },
         LevelCause::FreeFormat},
        {"Layer II", song, [](Bytes& bytes) { bytes[1] = (bytes[1] & 0xF9) | 0x04; },
         LevelCause::NotLayerIII},
        {"no frames at all", {}, [](Bytes& bytes) { bytes.assign(2000, 'x'); }, LevelCause::NotMp3},
        {"nothing", {}, [](Bytes&) {}, LevelCause::NotMp3},
        {"a broken header in the middle", song,
         [&](Bytes& bytes) { bytes[frames[50].offset + 1] = 0x00; }, LevelCause::DamagedFrame},
        {"a frame of another rate in the middle", song,
         [&](Bytes& bytes) { bytes[frames[40].offset + 2] ^= 0x04; }, LevelCause::DamagedFrame},
        {"a frame failing its CRC", protectedSong,
         [&](Bytes& bytes) { bytes[protectedFrames[30].offset + 8] ^= 0x10; },
         LevelCause::DamagedFrame},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.spoil(row.bytes);
        const Bytes before = row.bytes;
        const auto facts = Level(row.bytes, 2);
        ASSERT_FALSE(facts.ok());
        EXPECT_EQ(facts.error().cause, row.cause) << NotLevelledLine(facts.error());
        EXPECT_TRUE(NotLevelledLine(facts.error()).starts_with("громкость не выровнена: "));
    }
}

// FFmpeg's check of the CRCs, which the levelled files pass, does see a wrong one.
TEST(Mp3GainEditorTest, FfmpegSeesAWrongCrc) {
    testing::TempDir dir;
    Bytes bytes = testing::EncodeMp3(Song(ChannelMode::Stereo, true));
    const auto frames = testing::WalkFrames(bytes);
    ASSERT_GT(frames.size(), 30u);
    const std::string path = dir.at("protected.mp3");
    testing::WriteBytes(path, bytes);
    EXPECT_EQ(testing::DecodeCheckingCrc(path).failed, 0);
    bytes[frames[30].offset + 4] ^= 0x01;
    testing::WriteBytes(path, bytes);
    EXPECT_EQ(testing::DecodeCheckingCrc(path).failed, 1);
}

TEST(Mp3GainEditorTest, PassesLeadingZerosAndWhatFollowsTheLastFrame) {
    const Bytes song = testing::EncodeMp3(Song());
    const auto frames = testing::WalkFrames(song);
    ASSERT_GT(frames.size(), 10u);
    const Bytes zeros(300, 0);
    const std::string_view lyrics = "LYRICSBEGININD0000210LYR00011la la la000045LYRICS200";
    struct Row {
        const char* name;
        Bytes tail;
    } rows[] = {
        {"a Lyrics3 tag", Bytes(lyrics.begin(), lyrics.end())},
        {"zeros", Bytes(1000, 0)},
        {"a cut frame", Bytes(song.begin() + static_cast<std::ptrdiff_t>(frames[10].offset),
                              song.begin() + static_cast<std::ptrdiff_t>(frames[10].offset + 300))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes audio = song;
        audio.insert(audio.end(), row.tail.begin(), row.tail.end());
        Bytes bytes = zeros;
        bytes.insert(bytes.end(), audio.begin(), audio.end());
        const auto facts = Level(bytes, 3);
        ASSERT_TRUE(facts.ok()) << NotLevelledLine(facts.error());
        EXPECT_TRUE(std::equal(zeros.begin(), zeros.end(), bytes.begin()));
        // What is no frame stays as it was; a cut frame whose side information is there is
        // levelled like the others.
        testing::ExpectOnlyGainsChanged(audio, std::span(bytes).subspan(zeros.size()), 3);
    }
}

TEST(Mp3GainEditorTest, StretchesOfAnySizeEditTheSame) {
    for (const bool crc : {false, true}) {
        SCOPED_TRACE(crc ? "protected" : "unprotected");
        Bytes whole = testing::EncodeMp3(Song(ChannelMode::JointStereo, crc));
        Bytes stretched = whole;
        ASSERT_TRUE(Level(whole, -4).ok());
        std::mt19937 random(7);
        // Stretch sizes that cut frames anywhere: in a header, in a CRC, in side information.
        std::span<std::uint8_t> rest(stretched);
        Mp3GainEditor learn(-4);
        Bytes trial = stretched;
        const auto learnt = learn.Finish(trial);
        ASSERT_TRUE(learnt.ok());
        Mp3GainEditor editor(-4, learnt->musicCrc);
        while (rest.size() > 2 * kMinStretch) {
            const std::size_t size = kMinStretch + random() % kMinStretch;
            const auto done = editor.Edit(rest.first(size));
            ASSERT_TRUE(done.ok());
            EXPECT_GT(*done + kMaxFrameBytes, size) << "holds back no more than a frame";
            rest = rest.subspan(*done);
        }
        ASSERT_TRUE(editor.Finish(rest).ok());
        EXPECT_TRUE(whole == stretched);
    }
}

// The edit changes nothing a second one can't take back: every CRC comes back as it was.
TEST(Mp3GainEditorTest, StepsBackRestoreTheSource) {
    const Mp3Spec specs[] = {Song(ChannelMode::JointStereo, true), Song(ChannelMode::Mono, true),
                             Song(ChannelMode::Stereo, true, 22050),
                             Song(ChannelMode::Mono, false, 11025)};
    for (const Mp3Spec& spec : specs) {
        SCOPED_TRACE(spec.rate);
        const Bytes source = testing::EncodeMp3(spec);
        ASSERT_TRUE(testing::CheckLameTag(source).replayGainZero);
        Bytes bytes = source;
        ASSERT_TRUE(Level(bytes, 5).ok());
        EXPECT_FALSE(bytes == source);
        ASSERT_TRUE(Level(bytes, -5).ok());
        EXPECT_TRUE(bytes == source);
    }
}

TEST(Mp3GainEditorTest, ZeroStepsOnlyLookAndTellTheFacts) {
    const Bytes source = testing::EncodeMp3(Song(ChannelMode::JointStereo, true));
    Bytes bytes = source;
    Mp3GainEditor look(0);
    const auto facts = look.Finish(bytes);
    ASSERT_TRUE(facts.ok());
    EXPECT_TRUE(bytes == source);

    const auto frames = testing::WalkFrames(source);
    int lowest = 255, highest = 0;
    for (const auto& frame : frames) {
        for (const int granule : frame.granules) {
            const std::size_t bit = frame.offset * 8 + static_cast<std::size_t>(granule);
            if (frame.info || testing::BitsAt(source, bit, 12) == 0) continue;
            const auto gain = static_cast<int>(testing::BitsAt(source, bit + 21, 8));
            lowest = std::min(lowest, gain);
            highest = std::max(highest, gain);
        }
    }
    EXPECT_EQ(facts->frames, static_cast<std::int64_t>(frames.size()) - 1);
    EXPECT_TRUE(facts->infoFrame);
    EXPECT_TRUE(facts->lameTag);
    EXPECT_EQ(facts->lowestGain, lowest);
    EXPECT_EQ(facts->highestGain, highest);
    EXPECT_EQ(facts->fewestSteps(), -lowest);
    EXPECT_EQ(facts->mostSteps(), 255 - highest);
}

}  // namespace
}  // namespace trekvoz::media::loudness
