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
    const Case cases[] = {
        {"/a/list.m3u", true, false},      {"/a/LIST.M3U8", true, false},
        {"/a/radio.Pls", true, false},     {"/a/b.xspf", true, false},
        {"/a/b.wpl", true, false},         {"/a/b.ASX", true, false},
        {"/a/song.mp3", false, true},      {"/a/song.FLAC", false, true},
        {"/a/song.opus", false, true},     {"/a/song.Oga", false, true},
        {"/a/song.m4a", false, true},      {"/a/song.aac", false, true},
        {"/a/song.ape", false, true},      {"/a/song.wma", false, true},
        {"/a/song.mp3.txt", false, false}, {"/a/m3u", false, false},
        {"/a.m3u/song", false, false},     {"/a/song.mp4", false, false},
        {"/a/.mp3", false, true},          {"", false, false},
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
        std::optional<std::string> playlist;
        Paths music, extraPlaylists, others;
        bool takenWhole;
    };
    const Case cases[] = {
        {"one playlist", {"/m/a.m3u"}, "/m/a.m3u", {}, {}, {}, true},
        {"music before and after the playlist",
         {"/m/1.mp3", "/m/a.M3U", "/m/2.flac", "/m/3.ogg"},
         "/m/a.M3U",
         {"/m/1.mp3", "/m/2.flac", "/m/3.ogg"},
         {},
         {},
         true},
        {"music files only",
         {"/m/2.opus", "/m/1.wav"},
         {},
         {"/m/2.opus", "/m/1.wav"},
         {},
         {},
         true},
        {"a second and third playlist",
         {"/m/a.m3u", "/m/b.pls", "/m/1.mp3", "/m/c.xspf"},
         "/m/a.m3u",
         {"/m/1.mp3"},
         {"/m/b.pls", "/m/c.xspf"},
         {},
         false},
        {"neither kind",
         {"/m/notes.txt", "/m/1.mp3", "/m/folder"},
         {},
         {"/m/1.mp3"},
         {},
         {"/m/notes.txt", "/m/folder"},
         false},
        {"nothing", {}, {}, {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
