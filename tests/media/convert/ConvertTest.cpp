#include "media/convert/ConvertToMp3.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "media/convert/AudioProbe.h"
#include "tests/media/convert/Mp3Bytes.h"
#include "tests/media/convert/SongFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"

namespace trekvoz::convert {
namespace {

using testing::SongSpec;
using testing::TempDir;

// The bytes of a converted song's staging file.
std::string ReadAll(const platform::UniqueFd& file) {
    std::string bytes;
    char buffer[65536];
    for (ssize_t got;
         (got = ::pread(file.get(), buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

const std::vector<std::pair<std::string, std::string>> kCyrillicTags = {
    {"title", "Летний дождь"}, {"artist", "Группа"},
    {"album", "Альбом"},       {"track", "3"},
    {"date", "1999-05-01"},    {"genre", "Rock"},
    {"comment", "dropped"},    {"album_artist", "dropped"}};

struct ConvertCase {
    const char* name;
    SongSpec spec;
    const char* file;
    int kbps;
    int rate;            // of the MP3
    int channels;        // of the MP3
    bool tagged = true;  // false where the source's format holds no tags (raw MP2)
    bool always44100 = false;
};

class ConvertTableTest : public ::testing::TestWithParam<ConvertCase> {};

// Every source format: the MP3's bytes as the card gets them, and its length as decoded.
TEST_P(ConvertTableTest, BecomesATaggedCbrMp3OfTheSameLength) {
    const ConvertCase& c = GetParam();
    TempDir dir;
    SongSpec spec = c.spec;
    spec.tags = kCyrillicTags;
    const std::string source = dir.at(c.file);
    ASSERT_TRUE(testing::WriteSong(source, spec));
    auto song = ConvertToMp3(
        source, {.kbps = c.kbps, .stagingFolder = dir.at("cache"), .always44100 = c.always44100});
    ASSERT_TRUE(song.ok()) << CauseText(song.error()) << "\n" << song.error().log;

    const std::string bytes = ReadAll(song->file);
    EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), song->bytes);
    testing::Mp3Bytes mp3 = testing::ReadMp3Bytes(bytes);
    EXPECT_EQ(mp3.id3Major, 3);
    EXPECT_EQ(mp3.id3Minor, 0);
    std::set<std::string> ids;
    for (const auto& [id, payload] : mp3.frames) ids.insert(id);
    if (c.tagged) {
        EXPECT_EQ(ids,
                  (std::set<std::string>{"TALB", "TCON", "TIT2", "TPE1", "TRCK", "TSSE", "TYER"}));
        // Cyrillic: UTF-16 (encoding byte 1) with a byte-order mark; ASCII stays ISO-8859-1.
        const std::string title = mp3.frames["TIT2"];
        ASSERT_GE(title.size(), 3u);
        EXPECT_EQ(title[0], '\x01');
        EXPECT_TRUE(title.substr(1, 2) == "\xFF\xFE" || title.substr(1, 2) == "\xFE\xFF");
        EXPECT_EQ(mp3.frames["TYER"], std::string("\x00"
                                                  "1999\x00",
                                                  6));
    } else {
        EXPECT_EQ(ids, (std::set<std::string>{"TSSE"}));
    }

    EXPECT_TRUE(mp3.infoInFirstFrame);
    EXPECT_TRUE(mp3.framesReachTheEnd) << "no ID3v1 and nothing else after the frames";
    ASSERT_FALSE(mp3.mpeg.empty());
    for (const auto& frame : mp3.mpeg) {
        ASSERT_EQ(frame.kbps, c.kbps) << "frame at " << frame.offset;
        ASSERT_EQ(frame.rate, c.rate) << "frame at " << frame.offset;
        ASSERT_EQ(frame.channels, c.channels) << "frame at " << frame.offset;
    }

    EXPECT_EQ(song->rate, c.rate);
    const auto sourceSamples = static_cast<double>(testing::DecodedSamples(source));
    EXPECT_NEAR(song->seconds(), sourceSamples / c.spec.rate, 0.005)
        << "the source's length at the new rate";
    const std::string written = dir.write("out.mp3", bytes);
    const auto decoded = static_cast<double>(testing::DecodedSamples(written));
    EXPECT_NEAR(decoded / c.rate, song->seconds(), 0.005) << "the LAME frame's delay and padding";
}

SongSpec Spec(const char* muxer, const char* encoder, int rate, int channels, int bits = 0) {
    SongSpec spec;
    spec.muxer = muxer;
    spec.encoder = encoder;
    spec.rate = rate;
    spec.channels = channels;
    spec.sampleBits = bits;
    return spec;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertTableTest,
    ::testing::Values(ConvertCase{.name = "flac",
                                  .spec = Spec("flac", "flac", 44100, 2, 16),
                                  .file = "a.flac",
                                  .kbps = 192,
                                  .rate = 44100,
                                  .channels = 2},
                      ConvertCase{.name = "opus_at_48k",
                                  .spec = Spec("ogg", "libopus", 48000, 2),
                                  .file = "a.opus",
                                  .kbps = 192,
                                  .rate = 48000,
                                  .channels = 2},
                      ConvertCase{.name = "vorbis",
                                  .spec = Spec("ogg", "libvorbis", 44100, 2),
                                  .file = "a.ogg",
                                  .kbps = 128,
                                  .rate = 44100,
                                  .channels = 2},
                      ConvertCase{.name = "aac_m4a",
                                  .spec = Spec("ipod", "aac", 44100, 2),
                                  .file = "a.m4a",
                                  .kbps = 320,
                                  .rate = 44100,
                                  .channels = 2},
                      ConvertCase{.name = "alac_m4a",
                                  .spec = Spec("ipod", "alac", 44100, 2),
                                  .file = "b.m4a",
                                  .kbps = 192,
                                  .rate = 44100,
                                  .channels = 2},
                      ConvertCase{.name = "wma",
                                  .spec = Spec("asf", "wmav2", 44100, 2),
                                  .file = "a.wma",
                                  .kbps = 160,
                                  .rate = 44100,
                                  .channels = 2},
                      ConvertCase{.name = "mp2",
                                  .spec = Spec("mp2", "mp2", 48000, 2),
                                  .file = "a.mp2",
                                  .kbps = 256,
                                  .rate = 48000,
                                  .channels = 2,
                                  .tagged = false},
                      ConvertCase{.name = "wav16",
                                  .spec = Spec("wav", "pcm_s16le", 44100, 2, 16),
                                  .file = "a.wav",
                                  .kbps = 192,
                                  .rate = 44100,
                                  .channels = 2},
                      ConvertCase{.name = "wav24_mono_32k",
                                  .spec = Spec("wav", "pcm_s24le", 32000, 1, 24),
                                  .file = "b.wav",
                                  .kbps = 192,
                                  .rate = 32000,
                                  .channels = 1},
                      ConvertCase{.name = "wav_22k_mono_to_44k",
                                  .spec = Spec("wav", "pcm_s16le", 22050, 1, 16),
                                  .file = "c.wav",
                                  .kbps = 128,
                                  .rate = 44100,
                                  .channels = 1},
                      ConvertCase{.name = "flac_six_channels",
                                  .spec = Spec("flac", "flac", 48000, 6, 16),
                                  .file = "six.flac",
                                  .kbps = 192,
                                  .rate = 48000,
                                  .channels = 2},
                      ConvertCase{.name = "opus_48k_always_44k",
                                  .spec = Spec("ogg", "libopus", 48000, 2),
                                  .file = "b.opus",
                                  .kbps = 160,
                                  .rate = 44100,
                                  .channels = 2,
                                  .always44100 = true},
                      ConvertCase{.name = "wav_mono_32k_always_44k",
                                  .spec = Spec("wav", "pcm_s16le", 32000, 1, 16),
                                  .file = "d.wav",
                                  .kbps = 128,
                                  .rate = 44100,
                                  .channels = 1,
                                  .always44100 = true},
                      ConvertCase{.name = "mp3_48k_always_44k",
                                  .spec = Spec("mp3", "libmp3lame", 48000, 2),
                                  .file = "a.mp3",
                                  .kbps = 192,
                                  .rate = 44100,
                                  .channels = 2,
                                  .always44100 = true},
                      ConvertCase{.name = "mp3_22k_always_44k",
                                  .spec = Spec("mp3", "libmp3lame", 22050, 2),
                                  .file = "b.mp3",
                                  .kbps = 128,
                                  .rate = 44100,
                                  .channels = 2,
                                  .always44100 = true},
                      ConvertCase{.name = "flac_96k_24bit",
                                  .spec = Spec("flac", "flac", 96000, 2, 24),
                                  .file = "hi.flac",
                                  .kbps = 192,
                                  .rate = 44100,
                                  .channels = 2}),
    [](const auto& row) { return std::string(row.param.name); });
// APE has no encoder in FFmpeg, so no APE row: its decoder is the one path not shown here.

}  // namespace
}  // namespace trekvoz::convert
