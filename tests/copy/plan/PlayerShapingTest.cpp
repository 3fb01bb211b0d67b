// The player's settings as media/ shapes the songs with them.
#include "copy/plan/PlayerShaping.h"

#include <gtest/gtest.h>

#include "copy/plan/PlayerSets.h"
#include "media/shape/ShapeFingerprint.h"

namespace trekvoz {
namespace {

using media::ShapingFingerprint;
using media::SongMaking;
using Covers = PlayerSettings::Covers;

// Each ready set by what its songs are made with: a tagged MP3 and a conversion from 48 kHz.
TEST(PlayerShapingTest, EachSetShapesTheSongsItsPlayerWants) {
    const struct {
        const char* set;
        const char* tagged;
        const char* resampled;
    } rows[] = {
        {"Как есть", "", ""},
        {"Автомагнитола", "id3v2.3+id3v1+cover300+level", "id3v2.3+id3v1+cover300+level+44100"},
        {"Простой MP3-плеер", "id3v2.3+id3v1+cover500", "id3v2.3+id3v1+cover500+44100"},
        {"Телефон или планшет", "", ""},
    };
    ASSERT_EQ(PlayerSets().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].set);
        ASSERT_EQ(PlayerSets()[i].name, rows[i].set);
        const media::ShapeOptions options = ShapeOptionsOf(PlayerSets()[i].settings, 192);
        EXPECT_EQ(ShapingFingerprint(options, SongMaking::Tagged), rows[i].tagged);
        EXPECT_EQ(ShapingFingerprint(options, SongMaking::Converted, true), rows[i].resampled);
    }
}

TEST(PlayerShapingTest, TheTagsSettingsCountOnlyWithThePlayersTag) {
    PlayerSettings settings{
        .addId3v1 = true, .tagsInTranslit = true, .covers = Covers::Remove, .mp3CapKbps = 160};
    const media::ShapeOptions untagged = ShapeOptionsOf(settings, 256);
    EXPECT_FALSE(untagged.playerTag || untagged.id3v1 || untagged.transliterate);
    EXPECT_EQ(untagged.covers, media::CoverShaping::AsTheyAre);
    EXPECT_EQ(untagged.ConversionKbps(), 160);

    settings.fixTags = true;
    const media::ShapeOptions tagged = ShapeOptionsOf(settings, 128);
    EXPECT_TRUE(tagged.id3v1);
    EXPECT_EQ(tagged.covers, media::CoverShaping::Removed);
    ASSERT_TRUE(tagged.transliterate);
    EXPECT_EQ(tagged.transliterate("Кино"), "Kino");
    EXPECT_EQ(tagged.ConversionKbps(), 128);
}

}  // namespace
}  // namespace trekvoz
