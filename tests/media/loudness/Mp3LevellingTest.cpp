#include "media/loudness/Mp3Levelling.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "media/convert/ConvertToMp3.h"
#include "media/loudness/LevelGain.h"
#include "media/loudness/MeasureSong.h"
#include "platform/system/UniqueFd.h"
#include "tests/media/loudness/CheckedDecode.h"
#include "tests/media/loudness/Mp3Fixtures.h"
#include "tests/media/loudness/Mp3Layout.h"
#include "tests/support/TempDir.h"

namespace trekvoz::media::loudness {
namespace {

using testing::ChannelMode;
using testing::Mp3Spec;
using testing::Signal;
using testing::TempDir;

// What holds a song back from the target.
enum class Limit { None, Clipping, Field };

struct SourceRow {
    const char* name;
    Mp3Spec spec;
    Limit limit = Limit::None;
    std::function<void(std::vector<std::uint8_t>&)> spoil = {};
};

// Sets every global_gain of one frame near the field's low end: the song can't be lowered
// by more than that.
void NearTheFieldsEnd(std::vector<std::uint8_t>& bytes) {
    const auto frame = testing::WalkFrames(bytes).at(20);
    for (const int granule : frame.granules) {
        const std::size_t bit = frame.offset * 8 + static_cast<std::size_t>(granule);
        if (testing::BitsAt(bytes, bit, 12) != 0) testing::SetBitsAt(bytes, bit + 21, 8, 2);
    }
}

Mp3Spec Noise(int rate, ChannelMode mode, int kbps, double levelDb, bool crc = false) {
    return {.rate = rate, .mode = mode, .kbps = kbps, .crc = crc, .signal = {.levelDb = levelDb}};
}

// Noise-like songs with levels spread over 20 dB, of every shape Layer III takes.
const SourceRow kSources[] = {
    {"mpeg1_joint_stereo", Noise(44100, ChannelMode::JointStereo, 192, -12)},
    {"mpeg1_stereo_48k", Noise(48000, ChannelMode::Stereo, 192, -17)},
    {"mpeg1_mono_32k", Noise(32000, ChannelMode::Mono, 192, -22)},
    {"mpeg1_dual_channel", Noise(44100, ChannelMode::DualChannel, 192, -27)},
    {"mpeg2_joint_stereo", Noise(22050, ChannelMode::JointStereo, 128, -32)},
    {"mpeg2_mono", Noise(24000, ChannelMode::Mono, 64, -20)},
    {"mpeg25_stereo", Noise(11025, ChannelMode::Stereo, 64, -25)},
    {"mpeg1_crc_joint_stereo", Noise(44100, ChannelMode::JointStereo, 192, -15, true)},
    {"mpeg1_crc_dual_channel", Noise(48000, ChannelMode::DualChannel, 192, -30, true)},
    {"mpeg2_crc_mono", Noise(22050, ChannelMode::Mono, 96, -28, true)},
    {"without_info_frame", {.infoFrame = false, .signal = {.levelDb = -24}}},
    // Quiet, with a loud click every second: raised only until the clicks reach full scale.
    {"would_clip", {.signal = {.levelDb = -40, .clickDb = -7}}, Limit::Clipping, {}},
    {"near_the_fields_end", Noise(44100, ChannelMode::JointStereo, 192, -8), Limit::Field,
     &NearTheFieldsEnd},
};

std::vector<std::uint8_t> EncodeOrFail(const Mp3Spec& spec) {
    auto bytes = testing::EncodeMp3(spec);
    EXPECT_FALSE(bytes.empty()) << "LAME refused the fixture";
    return bytes;
}

struct Levelled {
    Mp3Levelling plan;
    std::vector<std::uint8_t> bytes;
};

// Plans and levels the file's audio (all of it), as the copy run will.
LevelExpected<Levelled> LevelFile(const std::string& path, const Loudness& loudness,
                                  AudioRange range = {}) {
    const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (range.length == 0)
        range.length = static_cast<std::int64_t>(testing::ReadBytes(path).size());
    auto plan = PlanMp3Levelling(fd.get(), range, loudness);
    if (!plan.ok()) return plan.error();
    Levelled levelled{*plan, {}};
    Mp3GainEditor editor(plan->steps, plan->musicCrc);
    const auto walked =
        EditMp3Audio(fd.get(), range, editor, [&](std::span<const std::uint8_t> bytes) {
            levelled.bytes.insert(levelled.bytes.end(), bytes.begin(), bytes.end());
            return true;
        });
    if (!walked.ok()) return walked.error();
    return levelled;
}

class Mp3LevellingTest : public ::testing::TestWithParam<SourceRow> {};

TEST_P(Mp3LevellingTest, ChangesOnlyTheGainsAndPlaysAtTheTarget) {
    const SourceRow& row = GetParam();
    TempDir dir;
    auto source = EncodeOrFail(row.spec);
    if (row.spoil) row.spoil(source);
    const std::string sourcePath = dir.at("source.mp3");
    testing::WriteBytes(sourcePath, source);
    const auto before = MeasureSong(sourcePath);
    ASSERT_TRUE(before.ok()) << NotLevelledLine(before.error());

    const auto levelled = LevelFile(sourcePath, *before);
    ASSERT_TRUE(levelled.ok()) << NotLevelledLine(levelled.error());
    const int steps = levelled->plan.steps;
    const int nearest = static_cast<int>(std::nearbyint((kTargetLufs - before->lufs) / kStepDb));
    const int belowClipping = static_cast<int>(std::floor(-before->truePeakDb / kStepDb));
    RecordProperty("steps", steps);
    testing::ExpectOnlyGainsChanged(source, levelled->bytes, steps);
    switch (row.limit) {
        case Limit::None:
            EXPECT_EQ(steps, nearest);
            EXPECT_NE(steps, 0) << "a fixture that needs no levelling shows nothing";
            break;
        case Limit::Clipping:
            EXPECT_EQ(steps, belowClipping);
            EXPECT_LT(steps, nearest);
            break;
        case Limit::Field:
            EXPECT_EQ(levelled->plan.facts.fewestSteps(), -2);
            EXPECT_EQ(steps, -2);
            EXPECT_GT(steps, nearest);
            break;
    }

    const std::string levelledPath = dir.at("levelled.mp3");
    testing::WriteBytes(levelledPath, levelled->bytes);
    const auto after = MeasureSong(levelledPath);
    ASSERT_TRUE(after.ok()) << NotLevelledLine(after.error());
    EXPECT_NEAR(after->lufs, before->lufs + kStepDb * steps, 0.05);
    EXPECT_NEAR(after->truePeakDb, before->truePeakDb + kStepDb * steps, 0.05);
    EXPECT_LE(after->truePeakDb, 0);
    if (row.limit == Limit::None) {
        EXPECT_NEAR(after->lufs, kTargetLufs, 0.8);
    }

    const auto decode = testing::DecodeCheckingCrc(levelledPath);
    EXPECT_TRUE(decode.opened);
    EXPECT_GT(decode.packets, 0);
    EXPECT_EQ(decode.failed, 0) << "frames FFmpeg refused, CRCs checked";
    if (row.spec.infoFrame) {
        const auto tag = testing::CheckLameTag(levelled->bytes);
        EXPECT_TRUE(tag.found && tag.tagCrcMatches && tag.musicCrcMatches && tag.replayGainZero)
            << "LAME's tag: found " << tag.found << ", its CRC " << tag.tagCrcMatches
            << ", the music's " << tag.musicCrcMatches << ", ReplayGain zeroed "
            << tag.replayGainZero;
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, Mp3LevellingTest, ::testing::ValuesIn(kSources),
                         [](const auto& row) { return std::string(row.param.name); });

// FFmpeg's muxer writes LAME's tag too, under its own name, after an ID3v2 tag: the audio
// range starts past the tag.
TEST(Mp3LevellingFfmpegTest, LevelsWhatTheConverterWrites) {
    TempDir dir;
    const std::string wav = dir.at("song.wav");
    testing::WriteBytes(wav, testing::EncodeWav({.levelDb = -30}, 2, 44100, 6));
    const auto converted = convert::ConvertToMp3({wav}, {192, dir.path().string()});
    ASSERT_TRUE(converted.ok());
    const std::string path = dir.at("converted.mp3");
    std::vector<std::uint8_t> file(static_cast<std::size_t>(converted->bytes));
    ASSERT_EQ(::pread(converted->file.get(), file.data(), file.size(), 0),
              static_cast<ssize_t>(file.size()));
    testing::WriteBytes(path, file);
    ASSERT_TRUE(file.size() > 10 && std::equal(file.begin(), file.begin() + 3, "ID3"));
    const std::size_t tag = 10 + (std::size_t{file[6]} << 21 | std::size_t{file[7]} << 14 |
                                  std::size_t{file[8]} << 7 | file[9]);
    const std::span audio(file.begin() + static_cast<std::ptrdiff_t>(tag), file.end());
    const auto written = testing::CheckLameTag(audio);
    ASSERT_TRUE(written.found && written.tagCrcMatches && written.musicCrcMatches);

    const auto before = MeasureSong(path);
    ASSERT_TRUE(before.ok());
    const auto levelled = LevelFile(
        path, *before, {static_cast<std::int64_t>(tag), static_cast<std::int64_t>(audio.size())});
    ASSERT_TRUE(levelled.ok()) << NotLevelledLine(levelled.error());
    EXPECT_GT(levelled->plan.steps, 0);
    testing::ExpectOnlyGainsChanged(audio, levelled->bytes, levelled->plan.steps);
    const auto rewritten = testing::CheckLameTag(levelled->bytes);
    EXPECT_TRUE(rewritten.tagCrcMatches && rewritten.musicCrcMatches && rewritten.replayGainZero);

    std::vector<std::uint8_t> song(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(tag));
    song.insert(song.end(), levelled->bytes.begin(), levelled->bytes.end());
    testing::WriteBytes(path, song);
    const auto after = MeasureSong(path);
    ASSERT_TRUE(after.ok());
    EXPECT_NEAR(after->lufs, kTargetLufs, 0.8);
    EXPECT_EQ(testing::DecodeCheckingCrc(path).failed, 0);
}

}  // namespace
}  // namespace trekvoz::media::loudness
