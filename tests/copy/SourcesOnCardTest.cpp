// The playlist's own folder chosen as the card: nothing the run reads is written over, replaced,
// moved or deleted there, whichever boxes are ticked and whichever way the folder is reached.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "copy/record/CardRecord.h"
#include "media/convert/AudioProbe.h"
#include "platform/write/ContentHash.h"
#include "tests/copy/CopyRunFixture.h"
#include "tests/media/convert/SongFixtures.h"
#include "tests/support/BindMount.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace trekvoz {
namespace {

using testing::TempDir;
using Lines = std::vector<std::string>;

// How the destination reaches the playlist's folder.
enum class Route { Itself, SymbolicLink, BindMount };

// What a file the run reads is: its bytes and which file it is.
struct FileState {
    std::string bytes;
    ino_t inode = 0;
    timespec modified{};

    bool operator==(const FileState& other) const {
        return bytes == other.bytes && inode == other.inode &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileState StateOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};
    return {TempDir::read(path), info.st_ino, info.st_mtim};
}

// music/ holds the MP3s A and B and Дорога.m3u8, whose lines are an #EXTINF, both songs, a
// stream and a missing file; the list is read from it, and music/ is the destination.
class OwnFolder : public testing::CopyRunFixture {
  public:
    explicit OwnFolder(Route route) {
        state.PlaylistFile = music + "/Дорога.m3u8";
        dir.write("music/Дорога.m3u8",
                  "#EXTM3U\n#EXTINF:1,Первая\nA.mp3\nB.mp3\nhttp://radio.example/stream\n"
                  "missing.mp3\n");
        Song("A.mp3", Mp3(1));
        Song("B.mp3", Mp3(2));
        AddMissingEntry(state.tracks(), "http://radio.example/stream");
        AddMissingEntry(state.tracks(), "missing.mp3");
        switch (route) {
            case Route::Itself:
                state.DestFolder = music;
                break;
            case Route::SymbolicLink:
                state.DestFolder = dir.at("link");
                EXPECT_EQ(symlink(music.c_str(), state.DestFolder.c_str()), 0);
                break;
            case Route::BindMount:
                state.DestFolder = dir.mkdir("bound");
                bound.emplace(music, state.DestFolder);
                break;
        }
    }

    static testing::SongSpec Mp3(std::uint32_t seed) {
        testing::SongSpec spec;
        spec.muxer = "mp3";
        spec.encoder = "libmp3lame";
        spec.seed = seed;
        return spec;
    }

    // A song written below music/ and listed; its path.
    std::string Song(const std::string& name, const testing::SongSpec& spec) {
        std::string path = dir.at("music/" + name);
        EXPECT_TRUE(testing::WriteSong(path, spec));
        List(path);
        return path;
    }
    void List(const std::string& path) {
        AddTrackFile(state.tracks(), path, testing::kPointNumbers);
    }

    // The playlist and every listed file, as they are now.
    std::map<std::string, FileState> Sources() {
        std::map<std::string, FileState> files{{state.PlaylistFile, StateOf(state.PlaylistFile)}};
        state.tracks().ForEachEntry([&](const TrackEntry& entry) {
            if (entry.Found()) files[entry.source] = StateOf(entry.source);
        });
        return files;
    }
    // The same files as they are now.
    static std::map<std::string, FileState> Again(std::map<std::string, FileState> files) {
        for (auto& [path, file] : files) file = StateOf(path);
        return files;
    }

    const std::string music = dir.mkdir("music");
    std::optional<testing::BindMount> bound;  // after the folders, so it goes first
};

// A conversion on the way: every song the player can't play becomes an MP3.
Conversion Converting() {
    return Conversion{
        192, [](const std::string& source) { return std::optional(convert::ProbeSong(source)); }};
}

struct Row {
    const char* name;
    std::function<void(OwnFolder&)> set;  // the boxes, and what else the row puts there
    Lines names;                          // in music/ afterwards
    // Beginnings of lines of the report; "{card}" stands for the destination, "{music}" for the
    // folder.
    Lines lines;
};

const Row kRows[] = {
    {.name = "the player's playlist alone: it is the playlist read",
     .set = [](OwnFolder& f) { f.window.writeM3u8 = true; },
     .names = {".trekvoz.json", "A.mp3", "B.mp3", "Дорога.m3u8"},
     .lines = {"Пропущено файлов: 2 — уже на карте",
               "Плейлист для плеера не записан: на его месте исходный плейлист "
               "{card}/Дорога.m3u8"}},
    {.name = "both playlists: the Siemens one is written",
     .set =
         [](OwnFolder& f) {
             f.window.writeM3u8 = true;
             f.window.writeMpl = true;
         },
     .names = {".trekvoz.json", "A.mp3", "B.mp3", "Дорога.m3u8", "Дорога.mpl"},
     .lines = {"Плейлист для плеера не записан: на его месте исходный плейлист "
               "{card}/Дорога.m3u8"}},
    {.name = "transliterated: the playlists under their own names",
     .set = [](OwnFolder& f) { f.window.writeM3u8 = f.window.writeMpl = f.window.translit = true; },
     .names = {".trekvoz.json", "A.mp3", "B.mp3", "Doroga.m3u8", "Doroga.mpl", "Дорога.m3u8"},
     .lines = {"Пропущено файлов: 2 — уже на карте"}},
    {.name = "prefixed: copies beside the songs",
     .set = [](OwnFolder& f) { f.window.prefixed = true; },
     .names = {".trekvoz.json", "A.mp3", "B.mp3", "Дорога.m3u8", "Дорога_A.mp3", "Дорога_B.mp3"},
     .lines = {"Скопировано файлов: 2"}},
    {.name = "converting: a source that is its own target stays, another's name is numbered",
     .set =
         [](OwnFolder& f) {
             f.window.conversion = Converting();
             f.Song("c.mp3", testing::SongSpec());  // FLAC under an MP3's name
             f.Song("d.flac", testing::SongSpec());
             f.Song("d.mp3", OwnFolder::Mp3(3));
         },
     .names = {".trekvoz.json", "A.mp3", "B.mp3", "c.mp3", "d (2).mp3", "d.flac", "d.mp3",
               "Дорога.m3u8"},
     .lines = {"Скопировано файлов: 1", "Пропущено файлов: 4 — уже на карте",
               "{music}/c.mp3 не изменён: это сам исходный файл"}},
    {.name = "deleting: a recorded song that is a hard link of a listed one stays",
     .set =
         [](OwnFolder& f) {
             f.window.deleteRemoved = true;
             // Nothing is deleted while an entry is missing: the stream and the missing file go.
             ASSERT_TRUE(f.state.tracks().RemoveEntry(4));
             ASSERT_TRUE(f.state.tracks().RemoveEntry(3));
             const std::string old = f.dir.write("music/Old.mp3", "an old song");
             ASSERT_EQ(link(old.c_str(), f.dir.at("music/Link.mp3").c_str()), 0);
             f.List(f.dir.at("music/Link.mp3"));
             RecordedFile recorded;
             recorded.name = "Old.mp3";
             recorded.size = 11;
             recorded.hash = platform::HashOf("an old song");
             recorded.playlists = {"Дорога.m3u8"};
             recorded.source.path = "/elsewhere/Old.mp3";
             CardRecord record;
             record.Put(recorded);
             f.dir.write("music/.trekvoz.json", record.ToJson());
         },
     .names = {".trekvoz.json", "A.mp3", "B.mp3", "Link.mp3", "Old.mp3", "Дорога.m3u8"},
     .lines = {"Пропущено файлов: 3 — уже на карте"}},
    {.name = "the record's place held by a hard link of a song: the record is not written",
     .set =
         [](OwnFolder& f) {
             ASSERT_EQ(
                 link(f.dir.at("music/A.mp3").c_str(), f.dir.at("music/.trekvoz.json").c_str()), 0);
         },
     .names = {".trekvoz.json", "A.mp3", "B.mp3", "Дорога.m3u8"},
     .lines = {"Не удалось записать список файлов на карте: на его месте исходный файл."}},
    {.name = "the work folder and a temporary file's name: listed songs there stay",
     .set =
         [](OwnFolder& f) {
             const std::string bytes = TempDir::read(f.dir.at("music/A.mp3"));
             f.List(f.dir.write("music/.trekvoz-work/W.mp3", bytes));
             f.dir.write("music/W.mp3", bytes);
             f.List(f.dir.write("music/.trekvoz-Ab12Cd", "a song under a temporary name"));
             // The record says W.mp3 is the program's: the sweep would take the second copy.
             RecordedFile recorded;
             recorded.name = "W.mp3";
             recorded.size = bytes.size();
             recorded.hash = platform::HashOf(bytes);
             CardRecord record;
             record.Put(recorded);
             f.dir.write("music/.trekvoz.json", record.ToJson());
         },
     .names = {".trekvoz-Ab12Cd", ".trekvoz-work", ".trekvoz.json", "A.mp3", "B.mp3", "W.mp3",
               "Дорога.m3u8"},
     .lines = {"Пропущено файлов: 4 — уже на карте"}},
    {.name = "every box: everything goes into the sub-folder",
     .set =
         [](OwnFolder& f) {
             f.state.OnlyMp3 = true;
             f.window.writeM3u8 = f.window.writeMpl = f.window.makeSubfolder = true;
             f.window.translit = f.window.prefixed = f.window.deleteRemoved = true;
             f.window.conversion = Converting();
         },
     .names = {"A.mp3", "B.mp3", "Doroga", "Дорога.m3u8"},
     .lines = {"Скопировано файлов: 2"}},
};

std::string Filled(std::string line, const std::string& card, const std::string& music) {
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"{card}", card}, {"{music}", music}}) {
        if (const std::size_t at = line.find(key); at != std::string::npos)
            line.replace(at, key.size(), value);
    }
    return line;
}

class SourcesOnCardTest : public ::testing::TestWithParam<Route> {};

TEST_P(SourcesOnCardTest, NothingTheRunReadsIsWrittenOverMovedOrDeleted) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        OwnFolder f(GetParam());
        if (f.bound && !f.bound->mounted()) GTEST_SKIP() << f.bound->error();
        const testing::ScopedEnvironment cache({{"XDG_CACHE_HOME", f.dir.at("cache")}});
        row.set(f);
        const std::string destination = f.state.DestFolder;
        const std::map<std::string, FileState> before = f.Sources();

        f.RunOnce();
        EXPECT_TRUE(f.dialogs.TakeMessages().empty());
        EXPECT_TRUE(f.window.Completed()) << f.window.report;
        EXPECT_TRUE(OwnFolder::Again(before) == before);
        EXPECT_EQ(TempDir::Names(f.music), row.names);
        // Each line of the row begins a line of the report.
        const std::string report = "\n" + f.window.report;
        for (const std::string& line : row.lines) {
            const std::string filled = Filled(line, destination, f.music);
            EXPECT_NE(report.find("\n" + filled), std::string::npos) << filled << "\nin" << report;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, SourcesOnCardTest,
                         ::testing::Values(Route::Itself, Route::SymbolicLink, Route::BindMount),
                         [](const ::testing::TestParamInfo<Route>& route) {
                             switch (route.param) {
                                 case Route::Itself:
                                     return "TheFolderItself";
                                 case Route::SymbolicLink:
                                     return "ThroughASymbolicLink";
                                 case Route::BindMount:
                                     return "ThroughABindMount";
                             }
                             return "";
                         });

}  // namespace
}  // namespace trekvoz
