#include "media/loudness/MeasureSong.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/media/loudness/Mp3Fixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::media::loudness {
namespace {

using testing::ChannelMode;
using testing::Signal;
using testing::TempDir;

Signal Sine(double levelDb, double hz = 997, double phase = 0) {
    return {.kind = Signal::Kind::Sine, .levelDb = levelDb, .hz = hz, .phase = phase};
}

std::vector<std::uint8_t> Mp3Of(const Signal& signal, int rate, ChannelMode mode, int kbps) {
    return testing::EncodeMp3(
        {.rate = rate, .mode = mode, .kbps = kbps, .seconds = 5, .signal = signal});
}

// EBU Tech 3341's first case: a 1 kHz sine at -23 dBFS in both channels measures -23 LUFS.
// A mono song plays on both speakers, so its sine measures the same, not 3 dB less. LAME's
// encoding moves a sine's level by up to half a decibel.
TEST(MeasureSongTest, SinesMeasureAsTheEbuReferenceSays) {
    struct Row {
        const char* name;
        std::vector<std::uint8_t> file;
        double tolerance;
    };
    const Signal sine = Sine(-23);
    const Row rows[] = {
        {"stereo WAV", testing::EncodeWav(sine, 2, 48000, 5), 0.1},
        {"mono WAV, as dual mono", testing::EncodeWav(sine, 1, 48000, 5), 0.1},
        {"stereo MP3", Mp3Of(sine, 44100, ChannelMode::Stereo, 320), 0.5},
        {"mono MP3, as dual mono", Mp3Of(sine, 44100, ChannelMode::Mono, 160), 0.5},
        {"MPEG-2 MP3", Mp3Of(sine, 22050, ChannelMode::Stereo, 160), 0.5},
    };
    TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.at("song");
        testing::WriteBytes(path, row.file);
        const auto loudness = MeasureSong(path);
        ASSERT_TRUE(loudness.ok()) << NotLevelledLine(loudness.error());
        EXPECT_NEAR(loudness->lufs, -23, row.tolerance);
        EXPECT_NEAR(loudness->truePeakDb, -23, row.tolerance + 0.1);
    }
}

// A sine at a quarter of the rate, sampled 45° off its crests: every sample lies 3 dB below
// the peak that the player's reconstruction reaches.
TEST(MeasureSongTest, TruePeakSeesTheOversBetweenSamples) {
    TempDir dir;
    const std::string path = dir.at("overs.wav");
    testing::WriteBytes(path,
                        testing::EncodeWav(Sine(-6, 11025, std::numbers::pi / 4), 2, 44100, 3));
    const auto loudness = MeasureSong(path);
    ASSERT_TRUE(loudness.ok()) << NotLevelledLine(loudness.error());
    EXPECT_NEAR(loudness->truePeakDb, -6, 0.3);  // the sample peak is -9 dBFS
}

TEST(MeasureSongTest, TellsWhyASongHasNoLoudness) {
    TempDir dir;
    std::stop_source stopped;
    stopped.request_stop();
    struct Row {
        const char* name;
        std::string path;
        std::stop_token stop;
        LevelCause cause;
    } rows[] = {
        {"silence", dir.at("silence.wav"), {}, LevelCause::Silent},
        {"no sound at all",
         dir.write("text.mp3", "not a song, only words"),
         {},
         LevelCause::Undecodable},
        {"no file", dir.at("missing.mp3"), {}, LevelCause::Undecodable},
        {"stopped", dir.at("song.wav"), stopped.get_token(), LevelCause::Stopped},
    };
    testing::WriteBytes(rows[0].path,
                        testing::EncodeWav({.kind = Signal::Kind::Silence}, 2, 44100, 2));
    testing::WriteBytes(rows[3].path, testing::EncodeWav(Sine(-20), 2, 44100, 2));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto loudness = MeasureSong(row.path, row.stop);
        ASSERT_FALSE(loudness.ok());
        EXPECT_EQ(loudness.error().cause, row.cause) << NotLevelledLine(loudness.error());
    }
}

}  // namespace
}  // namespace trekvoz::media::loudness
