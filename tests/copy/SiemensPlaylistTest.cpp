#include "copy/SiemensPlaylist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "copy/Naming.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"

namespace trekvoz {
namespace {

using testing::ScriptedDialogs;
using testing::TempDir;
using Message = ScriptedDialogs::Message;
using Kind = ScriptedDialogs::MessageKind;

class SiemensPlaylistTest : public ::testing::Test {
  protected:
    // Found entries are named by their path; the files need not exist for the playlist.
    void Found(const std::string& path) { AddTrackFile(tracks, path, 0, '.'); }

    bool Write(const std::string& playlist, NamingOptions naming, bool onlyMp3 = false) {
        const std::string base = PlaylistBaseName(playlist, naming.translit);
        return WriteSiemensPlaylist(tracks, onlyMp3, folder, base, NamePrefix(base), naming,
                                    dialogs);
    }

    TempDir dir;
    const std::string folder = dir.mkdir("card") + "/";
    TrackList tracks;
    ScriptedDialogs dialogs;
};

TEST_F(SiemensPlaylistTest, TranslitAndPrefixGiveLatinFileAndLine) {
    Found("/music/Летний дождь.mp3");
    ASSERT_TRUE(Write("/music/Дорога.m3u", {.translit = true, .prefixed = true}));
    EXPECT_EQ(TempDir::read(folder + "Doroga.mpl"), "Doroga_Letniy_dozhd'.mp3\r\n");
}

TEST_F(SiemensPlaylistTest, WithoutTranslitTheLineIsInWindows1251) {
    Found("/music/Летний дождь.mp3");
    ASSERT_TRUE(Write("/music/Дорога.m3u", {.translit = false, .prefixed = true}));
    // "Дорога_Летний дождь.mp3" in Windows-1251.
    EXPECT_EQ(TempDir::read(folder + "Дорога.mpl"),
              "\xC4\xEE\xF0\xEE\xE3\xE0_\xCB\xE5\xF2\xED\xE8\xE9 \xE4\xEE\xE6\xE4\xFC.mp3\r\n");
}

TEST_F(SiemensPlaylistTest, ListsFoundEntriesThatPassTheFilter) {
    Found("/a/One.mp3");
    AddMissingEntry(tracks, "/gone/Two.mp3");
    Found("/b/Three.MP3");
    Found("/b/Four.wav");
    Found("/b/Café.mp3");  // é is not in Windows-1251
    ASSERT_TRUE(Write("/m/Mix.m3u", {}, /*onlyMp3=*/true));
    EXPECT_EQ(TempDir::read(folder + "Mix.mpl"), "One.mp3\r\nThree.MP3\r\nCaf?.mp3\r\n");
    ASSERT_TRUE(Write("/m/Mix.m3u", {}, /*onlyMp3=*/false));
    EXPECT_EQ(TempDir::read(folder + "Mix.mpl"),
              "One.mp3\r\nThree.MP3\r\nFour.wav\r\nCaf?.mp3\r\n");
}

TEST_F(SiemensPlaylistTest, NoListedEntryGivesAnEmptyFileReplacingTheOldOne) {
    dir.write("card/Mix.mpl", "old line\r\nold line\r\n");
    AddMissingEntry(tracks, "/gone/Two.mp3");
    ASSERT_TRUE(Write("/m/Mix.m3u", {}));
    EXPECT_EQ(TempDir::read(folder + "Mix.mpl"), "");
}

TEST_F(SiemensPlaylistTest, FailuresShowTheMessageAndLeaveNothing) {
    Found("/a/One.mp3");
    const std::string readOnly = dir.write("card/Locked.mpl", "kept");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    struct Case {
        const char* name;
        std::string folder;
        std::string playlist;
    };
    const std::string longName(260, 'x');
    const Case cases[] = {
        {"folder missing", dir.at("missing") + "/", "/m/Mix.m3u"},
        {"read-only playlist there", folder, "/m/Locked.m3u"},
        {"name over the platform's limit", folder, "/m/" + longName + ".m3u"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = PlaylistBaseName(c.playlist, false);
        EXPECT_FALSE(
            WriteSiemensPlaylist(tracks, false, c.folder, base, NamePrefix(base), {}, dialogs));
        EXPECT_EQ(dialogs.TakeMessages(),
                  (std::vector<Message>{
                      {Kind::Box, "Ошибка. Неудаётся создать файл " + c.folder + base + ".mpl."}}));
    }
    EXPECT_EQ(TempDir::read(readOnly), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(SiemensPlaylistTest, FullMediumIsAFailureNotATruncatedFile) {
    const testing::TmpfsMount mount(folder, "16k");
    if (!mount.mounted()) GTEST_SKIP() << mount.error();
    for (int i = 0; i < 2000; ++i)
        Found("/a/A rather long name of a track " + std::to_string(i) + ".mp3");
    EXPECT_FALSE(Write("/m/Mix.m3u", {}));
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<Message>{
                  {Kind::Box, "Ошибка. Неудаётся создать файл " + folder + "Mix.mpl."}}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 0);
}

}  // namespace
}  // namespace trekvoz
