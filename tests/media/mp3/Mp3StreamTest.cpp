#include "media/mp3/Mp3Stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>

#include "platform/system/UniqueFd.h"
#include "tests/media/convert/Mp3Bytes.h"
#include "tests/media/convert/SongFixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::media {
namespace {

using testing::Mp3Bytes;
using testing::SongSpec;
using testing::TempDir;

Mp3StreamExpected<Mp3Stream> StreamOf(const std::string& path, const std::stop_token& stop = {}) {
    const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_TRUE(fd.valid()) << path;
    return ReadMp3Stream(fd.get(), stop);
}

// The average bit rate of the file's frames of sound, as the tests read its headers.
double HeaderAverage(const std::string& bytes, bool infoFrame) {
    const Mp3Bytes mp3 = testing::ReadMp3Bytes(bytes);
    const auto first = mp3.mpeg.begin() + (infoFrame ? 1 : 0);
    if (first >= mp3.mpeg.end()) return 0;
    const double kbps = std::accumulate(first, mp3.mpeg.end(), 0.0,
                                        [](double sum, const auto& f) { return sum + f.kbps; });
    return kbps / static_cast<double>(mp3.mpeg.end() - first);
}

struct Song {
    const char* name;
    int rate;
    int kbps;  // constant; 0 for VBR
    bool infoFrame;
    MpegVersion version;
};

SongSpec Mp3Spec(const Song& song) {
    SongSpec spec = testing::SongOf("mp3", "libmp3lame", 4);
    spec.rate = song.rate;
    spec.bitRate = song.kbps * 1000;
    spec.vbrQuality = song.kbps == 0 ? 2 : -1;
    spec.infoFrame = song.infoFrame;
    return spec;
}

TEST(Mp3StreamTest, RateAndAverageBitRateOfCbrAndVbrSongs) {
    const Song songs[] = {
        {"CBR 128 at 44.1 kHz, Info frame", 44100, 128, true, MpegVersion::One},
        {"CBR 192 at 48 kHz, Info frame", 48000, 192, true, MpegVersion::One},
        {"CBR 320 at 32 kHz, Info frame", 32000, 320, true, MpegVersion::One},
        {"CBR 64 at 22.05 kHz (MPEG-2), Info frame", 22050, 64, true, MpegVersion::Two},
        {"CBR 32 at 11.025 kHz (MPEG-2.5), Info frame", 11025, 32, true, MpegVersion::TwoAndAHalf},
        {"CBR 256 at 44.1 kHz, no Info frame: the frames walked", 44100, 256, false,
         MpegVersion::One},
        {"CBR 96 at 22.05 kHz, no Info frame", 22050, 96, false, MpegVersion::Two},
        {"VBR at 44.1 kHz, Xing frame", 44100, 0, true, MpegVersion::One},
        {"VBR at 48 kHz, Xing frame", 48000, 0, true, MpegVersion::One},
        {"VBR at 32 kHz, Xing frame", 32000, 0, true, MpegVersion::One},
        {"VBR at 22.05 kHz, Xing frame", 22050, 0, true, MpegVersion::Two},
        {"VBR at 44.1 kHz, no Xing frame: the frames walked", 44100, 0, false, MpegVersion::One},
        {"VBR at 48 kHz, no Xing frame", 48000, 0, false, MpegVersion::One},
    };
    const TempDir dir;
    for (const Song& song : songs) {
        SCOPED_TRACE(song.name);
        const std::string path = dir.at("song.mp3");
        ASSERT_TRUE(testing::WriteSong(path, Mp3Spec(song)));
        const Mp3StreamExpected<Mp3Stream> stream = StreamOf(path);
        ASSERT_TRUE(stream.ok());
        EXPECT_EQ(stream->rate, song.rate);
        EXPECT_EQ(stream->version, song.version);
        const double average = HeaderAverage(TempDir::read(path), song.infoFrame);
        if (song.kbps != 0) {
            ASSERT_EQ(average, song.kbps) << "the encoder wrote a constant rate";
            EXPECT_EQ(stream->averageKbps, song.kbps);
        } else if (song.infoFrame) {
            // From Xing's counts of bytes and frames: the headers' average, padding and all.
            EXPECT_NEAR(stream->averageKbps, average, 0.6);
        } else {
            EXPECT_EQ(stream->averageKbps, std::lround(average));
        }
    }
}

// The frames of sound of an MP3, without its tags.
std::string FramesOf(const std::string& bytes) {
    const Mp3Bytes mp3 = testing::ReadMp3Bytes(bytes);
    if (mp3.mpeg.empty()) return {};
    const std::size_t end = mp3.mpeg.back().offset + mp3.mpeg.back().length;
    return bytes.substr(mp3.mpeg.front().offset, end - mp3.mpeg.front().offset);
}

// A song loud at first and thin after, in more bytes than one stretch of the walk: the
// average is every frame's.
TEST(Mp3StreamTest, TheWalkAveragesEveryFrame) {
    const TempDir dir;
    SongSpec spec = Mp3Spec({"", 44100, 320, false, MpegVersion::One});
    spec.seconds = 10;
    const std::string loud = dir.at("loud.mp3");
    ASSERT_TRUE(testing::WriteSong(loud, spec));
    spec.bitRate = 32000;
    const std::string thin = dir.at("thin.mp3");
    ASSERT_TRUE(testing::WriteSong(thin, spec));
    const std::string frames = FramesOf(TempDir::read(loud)) + FramesOf(TempDir::read(thin));
    ASSERT_GT(frames.size(), 400'000u);
    const double average = HeaderAverage(frames, false);
    ASSERT_NEAR(average, 176, 1);
    const Mp3StreamExpected<Mp3Stream> stream = StreamOf(dir.write("both.mp3", frames));
    ASSERT_TRUE(stream.ok());
    EXPECT_EQ(stream->averageKbps, std::lround(average));
}

TEST(Mp3StreamTest, TheFirstFrameAfterALargeTag) {
    const TempDir dir;
    SongSpec spec = Mp3Spec({"", 48000, 160, false, MpegVersion::One});
    spec.tags = {{"title", "Группа крови"}};
    spec.coverBytes = 300 * 1024;  // beyond the first bytes looked at after the tag
    const std::string path = dir.at("tagged.mp3");
    ASSERT_TRUE(testing::WriteSong(path, spec));
    ASSERT_GT(testing::ReadMp3Bytes(TempDir::read(path)).id3Size, spec.coverBytes);
    const Mp3StreamExpected<Mp3Stream> stream = StreamOf(path);
    ASSERT_TRUE(stream.ok());
    EXPECT_EQ(*stream, (Mp3Stream{MpegVersion::One, 48000, 160}));
}

// A VBRI header, as Fraunhofer's encoders write it, put before the frames of a CBR song of
// 128 kbit/s: its counts give the average, unless no Layer III stream could have it.
TEST(Mp3StreamTest, TheAverageOfAVbriHeader) {
    const TempDir dir;
    const std::string cbr = dir.at("cbr.mp3");
    ASSERT_TRUE(testing::WriteSong(cbr, Mp3Spec({"", 44100, 128, false, MpegVersion::One})));
    const std::string bytes = TempDir::read(cbr);
    const Mp3Bytes mp3 = testing::ReadMp3Bytes(bytes);
    ASSERT_FALSE(mp3.mpeg.empty());
    const Mp3Bytes::Frame& first = mp3.mpeg.front();
    struct Case {
        const char* name;
        std::string bytesCount;  // big-endian; the frame count is 1,000
        int kbps;
    };
    const Case cases[] = {
        {"1,000 frames of 1,152 samples at 44.1 kHz in 327,000 bytes, its own among them",
         std::string("\x00\x04\xFD\x58", 4), 100},
        {"in 3,000,000 bytes: 919 kbit/s, beyond Layer III: the frames are walked",
         std::string("\x00\x2D\xC6\xC0", 4), 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string vbri = bytes.substr(first.offset, first.length);
        std::fill(vbri.begin() + 4, vbri.end(), '\0');
        const std::string header =
            std::string("VBRI\0\1\0\0\0\0", 10) + c.bytesCount + std::string("\x00\x00\x03\xE8", 4);
        vbri.replace(36, header.size(), header);
        const std::string path = dir.write("vbri.mp3", vbri + bytes.substr(first.offset));
        const Mp3StreamExpected<Mp3Stream> stream = StreamOf(path);
        ASSERT_TRUE(stream.ok());
        EXPECT_EQ(stream->averageKbps, c.kbps);
    }
}

TEST(Mp3StreamTest, WhatIsNoMp3AndWhatCantBeRead) {
    const TempDir dir;
    const std::string flac = dir.at("song.flac");
    ASSERT_TRUE(testing::WriteSong(flac, testing::SongOf("flac", "flac", 1)));
    for (const std::string& path :
         {flac, dir.write("empty.mp3", ""), dir.write("text.mp3", std::string(100000, 'a')),
          dir.write("tag alone.mp3", std::string("ID3\3\0\0\0\0\0\5", 10) + "abcde")}) {
        SCOPED_TRACE(path);
        const Mp3StreamExpected<Mp3Stream> stream = StreamOf(path);
        ASSERT_FALSE(stream.ok());
        EXPECT_EQ(stream.error().cause, Mp3StreamCause::NotMp3);
    }
    const Mp3StreamExpected<Mp3Stream> folder = StreamOf(dir.mkdir("folder.mp3"));
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().cause, Mp3StreamCause::Unreadable);
    EXPECT_EQ(folder.error().error, EISDIR);
}

TEST(Mp3StreamTest, AStopEndsTheWalk) {
    const TempDir dir;
    const std::string path = dir.at("song.mp3");
    ASSERT_TRUE(testing::WriteSong(path, Mp3Spec({"", 44100, 0, false, MpegVersion::One})));
    std::stop_source stop;
    stop.request_stop();
    const Mp3StreamExpected<Mp3Stream> stream = StreamOf(path, stop.get_token());
    ASSERT_FALSE(stream.ok());
    EXPECT_EQ(stream.error().cause, Mp3StreamCause::Stopped);
}

}  // namespace
}  // namespace trekvoz::media
