#include "convert/ConvertToMp3.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "convert/AudioProbe.h"
#include "tests/convert/Mp3Bytes.h"
#include "tests/convert/SongFixtures.h"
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
    // Each read starts at the number of bytes already held, so it makes no difference where the
    // conversion left the file position.
    for (ssize_t got;
         (got = ::pread(file.get(), buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

// The last two tags must not reach the MP3, and the full date is there to show that only its year
// is kept.
const std::vector<std::pair<std::string, std::string>> kCyrillicTags = {
    {"title", "Летний дождь"}, {"artist", "Группа"},
    {"album", "Альбом"},       {"track", "3"},
    {"date", "1999-05-01"},    {"genre", "Rock"},
    {"comment", "dropped"},    {"album_artist", "dropped"}};

struct ConvertCase {
    // Also the name of the test, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest demands.
    const char* name;
    SongSpec spec;
    const char* file;
    int kbps;
    // Given apart from spec.rate, since the two may differ: the 22050 Hz and 96000 Hz sources both
    // become 44100 Hz.
    int rate;            // of the MP3
    int channels;        // of the MP3
    bool tagged = true;  // false where the source's format holds no tags (raw MP2)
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
    auto song = ConvertToMp3(source, {c.kbps, dir.at("cache")});
    ASSERT_TRUE(song.ok()) << CauseText(song.error()) << "\n" << song.error().log;

    const std::string bytes = ReadAll(song->file);
    // The size the result reports must be the real size of the file.
    EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), song->bytes);
    testing::Mp3Bytes mp3 = testing::ReadMp3Bytes(bytes);
    EXPECT_EQ(mp3.id3Major, 3);
    EXPECT_EQ(mp3.id3Minor, 0);
    std::set<std::string> ids;
    for (const auto& [id, payload] : mp3.frames) ids.insert(id);
    // The whole set is compared, so a tag too many fails just as a missing one does. TSSE comes
    // from no source tag, which is why it is also expected where the source holds none.
    if (c.tagged) {
        EXPECT_EQ(ids,
                  (std::set<std::string>{"TALB", "TCON", "TIT2", "TPE1", "TRCK", "TSSE", "TYER"}));
        // Cyrillic: UTF-16 (encoding byte 1) with a byte-order mark; ASCII stays ISO-8859-1.
        const std::string title = mp3.frames["TIT2"];
        ASSERT_GE(title.size(), 3u);
        EXPECT_EQ(title[0], '\x01');
        EXPECT_TRUE(title.substr(1, 2) == "\xFF\xFE" || title.substr(1, 2) == "\xFE\xFF");
        // Six bytes: encoding byte 0, the four digits and a closing zero. The length is given
        // because the text holds zeros, and the literal is split because "\x001999" would be read
        // as one long hex escape.
        EXPECT_EQ(mp3.frames["TYER"], std::string("\x00"
                                                  "1999\x00",
                                                  6));
    } else {
        EXPECT_EQ(ids, (std::set<std::string>{"TSSE"}));
    }

    EXPECT_TRUE(mp3.infoInFirstFrame);
    EXPECT_TRUE(mp3.framesReachTheEnd) << "no ID3v1 and nothing else after the frames";
    ASSERT_FALSE(mp3.mpeg.empty());
    // A constant bit rate means that no frame may differ, so all are checked, not just the first.
    // ASSERT stops at the first bad frame instead of repeating the failure for each one after it.
    for (const auto& frame : mp3.mpeg) {
        ASSERT_EQ(frame.kbps, c.kbps) << "frame at " << frame.offset;
        ASSERT_EQ(frame.rate, c.rate) << "frame at " << frame.offset;
        ASSERT_EQ(frame.channels, c.channels) << "frame at " << frame.offset;
    }

    EXPECT_EQ(song->rate, c.rate);
    // Lengths are compared in seconds because the sample counts differ after resampling: 22050
    // samples at 22050 Hz and 44100 at 44100 Hz are both one second. The 0.005 allowed is about
    // 220 samples at 44100 Hz, well below one MP3 frame of 1152, so a single frame of untrimmed
    // padding would fail.
    const auto sourceSamples = static_cast<double>(testing::DecodedSamples(source));
    EXPECT_NEAR(song->seconds(), sourceSamples / c.spec.rate, 0.005)
        << "the source's length at the new rate";
    // The result is written out under its own name and decoded afresh, so the length the
    // conversion reports is held against what a decoder really gets from the file.
    const std::string written = dir.write("out.mp3", bytes);
    const auto decoded = static_cast<double>(testing::DecodedSamples(written));
    EXPECT_NEAR(decoded / c.rate, song->seconds(), 0.005) << "the LAME frame's delay and padding";
}

// Rows that leave `bits` out pass 0 as the sample size.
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
    ::testing::Values(
        ConvertCase{"flac", Spec("flac", "flac", 44100, 2, 16), "a.flac", 192, 44100, 2},
        ConvertCase{"opus_at_48k", Spec("ogg", "libopus", 48000, 2), "a.opus", 192, 48000, 2},
        ConvertCase{"vorbis", Spec("ogg", "libvorbis", 44100, 2), "a.ogg", 128, 44100, 2},
        ConvertCase{"aac_m4a", Spec("ipod", "aac", 44100, 2), "a.m4a", 320, 44100, 2},
        ConvertCase{"alac_m4a", Spec("ipod", "alac", 44100, 2), "b.m4a", 192, 44100, 2},
        ConvertCase{"wma", Spec("asf", "wmav2", 44100, 2), "a.wma", 160, 44100, 2},
        ConvertCase{"mp2", Spec("mp2", "mp2", 48000, 2), "a.mp2", 256, 48000, 2, false},
        ConvertCase{"wav16", Spec("wav", "pcm_s16le", 44100, 2, 16), "a.wav", 192, 44100, 2},
        ConvertCase{"wav24_mono_32k", Spec("wav", "pcm_s24le", 32000, 1, 24), "b.wav", 192, 32000,
                    1},
        ConvertCase{"wav_22k_mono_to_44k", Spec("wav", "pcm_s16le", 22050, 1, 16), "c.wav", 128,
                    44100, 1},
        ConvertCase{"flac_six_channels", Spec("flac", "flac", 48000, 6, 16), "six.flac", 192, 48000,
                    2},
        ConvertCase{"flac_96k_24bit", Spec("flac", "flac", 96000, 2, 24), "hi.flac", 192, 44100,
                    2}),
    [](const auto& row) { return std::string(row.param.name); });
// APE has no encoder in FFmpeg, so no APE row: its decoder is the one path not shown here.

}  // namespace
}  // namespace trekvoz::convert
