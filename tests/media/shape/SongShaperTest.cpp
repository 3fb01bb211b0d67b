#include "media/shape/SongShaper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/write/ContentHash.h"
#include "tests/media/convert/SongWriter.h"
#include "tests/media/cover/JpegMarkers.h"
#include "tests/media/cover/TestPictures.h"
#include "tests/media/loudness/Mp3Fixtures.h"
#include "tests/media/loudness/Mp3Layout.h"
#include "tests/media/shape/MadeSongs.h"
#include "tests/media/tags/RawFrames.h"
#include "tests/media/tags/SourceSongs.h"
#include "tests/media/tags/TagFixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::media {
namespace {

using TagLib::ID3v2::v4;
using testing::Id3v2Builder;
using testing::LookAtSong;
using testing::MadeSong;
using testing::OpenToRead;
using testing::PlainMp3Audio;
using testing::ReadTagsOf;
using testing::SourceSong;
using testing::TempDir;

ShapeOptions PlayersTag() {
    return {.playerTag = true, .id3v1 = true};
}

ShapeDecision Decide(SongShaper& shaper, const std::string& path, bool mp3) {
    const platform::UniqueFd fd = OpenToRead(path);
    const convert::AudioFacts facts = LookAtSong(path);
    return mp3 ? shaper.DecideMp3(fd.get(), path, facts)
               : shaper.DecideConversion(fd.get(), path, facts, shaper.options().ConversionKbps());
}

// The audio of an MP3 made by the program, past its ID3v2 tag and before its ID3v1 tag.
std::string_view AudioOf(std::string_view made, std::size_t head, bool id3v1) {
    return made.substr(head, made.size() - head - (id3v1 ? 128 : 0));
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class ShapedSourcesTest : public ::testing::TestWithParam<SourceSong> {};

// Every kind of source, copied or converted, gets the one tag the player reads around audio
// that is the source's own, or the converter's whole; the size told before the run is the one
// written.
TEST_P(ShapedSourcesTest, GetThePlayersTagAroundTheirAudio) {
    const TempDir dir;
    const SourceSong& song = GetParam();
    const std::string source = song.write(dir);
    SongShaper shaper(PlayersTag());
    const ShapeDecision decision = Decide(shaper, source, song.mp3);
    EXPECT_EQ(decision.making, song.mp3 ? SongMaking::Tagged : SongMaking::Converted);
    EXPECT_FALSE(decision.tagsNotRead);
    EXPECT_EQ(decision.fingerprint, "id3v2.3+id3v1");

    const MadeSong made = testing::MakeSong(shaper, decision, source, dir.path().string());
    const std::string path = dir.write("made.mp3", made.bytes);
    EXPECT_EQ(made.bytes.size(), made.streamSize);
    ASSERT_EQ(made.bytes.substr(0, 5), std::string("ID3\x03\x00", 5));
    EXPECT_EQ(made.bytes.substr(0, decision.layout.head.size()), decision.layout.head);
    const std::string_view audio = AudioOf(made.bytes, decision.layout.head.size(), true);
    if (song.mp3) {
        EXPECT_EQ(made.bytes.size(), decision.bytes);
        EXPECT_EQ(TempDir::read(source).substr(decision.layout.audioOffset, audio.size()), audio);
        EXPECT_EQ(platform::HashOf(audio), platform::HashOf(PlainMp3Audio()));
    } else {
        // The converter's frames whole, its LAME frame completed where it stands.
        const testing::LameTagCheck lame = testing::CheckLameTag(Bytes(audio));
        EXPECT_TRUE(lame.found && lame.tagCrcMatches && lame.musicCrcMatches);
        // The tags as counted before the run; the frames are the converter's estimate.
        EXPECT_EQ(made.bytes.size() - audio.size(), decision.bytes - decision.layout.audioLength);
    }

    const std::vector<testing::RawFrame> frames = testing::RawFramesOf(decision.layout.head);
    for (const testing::RawFrame& frame : frames) {
        EXPECT_TRUE(testing::PlayersFrames().contains(frame.id)) << frame.id;
        testing::ExpectPlayersEncoding(frame);
    }
    const TagValues tags = ReadTagsOf(source);
    const bool dated = std::any_of(frames.begin(), frames.end(), [&](const auto& frame) {
        return frame.id == "TYER" && frame.data == '\0' + std::to_string(tags.date.year);
    });
    EXPECT_EQ(dated, tags.date.year != 0);
    EXPECT_EQ(ReadTagsOf(path), tags);
    EXPECT_EQ(made.bytes.substr(made.bytes.size() - 128),
              testing::ExpectedId3v1(tags, song.id3v1Title));
}

INSTANTIATE_TEST_SUITE_P(Sources, ShapedSourcesTest, ::testing::ValuesIn(testing::SourceSongs()),
                         [](const auto& row) { return std::string(row.param.name); });

// The kbit/s of an MPEG-1 Layer III frame header's index.
constexpr std::array<int, 15> kMpeg1Kbps = {0,   32,  40,  48,  56,  64,  80, 96,
                                            112, 128, 160, 192, 224, 256, 320};

// An MP3 beyond what the player takes is converted, at the smaller of the quality and the cap;
// one within it is copied. Checked on the frame headers of what is written.
TEST(SongShaperTest, ConvertsTheMp3sThePlayerCantTake) {
    const TempDir dir;
    struct Row {
        const char* name;
        int rate, kbps;
        ShapeOptions options;
        SongMaking making;
        int madeKbps = 0;
    } const rows[] = {
        {"48 kHz with 44.1 on", 48000, 192, {.always44100 = true}, SongMaking::Converted, 192},
        {"22.05 kHz with 44.1 on",
         22050,
         64,
         {.always44100 = true, .quality = 128},
         SongMaking::Converted,
         128},
        {"48 kHz with 44.1 off", 48000, 192, {}, SongMaking::AsItIs},
        {"44.1 kHz with 44.1 on", 44100, 192, {.always44100 = true}, SongMaking::AsItIs},
        {"320 over a cap of 192",
         44100,
         320,
         {.mp3CapKbps = 192, .quality = 256},
         SongMaking::Converted,
         192},
        {"320 over a cap of 256 at a quality of 160",
         44100,
         320,
         {.mp3CapKbps = 256, .quality = 160},
         SongMaking::Converted,
         160},
        {"192 at a cap of 192", 44100, 192, {.mp3CapKbps = 192}, SongMaking::AsItIs},
        {"48 kHz tagged with 44.1 off", 48000, 192, {.playerTag = true}, SongMaking::Tagged},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::uint8_t> mp3 =
            testing::EncodeMp3({.rate = row.rate, .kbps = row.kbps, .seconds = 2});
        const std::string source =
            dir.write("a.mp3", {reinterpret_cast<const char*>(mp3.data()), mp3.size()});
        SongShaper shaper(row.options);
        const ShapeDecision decision = Decide(shaper, source, true);
        EXPECT_EQ(decision.making, row.making);
        if (row.making != SongMaking::Converted) continue;
        EXPECT_EQ(decision.kbps, row.madeKbps);
        EXPECT_EQ(decision.resampled, row.rate != 44100);
        EXPECT_EQ(decision.fingerprint, row.rate != 44100 ? "44100" : "");

        const MadeSong made = testing::MakeSong(shaper, decision, source, dir.path().string());
        const std::vector<testing::FrameAt> frames =
            testing::WalkFrames(Bytes(made.bytes), decision.layout.head.size());
        ASSERT_GT(frames.size(), 2u);
        for (const testing::FrameAt& frame : {frames[1], frames.back()}) {
            const auto* header =
                reinterpret_cast<const std::uint8_t*>(made.bytes.data()) + frame.offset;
            EXPECT_EQ((header[1] >> 3) & 3, 3) << "MPEG-1";
            EXPECT_EQ((header[2] >> 2) & 3, 0) << "44.1 kHz";
            EXPECT_EQ(kMpeg1Kbps.at(header[2] >> 4), row.madeKbps);
        }
    }
}

// A source whose tags can't be read is copied as it is, and the report says why.
TEST(SongShaperTest, CopiesASourceWhoseTagsCantBeReadAsItIs) {
    const TempDir dir;
    const std::string tag = Id3v2Builder().Text("TIT2", "Кукушка").Render(v4);
    std::string cut = tag;
    cut[7] = cut[8] = cut[9] = '\x7F';
    std::string garbage = tag;
    std::fill(garbage.begin() + 10, garbage.begin() + 30, 'z');
    const struct {
        const char* name;
        std::string bytes;
        TagCause cause;
        // Levelled alone, the source's own tag is kept as it is (std::nullopt: also one that
        // can't be read), and only the audio is looked for.
        std::optional<TagCause> levelledCause;
    } rows[] = {
        {"cut", cut + PlainMp3Audio().substr(0, 5000), TagCause::CutTag, TagCause::CutTag},
        {"damaged", garbage + PlainMp3Audio(), TagCause::DamagedTag, std::nullopt},
        {"no audio", tag + "not a song", TagCause::NoTagType, TagCause::NoMpegAudio},
    };
    for (const bool levelledAlone : {false, true}) {
        SongShaper shaper(levelledAlone ? ShapeOptions{.levelled = true} : PlayersTag());
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (levelledAlone ? ", levelled alone" : ""));
            if (levelledAlone && !row.levelledCause) continue;
            const std::string source = dir.write("a.mp3", row.bytes);
            const ShapeDecision decision = Decide(shaper, source, true);
            EXPECT_EQ(decision.making, SongMaking::AsItIs);
            EXPECT_EQ(decision.bytes, row.bytes.size());
            EXPECT_EQ(decision.fingerprint, "");
            ASSERT_TRUE(decision.tagsNotRead);
            EXPECT_EQ(decision.tagsNotRead->cause, levelledAlone ? *row.levelledCause : row.cause);
            EXPECT_EQ(NotReadLine(*decision.tagsNotRead).rfind("теги не прочитаны: ", 0), 0u);
        }
    }
}

// What the program made is copied as it is by the next run with the same settings.
TEST(SongShaperTest, CopiesAsItIsWhatWouldComeOutTheSame) {
    const TempDir dir;
    const SourceSong& song = testing::SourceSongNamed("Id3v24Utf8");
    const std::string source = song.write(dir);
    SongShaper shaper(PlayersTag());
    const ShapeDecision first = Decide(shaper, source, true);
    ASSERT_EQ(first.making, SongMaking::Tagged);
    const MadeSong made = testing::MakeSong(shaper, first, source, dir.path().string());
    const std::string again = dir.write("made.mp3", made.bytes);
    const ShapeDecision second = Decide(shaper, again, true);
    EXPECT_EQ(second.making, SongMaking::AsItIs);
    EXPECT_EQ(second.bytes, made.bytes.size());
    // Levelling changes the audio: that copy is made whatever its tags.
    ShapeOptions levelled = PlayersTag();
    levelled.levelled = true;
    SongShaper leveller(levelled);
    EXPECT_EQ(Decide(leveller, again, true).making, SongMaking::Tagged);
}

// «Уменьшить»: one small baseline JPEG, from the song's own picture or its folder's, each
// distinct picture decoded once; «Убрать»: none.
TEST(SongShaperTest, ShrinksOrRemovesTheCovers) {
    const TempDir dir;
    const std::string large = testing::KeptPicture("progressive-3000x3000.jpg");
    const std::string mp3 =
        dir.write("album/a.mp3",
                  Id3v2Builder().Text("TIT2", "A").Picture(3, large).Render(v4) + PlainMp3Audio());
    testing::SongSpec flac;
    dir.mkdir("other");
    ASSERT_TRUE(testing::WriteSongFile(dir.at("other/b.flac"), flac));
    ASSERT_TRUE(testing::WriteSongFile(dir.at("other/c.flac"), flac));
    dir.write("other/Cover.JPG", testing::KeptPicture("progressive-240x160.jpg"));

    ShapeOptions options = PlayersTag();
    options.covers = CoverShaping::Shrunk;
    options.coverSide = 300;
    SongShaper shaper(options);
    const struct {
        std::string path;
        bool mp3;
        int width, height;
    } songs[] = {{mp3, true, 300, 300},
                 {dir.at("other/b.flac"), false, 240, 160},
                 {dir.at("other/c.flac"), false, 240, 160}};
    for (const auto& song : songs) {
        SCOPED_TRACE(song.path);
        const ShapeDecision decision = Decide(shaper, song.path, song.mp3);
        EXPECT_FALSE(decision.coverFailed);
        EXPECT_EQ(decision.fingerprint, "id3v2.3+id3v1+cover300");
        const MadeSong made = testing::MakeSong(shaper, decision, song.path, dir.path().string());
        const TagValues tags = ReadTagsOf(dir.write("made.mp3", made.bytes));
        ASSERT_EQ(tags.pictures.size(), 1u);
        const TagPicture& cover = tags.pictures.front();
        EXPECT_EQ(cover.type, TagPicture::kFrontCover);
        EXPECT_EQ(cover.mime, "image/jpeg");
        const testing::JpegMarkers markers = testing::MarkersOf(cover.bytes);
        EXPECT_TRUE(markers.baseline);
        EXPECT_FALSE(markers.progressive);
        const auto looked = testing::LookAt(cover.bytes);
        ASSERT_TRUE(looked);
        EXPECT_EQ(looked->width, song.width);
        EXPECT_EQ(looked->height, song.height);
    }
    EXPECT_EQ(shaper.coverDecodes(), 2);

    options.covers = CoverShaping::Removed;
    SongShaper remover(options);
    const ShapeDecision removed = Decide(remover, mp3, true);
    EXPECT_EQ(removed.fingerprint, "id3v2.3+id3v1+nocover");
    const MadeSong made = testing::MakeSong(remover, removed, mp3, dir.path().string());
    EXPECT_TRUE(ReadTagsOf(dir.write("made.mp3", made.bytes)).pictures.empty());
    EXPECT_LT(made.bytes.size(), PlainMp3Audio().size() + 2048 + 128);
}

// The stream stops when told and fails when its source is cut under it.
TEST(ShapedStreamTest, StopsWhenToldAndSeesTheSourceCut) {
    const TempDir dir;
    std::string audio;
    while (audio.size() < 300 * 1024) audio += PlainMp3Audio();
    const std::string source = dir.write("a.mp3", audio);
    SongShaper shaper(PlayersTag());
    const ShapeDecision decision = Decide(shaper, source, true);
    ASSERT_EQ(decision.making, SongMaking::Tagged);
    const platform::UniqueFd fd = OpenToRead(source);
    std::vector<std::uint8_t> buffer(64 * 1024);

    std::stop_source stop;
    ShapedStream stopped(fd.get(), decision.layout, std::nullopt, stop.get_token());
    ASSERT_TRUE(stopped.Read(buffer).ok());
    stop.request_stop();
    const StreamExpected<std::size_t> afterStop = stopped.Read(buffer);
    ASSERT_FALSE(afterStop.ok());
    EXPECT_EQ(afterStop.error().cause, StreamCause::Stopped);

    ShapedStream cut(fd.get(), decision.layout);
    ASSERT_TRUE(cut.Read(buffer).ok());
    ASSERT_EQ(truncate(source.c_str(), 100 * 1024), 0);
    StreamExpected<std::size_t> read = cut.Read(buffer);
    while (read.ok() && *read > 0) read = cut.Read(buffer);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().cause, StreamCause::SourceChanged);
}

}  // namespace
}  // namespace trekvoz::media
