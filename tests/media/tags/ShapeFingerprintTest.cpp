#include "media/tags/ShapeFingerprint.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace trekvoz::media {
namespace {

TEST(ShapeFingerprintTest, TellsApartEverySettingThatChangesTheBytes) {
    const TagShaping tagged{.playerTag = true};
    const std::vector<TagShaping> shapings = {
        tagged,
        {.playerTag = true, .id3v1 = true},
        {.playerTag = true, .transliterated = true},
        {.playerTag = true, .id3v1 = true, .transliterated = true},
        {.playerTag = true, .covers = CoverShaping::Removed},
        {.playerTag = true, .covers = CoverShaping::Shrunk, .coverSide = 500},
        {.playerTag = true, .covers = CoverShaping::Shrunk, .coverSide = 300},
    };
    std::set<std::string> fingerprints;
    for (const TagShaping& shaping : shapings) fingerprints.insert(ShapingFingerprint(shaping));
    EXPECT_EQ(fingerprints.size(), shapings.size());
    EXPECT_EQ(fingerprints.count(""), 0u);
    EXPECT_EQ(ShapingFingerprint({.playerTag = true,
                                  .id3v1 = true,
                                  .transliterated = true,
                                  .covers = CoverShaping::Shrunk,
                                  .coverSide = 300}),
              "id3v2.3+id3v1+translit+cover300");
}

TEST(ShapeFingerprintTest, IgnoresWhatDoesNotShapeTheBytes) {
    // Without the player's tag the song is copied as it is, whatever the rest says.
    EXPECT_EQ(ShapingFingerprint({.id3v1 = true, .covers = CoverShaping::Removed}), "");
    // The side of a cover that is kept or removed makes no difference.
    EXPECT_EQ(ShapingFingerprint({.playerTag = true, .coverSide = 300}),
              ShapingFingerprint({.playerTag = true, .coverSide = 800}));
}

}  // namespace
}  // namespace trekvoz::media
