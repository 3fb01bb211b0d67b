#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "copy/CopyRun.h"
#include "copy/PlayerPlaylist.h"
#include "core/PlaylistReader.h"
#include "platform/system/Utf8.h"
#include "platform/system/Windows1251.h"
#include "tests/copy/CopyRunFixture.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"

namespace trekvoz {
namespace {

using testing::CopyRunFixture;
using testing::TempDir;
using Format = PlayerSettings::PlaylistFormat;
using Style = PlayerSettings::PathStyle;
using Lines = std::vector<std::string>;

// The files the program's own reader finds for the playlist at `path`, in order.
Lines ReadBack(const std::string& path) {
    TrackList list;
    ReadPlaylistEntries(list, path, testing::kPointNumbers);
    Lines sources;
    list.ForEachEntry([&](const TrackEntry& entry) {
        sources.push_back(entry.Found()
                              ? std::filesystem::path(entry.source).lexically_normal().native()
                              : "not found: " + entry.source);
    });
    return sources;
}

// A card of its own (a tmpfs: its mount point is the card's root), the run writing into its
// folder Music.
class PlayerPlaylistRunTest : public ::testing::Test, public CopyRunFixture {
  protected:
    void SetUp() override {
        if (!mount_.mounted()) GTEST_SKIP() << mount_.error();
        state.DestFolder = dir.mkdir("card/Music");
        window.writeM3u8 = true;
    }

  private:
    testing::TmpfsMount mount_{card, "4m"};
};

TEST_F(PlayerPlaylistRunTest, EachFormatAndStyleListsTheCopiedSongsInOrder) {
    struct Case {
        Format format;
        const char* playlist;
    };
    const Case formats[] = {{Format::M3u8, "Дорога.m3u8"},
                            {Format::M3u, "Дорога.m3u"},
                            {Format::Pls, "Дорога.pls"},
                            {Format::Wpl, "Дорога.wpl"}};
    for (const Case& c : formats) {
        for (const Style style :
             {Style::FromPlaylist, Style::FromPlaylistBackslash, Style::FromRootBackslash}) {
            SCOPED_TRACE(std::string(c.playlist) + ", style " +
                         std::to_string(static_cast<int>(style)));
            window.player.playlistFormat = c.format;
            window.player.pathStyle = style;
            state.DestFolder = card + "/Music";
            Found("Летний дождь.mp3");
            Found("#1 Crush.mp3");
            RunOnce();
            ASSERT_TRUE(window.Completed()) << window.report;
            const std::string music = card + "/Music/";
            EXPECT_EQ(ReadBack(music + c.playlist),
                      (Lines{music + "Летний дождь.mp3", music + "#1 Crush.mp3"}));
            std::filesystem::remove(music + c.playlist);
        }
    }
}

class PlayerNamesRunTest : public ::testing::Test, public CopyRunFixture {};

// Songs of long names that start alike: cut to the limit before their extension, the clash
// numbers inside it, and the player's playlist lists them as they are on the card.
TEST_F(PlayerNamesRunTest, NamesAreCutToTheLimitWithTheirClashesNumberedInside) {
    window.player.nameLength = 20;
    window.writeM3u8 = true;
    for (const char* entry : {"a/Очень длинное название.mp3", "b/Очень длинное название.mp3",
                              "c/Очень длинное навсегда.mp3", "d/Коротко.mp3"})
        Found(entry);
    RunOnce();
    ASSERT_TRUE(window.Completed()) << window.report;
    const Lines songs = {"Очень длинное на.mp3", "Очень длинно (2).mp3", "Очень длинно (3).mp3",
                         "Коротко.mp3"};
    std::set<std::string> onCard;
    for (const std::string& name : TempDir::Names(card)) onCard.insert(name);
    Lines expected;
    for (const std::string& song : songs) {
        EXPECT_LE(platform::CodePointCount(song), 20U) << song;
        EXPECT_TRUE(onCard.contains(song)) << song;
        expected.push_back(card + "/" + song);
    }
    EXPECT_EQ(ReadBack(card + "/Дорога.m3u8"), expected);
}

// With the M3U in Windows-1251 every name the run puts on the card is one that code page can
// spell, and so the playlist never holds "?"; in the other formats, or without the player's
// playlist, the names stay as they are.
TEST_F(PlayerNamesRunTest, TheM3uOfWindows1251HasEveryNameSpeltInIt) {
    struct Case {
        const char* name;
        Format format;
        bool playlist;
        const char* subfolder;
        Lines onCard;
    };
    const Case cases[] = {
        {"M3U",
         Format::M3u,
         true,
         "Cafe",
         {".trekvoz.json", "Beyonce - Halo.mp3", "Cafe.m3u", "Cafe.mpl", "__ Tokyo.mp3",
          "Ёлка.mp3"}},
        {"M3U8",
         Format::M3u8,
         true,
         "Café",
         {".trekvoz.json", "Beyoncé - Halo.mp3", "Café.m3u8", "Café.mpl", "Ёлка.mp3",
          "東京 Tokyo.mp3"}},
        {"M3U chosen, no player's playlist",
         Format::M3u,
         false,
         "Café",
         {".trekvoz.json", "Beyoncé - Halo.mp3", "Café.mpl", "Ёлка.mp3", "東京 Tokyo.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyRunFixture f;
        f.state.PlaylistFile = f.dir.at("music/Café.m3u");
        f.window.makeSubfolder = true;
        f.window.writeMpl = true;
        f.window.writeM3u8 = c.playlist;
        f.window.player.playlistFormat = c.format;
        for (const char* entry : {"Beyoncé - Halo.mp3", "東京 Tokyo.mp3", "Ёлка.mp3"})
            f.Found(entry);
        f.RunOnce();
        ASSERT_TRUE(f.window.Completed()) << f.window.report;
        EXPECT_EQ(TempDir::Names(f.card), Lines{c.subfolder});
        const std::string folder = f.card + "/" + c.subfolder + "/";
        EXPECT_EQ(TempDir::Names(folder), c.onCard);
        if (c.format != Format::M3u || !c.playlist) continue;
        const std::string bytes = TempDir::read(folder + "Cafe.m3u");
        EXPECT_EQ(bytes.find('?'), std::string::npos) << bytes;
        EXPECT_EQ(platform::DecodeWindows1251(bytes),
                  "#EXTM3U\r\n"
                  "#EXTINF:-1,Beyonce - Halo\r\nBeyonce - Halo.mp3\r\n"
                  "#EXTINF:-1,__ Tokyo\r\n__ Tokyo.mp3\r\n"
                  "#EXTINF:-1,Ёлка\r\nЁлка.mp3\r\n");
    }
}

}  // namespace
}  // namespace trekvoz
