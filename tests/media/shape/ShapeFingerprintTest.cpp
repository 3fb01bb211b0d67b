#include "media/shape/ShapeFingerprint.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace trekvoz::media {
namespace {

std::string Unchanged(const std::string& text) {
    return text;
}

ShapeOptions Tagged() {
    return {.playerTag = true};
}

// Each setting that changes a made song's bytes, one at a time from the player's tag.
struct Row {
    const char* name;
    ShapeOptions options;
};

std::vector<Row> EveryShape() {
    std::vector<Row> rows = {{"tag", Tagged()},     {"id3v1", Tagged()},    {"translit", Tagged()},
                             {"nocover", Tagged()}, {"cover500", Tagged()}, {"cover300", Tagged()},
                             {"level", Tagged()},   {"level alone", {}}};
    rows[1].options.id3v1 = true;
    rows[2].options.transliterate = Unchanged;
    rows[3].options.covers = CoverShaping::Removed;
    rows[4].options.covers = CoverShaping::Shrunk;
    rows[5].options.covers = CoverShaping::Shrunk;
    rows[5].options.coverSide = 300;
    rows[6].options.levelled = true;
    rows[7].options.levelled = true;
    return rows;
}

TEST(ShapeFingerprintTest, TellsApartEverySettingThatChangesTheBytes) {
    for (const SongMaking making : {SongMaking::Tagged, SongMaking::Converted}) {
        std::map<std::string, std::string> seen;  // fingerprint → the row that gave it
        for (const Row& row : EveryShape()) {
            SCOPED_TRACE(row.name);
            const std::string fingerprint = ShapingFingerprint(row.options, making);
            EXPECT_NE(fingerprint, "");
            const auto [at, fresh] = seen.emplace(fingerprint, row.name);
            EXPECT_TRUE(fresh) << "the same as " << at->second << ": " << fingerprint;
        }
    }
    ShapeOptions all = Tagged();
    all.id3v1 = true;
    all.transliterate = Unchanged;
    all.covers = CoverShaping::Shrunk;
    all.coverSide = 300;
    all.levelled = true;
    all.always44100 = true;
    EXPECT_EQ(ShapingFingerprint(all, SongMaking::Tagged), "id3v2.3+id3v1+translit+cover300+level");
    EXPECT_EQ(ShapingFingerprint(all, SongMaking::Converted, true),
              "id3v2.3+id3v1+translit+cover300+level+44100");
}

TEST(ShapeFingerprintTest, IgnoresWhatDoesNotShapeTheBytes) {
    const ShapeOptions tagged = Tagged();
    ShapeOptions limited = Tagged();
    limited.always44100 = true;
    limited.mp3CapKbps = 192;
    limited.quality = 320;
    limited.coverSide = 800;  // read only when covers are shrunk
    EXPECT_EQ(ShapingFingerprint(limited, SongMaking::Tagged),
              ShapingFingerprint(tagged, SongMaking::Tagged));
    // A conversion's rate counts only when it changed; its bit rate is the record's own field.
    EXPECT_EQ(ShapingFingerprint(limited, SongMaking::Converted, false),
              ShapingFingerprint(tagged, SongMaking::Converted, false));
    EXPECT_NE(ShapingFingerprint(limited, SongMaking::Converted, true),
              ShapingFingerprint(tagged, SongMaking::Converted, true));

    // The rest only with the player's tag; a song copied as it is, or converted with nothing
    // else on (as before these settings), has none.
    ShapeOptions untagged;
    untagged.id3v1 = true;
    untagged.transliterate = Unchanged;
    untagged.covers = CoverShaping::Removed;
    EXPECT_EQ(ShapingFingerprint(untagged, SongMaking::Converted), "");
    ShapeOptions everything = Tagged();
    everything.levelled = true;
    EXPECT_EQ(ShapingFingerprint(everything, SongMaking::AsItIs), "");
}

}  // namespace
}  // namespace trekvoz::media
