#include "core/PlaylistReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <ostream>

#include "platform/system/FileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"
#include "tests/support/Unprivileged.h"

namespace trekvoz {
namespace {

using testing::TempDir;
using namespace std::string_literals;

struct Entry {
    std::string name, size, source;
    bool operator==(const Entry&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Entry& e) {
        return out << "{" << e.name << " | " << e.size << " | " << e.source << "}";
    }
};
using Entries = std::vector<Entry>;

Entries EntriesOf(TrackList& list) {
    Entries entries;
    list.ForEachEntry([&](const TrackEntry& entry) {
        entries.push_back({entry.name, entry.sizeText, entry.source});
    });
    return entries;
}

Entry Missing(const std::string& line) {
    return {line, "Не найден!", "!!!"};
}

// A folder with a playlist beside five tracks: a.mp3 of 1 MB, the others empty.
class PlaylistReaderTest : public ::testing::Test {
  protected:
    PlaylistReaderTest() {
        dir_.write("a.mp3", std::string(1048576, 'a'));
        for (const char* name : {"b.mp3", "c.mp3", "d.mp3", "e.mp3"}) dir_.write(name, "");
    }

    Entries Load(const std::string& bytes) {
        TrackList list;
        ReadPlaylistEntries(list, dir_.write("list.m3u", bytes), ',');
        return EntriesOf(list);
    }

    Entry Found(const std::string& name, const char* size = "0") const {
        return {name, size, dir_.at(name)};
    }

    TempDir dir_;
};

TEST_F(PlaylistReaderTest, ResolvesFileLinesByTheirPosition) {
    struct Case {
        const char* name;
        std::string playlist;
        Entries entries;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"header alone", "#EXTM3U\n", {}},
        {"header and information line", "#EXTM3U\r\n#EXTINF:1,A\r\n", {}},
        {"one track", "#EXTM3U\n#EXTINF:1,A\na.mp3\n", {Found("a.mp3", "1")}},
        {"two tracks in order",
         "#EXTM3U\r\n#EXTINF:1,B\r\nb.mp3\r\n#EXTINF:1,A\r\na.mp3\r\n",
         {Found("b.mp3"), Found("a.mp3", "1")}},
        {"last line without a break", "#EXTM3U\n#EXTINF:1,A\na.mp3", {Found("a.mp3", "1")}},
        {"trailing information line", "#EXTM3U\n#EXTINF\nb.mp3\n#EXTINF\n", {Found("b.mp3")}},
        {"plain list gives lines 3 and 5",
         "a.mp3\nb.mp3\nc.mp3\nd.mp3\ne.mp3\n",
         {Found("c.mp3"), Found("e.mp3")}},
        {"missing information line shifts the pairs",
         "#EXTM3U\n#EXTINF:1,A\na.mp3\nb.mp3\n#EXTINF:1,C\nc.mp3\n#EXTINF:1,D\nd.mp3\n",
         {Found("a.mp3", "1"), Missing("#EXTINF:1,C"), Missing("#EXTINF:1,D")}},
        {"empty file line names the folder", "#EXTM3U\n#EXTINF\n\n", {Missing("")}},
        {"lines kept as read", "#EXTM3U\n#EXTINF\n a.mp3\n", {Missing(" a.mp3")}},
        {"CR alone ends no line", "#EXTM3U\r#EXTINF\ra.mp3\r", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.playlist), c.entries);
    }
}

TEST_F(PlaylistReaderTest, TakesEachKindOfLineFromTheRightPlace) {
    dir_.write("Music/Song.mp3", "");
    dir_.mkdir("Music/Folder.mp3");
    const std::string playlist = dir_.write("Lists/list.m3u", "");
    const std::string lists = dir_.at("Lists/");
    const std::string top = dir_.path().string();
    // The temporary folder's path seen from its volume's root, written the Windows way.
    const std::string root = platform::VolumeRoot(playlist);
    const std::string canonical = std::filesystem::canonical(dir_.path()).string();
    const std::string fromRootSlashed = canonical.substr(root == "/" ? 0 : root.size());
    std::string fromRoot = fromRootSlashed;
    std::replace(fromRoot.begin(), fromRoot.end(), '/', '\\');
    const std::string rootNoSlash = root == "/" ? "" : root;
    struct Case {
        const char* name;
        std::string line;
        std::string resolved;
    };
    const Case cases[] = {
        {"relative", "..\\Music\\Song.mp3", lists + "../Music/Song.mp3"},
        {"through a missing folder", "gone\\..\\..\\a.mp3", lists + "gone/../../a.mp3"},
        {"other letter case keeps the line's", "..\\MUSIC\\song.MP3", lists + "../MUSIC/song.MP3"},
        {"absolute", top + "/Music/Song.mp3", top + "/Music/Song.mp3"},
        {"root-relative", fromRoot + "\\a.mp3", canonical + "/a.mp3"},
        {"two backslashes", "\\" + fromRoot + "\\a.mp3",
         rootNoSlash + "/" + fromRootSlashed + "/a.mp3"},
        {"drive letter", "C:" + fromRoot + "\\Music\\Song.mp3", canonical + "/Music/Song.mp3"},
        {"Cyrillic drive letter", "Д:" + fromRoot + "\\a.mp3", canonical + "/a.mp3"},
        {"drive letter of a missing file", "C:" + fromRoot + "\\gone.mp3", "Error"},
        {"folder is no file", "..\\Music\\Folder.mp3", "Error"},
        {"missing", "gone.mp3", "Error"},
        {"NUL cuts no name short", std::string("..\\a.mp3\0.txt", 13), "Error"},
        {"empty line", "", "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveTrackPath(c.line, playlist), c.resolved) << c.line;
    }
}

TEST_F(PlaylistReaderTest, RootRelativeLinesStayOnThePlaylistsOwnVolume) {
    // A folder name with a blank shows that mountinfo's escapes are read.
    const std::string card = dir_.mkdir("my card");
    const testing::TmpfsMount mount(card, "1m");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << mount.error();
    dir_.write("my card/Music/a.mp3", "");
    const std::string playlist = dir_.write("my card/Lists/list.m3u", "");
    dir_.write("Music/a.mp3", "");  // the same path on the outer volume must not be taken
    const std::string canonical = std::filesystem::canonical(card).string();
    EXPECT_EQ(ResolveTrackPath("\\Music\\a.mp3", playlist), canonical + "/Music/a.mp3");
    EXPECT_EQ(ResolveTrackPath("E:\\MUSIC\\a.mp3", playlist), canonical + "/MUSIC/a.mp3");
}

TEST_F(PlaylistReaderTest, ReadsWindows1251AndUtf8Playlists) {
    dir_.write("Песня.mp3", "");
    dir_.write("Ёлка ♫ café.mp3", "");
    struct Case {
        const char* name;
        std::string playlist;
        Entries entries;
    };
    const Case cases[] = {
        {"Windows-1251, other letter case",
         "#EXTM3U\r\n#EXTINF:1,\xCF\xE5\xF1\xED\xFF\r\n\xCF\xC5\xD1\xCD\xDF.mp3\r\n",
         {{"ПЕСНЯ.mp3", "0", dir_.at("ПЕСНЯ.mp3")}}},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF#EXTM3U\n#EXTINF\nПесня.mp3\n",
         {Found("Песня.mp3")}},
        {"letters Windows-1251 lacks",
         "#EXTM3U\n#EXTINF\nЁлка ♫ café.mp3\n#EXTINF\nҐ ♫.mp3\n",
         {Found("Ёлка ♫ café.mp3"), Missing("Ґ ♫.mp3")}},
        {"bytes that are no UTF-8",
         "#EXTM3U\n#EXTINF\n\xFF\xFE\x98.mp3\n",
         {Missing("яю\xEF\xBF\xBD.mp3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.playlist), c.entries);
    }
}

TEST_F(PlaylistReaderTest, BadInputGivesMissingEntriesNotACrash) {
    EXPECT_EQ(Load("#EXTM3U\n#EXTINF\na.mp3\0.mp3\n#EXTINF\n\0\n"s),
              (Entries{Missing("a.mp3\0.mp3"s), Missing("\0"s)}));

    const std::string longLine(1 << 20, 'x');
    EXPECT_EQ(Load("#EXTM3U\n#EXTINF\n" + longLine + "\n#EXTINF\na.mp3\n"),
              (Entries{Missing(longLine), Found("a.mp3", "1")}));

    const std::string deep = "#EXTM3U\n#EXTINF\n" + std::string(3000, '/') + [] {
        std::string s;
        for (int i = 0; i < 3000; ++i) s += "x/../";
        return s;
    }() + dir_.at("a.mp3") + "\n";
    EXPECT_EQ(Load(deep).size(), 1u);
}

TEST_F(PlaylistReaderTest, UnreadablePlaylistGivesNoEntries) {
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
    const std::string locked = dir_.write("locked.m3u", "#EXTM3U\n#EXTINF\na.mp3\n");
    const std::string open = dir_.write("open.m3u", "#EXTM3U\n#EXTINF\na.mp3\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::permissions(open, std::filesystem::perms::all);
    const std::optional<int> result = testing::RunUnprivileged([&] {
        TrackList list;
        ReadPlaylistEntries(list, locked, '.');
        if (!list.NameQueue.IsEmpty()) return 2;
        ReadPlaylistEntries(list, open, '.');
        return list.NameQueue.Count() == 1 ? 0 : 3;
    });
    if (!result) GTEST_SKIP() << "cannot run a child process as user 65534";
    EXPECT_EQ(*result, 0);  // 2: the locked playlist was read; 3: the open one was not
}

// 100,000 lines in a folder of 50,000 tracks, named in other letter case than on disk: the
// folder is listed once for the whole playlist, not once per line.
TEST_F(PlaylistReaderTest, LongPlaylistInOtherLetterCaseLoadsInLinearTime) {
    constexpr int kTracks = 50000;
    const std::string big = dir_.mkdir("big") + "/track ";
    std::string playlist = "#EXTM3U\n";
    for (int i = 0; i < kTracks; ++i) {
        const std::string track = big + std::to_string(i) + ".mp3";
        close(open(track.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        playlist += "#EXTINF:1,x\r\nBIG\\TRACK " + std::to_string(i) + ".MP3\r\n";
    }
    const auto start = std::chrono::steady_clock::now();
    const Entries entries = Load(playlist);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(entries.size(), std::size_t{kTracks});
    EXPECT_EQ(entries.back(), (Entry{"TRACK 49999.MP3", "0", dir_.at("BIG/TRACK 49999.MP3")}));
    EXPECT_LT(seconds.count(), 90.0);  // one listing per line would take hours
}

}  // namespace
}  // namespace trekvoz
