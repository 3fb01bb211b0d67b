/*
 * Checks how paths are told apart by extension and how a mixed selection is sorted into a
 * playlist, music and the rest. The first test asks the two predicates about single paths. The
 * second passes whole lists to SortFiles, whose result must keep the given order within each
 * group. The paths are plain text and no file is created for them.
 */
#include "core/FileKinds.h"

#include <gtest/gtest.h>

namespace trekvoz {
namespace {

using Paths = std::vector<std::string>;

TEST(FileKindsTest, TellsPlaylistsAndMusicByExtensionInAnyLetterCase) {
    struct Case {
        const char* path;
        bool playlist;
        bool music;
    };
    // The last extension of the file name counts: song.mp3.txt is no music, and the .m3u of a
    // folder says nothing about the file in it. The dot is needed, so a file called m3u is no
    // playlist, while .mp3 with nothing before the dot does count as music. An empty path is
    // neither.
    const Case cases[] = {
        {.path = "/a/list.m3u", .playlist = true, .music = false},
        {.path = "/a/LIST.M3U8", .playlist = true, .music = false},
        {.path = "/a/radio.Pls", .playlist = true, .music = false},
        {.path = "/a/b.xspf", .playlist = true, .music = false},
        {.path = "/a/b.wpl", .playlist = true, .music = false},
        {.path = "/a/b.ASX", .playlist = true, .music = false},
        {.path = "/a/song.mp3", .playlist = false, .music = true},
        {.path = "/a/song.FLAC", .playlist = false, .music = true},
        {.path = "/a/song.opus", .playlist = false, .music = true},
        {.path = "/a/song.Oga", .playlist = false, .music = true},
        {.path = "/a/song.m4a", .playlist = false, .music = true},
        {.path = "/a/song.aac", .playlist = false, .music = true},
        {.path = "/a/song.ape", .playlist = false, .music = true},
        {.path = "/a/song.wma", .playlist = false, .music = true},
        {.path = "/a/song.mp3.txt", .playlist = false, .music = false},
        {.path = "/a/m3u", .playlist = false, .music = false},
        {.path = "/a.m3u/song", .playlist = false, .music = false},
        {.path = "/a/song.mp4", .playlist = false, .music = false},
        {.path = "/a/.mp3", .playlist = false, .music = true},
        {.path = "", .playlist = false, .music = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsPlaylistFile(c.path), c.playlist);
        EXPECT_EQ(IsMusicFile(c.path), c.music);
    }
}

TEST(SortFilesTest, TakesTheFirstPlaylistThenTheMusicFilesInTheirOrder) {
    struct Case {
        const char* name;
        Paths paths;
        // Empty when the selection has no playlist, which is not the same as a playlist with an
        // empty path.
        std::optional<std::string> playlist;
        Paths music, extraPlaylists, others;
        // True when at least one path was given and none ended up among the extra playlists or the
        // others. The empty selection therefore gives false, though nothing in it was left out.
        bool takenWhole;
    };
    // For a.m3u, b.pls, 1.mp3, c.xspf the first playlist is taken, 1.mp3 is music, and b.pls and
    // c.xspf become extras in that order, so the selection is not taken whole. Music is not sorted
    // by name: 2.opus stays before 1.wav.
    const Case cases[] = {
        {.name = "one playlist",
         .paths = {"/m/a.m3u"},
         .playlist = "/m/a.m3u",
         .music = {},
         .extraPlaylists = {},
         .others = {},
         .takenWhole = true},
        {.name = "music before and after the playlist",
         .paths = {"/m/1.mp3", "/m/a.M3U", "/m/2.flac", "/m/3.ogg"},
         .playlist = "/m/a.M3U",
         .music = {"/m/1.mp3", "/m/2.flac", "/m/3.ogg"},
         .extraPlaylists = {},
         .others = {},
         .takenWhole = true},
        {.name = "music files only",
         .paths = {"/m/2.opus", "/m/1.wav"},
         .playlist = {},
         .music = {"/m/2.opus", "/m/1.wav"},
         .extraPlaylists = {},
         .others = {},
         .takenWhole = true},
        {.name = "a second and third playlist",
         .paths = {"/m/a.m3u", "/m/b.pls", "/m/1.mp3", "/m/c.xspf"},
         .playlist = "/m/a.m3u",
         .music = {"/m/1.mp3"},
         .extraPlaylists = {"/m/b.pls", "/m/c.xspf"},
         .others = {},
         .takenWhole = false},
        {.name = "neither kind",
         .paths = {"/m/notes.txt", "/m/1.mp3", "/m/folder"},
         .playlist = {},
         .music = {"/m/1.mp3"},
         .extraPlaylists = {},
         .others = {"/m/notes.txt", "/m/folder"},
         .takenWhole = false},
        {.name = "nothing",
         .paths = {},
         .playlist = {},
         .music = {},
         .extraPlaylists = {},
         .others = {},
         .takenWhole = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four groups are compared, so a path that is dropped or lands in two groups shows up.
        const FileSelection sorted = SortFiles(c.paths);
        EXPECT_EQ(sorted.playlist, c.playlist);
        EXPECT_EQ(sorted.musicFiles, c.music);
        EXPECT_EQ(sorted.extraPlaylists, c.extraPlaylists);
        EXPECT_EQ(sorted.others, c.others);
        EXPECT_EQ(sorted.TakenWhole(), c.takenWhole);
    }
}

}  // namespace
}  // namespace trekvoz
