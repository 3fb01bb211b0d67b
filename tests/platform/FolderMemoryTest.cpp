#include "platform/system/FolderMemory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

namespace trekvoz::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A user's folders in a temporary folder; none of them exists until a test makes it.
class FolderMemoryTest : public ::testing::Test {
  protected:
    // The paths are only put together here. They depend on temp, which is declared before them and
    // so is built first.
    FolderMemoryTest()
        : settings(temp.at("config/trekvoz/trekvoz.conf")),
          fallbacks{{temp.at("run/media/anna"), temp.at("media/anna")},
                    temp.at("home/Музыка"),
                    temp.at("home")} {
        // Home is the last fallback, so it has to exist even in tests that make no other folder.
        temp.mkdir("home");
    }

    // Gives a new object each time, so whatever two calls share has gone through the settings
    // file.
    FolderMemory Memory() const { return FolderMemory(settings, fallbacks); }

    // The start folder of each dialog: open, add, destination.
    static std::vector<std::string> Starts(const FolderMemory& memory) {
        return {memory.StartFolder(StartOf::OpenPlaylist),
                memory.StartFolder(StartOf::AddMusicFile),
                memory.StartFolder(StartOf::ChooseDestination)};
    }

    TempDir temp;
    std::string settings;
    FolderFallbacks fallbacks;
};

TEST_F(FolderMemoryTest, BeforeAnythingIsRememberedStartsInTheCardOrMusicFolderElseHome) {
    const std::string home = temp.at("home");
    EXPECT_EQ(Starts(Memory()), (std::vector<std::string>{home, home, home}));

    const std::string media = temp.mkdir("media/anna");
    const std::string music = temp.mkdir("home/Музыка");
    // The playlist and music dialogs go to the music folder, the destination dialog to the folder
    // where cards are mounted.
    EXPECT_EQ(Starts(Memory()), (std::vector<std::string>{music, music, media}));

    const std::string runMedia = temp.mkdir("run/media/anna");
    // Both media folders exist now, and the one listed first in the fallbacks wins.
    EXPECT_EQ(Memory().StartFolder(StartOf::ChooseDestination), runMedia);
    EXPECT_FALSE(fs::exists(settings));  // reading writes nothing
}

TEST_F(FolderMemoryTest, EachDialogStartsWhereItWasLastTimeAlsoAfterARestart) {
    const std::string road = temp.mkdir("home/Музыка/Дорога");
    const std::string singles = temp.mkdir("home/Синглы");
    const std::string card = temp.mkdir("media/anna/SD-карта");
    {
        FolderMemory memory = Memory();
        memory.RememberPlaylist(road + "/Дорога.m3u");
        memory.RememberAddedFile(singles + "/Осень.flac");
        memory.RememberDestination(card);
        EXPECT_EQ(Starts(memory), (std::vector<std::string>{road, singles, card}));
    }
    // The block above has destroyed the first object, so these answers can only come from the
    // file.
    EXPECT_EQ(Starts(Memory()), (std::vector<std::string>{road, singles, card}));
}

// Each option keeps its own state, its fallback until the user changes it.
TEST_F(FolderMemoryTest, AnOptionIsItsFallbackUntilTheUserChangesItAndKeptApart) {
    EXPECT_TRUE(Memory().Option("CheckOnCard", true));
    EXPECT_FALSE(Memory().Option("ConvertToMp3", false));
    EXPECT_FALSE(fs::exists(settings));  // reading writes nothing
    Memory().RememberOption("CheckOnCard", false);
    Memory().RememberOption("Translit", false);
    EXPECT_FALSE(Memory().Option("CheckOnCard", true));
    EXPECT_FALSE(Memory().Option("Translit", true));
    EXPECT_FALSE(Memory().Option("ConvertToMp3", false)) << "kept apart from the others";
    EXPECT_TRUE(Memory().Option("WriteMpl", true));
    Memory().RememberOption("CheckOnCard", true);
    EXPECT_TRUE(Memory().Option("CheckOnCard", false));
    EXPECT_TRUE(FolderMemory({}, fallbacks).Option("CheckOnCard", true));  // keeping nothing
    EXPECT_FALSE(FolderMemory({}, fallbacks).Option("Translit", false));
}

TEST_F(FolderMemoryTest, TheQualityIs192UntilTheUserChanges) {
    constexpr int offered[] = {128, 160, 192, 256, 320};
    EXPECT_EQ(Memory().Mp3Quality(offered, 192), 192);
    Memory().RememberMp3Quality(320);
    EXPECT_EQ(Memory().Mp3Quality(offered, 192), 320);
    // A quality the program doesn't offer, or no number at all, falls back.
    for (const char* kept : {"64", "много", ""}) {
        SCOPED_TRACE(kept);
        temp.write("config/trekvoz/trekvoz.conf",
                   std::string("[Options]\nMp3Quality=") + kept + "\n");
        EXPECT_EQ(Memory().Mp3Quality(offered, 192), 192);
    }
}

// A group is a section of the file of its own: its texts come back as they were kept, apart
// from the options and from another group's.
TEST_F(FolderMemoryTest, AGroupsTextsComeBackInASectionOfTheirOwn) {
    EXPECT_EQ(Memory().Texts("player"), KeptTexts());
    const KeptTexts player = {
        {"Covers", "shrink"}, {"PathStyle", "от корня, через \\"}, {"Set", ""}, {"Comma", "a, b"}};
    Memory().RememberTexts("player", player);
    Memory().RememberTexts("other", {{"Covers", "remove"}});
    Memory().RememberOption("Covers", true);
    EXPECT_EQ(Memory().Texts("player"), player);
    EXPECT_EQ(Memory().Texts("other"), (KeptTexts{{"Covers", "remove"}}));
    EXPECT_TRUE(Memory().Option("Covers", false));
    const std::string file = TempDir::read(settings);
    EXPECT_LT(file.find("[player]\n"), file.find("\nCovers=shrink\n")) << file;

    // What is kept again replaces what it names, and leaves the rest.
    Memory().RememberTexts("player", {{"Covers", "remove"}});
    KeptTexts changed = player;
    changed["Covers"] = "remove";
    EXPECT_EQ(Memory().Texts("player"), changed);
    EXPECT_EQ(FolderMemory({}, fallbacks).Texts("player"), KeptTexts());  // keeping nothing
}

// Bytes of any value, a NUL and bytes that are no UTF-8 among them, come back as they went.
TEST_F(FolderMemoryTest, TheWindowsGeometryComesBackByteForByte) {
    EXPECT_EQ(Memory().WindowGeometry(), "");
    constexpr char kBytes[] = "\x01\xd9\xd0\xcb\x00\x03\xff\x80[Window]=\n";
    const std::string geometry(kBytes, sizeof kBytes - 1);
    Memory().RememberWindowGeometry(geometry);
    Memory().RememberOption("OnlyMp3", false);
    EXPECT_EQ(Memory().WindowGeometry(), geometry);
    EXPECT_EQ(FolderMemory({}, fallbacks).WindowGeometry(), "");
}

TEST_F(FolderMemoryTest, ARememberedFolderThatIsGoneFallsBack) {
    const std::string card = temp.mkdir("media/anna/CARD");
    const std::string road = temp.mkdir("home/Дорога");
    FolderMemory memory = Memory();
    memory.RememberDestination(card);
    memory.RememberPlaylist(road + "/Дорога.m3u");
    fs::remove(card);
    fs::remove(road);
    // The same object answers, so a folder's existence is checked when the dialog asks and not
    // when it was remembered. The card's parent is still there and is used in its place.
    EXPECT_EQ(memory.StartFolder(StartOf::ChooseDestination), temp.at("media/anna"));
    EXPECT_EQ(memory.StartFolder(StartOf::OpenPlaylist), temp.at("home"));
}

TEST_F(FolderMemoryTest, TheUsersSettingsLiveInTheXdgConfigFolder) {
    const std::string music = temp.mkdir("home/Music");
    // Set before OfThisUser is called, which takes the user's folders from these variables.
    const testing::ScopedEnvironment environment(
        {{"XDG_CONFIG_HOME", temp.at("xdg")}, {"HOME", temp.at("home")}});
    FolderMemory memory = FolderMemory::OfThisUser();
    EXPECT_EQ(memory.settingsFile(), temp.at("xdg/trekvoz/trekvoz.conf"));
    EXPECT_EQ(Starts(memory)[0], music);  // the XDG default music folder of $HOME

    fs::remove(music);
    EXPECT_EQ(Starts(memory)[0], temp.at("home"));

    memory.RememberDestination(temp.at("home"));
    // Remembering also creates the missing folders above the settings file. The check after it
    // shows that nothing went to the usual place under home.
    EXPECT_TRUE(fs::is_regular_file(temp.at("xdg/trekvoz/trekvoz.conf")));
    EXPECT_FALSE(fs::exists(temp.at("home/.config")));
}

TEST_F(FolderMemoryTest, WithoutXdgConfigHomeTheSettingsAreUnderHome) {
    // Here XDG_CONFIG_HOME has no value, so the default of the XDG standard applies: .config under
    // HOME.
    const testing::ScopedEnvironment environment(
        {{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", temp.at("home")}});
    EXPECT_EQ(FolderMemory::OfThisUser().settingsFile(),
              temp.at("home/.config/trekvoz/trekvoz.conf"));
}

TEST_F(FolderMemoryTest, ACorruptSettingsFileGivesTheFallbacksAndIsWrittenAnew) {
    // The length is passed because the text contains NUL bytes, where a conversion from a plain
    // literal would stop.
    temp.write("config/trekvoz/trekvoz.conf",
               std::string("\xff\xfe\0 [Folders\nLastPlaylist=@Variant(\0\0\0\x7f)\n=\n"
                           "[Folders]\nLastAddedFile=relative/folder\nLastDestination=@ByteArray(",
                           96));
    const std::string home = temp.at("home");
    FolderMemory memory = Memory();
    EXPECT_EQ(Starts(memory), (std::vector<std::string>{home, home, home}));

    const std::string card = temp.mkdir("media/anna/CARD");
    memory.RememberDestination(card);
    // A new object finds the card, so the corrupt file has been replaced by one that can be read.
    EXPECT_EQ(Memory().StartFolder(StartOf::ChooseDestination), card);
}

// QSettings opens the file and the lock file beside it itself, and on a pipe would wait for
// a writer for good.
TEST_F(FolderMemoryTest, WhatIsNoRegularFileWhereTheSettingsFileShouldBeIsSetAsideUntouched) {
    const std::string card = temp.mkdir("media/anna/CARD");
    temp.mkdir("config/trekvoz");
    const std::string fifo = temp.at("config/trekvoz/fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string lock = settings + ".lock";
    struct Case {
        const char* name;
        std::string path;
        std::function<void()> make;
        fs::file_type type;
    };
    const Case cases[] = {
        {"a folder", settings, [&] { fs::create_directory(settings); }, fs::file_type::directory},
        {"a pipe", settings, [&] { ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0); },
         fs::file_type::fifo},
        {"a link to a pipe", settings, [&] { fs::create_symlink(fifo, settings); },
         fs::file_type::symlink},
        {"a pipe as its lock", lock, [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); },
         fs::file_type::fifo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool atStart : {true, false}) {
            SCOPED_TRACE(atStart ? "there at the start" : "put there after the start");
            if (atStart) c.make();
            FolderMemory memory = Memory();
            EXPECT_EQ(memory.setAside(), atStart ? c.path : "");
            if (!atStart) c.make();
            memory.RememberDestination(card);
            memory.RememberOption("ConvertToMp3", true);
            EXPECT_EQ(memory.StartFolder(StartOf::ChooseDestination), temp.at("media/anna"));
            EXPECT_FALSE(memory.Option("ConvertToMp3", false));
            EXPECT_EQ(fs::symlink_status(c.path).type(), c.type);
            EXPECT_FALSE(fs::exists(c.path == lock ? settings : lock));
            fs::remove(c.path);
        }
    }
    EXPECT_EQ(Memory().setAside(), "");  // nothing there: the file is made when needed
}

// Root reads and writes files whatever their mode, so these run as an unprivileged user.
TEST_F(FolderMemoryTest, AnUnreadableOrReadOnlySettingsFileIsLeftAsItIs) {
    const std::string road = temp.mkdir("home/Дорога");
    const std::string card = temp.mkdir("media/anna/CARD");
    const std::string text = "[Folders]\nLastPlaylist=" + road + "\n";
    struct Case {
        const char* name;
        fs::perms mode;
        std::string openStart;  // what the open dialog starts in
    };
    const Case cases[] = {
        {"unreadable", fs::perms::none, temp.at("home")},
        {"read-only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, road},
    };
    // The child process runs as another user, so it needs leave to pass through the temporary
    // folder.
    fs::permissions(temp.path(), fs::perms::all);
    temp.mkdir("config/trekvoz");
    // The folder is writable for the child, so it could replace the file by renaming another over
    // it. Only the file's own mode tells it to leave the settings alone.
    fs::permissions(temp.at("config/trekvoz"), fs::perms::all);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        temp.write("config/trekvoz/trekvoz.conf", text);
        fs::permissions(settings, c.mode);
        // 0: as expected; 1: the open dialog starts elsewhere.
        const std::optional<int> result = testing::RunUnprivileged([&] {
            FolderMemory memory = Memory();
            if (memory.StartFolder(StartOf::OpenPlaylist) != c.openStart) return 1;
            // Both values differ from what the file holds, so a write that got through would
            // change the text compared below.
            memory.RememberDestination(card);
            memory.RememberPlaylist(card + "/x.m3u");
            return 0;
        });
        if (!result) GTEST_SKIP() << "cannot run a child process as user 65534";
        // The outcome comes back as the child's return value, since a failed expectation inside
        // the child wouldn't reach this process.
        EXPECT_EQ(*result, 0);
        // Gives back read permission, which the unreadable case had taken away, before the text is
        // compared.
        fs::permissions(settings, fs::perms::owner_read);
        EXPECT_EQ(TempDir::read(settings), text);  // so the next start is the same
    }
}

}  // namespace
}  // namespace trekvoz::platform
