// The player's settings: the ready sets, which set a value shows, and how the settings file
// keeps them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "copy/plan/KeptPlayerSettings.h"
#include "copy/plan/PlayerSets.h"
#include "tests/copy/plan/PlayerSettingsSamples.h"

namespace trekvoz {
namespace {

using Covers = PlayerSettings::Covers;
using PlaylistFormat = PlayerSettings::PlaylistFormat;
using PathStyle = PlayerSettings::PathStyle;

const PlayerSet& Set(std::string_view key) {
    for (const PlayerSet& set : PlayerSets())
        if (set.key == key) return set;
    ADD_FAILURE() << "no set " << key;
    return PlayerSets().front();
}

TEST(PlayerSetsTest, EachSetIsWhatItsPlayerNeedsAndAsIsChangesNothing) {
    struct Row {
        const char* name;
        const char* key;
        PlayerSettings settings;
    };
    const Row expected[] = {
        {"Как есть", "as-is", {}},
        {"Автомагнитола",
         "car",
         {.fixTags = true,
          .addId3v1 = true,
          .covers = Covers::Shrink,
          .coverSide = 300,
          .limitFilesPerFolder = true,
          .filesPerFolder = 255,
          .nameLength = 64,
          .playlistFormat = PlaylistFormat::M3u,
          .pathStyle = PathStyle::FromPlaylistBackslash,
          .always44100 = true,
          .levelLoudness = true}},
        {"Простой MP3-плеер",
         "simple-player",
         {.fixTags = true, .addId3v1 = true, .covers = Covers::Shrink, .always44100 = true}},
        {"Телефон или планшет", "phone", {}},
    };
    ASSERT_EQ(PlayerSets().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const PlayerSet& set = PlayerSets()[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(set.name, expected[i].name);
        EXPECT_EQ(set.key, expected[i].key);
        EXPECT_EQ(set.settings, expected[i].settings);
        // Every set is one the settings file can keep: each value in its range.
        EXPECT_EQ(PlayerSettingsFrom(KeptTextsOf(set.settings)), set.settings);
    }
    EXPECT_EQ(PlayerSets().front().settings, PlayerSettings()) << "the first start's";
    EXPECT_EQ(Set("simple-player").settings.coverSide, 500);
    EXPECT_FALSE(Set("simple-player").settings.limitFilesPerFolder);
}

TEST(PlayerSetsTest, TheSetShownIsTheOneChosenWhileTheSettingsAreItsElseTheFirstThatFits) {
    for (std::size_t i = 0; i < PlayerSets().size(); ++i) {
        const PlayerSet& set = PlayerSets()[i];
        SCOPED_TRACE(std::string(set.key));
        EXPECT_EQ(SetShown(set.settings, set.key), i);
    }
    // «Как есть» and «Телефон или планшет» change the same nothing.
    const PlayerSettings nothing;
    EXPECT_EQ(SetShown(nothing, "phone"), 3u);
    EXPECT_EQ(SetShown(nothing, "as-is"), 0u);
    EXPECT_EQ(SetShown(nothing, ""), 0u);
    EXPECT_EQ(SetShown(nothing, "car"), 0u) << "the car's set is not what these are";
    EXPECT_EQ(SetShown(Set("car").settings, "phone"), 1u);
}

// A change of any setting the set reads makes the settings one's own; a value read only while
// another setting is on changes nothing while that one is off.
TEST(PlayerSetsTest, AChangeMakesTheSettingsOnesOwnUnlessNothingReadsIt) {
    struct Change {
        const char* name;
        std::function<void(PlayerSettings&)> make;
    };
    const Change changes[] = {
        {"tags as they are", [](PlayerSettings& s) { s.fixTags = false; }},
        {"no ID3v1", [](PlayerSettings& s) { s.addId3v1 = false; }},
        {"tags in translit", [](PlayerSettings& s) { s.tagsInTranslit = true; }},
        {"covers removed", [](PlayerSettings& s) { s.covers = Covers::Remove; }},
        {"covers as they are", [](PlayerSettings& s) { s.covers = Covers::AsTheyAre; }},
        {"larger covers", [](PlayerSettings& s) { s.coverSide = 350; }},
        {"no folder limit", [](PlayerSettings& s) { s.limitFilesPerFolder = false; }},
        {"100 files a folder", [](PlayerSettings& s) { s.filesPerFolder = 100; }},
        {"names of the card's length", [](PlayerSettings& s) { s.nameLength = 0; }},
        {"names up to 31", [](PlayerSettings& s) { s.nameLength = 31; }},
        {"a WPL", [](PlayerSettings& s) { s.playlistFormat = PlaylistFormat::Wpl; }},
        {"paths from the root",
         [](PlayerSettings& s) { s.pathStyle = PathStyle::FromRootBackslash; }},
        {"rates kept", [](PlayerSettings& s) { s.always44100 = false; }},
        {"a cap of 160", [](PlayerSettings& s) { s.mp3CapKbps = 160; }},
        {"loudness as it is", [](PlayerSettings& s) { s.levelLoudness = false; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        PlayerSettings settings = Set("car").settings;
        change.make(settings);
        EXPECT_EQ(SetShown(settings, "car"), std::nullopt);
        EXPECT_FALSE(SameEffect(settings, Set("car").settings));
    }

    const Change unread[] = {
        {"ID3v1 without the player's tags", [](PlayerSettings& s) { s.addId3v1 = true; }},
        {"translit without them", [](PlayerSettings& s) { s.tagsInTranslit = true; }},
        {"a side for covers kept", [](PlayerSettings& s) { s.coverSide = 300; }},
        {"a folder's files without the limit", [](PlayerSettings& s) { s.filesPerFolder = 10; }},
    };
    for (const Change& change : unread) {
        SCOPED_TRACE(change.name);
        PlayerSettings settings;
        change.make(settings);
        EXPECT_NE(settings, PlayerSettings());
        EXPECT_EQ(SetShown(settings, "as-is"), 0u);
    }
}

TEST(KeptPlayerSettingsTest, EachSettingIsKeptInAWordOrNumberOfItsOwn) {
    const KeptTexts expected = {
        {"FixTags", "true"},         {"Id3v1", "true"},
        {"TagsInTranslit", "false"}, {"Covers", "shrink"},
        {"CoverSide", "300"},        {"LimitFilesPerFolder", "true"},
        {"FilesPerFolder", "255"},   {"NameLength", "64"},
        {"PlaylistFormat", "m3u"},   {"PathStyle", "from-playlist-backslash"},
        {"Always44100", "true"},     {"Mp3Cap", "0"},
        {"LevelLoudness", "true"},
    };
    EXPECT_EQ(KeptTextsOf(Set("car").settings), expected);
    EXPECT_EQ(PlayerSettingsFrom(expected), Set("car").settings);
    EXPECT_EQ(PlayerSettingsFrom({}), PlayerSettings()) << "nothing kept: the first start's";
}

TEST(KeptPlayerSettingsTest, EveryValueComesBackAsItWasAtBothEndsOfItsRange) {
    for (const PlayerSettings& settings : testing::SettingsAtTheirRangesEnds())
        EXPECT_EQ(PlayerSettingsFrom(KeptTextsOf(settings)), settings);
}

// A text the program would not have written (mended by hand, or by another version) reads as
// that setting's first start, and leaves the others as they were kept.
TEST(KeptPlayerSettingsTest, AValueUnknownOrOutOfRangeReadsAsTheFirstStarts) {
    struct Row {
        const char* name;
        const char* setting;
        const char* text;
        std::function<void(PlayerSettings&)> firstStart;
    };
    const PlayerSettings plain;
    const auto coverSide = [&](PlayerSettings& s) { s.coverSide = plain.coverSide; };
    const auto filesPerFolder = [&](PlayerSettings& s) { s.filesPerFolder = plain.filesPerFolder; };
    const auto nameLength = [&](PlayerSettings& s) { s.nameLength = plain.nameLength; };
    const Row rows[] = {
        {"a cover below the least", "CoverSide", "99", coverSide},
        {"a cover above the most", "CoverSide", "1001", coverSide},
        {"a cover's side with a unit", "CoverSide", "300px", coverSide},
        {"a cover's side after a blank", "CoverSide", " 300", coverSide},
        {"a side beyond any int", "CoverSide", "99999999999999999999", coverSide},
        {"a folder of 9 files", "FilesPerFolder", "9", filesPerFolder},
        {"a folder of 10000 files", "FilesPerFolder", "10000", filesPerFolder},
        {"names shorter than any player's", "NameLength", "15", nameLength},
        {"names longer than a card's", "NameLength", "256", nameLength},
        {"a negative length", "NameLength", "-1", nameLength},
        {"a cap Layer III can't have", "Mp3Cap", "320",
         [&](PlayerSettings& s) { s.mp3CapKbps = plain.mp3CapKbps; }},
        {"covers in other letter case", "Covers", "Shrink",
         [&](PlayerSettings& s) { s.covers = plain.covers; }},
        {"an unknown format", "PlaylistFormat", "xspf",
         [&](PlayerSettings& s) { s.playlistFormat = plain.playlistFormat; }},
        {"an empty path style", "PathStyle", "",
         [&](PlayerSettings& s) { s.pathStyle = plain.pathStyle; }},
        {"a yes as a number", "FixTags", "1",
         [&](PlayerSettings& s) { s.fixTags = plain.fixTags; }},
        {"a yes in Russian", "LevelLoudness", "да",
         [&](PlayerSettings& s) { s.levelLoudness = plain.levelLoudness; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeptTexts texts = KeptTextsOf(Set("car").settings);
        texts[row.setting] = row.text;
        PlayerSettings expected = Set("car").settings;
        row.firstStart(expected);
        EXPECT_EQ(PlayerSettingsFrom(texts), expected);
    }
}

}  // namespace
}  // namespace trekvoz
