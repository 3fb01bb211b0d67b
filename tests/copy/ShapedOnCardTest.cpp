// Runs that make the songs for the player: what goes on the card, what the report and the
// record say, and the next run, which writes nothing while the settings stay and writes again
// what another setting changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "copy/plan/CopyOptions.h"
#include "copy/plan/PlayerShaping.h"
#include "copy/run/CopyWorker.h"
#include "copy/texts/CopyReport.h"
#include "media/convert/AudioProbe.h"
#include "media/loudness/Loudness.h"
#include "media/loudness/MeasureSong.h"
#include "media/shape/ShapeLooks.h"
#include "media/shape/SongShaper.h"
#include "media/tags/ReadTags.h"
#include "platform/system/SourceFile.h"
#include "platform/write/ContentHash.h"
#include "platform/write/DestinationTraits.h"
#include "tests/copy/DoneRun.h"
#include "tests/copy/run/RunListener.h"
#include "tests/media/convert/SongFixtures.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using testing::TempDir;

media::TagValues TagsOf(const std::string& path) {
    const platform::OpenedFile file = platform::OpenSourceFile(path);
    const media::TagExpected<media::TagValues> tags = media::ReadSongTags(file.fd.get());
    EXPECT_TRUE(tags.ok()) << path;
    return tags.ok() ? *tags : media::TagValues{};
}

class ShapedOnCardTest : public ::testing::Test {
  protected:
    using Run = testing::DoneRun;

    ShapedOnCardTest() : cache({{"XDG_CACHE_HOME", dir.at("cache")}}) {
        state.Tracks.emplace();
        state.PlaylistFile = dir.at("music/list.m3u");
        state.DestFolder = card;
        dir.mkdir("music");
    }

    std::string Song(const std::string& name, const testing::SongSpec& spec) {
        std::string path = dir.at("music/" + name);
        EXPECT_TRUE(testing::WriteSong(path, spec));
        AddTrackFile(state.tracks(), path, testing::kPointNumbers);
        return path;
    }
    static testing::SongSpec Mp3(std::vector<std::pair<std::string, std::string>> tags) {
        testing::SongSpec spec = testing::SongOf("mp3", "libmp3lame", 2);
        spec.tags = std::move(tags);
        return spec;
    }

    // A run as «Копировать» makes it, the songs decided for `settings` as the window's looks
    // decide them; `convert`: «Преобразовать в MP3…» at 192 kbit/s.
    Run RunWith(const PlayerSettings& settings, bool convert = false) {
        CopyOptions options;
        options.player = settings;
        if (ShapesSongs(settings)) {
            auto shaper = std::make_shared<media::SongShaper>(ShapeOptionsOf(settings, 192));
            options.shaping = Shaping{
                [shaper, convert](const std::string& source) -> std::optional<Shaping::Decision> {
                    std::optional<media::ShapeDecision> decision =
                        media::DecideListedSong(*shaper, convert, source);
                    if (!decision) return std::nullopt;
                    return std::make_shared<const media::ShapeDecision>(std::move(*decision));
                }};
        }
        if (convert)
            options.conversion = Conversion{192, [](const std::string& source) {
                                                return std::optional(convert::ProbeSong(source));
                                            }};
        state.Destination = platform::DestinationTraitsOf(card);
        const CardRecord record = ReadCardRecord(card + "/");
        Run run{*PlanOfNextRun(state, options, &record), {}, {}};
        testing::RunListener listener;
        // Hashed for the record as a run from the window hashes, the read-back off.
        platform::CardWriter writer(run.plan.destination);
        writer.HashEachFile(true);
        {
            CopyWorker worker(run.plan, std::move(writer), record, "list.m3u", listener);
            run.outcome = listener.Wait(worker);
        }
        EXPECT_TRUE(listener.failures().empty());
        run.report = RunReport(run.plan, run.outcome, testing::kPointNumbers).text;
        return run;
    }

    TempDir dir;
    const std::string card = dir.mkdir("card");
    ProgramState state;
    const testing::ScopedEnvironment cache;
};

TEST_F(ShapedOnCardTest, SongsGetThePlayersTagAndTheNextRunWritesOnlyWhatASettingChanged) {
    const std::string tagged = Song("a.mp3", Mp3({{"title", "Кукушка"}, {"artist", "Кино"}}));
    // A tag TagLib reads nothing of: the song goes as it is, and the report says why.
    std::string damaged = TempDir::read(tagged);
    std::fill(damaged.begin() + 10, damaged.begin() + 30, 'z');
    dir.write("music/b.mp3", damaged);
    AddTrackFile(state.tracks(), dir.at("music/b.mp3"), testing::kPointNumbers);
    testing::SongSpec flac;
    flac.tags = {{"title", "Гроза"}};
    Song("c.flac", flac);

    PlayerSettings settings{.fixTags = true, .addId3v1 = true};
    const Run first = RunWith(settings, true);
    EXPECT_EQ(first.written(), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3"}));
    EXPECT_NE(first.report.find(dir.at("music/b.mp3") + ": теги не прочитаны: "), std::string::npos)
        << first.report;
    const std::string onCard = TempDir::read(card + "/a.mp3");
    EXPECT_EQ(onCard.substr(0, 5), std::string("ID3\x03\x00", 5));
    EXPECT_EQ(onCard.size(), first.plan.items[0].estimate) << "the size told before the run";
    EXPECT_EQ(onCard.substr(onCard.size() - 128, 3), "TAG");
    EXPECT_EQ(TagsOf(card + "/a.mp3").title, "Кукушка");
    EXPECT_EQ(TempDir::read(card + "/b.mp3"), damaged);
    const std::string converted = TempDir::read(card + "/c.mp3");
    EXPECT_EQ(converted.substr(0, 5), std::string("ID3\x03\x00", 5));
    EXPECT_EQ(TagsOf(card + "/c.mp3").title, "Гроза");
    const CardRecord record = ReadCardRecord(card + "/");
    EXPECT_EQ(record.Find("a.mp3")->shaped, "id3v2.3+id3v1");
    EXPECT_EQ(record.Find("b.mp3")->shaped, "");
    EXPECT_EQ(record.Find("c.mp3")->shaped, "id3v2.3+id3v1");
    EXPECT_EQ(record.Find("c.mp3")->convertedAt, 192);
    // The record's hashes are of the bytes on the card, made or copied.
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(record.Find(name)->hash,
                  platform::HashOf(TempDir::read(card + "/" + std::string(name))));
    }

    EXPECT_TRUE(RunWith(settings, true).written().empty());

    settings.addId3v1 = false;
    const Run without = RunWith(settings, true);
    EXPECT_EQ(without.written(), (std::vector<std::string>{"a.mp3", "c.mp3"}));
    EXPECT_NE(TempDir::read(card + "/a.mp3").substr(TempDir::read(card + "/a.mp3").size() - 128, 3),
              "TAG");

    // Back to a plain copy: the source's own bytes again, the conversion with its six tags.
    const Run plain = RunWith(PlayerSettings{}, true);
    EXPECT_EQ(plain.written(), (std::vector<std::string>{"a.mp3", "c.mp3"}));
    EXPECT_EQ(TempDir::read(card + "/a.mp3"), TempDir::read(tagged));
}

TEST_F(ShapedOnCardTest, LevelledSongsKeepTheirLoudnessSoTheNextRunMeasuresNothing) {
    const std::string source = Song("q.mp3", Mp3({{"title", "Тише"}}));
    const auto before = media::loudness::MeasureSong(source);
    ASSERT_TRUE(before.ok());

    const Run first = RunWith(PlayerSettings{.levelLoudness = true});
    ASSERT_EQ(first.written(), std::vector<std::string>{"q.mp3"});
    ASSERT_EQ(first.outcome.levelled.size(), 1u);
    EXPECT_EQ(first.outcome.levelled[0].second.loudness, *before);
    EXPECT_NE(first.report.find("Выровнена громкость файлов: 1"), std::string::npos)
        << first.report;
    const auto after = media::loudness::MeasureSong(card + "/q.mp3");
    ASSERT_TRUE(after.ok());
    EXPECT_LT(std::abs(after->lufs - media::loudness::kTargetLufs),
              std::max(0.8, std::abs(before->lufs - media::loudness::kTargetLufs)));
    EXPECT_EQ(TempDir::read(card + "/q.mp3").size(), TempDir::read(source).size())
        << "its own tag and audio, only the gains changed";
    CardRecord record = ReadCardRecord(card + "/");
    ASSERT_TRUE(record.Find("q.mp3")->loudness);
    EXPECT_EQ(record.Find("q.mp3")->shaped, "level");

    // A loudness no measure gives, kept in the record: a run that makes the song anew takes it.
    RecordedFile kept = *record.Find("q.mp3");
    kept.loudness = media::loudness::Loudness{-30, -20};
    record.Put(kept);
    dir.write("card/" + std::string(CardRecord::kFileName), record.ToJson());
    const Run second = RunWith(PlayerSettings{.fixTags = true, .levelLoudness = true});
    ASSERT_EQ(second.written(), std::vector<std::string>{"q.mp3"});
    ASSERT_EQ(second.outcome.levelled.size(), 1u);
    EXPECT_EQ(second.outcome.levelled[0].second.loudness, *kept.loudness);
}

}  // namespace
}  // namespace trekvoz
