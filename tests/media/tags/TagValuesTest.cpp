#include "media/tags/TagValues.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/media/tags/TagFixtures.h"

namespace trekvoz::media {
namespace {

TagPicture Picture(int type, const char* description) {
    return {testing::PictureBytes(100, static_cast<std::uint32_t>(type)), "image/jpeg", type,
            description};
}

TEST(TagValuesTest, TheCoverIsTheFrontCoverElseTheFirstPicture) {
    TagValues tags;
    EXPECT_EQ(tags.Cover(), nullptr);
    tags.pictures = {Picture(4, "back"), Picture(0, "other")};
    EXPECT_EQ(tags.Cover(), &tags.pictures[0]);
    tags.pictures.push_back(Picture(TagPicture::kFrontCover, "front"));
    EXPECT_EQ(tags.Cover(), &tags.pictures[2]);
}

// Transliteration goes over every text the player shows, and nothing else.
TEST(TagValuesTest, MapsEveryTextThePlayerShows) {
    TagValues tags;
    tags.title = "t";
    tags.artist = "a";
    tags.albumArtist = "aa";
    tags.album = "al";
    tags.genre = "g";
    tags.composer = "c";
    tags.comment = "co";
    tags.lyrics = "l";
    tags.track = {1, 2};
    tags.date = {1988, 1, 5};
    tags.involvedPeople = {{"producer", "p"}};
    tags.userTexts = {{"CATALOGNUMBER", "u"}};
    tags.pictures = {Picture(3, "d")};

    TagValues mapped = tags;
    mapped.MapTexts([](const std::string& text) { return "<" + text + ">"; });

    TagValues expected = tags;
    expected.title = "<t>";
    expected.artist = "<a>";
    expected.albumArtist = "<aa>";
    expected.album = "<al>";
    expected.genre = "<g>";
    expected.composer = "<c>";
    expected.comment = "<co>";
    expected.lyrics = "<l>";
    expected.involvedPeople = {{"<producer>", "<p>"}};
    expected.userTexts = {{"CATALOGNUMBER", "<u>"}};  // the name is a key
    expected.pictures[0].description = "<d>";
    EXPECT_EQ(mapped, expected);
}

TEST(TagValuesTest, DropsTheReplayGainValuesInAnyCase) {
    TagValues tags;
    tags.userTexts = {{"REPLAYGAIN_TRACK_GAIN", "-3 dB"},
                      {"CATALOGNUMBER", "M1"},
                      {"replaygain_album_peak", "0.9"},
                      {"ReplayGain_Reference_Loudness", "89 dB"},
                      {"REPLAYGAIN", "not a value of it"}};
    tags.DropReplayGain();
    EXPECT_EQ(tags.userTexts, (std::vector<UserText>{{"CATALOGNUMBER", "M1"},
                                                     {"REPLAYGAIN", "not a value of it"}}));
}

}  // namespace
}  // namespace trekvoz::media
