#include "convert/AudioProbe.h"

#include <gtest/gtest.h>

#include "tests/convert/SongFixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::convert {
namespace {

using testing::OnePixelPng;
using testing::SongSpec;
using testing::TempDir;

SongSpec Spec(const char* muxer, const char* encoder, int rate = 44100, int channels = 2) {
    SongSpec spec;
    spec.muxer = muxer;
    spec.encoder = encoder;
    spec.rate = rate;
    spec.channels = channels;
    return spec;
}

// Only the MP3 demuxer with MPEG Layer III audio is copied as it is; names are not asked.
TEST(ProbeTest, Mp3ByContentAlone) {
    // `file` is chosen apart from the muxer in `spec`, which lets a name contradict the content.
    // `isMp3` and `codec` are separate expectations, since MP3 sound inside WAV, Matroska or MP4
    // has the codec "mp3" and still must not count as an MP3 file.
    struct Case {
        const char* name;
        SongSpec spec;
        const char* file;
        bool isMp3;
        const char* codec;
    };
    const Case cases[] = {
        {.name = "MP3",
         .spec = Spec("mp3", "libmp3lame"),
         .file = "a.mp3",
         .isMp3 = true,
         .codec = "mp3"},
        {.name = "MP3 named .flac",
         .spec = Spec("mp3", "libmp3lame"),
         .file = "a.flac",
         .isMp3 = true,
         .codec = "mp3"},
        {.name = "AAC named .mp3",
         .spec = Spec("adts", "aac"),
         .file = "b.mp3",
         .isMp3 = false,
         .codec = "aac"},
        {.name = "MP2",
         .spec = Spec("mp2", "mp2", 48000),
         .file = "c.mp3",
         .isMp3 = false,
         .codec = "mp2"},
        {.name = "MP3 inside WAV",
         .spec = Spec("wav", "libmp3lame"),
         .file = "d.wav",
         .isMp3 = false,
         .codec = "mp3"},
        {.name = "MP3 inside Matroska",
         .spec = Spec("matroska", "libmp3lame"),
         .file = "e.mka",
         .isMp3 = false,
         .codec = "mp3"},
        {.name = "MP3 inside MP4",
         .spec = Spec("mp4", "libmp3lame"),
         .file = "f.mp4",
         .isMp3 = false,
         .codec = "mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case, removed before the next one begins.
        TempDir dir;
        ASSERT_TRUE(testing::WriteSong(dir.at(c.file), c.spec));
        const auto facts = ProbeSong(dir.at(c.file));
        ASSERT_TRUE(facts.ok()) << CauseText(facts.error());
        EXPECT_EQ(facts->isMp3, c.isMp3);
        EXPECT_EQ(facts->codec, c.codec);
    }
}

TEST(ProbeTest, TellsRateChannelsLengthAndTags) {
    TempDir dir;
    SongSpec spec = Spec("ogg", "libvorbis", 32000, 1);
    spec.seconds = 2.5;
    // The keys differ in case and the track comes as TRACKNUMBER; all three must still reach their
    // fields.
    spec.tags = {{"TITLE", "Песня"}, {"Artist", "Группа"}, {"TRACKNUMBER", "7"}};
    ASSERT_TRUE(testing::WriteSong(dir.at("a.ogg"), spec));
    const auto facts = ProbeSong(dir.at("a.ogg"));
    ASSERT_TRUE(facts.ok());
    EXPECT_EQ(facts->container, "ogg");
    EXPECT_EQ(facts->codec, "vorbis");
    EXPECT_EQ(facts->sampleRate, 32000);
    EXPECT_EQ(facts->channels, 1);
    // The tolerance of 0.01 s is 320 samples at 32,000 Hz.
    EXPECT_NEAR(facts->seconds, 2.5, 0.01);
    EXPECT_FALSE(facts->lengthEstimated);
    // Comparing the whole struct also catches a tag field that was filled without a source.
    EXPECT_EQ(facts->tags, (SongTags{.title = "Песня", .artist = "Группа", .track = "7"}));
}

// What can't be looked at says why, in Russian, with FFmpeg's words kept apart.
TEST(ProbeTest, WhatIsNoSong) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string path;
        ConvertCause cause;
        const char* text;
    };
    const Case cases[] = {
        {.name = "text",
         .path = dir.write("a.mp3", "this is not a song at all\n"),
         .cause = ConvertCause::UnknownFormat,
         .text = "не удаётся прочитать звук: формат не распознан"},
        {.name = "empty",
         .path = dir.write("b.flac", ""),
         .cause = ConvertCause::UnknownFormat,
         .text = "не удаётся прочитать звук: формат не распознан"},
        {.name = "picture",
         .path = dir.write("c.m4a", OnePixelPng()),
         .cause = ConvertCause::NoAudio,
         .text = "не удаётся прочитать звук: в файле нет звука"},
        {.name = "gone",
         .path = dir.at("gone.flac"),
         .cause = ConvertCause::SourceUnreadable,
         .text = "не удаётся прочитать звук: файл не открывается"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto facts = ProbeSong(c.path);
        ASSERT_FALSE(facts.ok());
        EXPECT_EQ(facts.error().cause, c.cause);
        EXPECT_EQ(CauseText(facts.error()), c.text);
    }
}

// A song file that is really a media playlist names other files: none of them is opened.
TEST(ProbeTest, OpensNoOtherFile) {
    TempDir dir;
    // The MP2 file serves as a marker: neither playlist holds sound itself, so the codec "mp2" in
    // a result can only come from following the name inside it.
    ASSERT_TRUE(testing::WriteSong(dir.at("real.mp2"), Spec("mp2", "mp2", 48000)));
    dir.write("a.mp3", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:1,\n" +
                           dir.at("real.mp2") + "\n#EXT-X-ENDLIST\n");
    dir.write("b.ffconcat", "ffconcat version 1.0\nfile " + dir.at("real.mp2") + "\n");
    for (const char* file : {"a.mp3", "b.ffconcat"}) {
        SCOPED_TRACE(file);
        const auto facts = ProbeSong(dir.at(file));
        // Both a refusal and a result with some other codec pass; the test does not fix which of
        // them the probe gives.
        EXPECT_FALSE(facts.ok() && facts->codec == "mp2");
    }
}

}  // namespace
}  // namespace trekvoz::convert
