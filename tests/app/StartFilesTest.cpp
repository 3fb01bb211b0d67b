#include "app/StartFiles.h"

#include <filesystem>
#include <sstream>

#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

using Table = std::vector<std::vector<std::string>>;

// The command line's files, opened in the real window as the program does at start.
class StartFilesTest : public WindowFixture {
  protected:
    StartFilesTest() {
        // The sizes are chosen for the size column: 1048576 bytes show as "1", and 131072 bytes,
        // 0.125 of that, show as "0.12".
        one = temp.write("music/one.mp3", std::string(1048576, 'a'));
        flac = temp.write("music/Осень.flac", std::string(131072, 'b'));
        playlist = temp.write("music/Дорога.m3u", "#EXTM3U\r\n#EXTINF:1,x\r\none.mp3\r\n");
        second = temp.write("music/second.pls", "[playlist]\n");
    }

    std::string Start(const std::vector<std::string>& files) {
        std::ostringstream errors;
        OpenStartFiles(form, files, errors);
        return errors.str();
    }

    std::string one, flac, playlist, second;
};

TEST_F(StartFilesTest, ThePlaylistIsOpenedFirstAndTheMusicFilesAddedInTheirOrder) {
    // The playlist already lists one.mp3, so naming it again gives a second row instead of being
    // dropped. The total is 1 + 0.125 + 1 = 2.125, shown as 2.12.
    EXPECT_EQ(Start({flac, playlist, one}), "");
    EXPECT_EQ(Label("Label1"), playlist);
    EXPECT_EQ(Rows(),
              (Table{{"1", "one.mp3", "1"}, {"2", "Осень.flac", "0.12"}, {"3", "one.mp3", "1"}}));
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: 2.12 МБайт");
    EXPECT_TRUE(Button("Button3").isEnabled());
    EXPECT_TRUE(Button("Button4").isEnabled());
}

TEST_F(StartFilesTest, AMissingPlaylistReadsAsAFailedOpen) {
    const std::string gone = temp.at("music/gone.m3u");
    EXPECT_EQ(Start({gone}), "");
    EXPECT_EQ(Label("Label1"), "Ошибка. Плейлист не найден. Попробуйте еще раз.");
    EXPECT_EQ(form.State().PlaylistFile, gone);
    EXPECT_EQ(Rows(), (Table{{"", "", ""}}));
}

TEST_F(StartFilesTest, APlaylistThatNeverEndsIsRefusedAndTheMusicFilesStillAdded) {
    const std::string endless = temp.at("music/endless.m3u");
    std::filesystem::create_symlink("/proc/self/pagemap", endless);
    EXPECT_EQ(Start({endless, one}), "");
    EXPECT_EQ(Label("Label1"), "Файл слишком велик для плейлиста: " + endless);
    EXPECT_EQ(Rows(), (Table{{"1", "one.mp3", "1"}}));
}

TEST_F(StartFilesTest, WhatIsLeftOutIsSaidOnStandardError) {
    const std::string gone = temp.at("music/gone.ogg");
    const std::string notes = temp.write("music/notes.txt", "x");
    // The messages don't follow the order of the arguments: the missing file is given before the
    // second playlist and the text file, yet is reported last.
    EXPECT_EQ(Start({playlist, gone, second, notes, flac}),
              "trekvoz: открывается только первый плейлист; пропущен: " + second +
                  "\ntrekvoz: не плейлист и не музыкальный файл; пропущен: " + notes +
                  "\ntrekvoz: файл не найден; пропущен: " + gone + "\n");
    EXPECT_EQ(Label("Label1"), playlist);
    EXPECT_EQ(Rows(), (Table{{"1", "one.mp3", "1"}, {"2", "Осень.flac", "0.12"}}));
}

}  // namespace
}  // namespace trekvoz::testing
