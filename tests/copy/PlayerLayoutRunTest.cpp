#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "copy/CopyRun.h"
#include "copy/plan/PlayerPlaylist.h"
#include "copy/record/CardRecord.h"
#include "core/PlaylistReader.h"
#include "platform/text/Utf8.h"
#include "platform/text/Windows1251.h"
#include "tests/copy/CopyRunFixture.h"
#include "tests/support/ExfatCard.h"
#include "tests/support/ExfatDirectory.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/StandInPhone.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"

namespace trekvoz {
namespace {

namespace fs = std::filesystem;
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

std::uintmax_t InodeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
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

// A run whose songs go into numbered folders of at most so many songs each.
struct SongFoldersRun : CopyRunFixture {
    SongFoldersRun() {
        window.writeM3u8 = true;
        window.writeMpl = true;
        Limit(10);
    }

    void Limit(int perFolder) {
        window.player.limitFilesPerFolder = perFolder > 0;
        if (perFolder > 0) window.player.filesPerFolder = perFolder;
    }

    // "Song 001.mp3" … listed in order, `count` of them; their names.
    Lines ListSongs(std::size_t count) {
        Lines names;
        const std::size_t width = std::max<std::size_t>(3, std::to_string(count).size());
        for (std::size_t number = 1; number <= count; ++number) {
            const std::string digits = std::to_string(number);
            std::string name = "Song ";
            name.append(width - digits.size(), '0').append(digits).append(".mp3");
            Found(name);
            names.push_back(name);
        }
        return names;
    }

    // The songs each numbered folder is to hold, `sizes` of them one folder after another.
    static std::vector<Lines> InFolders(const Lines& songs, const std::vector<std::size_t>& sizes) {
        std::vector<Lines> folders;
        std::size_t next = 0;
        for (const std::size_t size : sizes) {
            folders.emplace_back(songs.begin() + static_cast<std::ptrdiff_t>(next),
                                 songs.begin() + static_cast<std::ptrdiff_t>(next + size));
            next += size;
        }
        return folders;
    }

    // The card holds the songs in folders "01", "02", … as `folders` says, each with its own
    // .mpl of its songs and its own record, and the player's playlist lists them all in order.
    void ExpectLayout(const std::vector<Lines>& folders) const {
        Lines top = {".trekvoz.json", "Дорога.m3u8"};
        Lines all;
        for (std::size_t number = 1; number <= folders.size(); ++number) {
            const std::string name = (number < 10 ? "0" : "") + std::to_string(number);
            SCOPED_TRACE("folder " + name);
            top.push_back(name);
            const std::string folder = card + "/" + name + "/";
            const Lines& songs = folders[number - 1];
            Lines inside = songs;
            inside.insert(inside.end(), {".trekvoz.json", "Дорога.mpl"});
            std::ranges::sort(inside);
            EXPECT_EQ(TempDir::Names(folder), inside);
            std::string mpl;
            for (const std::string& song : songs) mpl += song + "\r\n";
            EXPECT_EQ(TempDir::read(folder + "Дорога.mpl"), mpl);
            Lines recorded;
            const CardRecord record = ReadCardRecord(folder);
            for (const RecordedFile* file : record.Files()) recorded.push_back(file->name);
            EXPECT_EQ(recorded, songs);
            for (const std::string& song : songs) all.push_back(folder + song);
        }
        std::ranges::sort(top);
        EXPECT_EQ(TempDir::Names(card), top);
        EXPECT_EQ(ReadBack(card + "/Дорога.m3u8"), all);
    }
};

class SongFoldersRunTest : public ::testing::Test, public SongFoldersRun {};

TEST_F(SongFoldersRunTest, SongsGoIntoNumberedFoldersOfTheLimitInPlaylistOrder) {
    struct Case {
        const char* name;
        int perFolder;
        std::size_t songs;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {"the last folder holds the rest", 10, 25, {10, 10, 5}},
        {"a full folder, no more", 10, 10, {10}},
        {"one song over", 10, 11, {10, 1}},
        {"fewer songs than the limit", 255, 3, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongFoldersRun f;
        f.Limit(c.perFolder);
        const Lines songs = f.ListSongs(c.songs);
        f.RunOnce();
        ASSERT_TRUE(f.window.Completed()) << f.window.report;
        f.ExpectLayout(InFolders(songs, c.sizes));
    }
}

// A file listed twice is one song: it takes one place in its folder and is listed twice.
TEST_F(SongFoldersRunTest, AFileListedTwiceTakesOnePlace) {
    const Lines songs = ListSongs(10);
    Found("Song 001.mp3");
    RunOnce();
    ASSERT_TRUE(window.Completed()) << window.report;
    EXPECT_EQ(TempDir::Names(card), (Lines{".trekvoz.json", "01", "Дорога.m3u8"}));
    Lines listed;
    for (const std::string& song : songs) listed.push_back(card + "/01/" + song);
    listed.push_back(card + "/01/Song 001.mp3");
    EXPECT_EQ(ReadBack(card + "/Дорога.m3u8"), listed);
}

// A changed limit moves the songs by rename into their new folders: the same files, none copied
// again; a folder left empty goes, and with no limit the songs come back into the folder itself.
TEST_F(SongFoldersRunTest, AChangedLimitMovesTheSongsByRename) {
    const Lines songs = ListSongs(25);
    RunOnce();
    ASSERT_TRUE(window.Completed()) << window.report;
    std::map<std::string, std::uintmax_t> inodes;
    for (const std::string& song : songs) {
        for (const char* folder : {"01", "02", "03"})
            if (fs::exists(card + "/" + folder + "/" + song))
                inodes[song] = InodeOf(card + "/" + folder + "/" + song);
    }
    ASSERT_EQ(inodes.size(), songs.size());

    struct Step {
        const char* name;
        int perFolder;
        std::vector<std::size_t> sizes;  // none: all in the folder itself
    };
    const Step steps[] = {
        {"to 20 a folder", 20, {20, 5}}, {"back to 10", 10, {10, 10, 5}}, {"no limit", 0, {}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Limit(step.perFolder);
        state.DestFolder = card;
        ListSongs(25);
        RunOnce();
        ASSERT_TRUE(window.Completed()) << window.report;
        EXPECT_NE(window.report.find("Скопировано файлов: 0"), std::string::npos) << window.report;
        if (!step.sizes.empty()) ExpectLayout(InFolders(songs, step.sizes));
        for (const std::string& song : songs) {
            std::string path = card + "/" + song;
            for (const char* folder : {"01", "02", "03"})
                if (fs::exists(card + "/" + folder + "/" + song))
                    path = card + "/" + folder + "/" + song;
            EXPECT_EQ(InodeOf(path), inodes[song]) << song << " was copied again";
        }
    }
    Lines flat = songs;
    flat.insert(flat.end(), {".trekvoz.json", "Дорога.m3u8", "Дорога.mpl"});
    std::ranges::sort(flat);
    EXPECT_EQ(TempDir::Names(card), flat);
}

// A song another playlist lists in its folder stays there for it: the changed limit copies it
// into its new folder instead of moving it away.
TEST_F(SongFoldersRunTest, ASongAnotherPlaylistListsIsNotMovedAway) {
    const Lines songs = ListSongs(25);
    RunOnce();
    ASSERT_TRUE(window.Completed()) << window.report;
    // Лес.m3u copied into "02" itself finds its songs there, and lists them.
    state.PlaylistFile = dir.at("music/Лес.m3u");
    state.DestFolder = card + "/02";
    for (std::size_t song = 10; song < 20; ++song) Found(songs[song]);
    Limit(0);
    window.writeMpl = false;
    window.writeM3u8 = false;
    RunOnce();
    ASSERT_TRUE(window.Completed()) << window.report;

    state.PlaylistFile = dir.at("music/Дорога.m3u");
    state.DestFolder = card;
    Limit(20);
    window.writeMpl = true;
    window.writeM3u8 = true;
    ListSongs(25);
    RunOnce();
    ASSERT_TRUE(window.Completed()) << window.report;
    EXPECT_NE(window.report.find("Скопировано файлов: 10 "), std::string::npos) << window.report;
    EXPECT_NE(window.report.find("Перенесено в другую папку на карте: 5"), std::string::npos)
        << window.report;
    for (std::size_t song = 10; song < 20; ++song) {
        EXPECT_TRUE(fs::exists(card + "/01/" + songs[song])) << songs[song];
        EXPECT_TRUE(fs::exists(card + "/02/" + songs[song])) << songs[song] << " left for Лес.m3u";
    }
}

// Keeping the card in step sees the numbered folders as one destination: a song that left the
// playlist goes from whichever folder holds it, one that stays moves up by rename, and a folder
// left empty goes.
TEST_F(SongFoldersRunTest, TheSyncDeletesALeftSongWhereverItIs) {
    window.deleteRemoved = true;
    state.FreeSpaceMB = 1000;
    const Lines songs = ListSongs(25);
    RunOnce();
    ASSERT_TRUE(window.Completed()) << window.report;

    Lines kept;
    for (const std::string& song : songs)
        if (song != "Song 003.mp3" && song != "Song 012.mp3" && song < "Song 021.mp3")
            kept.push_back(song);
    state.DestFolder = card;
    for (const std::string& song : kept) Found(song);
    dialogs.AnswerQuestion(true);
    RunOnce();
    ASSERT_TRUE(window.Completed()) << window.report;
    const std::vector<testing::ScriptedDialogs::Message> asked = dialogs.TakeMessages();
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].detail,
              "01/Song 003.mp3\n02/Song 012.mp3\n03/Song 021.mp3\n03/Song 022.mp3\n"
              "03/Song 023.mp3\n03/Song 024.mp3\n03/Song 025.mp3");
    EXPECT_NE(window.report.find("Перенесено в другую папку на карте: 1"), std::string::npos)
        << window.report;
    ExpectLayout(InFolders(kept, {10, 8}));
}

// On a real exFAT card the folders are stored in order, and each folder's songs in plan order:
// after the first run, and after a changed limit moved songs into folders that held others.
TEST(SongFoldersOnExfatTest, TheFoldersAndTheirSongsAreStoredInOrder) {
    TempDir cardDir;
    testing::ExfatCard card(cardDir.path().string(), 32 * 1024 * 1024);
    if (!card.mounted()) GTEST_SKIP() << card.error();
    SongFoldersRun f;
    const Lines songs = f.ListSongs(25);
    const auto run = [&](int perFolder) {
        f.Limit(perFolder);
        f.state.DestFolder = card.path();
        f.ListSongs(25);
        f.RunOnce();
        ASSERT_TRUE(f.window.Completed()) << f.window.report;
        ASSERT_TRUE(card.Unmount());
    };
    // Songs, in the order `folder` stores them.
    const auto stored = [&](const std::string& folder) {
        Lines entries = testing::ExfatFolderEntries(card.image(), folder).value_or(Lines{});
        std::erase_if(entries, [](const std::string& name) { return !name.ends_with(".mp3"); });
        return entries;
    };
    const auto expectStored = [&](const std::vector<Lines>& folders) {
        Lines top = testing::ExfatFolderEntries(card.image(), "").value_or(Lines{});
        std::erase_if(top, [](const std::string& name) { return name.size() != 2; });
        EXPECT_EQ(top.size(), folders.size());
        for (std::size_t number = 1; number <= folders.size(); ++number) {
            const std::string name = "0" + std::to_string(number);
            EXPECT_EQ(top[number - 1], name);
            EXPECT_EQ(stored(name), folders[number - 1]) << "in " << name;
        }
    };

    f.state.Tracks.emplace();
    run(10);
    expectStored(SongFoldersRun::InFolders(songs, {10, 10, 5}));
    ASSERT_TRUE(card.Mount());
    run(20);
    expectStored(SongFoldersRun::InFolders(songs, {20, 5}));
    ASSERT_TRUE(card.Mount());
    run(10);
    expectStored(SongFoldersRun::InFolders(songs, {10, 10, 5}));
}

// What this process has handed to write() and its kin so far, in bytes.
std::uint64_t BytesWrittenByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return 0;
}

// The bytes of the playlists and records a run leaves on the card: written once each.
std::uint64_t PlaylistAndRecordBytes(const std::string& card) {
    std::uint64_t bytes = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(card))
        if (entry.is_regular_file() && !entry.path().native().ends_with(".mp3"))
            bytes += entry.file_size();
    return bytes;
}

// The layout of 5,000 songs changed from 255 a folder to 100 costs renames only: besides the
// playlists and records, the run writes almost nothing.
TEST(SongFoldersAtScaleTest, ALimitChangeOfFiveThousandSongsWritesUnderOneMegabyte) {
    SongFoldersRun f;
    testing::TmpfsMount mount{f.card, "64m"};
    if (!mount.mounted()) GTEST_SKIP() << mount.error();
    f.window.readBack = false;
    f.window.writeMpl = false;
    f.Limit(255);
    const Lines songs = f.ListSongs(5000);
    // Large enough that copying the moved songs again would write megabytes.
    for (const std::string& song : songs) f.dir.write("music/" + song, std::string(1024, 's'));
    // 5,000 files written and flushed one by one: slow under the thread sanitizer.
    constexpr std::chrono::seconds kLongRun{600};
    f.RunOnce(kLongRun);
    ASSERT_TRUE(f.window.Completed()) << f.window.report;
    ASSERT_TRUE(fs::exists(f.card + "/20/Song 5000.mp3"));

    f.Limit(100);
    f.state.DestFolder = f.card;
    f.state.Tracks.emplace();
    for (const std::string& song : songs)
        AddTrackFile(f.state.tracks(), f.dir.at("music/" + song), song.size(),
                     testing::kPointNumbers);
    const std::uint64_t before = BytesWrittenByProcess();
    f.RunOnce(kLongRun);
    const std::uint64_t written = BytesWrittenByProcess() - before;
    ASSERT_TRUE(f.window.Completed()) << f.window.report;
    EXPECT_TRUE(fs::exists(f.card + "/50/Song 5000.mp3"));
    EXPECT_FALSE(fs::exists(f.card + "/51"));
    const std::uint64_t listsAndRecords = PlaylistAndRecordBytes(f.card);
    EXPECT_LT(written - std::min(written, listsAndRecords), 1024U * 1024U)
        << written << " bytes written, " << listsAndRecords << " of them playlists and records";
    EXPECT_NE(f.window.report.find("Скопировано файлов: 0\n"), std::string::npos)
        << f.window.report;
}

// A phone can't rename: a changed limit copies the moved songs again into their new folders,
// deletes them where they were, and the report says so.
TEST(SongFoldersOnAPhoneTest, AChangedLimitCopiesTheMovedSongsAgain) {
    SongFoldersRun f;
    testing::StandInPhone phone(f.dir, "Music");
    if (!phone.mounted()) GTEST_SKIP() << phone.error();
    const Lines songs = f.ListSongs(25);
    const auto run = [&](int perFolder) {
        f.Limit(perFolder);
        f.state.DestFolder = phone.folder();
        f.RunOnce();
        ASSERT_TRUE(f.window.Completed()) << f.window.report;
    };
    const auto songsIn = [&](const std::string& folder) {
        Lines names = fs::exists(phone.data() + "/" + folder)
                          ? TempDir::Names(phone.data() + "/" + folder)
                          : Lines{};
        std::erase_if(names, [](const std::string& name) { return !name.ends_with(".mp3"); });
        return names;
    };
    run(10);
    f.ListSongs(25);
    run(20);
    EXPECT_NE(f.window.report.find("Скопировано заново в другую папку: 15 — карта не переносит "
                                   "файлы"),
              std::string::npos)
        << f.window.report;
    const std::vector<Lines> folders = SongFoldersRun::InFolders(songs, {20, 5});
    EXPECT_EQ(songsIn("01"), folders[0]);
    EXPECT_EQ(songsIn("02"), folders[1]);
    EXPECT_EQ(songsIn("03"), Lines{});
}

}  // namespace
}  // namespace trekvoz
