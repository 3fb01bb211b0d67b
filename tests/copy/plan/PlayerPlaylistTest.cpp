#include "copy/plan/PlayerPlaylist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "copy/plan/M3u8Playlist.h"
#include "copy/plan/PlsPlaylist.h"
#include "copy/plan/WplPlaylist.h"
#include "core/PlaylistReader.h"
#include "platform/system/FileSystem.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"

namespace trekvoz {
namespace {

using testing::TempDir;
using Files = std::vector<ListedFile>;

const PlaylistPaths kFromPlaylist{PathStyle::FromPlaylist, "Music/Trip"};
const PlaylistPaths kBackslash{PathStyle::FromPlaylistBackslash, "Music/Trip"};
const PlaylistPaths kFromRoot{PathStyle::FromRootBackslash, "Music/Trip"};

// Two songs in the first numbered folder and one in the second, as a split run lists them.
const Files kSplit = {
    {"Летний дождь.mp3", "ДДТ - Летний дождь", 215, "01"},
    {"#1 Crush.mp3", {}, {}, "01"},
    {"Rock & Roll.mp3", "Beyoncé", 61, "02"},
};

TEST(ListedFileTextTest, PathsInEachStyle) {
    const ListedFile inFolder{"a.mp3", {}, {}, "01"};
    const ListedFile inPlace{"a.mp3", {}, {}};
    EXPECT_EQ(ListedPath(inFolder, kFromPlaylist), "01/a.mp3");
    EXPECT_EQ(ListedPath(inFolder, kBackslash), "01\\a.mp3");
    EXPECT_EQ(ListedPath(inFolder, kFromRoot), "\\Music\\Trip\\01\\a.mp3");
    EXPECT_EQ(ListedPath(inPlace, kFromPlaylist), "a.mp3");
    EXPECT_EQ(ListedPath(inPlace, kBackslash), "a.mp3");
    EXPECT_EQ(ListedPath(inPlace, kFromRoot), "\\Music\\Trip\\a.mp3");
    EXPECT_EQ(ListedPath(inFolder, {PathStyle::FromRootBackslash, ""}), "\\01\\a.mp3");
    EXPECT_EQ(ListedPath(inPlace, {PathStyle::FromRootBackslash, ""}), "\\a.mp3");
}

TEST(ListedFileTextTest, TheFolderBelowTheCardsRoot) {
    EXPECT_EQ(FolderBelowRoot("/media/card/Music/Trip/", "/media/card"), "Music/Trip");
    EXPECT_EQ(FolderBelowRoot("/media/card/Music/Trip", "/media/card/"), "Music/Trip");
    EXPECT_EQ(FolderBelowRoot("/media/card/", "/media/card"), "");
    EXPECT_EQ(FolderBelowRoot("/Music/", "/"), "Music");
    EXPECT_EQ(FolderBelowRoot("/media/cards/Music/", "/media/card"), "media/cards/Music")
        << "a name that only starts like the root is not below it";
}

TEST(PlayerPlaylistTest, EachFormatAndPathStyleInItsBytes) {
    // The playlists below are named after "Rock & "Roll" <1>"; a WPL takes that for its title.
    const std::string kWplHead =
        "<?wpl version=\"1.0\"?>\n"
        "<smil>\n"
        "    <head>\n"
        "        <title>Rock &amp; &quot;Roll&quot; &lt;1&gt;</title>\n"
        "    </head>\n"
        "    <body>\n";
    struct Case {
        const char* name;
        PlayerPlaylistFormat format;
        PlaylistPaths paths;
        Files files;
        std::string bytes;
    };
    const Case cases[] = {
        {"M3U8: UTF-8, LF, through /", PlayerPlaylistFormat::M3u8, kFromPlaylist, kSplit,
         "#EXTM3U\n"
         "#EXTINF:215,ДДТ - Летний дождь\n01/Летний дождь.mp3\n"
         "#EXTINF:-1,#1 Crush\n01/#1 Crush.mp3\n"
         "#EXTINF:61,Beyoncé\n02/Rock & Roll.mp3\n"},
        {"M3U8 through \\", PlayerPlaylistFormat::M3u8, kBackslash, kSplit,
         "#EXTM3U\n"
         "#EXTINF:215,ДДТ - Летний дождь\n01\\Летний дождь.mp3\n"
         "#EXTINF:-1,#1 Crush\n01\\#1 Crush.mp3\n"
         "#EXTINF:61,Beyoncé\n02\\Rock & Roll.mp3\n"},
        {"M3U: Windows-1251, CR LF, titles spelt as it can, through \\", PlayerPlaylistFormat::M3u,
         kBackslash, kSplit,
         "#EXTM3U\r\n"
         "#EXTINF:215,\xC4\xC4\xD2 - \xCB\xE5\xF2\xED\xE8\xE9 \xE4\xEE\xE6\xE4\xFC\r\n"
         "01\\\xCB\xE5\xF2\xED\xE8\xE9 \xE4\xEE\xE6\xE4\xFC.mp3\r\n"
         "#EXTINF:-1,#1 Crush\r\n01\\#1 Crush.mp3\r\n"
         "#EXTINF:61,Beyonce\r\n02\\Rock & Roll.mp3\r\n"},
        {"M3U from the card's root",
         PlayerPlaylistFormat::M3u,
         kFromRoot,
         {{"Дождь.mp3", "Дождь", 3, "01"}},
         "#EXTM3U\r\n#EXTINF:3,\xC4\xEE\xE6\xE4\xFC\r\n"
         "\\Music\\Trip\\01\\\xC4\xEE\xE6\xE4\xFC.mp3\r\n"},
        {"a path that would start a comment starts with ./",
         PlayerPlaylistFormat::M3u8,
         kFromPlaylist,
         {{"#1 Crush.mp3", "Crush", 1}},
         "#EXTM3U\n#EXTINF:1,Crush\n./#1 Crush.mp3\n"},
        {"… or with .\\",
         PlayerPlaylistFormat::M3u,
         kBackslash,
         {{"#1 Crush.mp3", "Crush", 1}},
         "#EXTM3U\r\n#EXTINF:1,Crush\r\n.\\#1 Crush.mp3\r\n"},
        {"M3U without files", PlayerPlaylistFormat::M3u, kBackslash, {}, "#EXTM3U\r\n"},
        {"PLS: version 2, UTF-8, CR LF", PlayerPlaylistFormat::Pls, kFromPlaylist, kSplit,
         "[playlist]\r\n"
         "File1=01/Летний дождь.mp3\r\nTitle1=ДДТ - Летний дождь\r\nLength1=215\r\n"
         "File2=01/#1 Crush.mp3\r\nTitle2=#1 Crush\r\nLength2=-1\r\n"
         "File3=02/Rock & Roll.mp3\r\nTitle3=Beyoncé\r\nLength3=61\r\n"
         "NumberOfEntries=3\r\nVersion=2\r\n"},
        {"PLS from the card's root",
         PlayerPlaylistFormat::Pls,
         kFromRoot,
         {{"a.mp3", "A", 1, "01"}},
         "[playlist]\r\nFile1=\\Music\\Trip\\01\\a.mp3\r\nTitle1=A\r\nLength1=1\r\n"
         "NumberOfEntries=1\r\nVersion=2\r\n"},
        {"PLS without files",
         PlayerPlaylistFormat::Pls,
         kFromPlaylist,
         {},
         "[playlist]\r\nNumberOfEntries=0\r\nVersion=2\r\n"},
        {"WPL: Windows Media's SMIL, escaped by the XML writer", PlayerPlaylistFormat::Wpl,
         kBackslash, kSplit,
         kWplHead + "        <seq>\n"
                    "            <media src=\"01\\Летний дождь.mp3\"/>\n"
                    "            <media src=\"01\\#1 Crush.mp3\"/>\n"
                    "            <media src=\"02\\Rock &amp; Roll.mp3\"/>\n"
                    "        </seq>\n"
                    "    </body>\n"
                    "</smil>\n"},
        {"WPL without files",
         PlayerPlaylistFormat::Wpl,
         kFromPlaylist,
         {},
         kWplHead + "        <seq/>\n"
                    "    </body>\n"
                    "</smil>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CardPlaylist playlist = PlayerPlaylist("Rock & \"Roll\" <1>", c.format, c.paths);
        EXPECT_EQ(playlist.name,
                  std::string("Rock & \"Roll\" <1>").append(PlaylistExtension(c.format)));
        EXPECT_EQ(playlist.content(c.files), c.bytes);
        EXPECT_EQ(playlist.title, "Плейлист для плеера");
    }
}

TEST(PlayerPlaylistTest, TheExtensionOfEachFormat) {
    EXPECT_EQ(PlayerPlaylist("Дорога", PlayerPlaylistFormat::M3u8, {}).name, "Дорога.m3u8");
    EXPECT_EQ(PlayerPlaylist("Дорога", PlayerPlaylistFormat::M3u, {}).name, "Дорога.m3u");
    EXPECT_EQ(PlayerPlaylist("Дорога", PlayerPlaylistFormat::Pls, {}).name, "Дорога.pls");
    EXPECT_EQ(PlayerPlaylist("Дорога", PlayerPlaylistFormat::Wpl, {}).name, "Дорога.wpl");
}

// A card of its own (a tmpfs: its mount point is the card's root) with the playlist's folder
// Music/Trip on it, where the songs lie as a run leaves them.
class PlayerPlaylistReadBackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!mount_.mounted()) GTEST_SKIP() << mount_.error();
    }

    // The songs of `files` written in the playlist's folder, their full paths in order.
    std::vector<std::string> WriteSongs(const Files& files) const {
        std::vector<std::string> paths;
        for (const ListedFile& file : files) {
            const std::string relative =
                file.folder.empty() ? file.name : file.folder + "/" + file.name;
            paths.push_back(dir_.write("card/Music/Trip/" + relative, "ID3 " + relative));
        }
        return paths;
    }

    struct Read {
        std::vector<std::string> sources;
        std::vector<std::string> titles;
        std::vector<std::optional<std::int64_t>> lengths;
    };
    // What the program's own reader makes of the playlist at `path`.
    static Read ReadBack(const std::string& path) {
        TrackList list;
        ReadPlaylistEntries(list, path, testing::kPointNumbers);
        Read read;
        list.ForEachEntry([&](const TrackEntry& entry) {
            // "./#1 Crush.mp3" is kept as written: the same file.
            read.sources.push_back(std::filesystem::path(entry.source).lexically_normal());
            read.titles.push_back(entry.details->title);
            read.lengths.push_back(entry.details->lengthSeconds);
        });
        return read;
    }

    std::string Folder() const { return dir_.at("card/Music/Trip/"); }
    std::string WritePlaylist(const std::string& name, const std::string& bytes) const {
        return dir_.write("card/Music/Trip/" + name, bytes);
    }

  private:
    TempDir dir_;
    const std::string card_ = dir_.mkdir("card");
    testing::TmpfsMount mount_{card_, "1m"};
};

TEST_F(PlayerPlaylistReadBackTest, EveryFormatAndStyleResolvesToTheSongsInOrder) {
    const Files flat = {
        {"Летний дождь.mp3", "ДДТ - Летний дождь", 215},
        {"#1 Crush.mp3", {}, {}},
        {"Rock & Roll.mp3", "Beyoncé", 61},
    };
    const std::vector<std::string> splitSongs = WriteSongs(kSplit);
    const std::vector<std::string> flatSongs = WriteSongs(flat);
    ASSERT_EQ(platform::VolumeRoot(Folder()).size() + std::string_view("/Music/Trip/").size(),
              Folder().size())
        << "the card's root is the mount point";
    for (const auto format : {PlayerPlaylistFormat::M3u8, PlayerPlaylistFormat::M3u,
                              PlayerPlaylistFormat::Pls, PlayerPlaylistFormat::Wpl}) {
        for (const PlaylistPaths& paths : {kFromPlaylist, kBackslash, kFromRoot}) {
            for (const bool split : {true, false}) {
                const CardPlaylist playlist = PlayerPlaylist("Trip", format, paths);
                SCOPED_TRACE(playlist.name + ", style " +
                             std::to_string(static_cast<int>(paths.style)) +
                             (split ? ", in folders" : ", in the folder itself"));
                const Files& files = split ? kSplit : flat;
                const Read read = ReadBack(WritePlaylist(playlist.name, playlist.content(files)));
                EXPECT_EQ(read.sources, split ? splitSongs : flatSongs);
                if (format == PlayerPlaylistFormat::Wpl) continue;  // it lists no titles
                const bool spelt = format == PlayerPlaylistFormat::M3u;
                EXPECT_EQ(read.titles, (std::vector<std::string>{"ДДТ - Летний дождь", "#1 Crush",
                                                                 spelt ? "Beyonce" : "Beyoncé"}));
                EXPECT_EQ(read.lengths,
                          (std::vector<std::optional<std::int64_t>>{215, std::nullopt, 61}));
            }
        }
    }
}

}  // namespace
}  // namespace trekvoz
