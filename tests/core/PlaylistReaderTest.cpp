#include "core/PlaylistReader.h"

#include <gtest/gtest.h>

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
    list.NameQueue.Rewind();
    list.SizeQueue.Rewind();
    list.SourceQueue.Rewind();
    while (!list.NameQueue.AtEnd())
        entries.push_back(
            {list.NameQueue.ReadNext(), list.SizeQueue.ReadNext(), list.SourceQueue.ReadNext()});
    EXPECT_TRUE(list.SizeQueue.AtEnd() && list.SourceQueue.AtEnd());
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

}  // namespace
}  // namespace trekvoz
