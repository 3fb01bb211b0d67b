#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>

#include "media/convert/AudioProbe.h"
#include "media/convert/ConvertToMp3.h"
#include "media/convert/Mp3Size.h"
#include "tests/media/convert/Mp3Bytes.h"
#include "tests/media/convert/SongFixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::convert {
namespace {

using testing::SongSpec;
using testing::TempDir;

SongSpec Spec(const char* muxer, const char* encoder, int rate, double seconds) {
    SongSpec spec;
    spec.muxer = muxer;
    spec.encoder = encoder;
    spec.rate = rate;
    spec.seconds = seconds;
    spec.tags = {{"title", "Летний дождь"}, {"artist", "Artist"}, {"date", "2001"}};
    return spec;
}

// The estimate against the written file, for a source of `spec` at `kbps`.
void ExpectEstimate(const std::string& source, int kbps, double within, bool always44100 = false) {
    const auto facts = ProbeSong(source);
    ASSERT_TRUE(facts.ok()) << CauseText(facts.error());
    TempDir cache;
    const auto song = ConvertToMp3(
        source, {.kbps = kbps, .stagingFolder = cache.path().string(), .always44100 = always44100});
    ASSERT_TRUE(song.ok()) << CauseText(song.error());
    const auto estimate = static_cast<double>(EstimateMp3Bytes(*facts, kbps, always44100));
    EXPECT_NEAR(estimate, static_cast<double>(song->bytes),
                within * static_cast<double>(song->bytes))
        << "estimate " << estimate << ", written " << song->bytes;
}

// Where the header gives the length, the estimate is within 0.1 % of the file.
TEST(EstimateTest, WithinATenthOfAPercentWhereTheHeaderTellsTheLength) {
    struct Case {
        const char* name;
        SongSpec spec;
        const char* file;
        int kbps;
        double within = 0.001;
        bool always44100 = false;
    };
    // AAC in MP4 (FFmpeg writes no edit list for its priming) and WMA (its codec's delay)
    // decode 1,024 and 2,048 samples more or less than their headers say: a frame or two of
    // the MP3, 2.6 % of a second, a few hundredths of a percent of a song.
    const Case cases[] = {
        {.name = "flac 0.2 s",
         .spec = Spec("flac", "flac", 44100, 0.2),
         .file = "a.flac",
         .kbps = 192},
        {.name = "flac 1 s", .spec = Spec("flac", "flac", 44100, 1), .file = "b.flac", .kbps = 320},
        {.name = "wav 1 s at 48 kHz",
         .spec = Spec("wav", "pcm_s16le", 48000, 1),
         .file = "c.wav",
         .kbps = 128},
        {.name = "wav 1 s at 48 kHz, always 44.1 kHz",
         .spec = Spec("wav", "pcm_s16le", 48000, 1),
         .file = "k.wav",
         .kbps = 128,
         .always44100 = true},
        {.name = "wav 0.2 s at 22 kHz",
         .spec = Spec("wav", "pcm_s16le", 22050, 0.2),
         .file = "d.wav",
         .kbps = 160},
        {.name = "opus 1 s",
         .spec = Spec("ogg", "libopus", 48000, 1),
         .file = "e.opus",
         .kbps = 192},
        {.name = "vorbis 0.2 s",
         .spec = Spec("ogg", "libvorbis", 44100, 0.2),
         .file = "f.ogg",
         .kbps = 256},
        {.name = "aac 1 s",
         .spec = Spec("ipod", "aac", 44100, 1),
         .file = "g.m4a",
         .kbps = 192,
         .within = 0.03},
        {.name = "alac 1 s", .spec = Spec("ipod", "alac", 44100, 1), .file = "h.m4a", .kbps = 192},
        {.name = "wma 1 s",
         .spec = Spec("asf", "wmav2", 44100, 1),
         .file = "i.wma",
         .kbps = 192,
         .within = 0.06},
        {.name = "mp2 1 s", .spec = Spec("mp2", "mp2", 44100, 1), .file = "j.mp2", .kbps = 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_TRUE(testing::WriteSong(dir.at(c.file), c.spec));
        ExpectEstimate(dir.at(c.file), c.kbps, c.within, c.always44100);
    }
}

// Songs of a few minutes, where the codecs' delays above weigh next to nothing.
TEST(EstimateTest, WithinATenthOfAPercentForSongsOfMinutes) {
    const std::pair<SongSpec, const char*> songs[] = {
        {Spec("wav", "pcm_s16le", 44100, 150), "a.wav"},
        {Spec("ipod", "aac", 44100, 120), "b.m4a"},
        {Spec("asf", "wmav2", 44100, 150), "c.wma"},
    };
    for (const auto& [spec, file] : songs) {
        SCOPED_TRACE(file);
        TempDir dir;
        ASSERT_TRUE(testing::WriteSong(dir.at(file), spec));
        ExpectEstimate(dir.at(file), 192, 0.001);
    }
}

// Raw ADTS: FFmpeg's estimate of its length; a FLAC whose header has no sample count: its
// samples counted.
TEST(EstimateTest, WithinThreePercentWhereTheLengthIsGuessed) {
    TempDir dir;
    ASSERT_TRUE(testing::WriteSong(dir.at("a.aac"), Spec("adts", "aac", 44100, 3)));
    ExpectEstimate(dir.at("a.aac"), 192, 0.03);

    ASSERT_TRUE(testing::WriteSong(dir.at("b.flac"), Spec("flac", "flac", 44100, 3)));
    testing::ClaimFlacSamples(dir.at("b.flac"), 0);
    const auto facts = ProbeSong(dir.at("b.flac"));
    ASSERT_TRUE(facts.ok());
    EXPECT_NEAR(facts->seconds, 3, 0.001);
    ExpectEstimate(dir.at("b.flac"), 192, 0.03);
}

// The frame count at the edges of a frame: the estimate against the frames LAME writes.
TEST(EstimateTest, FramesAtTheEdges) {
    for (const int samples :
         {0,    1,    47,   48,   500,  576,  577,  1000, 1104, 1105, 1106, 1152,
          1153, 1190, 1198, 1199, 1200, 1700, 2304, 2305, 2350, 2351, 2352}) {
        SCOPED_TRACE(samples);
        TempDir dir;
        SongSpec spec = Spec("wav", "pcm_s16le", 44100, samples / 44100.0);
        spec.tags = {};
        ASSERT_TRUE(testing::WriteSong(dir.at("a.wav"), spec));
        const auto song = ConvertToMp3(dir.at("a.wav"), {192, dir.at("cache")});
        ASSERT_TRUE(song.ok());
        std::string bytes(static_cast<std::size_t>(song->bytes), '\0');
        ASSERT_EQ(::pread(song->file.get(), bytes.data(), bytes.size(), 0),
                  static_cast<ssize_t>(bytes.size()));
        const auto mp3 = testing::ReadMp3Bytes(bytes);
        EXPECT_EQ(static_cast<std::int64_t>(mp3.mpeg.size()), Mp3Frames(samples));
        EXPECT_NEAR(static_cast<double>(bytes.size() - mp3.id3Size),
                    static_cast<double>(Mp3AudioBytes(samples, 44100, 192)), 2)
            << "where the padding slots fall";
    }
}

// A header may claim any length: the estimate stays a size, too large for any card.
TEST(EstimateTest, AnyLengthAHeaderClaims) {
    AudioFacts facts;
    facts.sampleRate = 44100;
    facts.channels = 2;
    for (const double seconds : {1e7, 6.9e10, 1e300, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(seconds);
        facts.seconds = seconds;
        EXPECT_GT(EstimateMp3Bytes(facts, 320), std::int64_t{1} << 32);
    }
    AudioFacts none = facts;
    none.seconds = 0;
    facts.seconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(EstimateMp3Bytes(facts, 320), EstimateMp3Bytes(none, 320));
}

TEST(EstimateTest, TheFramesOfACbrFile) {
    // 1 s at 44.1 kHz: ⌈(44,100 + 1,105) / 1,152⌉ + 1 = 41 frames of 626.94 bytes at 192.
    EXPECT_EQ(Mp3AudioBytes(44100, 44100, 192), 25705);
    // 48 kHz: frames of exactly 576 bytes at 192 kbit/s.
    EXPECT_EQ(Mp3AudioBytes(48000, 48000, 192), (43 + 1) * 576);
    EXPECT_EQ(Mp3AudioBytes(0, 32000, 128), 576) << "the LAME/Xing frame alone";
    EXPECT_EQ(OutputRate(32000), 32000);
    EXPECT_EQ(OutputRate(48000), 48000);
    EXPECT_EQ(OutputRate(96000), 44100);
    EXPECT_EQ(OutputRate(22050), 44100);
    for (const int rate : {32000, 48000, 96000, 22050, 8000})
        EXPECT_EQ(OutputRate(rate, true), 44100) << rate;
    EXPECT_EQ(OutputChannels(1), 1);
    EXPECT_EQ(OutputChannels(6), 2);
}

}  // namespace
}  // namespace trekvoz::convert
