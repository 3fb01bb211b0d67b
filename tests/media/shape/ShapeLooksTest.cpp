#include "media/shape/ShapeLooks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/media/convert/SongWriter.h"
#include "tests/media/tags/TagFixtures.h"
#include "tests/support/TempDir.h"

namespace trekvoz::media {
namespace {

using testing::Id3v2Builder;
using testing::PlainMp3Audio;
using testing::TempDir;

// Waits, a bounded while, until every one of `paths` is decided.
bool AllDecided(const ShapeLooks& looks, const std::vector<std::string>& paths) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!looks.AllSeen(paths)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

SongMaking MakingOf(const ShapeLooks& looks, const std::string& path) {
    const std::optional<ShapeLooks::Decision> decision = looks.Find(path);
    EXPECT_TRUE(decision) << path;
    return decision ? (*decision)->making : SongMaking::AsItIs;
}

// Each song is decided for the shaping asked for: again after the shaping changes, and
// again for a file that changed; the other songs only when they are converted.
TEST(ShapeLooksTest, DecidesForTheShapingAskedFor) {
    const TempDir dir;
    const std::string mp3 =
        dir.write("a.mp3", Id3v2Builder().Text("TIT2", "Кукушка").Render(TagLib::ID3v2::v4) +
                               PlainMp3Audio());
    const std::string flac = dir.at("b.flac");
    ASSERT_TRUE(testing::WriteSongFile(flac, {}));
    const std::vector<std::string> songs = {mp3, flac};

    ShapeLooks looks;
    looks.Shape({.playerTag = true}, false);
    looks.Want(songs);
    ASSERT_TRUE(AllDecided(looks, songs));
    EXPECT_EQ(MakingOf(looks, mp3), SongMaking::Tagged);
    EXPECT_EQ((*looks.Find(mp3))->fingerprint, "id3v2.3");
    EXPECT_EQ(MakingOf(looks, flac), SongMaking::AsItIs);

    looks.Shape({.playerTag = true, .id3v1 = true, .quality = 128}, true);
    EXPECT_FALSE(looks.Find(mp3)) << "decided for the shaping before";
    looks.Want(songs);
    ASSERT_TRUE(AllDecided(looks, songs));
    EXPECT_EQ((*looks.Find(mp3))->fingerprint, "id3v2.3+id3v1");
    EXPECT_EQ(MakingOf(looks, flac), SongMaking::Converted);
    EXPECT_EQ((*looks.Find(flac))->kbps, 128);

    dir.write("a.mp3", PlainMp3Audio() + "longer");
    EXPECT_FALSE(looks.Find(mp3)) << "changed since";
    looks.Want({mp3});
    ASSERT_TRUE(AllDecided(looks, {mp3}));
    EXPECT_EQ(MakingOf(looks, mp3), SongMaking::Tagged);
}

}  // namespace
}  // namespace trekvoz::media
