#include "media/convert/AudioProbe.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "media/convert/Ffmpeg.h"
#include "tests/media/convert/SongFixtures.h"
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
    spec.tags = {{"TITLE", "Песня"}, {"Artist", "Группа"}, {"TRACKNUMBER", "7"}};
    ASSERT_TRUE(testing::WriteSong(dir.at("a.ogg"), spec));
    const auto facts = ProbeSong(dir.at("a.ogg"));
    ASSERT_TRUE(facts.ok());
    EXPECT_EQ(facts->container, "ogg");
    EXPECT_EQ(facts->codec, "vorbis");
    EXPECT_EQ(facts->sampleRate, 32000);
    EXPECT_EQ(facts->channels, 1);
    EXPECT_NEAR(facts->seconds, 2.5, 0.01);
    EXPECT_FALSE(facts->lengthEstimated);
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

SongSpec WithCover(SongSpec spec, std::size_t coverBytes) {
    spec.coverBytes = coverBytes;
    return spec;
}

// What FFmpeg finds when it opens the path itself: what the program, which opens the file
// and hands FFmpeg only its bytes and its name, must find alike.
std::optional<AudioFacts> FactsByPath(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    const ff::Input input(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return std::nullopt;
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) return std::nullopt;
    const AVStream& audio = *raw->streams[index];
    AudioFacts facts;
    facts.container = raw->iformat->name;
    facts.codec = avcodec_get_name(audio.codecpar->codec_id);
    facts.sampleRate = audio.codecpar->sample_rate;
    facts.channels = audio.codecpar->ch_layout.nb_channels;
    facts.seconds = audio.duration > 0
                        ? static_cast<double>(audio.duration) * av_q2d(audio.time_base)
                        : static_cast<double>(raw->duration) / AV_TIME_BASE;
    std::vector<TagEntry> entries;
    for (const AVDictionary* tags : {raw->metadata, audio.metadata}) {
        const AVDictionaryEntry* entry = nullptr;
        while ((entry = av_dict_get(tags, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr)
            entries.emplace_back(entry->key, entry->value);
    }
    facts.tags = TagsFrom(entries);
    return facts;
}

// Every format the player may meet, and names that lie about it: told apart as FFmpeg tells
// them apart given the path, the name's extension weighing the same. (FFmpeg has no APE
// encoder to make a fixture with.)
TEST(ProbeTest, AsFFmpegFindsItGivenThePath) {
    struct Case {
        SongSpec spec;
        const char* file;
    };
    const Case cases[] = {
        {Spec("flac", "flac"), "a.flac"},
        {Spec("ogg", "libopus", 48000), "a.opus"},
        {Spec("ogg", "libvorbis"), "a.ogg"},
        {Spec("adts", "aac"), "a.aac"},
        {Spec("ipod", "aac"), "a.m4a"},
        {Spec("ipod", "alac"), "b.m4a"},
        {Spec("asf", "wmav2"), "a.wma"},
        {Spec("mp2", "mp2", 48000), "a.mp2"},
        {Spec("wav", "pcm_s16le", 22050, 1), "a.wav"},
        {Spec("mp3", "libmp3lame"), "a.mp3"},
        {Spec("adts", "aac"), "aac.mp3"},
        {Spec("mp3", "libmp3lame"), "mp3.flac"},
        {Spec("mp2", "mp2", 48000), "mp2.mp3"},
        {Spec("flac", "flac"), "flac.ogg"},
        {Spec("wav", "pcm_s16le"), "wav"},
        // A tag (a large cover) longer than all that FFmpeg's probe reads.
        {WithCover(Spec("mp3", "libmp3lame"), 6 << 20), "cover.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        SongSpec spec = c.spec;
        spec.tags = {{"title", "Песня"}, {"artist", "Группа"}, {"date", "2001"}};
        ASSERT_TRUE(testing::WriteSong(dir.at(c.file), spec));
        const std::optional<AudioFacts> expected = FactsByPath(dir.at(c.file));
        ASSERT_TRUE(expected);
        const auto facts = ProbeSong(dir.at(c.file));
        ASSERT_TRUE(facts.ok()) << CauseText(facts.error());
        EXPECT_EQ(facts->container, expected->container);
        EXPECT_EQ(facts->codec, expected->codec);
        EXPECT_EQ(facts->sampleRate, expected->sampleRate);
        EXPECT_EQ(facts->channels, expected->channels);
        EXPECT_DOUBLE_EQ(facts->seconds, expected->seconds);
        EXPECT_EQ(facts->tags, expected->tags);
    }
}

// A song file that is really a media playlist names other files: none of them is opened.
TEST(ProbeTest, OpensNoOtherFile) {
    TempDir dir;
    ASSERT_TRUE(testing::WriteSong(dir.at("real.mp2"), Spec("mp2", "mp2", 48000)));
    dir.write("a.mp3", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:1,\n" +
                           dir.at("real.mp2") + "\n#EXT-X-ENDLIST\n");
    dir.write("b.ffconcat", "ffconcat version 1.0\nfile " + dir.at("real.mp2") + "\n");
    for (const char* file : {"a.mp3", "b.ffconcat"}) {
        SCOPED_TRACE(file);
        const auto facts = ProbeSong(dir.at(file));
        EXPECT_FALSE(facts.ok() && facts->codec == "mp2");
    }
}

}  // namespace
}  // namespace trekvoz::convert
