#include <filesystem>

#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

using Folders = std::vector<std::string>;

// The fixture's user has a home folder in the temporary folder, a music folder and a card
// folder that the tests make when they need them.
class StartFoldersTest : public WindowFixture {
  protected:
    StartFoldersTest() { temp.mkdir("home"); }

    void OpenPlaylist(const std::optional<std::string>& path) {
        dialogs.AnswerOpenFile(path);
        Click("Button1");
    }
    void AddFile(const std::string& path) {
        dialogs.AnswerOpenFile(path);
        Click("Button4");
    }
    void ChooseFolder(const std::string& path) {
        dialogs.AnswerSelectDirectory(path);
        Click("Button5");
    }
};

TEST_F(StartFoldersTest, DialogsStartInTheMusicOrCardFolderElseHome) {
    const std::string home = temp.at("home");
    OpenPlaylist(std::nullopt);
    ChooseFolder(temp.mkdir("elsewhere"));
    EXPECT_EQ(dialogs.openFileStarts(), (Folders{home}));
    EXPECT_EQ(dialogs.directoryStarts(), (Folders{home}));

    const std::string music = temp.mkdir("home/Music");
    const std::filesystem::path card = temp.mkdir("media/user");
    std::filesystem::remove(temp.at("elsewhere"));  // the remembered folder is gone
    OpenPlaylist(std::nullopt);
    ChooseFolder(temp.at("elsewhere"));
    EXPECT_EQ(dialogs.openFileStarts().back(), music);
    EXPECT_EQ(dialogs.directoryStarts().back(), card);
    EXPECT_EQ(Label("Label3"), "Директория не найдена. Попробуйте выбрать другую.");
}

TEST_F(StartFoldersTest, EachDialogStartsWhereTheUserLastWas) {
    const std::string playlist = temp.write("home/Дорога/Дорога.m3u", "#EXTM3U\r\n");
    const std::string single = temp.write("home/Синглы/Осень.flac", "x");
    const std::string card = temp.mkdir("media/user/SD-карта");
    OpenPlaylist(playlist);
    AddFile(single);
    ChooseFolder(card);

    OpenPlaylist(temp.at("home/Синглы/gone.m3u"));  // not there: not remembered
    AddFile(single);
    ChooseFolder(temp.at("home/gone"));  // not there: not remembered
    ChooseFolder(card);
    EXPECT_EQ(dialogs.openFileStarts(), (Folders{temp.at("home"), temp.at("home"),
                                                 temp.at("home/Дорога"), temp.at("home/Синглы")}));
    EXPECT_EQ(dialogs.directoryStarts(), (Folders{temp.at("media/user"), card, card}));
    EXPECT_EQ(folders.StartFolder(platform::StartOf::OpenPlaylist), temp.at("home/Дорога"));
}

// Files handed over from outside (a drop, the command line) are remembered as chosen ones are:
// the add dialog starts in the folder of the last of them.
TEST_F(StartFoldersTest, FilesFromOutsideAreRememberedLikeChosenOnes) {
    FileSelection files;
    files.playlist = temp.write("home/Дорога/Дорога.m3u", "#EXTM3U\r\n");
    files.musicFiles = {temp.write("home/Синглы/Осень.flac", "x"),
                        temp.write("home/Альбом/one.mp3", "x"),
                        temp.write("home/Альбом/two.mp3", "x")};
    form.OpenFiles(files);
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(folders.StartFolder(platform::StartOf::OpenPlaylist), temp.at("home/Дорога"));
    EXPECT_EQ(folders.StartFolder(platform::StartOf::AddMusicFile), temp.at("home/Альбом"));
}

}  // namespace
}  // namespace trekvoz::testing
