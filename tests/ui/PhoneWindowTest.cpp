// The copy run through the real window onto a phone reached through the desktop's MTP mount:
// the fault file system in its phone mode, mounted as gvfs mounts, so that the mount table
// tells the program what it writes to.
#include <QPlainTextEdit>
#include <algorithm>
#include <cerrno>
#include <optional>

#include "tests/support/FaultFileSystem.h"
#include "tests/support/StandInPhone.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

using Lines = std::vector<std::string>;
using Kind = ScriptedDialogs::MessageKind;

constexpr std::size_t kSongBytes = 64 * 1024;
const Lines kSongs = {"one", "two", "three", "four", "five"};

// What the phone's folder or a card holds after a run that completed: with the options as
// they start, Doroga.mpl and Doroga_one.mp3 … Doroga_five.mp3, and the record's `records`.
Lines AllOnThePhone(const Lines& records) {
    Lines names = records;
    names.push_back("Doroga.mpl");
    for (const std::string& song : kSongs) names.push_back("Doroga_" + song + ".mp3");
    std::sort(names.begin(), names.end());
    return names;
}

// Дорога.m3u lists five songs of 64 KiB; the phone's folder "Music" is the destination.
class PhoneWindowTest : public WindowFixture {
  protected:
    PhoneWindowTest() {
        std::string playlist = "#EXTM3U\r\n";
        for (std::size_t i = 0; i < kSongs.size(); ++i) {
            sources.push_back(temp.write("music/" + kSongs[i] + ".mp3",
                                         std::string(kSongBytes, static_cast<char>('a' + i))));
            playlist += "#EXTINF:1," + kSongs[i] + "\r\n" + kSongs[i] + ".mp3\r\n";
            mplBytes += ("Doroga_" + kSongs[i] + ".mp3\r\n").size();
        }
        temp.write("music/Дорога.m3u", playlist);
    }

    void OpenAndChoose(const std::string& folder) {
        dialogs.AnswerOpenFile(temp.at("music/Дорога.m3u"));
        Click("Button1");
        dialogs.AnswerSelectDirectory(folder);
        Click("Button5");
    }

    // Whether a label of the window shows `text` in its caption.
    bool ShowsText(const std::string& text) {
        for (const platform::ElidedLabel* label : form.findChildren<platform::ElidedLabel*>())
            if (label->Caption().toStdString().find(text) != std::string::npos) return true;
        return false;
    }

    std::string Report() { return Find<QPlainTextEdit>("Report").toPlainText().toStdString(); }

    // Every song whole in `folder` (as the data behind the mount holds it), the .mpl, and the
    // record in `records`.
    void ExpectAllIn(const std::string& folder, const Lines& records = {".trekvoz.json"}) {
        EXPECT_EQ(TempDir::Names(folder), AllOnThePhone(records));
        for (std::size_t i = 0; i < kSongs.size(); ++i)
            EXPECT_TRUE(TempDir::read(folder + "/Doroga_" + kSongs[i] + ".mp3") ==
                        TempDir::read(sources[i]))
                << kSongs[i];
        std::string mpl;
        for (const std::string& song : kSongs) mpl += "Doroga_" + song + ".mp3\r\n";
        EXPECT_EQ(TempDir::read(folder + "/Doroga.mpl"), mpl);
    }

    std::vector<std::string> sources;
    std::size_t mplBytes = 0;
    StandInPhone phone{temp, "Music"};  // after the folders, so it goes first
};

TEST_F(PhoneWindowTest, EverySongArrivesWholeUnderItsOwnNameAndNoTemporaryNameIsMade) {
    if (!phone.mounted()) GTEST_SKIP() << phone.error();
    OpenAndChoose(phone.folder());
    ASSERT_TRUE(Button("Button6").isEnabled());
    EXPECT_TRUE(Label("Label4").ends_with(" МБайт.")) << Label("Label4");

    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    ExpectAllIn(phone.data());
    EXPECT_FALSE(phone.LoggedNameStartingWith(".trekvoz-"))
        << TempDir::read(temp.at("phone.names"));
    EXPECT_EQ(Report().rfind("Телефон (MTP)\nСкопировано файлов: 5 (", 0), 0u) << Report();
    EXPECT_TRUE(Report().ends_with("\nВсе файлы записаны на карту — её можно извлечь."))
        << Report();
}

TEST_F(PhoneWindowTest, TheFreeSpaceOfAPhoneThatGivesNoSizeIsUnknownAndTheCopyOffered) {
    if (!phone.mounted()) GTEST_SKIP() << phone.error();
    struct Case {
        const char* name;
        bool noSize;
        int statfsErrno;
        std::optional<std::string> label;  // nothing: a figure in megabytes
        bool offered;
    };
    const Case cases[] = {
        {.name = "a phone that gives its size",
         .noSize = false,
         .statfsErrno = 0,
         .label = std::nullopt,
         .offered = true},
        {.name = "a phone that gives none",
         .noSize = true,
         .statfsErrno = 0,
         .label = "Свободно на диске: неизвестно",
         .offered = true},
        {.name = "a phone whose statfs fails",
         .noSize = false,
         .statfsErrno = EIO,
         .label = "Свободно на диске: 0 МБайт.",
         .offered = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Faults faults;
        faults.noSize = c.noSize;
        faults.statfsErrno = c.statfsErrno;
        phone.Set(faults);
        OpenAndChoose(phone.folder());
        if (c.label) {
            EXPECT_EQ(Label("Label4"), *c.label);
        } else {
            EXPECT_TRUE(Label("Label4").starts_with("Свободно на диске: ") &&
                        Label("Label4").ends_with(" МБайт.") &&
                        Label("Label4") != "Свободно на диске: 0 МБайт.")
                << Label("Label4");
        }
        EXPECT_EQ(Button("Button6").isEnabled(), c.offered);
    }
}

TEST_F(PhoneWindowTest, APhoneThatFillsStopsTheRunAsAFullCardDoes) {
    if (!phone.mounted()) GTEST_SKIP() << phone.error();
    Faults faults;
    faults.noSize = true;
    faults.writeErrno = EIO;  // gvfs says every device error so
    faults.writeAfter = mplBytes + 2 * kSongBytes + 1000;
    phone.Set(faults);
    OpenAndChoose(phone.folder());
    ASSERT_TRUE(Button("Button6").isEnabled());

    PressCopy();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{
                  {Kind::Box, "Произошла ошибка при копировании файла " + sources[2] +
                                  ": нет места на карте. Плейлист Doroga.mpl не обновлён"}}));
    // The songs before it whole, nothing of the third; the playlist and the record could not
    // be written again on the full phone.
    EXPECT_EQ(TempDir::Names(phone.data()), (Lines{"Doroga_one.mp3", "Doroga_two.mp3"}));
    EXPECT_NE(Report().find("\nНе удалось записать список файлов на карте: нет места на карте."),
              std::string::npos)
        << Report();
    EXPECT_EQ(Report().rfind(
                  "Телефон (MTP)\nПрервано на файле " + sources[2] + ": нет места на карте\n", 0),
              0u)
        << Report();
    EXPECT_EQ(form.State().tracks().Count(), static_cast<std::int32_t>(kSongs.size()));
}

TEST_F(PhoneWindowTest, APhoneThatTakesNoFileStopsWithOneMessageThatSaysWhatToDo) {
    if (!phone.mounted()) GTEST_SKIP() << phone.error();
    const std::string advice =
        "устройство не даёт записывать файлы по этому пути. Скопируйте файлы файловым менеджером "
        "(он передаёт файл целиком, и такие телефоны его принимают), на карту памяти телефона "
        "через кардридер или средствами передачи файлов самого телефона";
    Faults faults;
    faults.refuseWrites = true;
    phone.Set(faults);
    OpenAndChoose(phone.folder());

    PressCopy();  // the .mpl first
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{
                  {Kind::Box, "Ошибка. Неудаётся создать файл " + phone.folder() +
                                  "/Doroga.mpl: " + advice + "."}}));
    EXPECT_EQ(Report().rfind("Телефон (MTP)\nОшибка. Неудаётся создать файл ", 0), 0u) << Report();
    Toggle("CheckBox1");  // without it, the first song
    PressCopy();
    EXPECT_EQ(
        dialogs.TakeMessages(),
        (std::vector<ScriptedDialogs::Message>{
            {Kind::Box, "Произошла ошибка при копировании файла " + sources[0] + ": " + advice}}));
    EXPECT_TRUE(TempDir::Names(phone.data()).empty());
    EXPECT_EQ(form.State().tracks().Count(), static_cast<std::int32_t>(kSongs.size()));
}

TEST_F(PhoneWindowTest, APhonePulledMidFileStopsOnceAndTheNextRunReplacesTheCutFile) {
    if (!phone.mounted()) GTEST_SKIP() << phone.error();
    Faults faults;
    faults.pullAfter = mplBytes + 2 * kSongBytes + kSongBytes / 2;
    phone.Set(faults);
    OpenAndChoose(phone.folder());

    PressCopy();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{
                  {Kind::Box, "Произошла ошибка при копировании файла " + sources[2] +
                                  ": карта извлечена или недоступна. Плейлист Doroga.mpl не "
                                  "обновлён"}}));
    EXPECT_EQ(Report().rfind("Телефон (MTP)\n", 0), 0u) << Report();
    EXPECT_EQ(Report().find("можно извлечь"), std::string::npos) << Report();
    // Half of the third song is on the phone under its name: the pull left no way to delete it.
    EXPECT_EQ(TempDir::read(phone.data() + "/Doroga_three.mp3").size(), kSongBytes / 2);

    // Put back: the window sees it, the cut file is replaced, and everything is there.
    phone.Remount();
    ASSERT_TRUE(phone.mounted()) << phone.error();
    ASSERT_TRUE(LookedAgainUntil([this] { return Button("Button6").isEnabled(); }));
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    ExpectAllIn(phone.data());
    EXPECT_FALSE(phone.LoggedNameStartingWith(".trekvoz-"));
}

TEST_F(PhoneWindowTest, AStopLeavesNothingOfTheSongInHandAndThePlaylistInLine) {
    if (!phone.mounted()) GTEST_SKIP() << phone.error();
    Faults faults;
    faults.writeRate = kSongBytes;  // a second a song
    phone.Set(faults);
    OpenAndChoose(phone.folder());
    Toggle("CheckBox2");  // into a sub-folder

    Click("Button6");
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return Label("Label6") == "Копируется файл: " + sources[2]; }, 10000));
    QTest::qWait(200);  // into the song
    Click("StopButton");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form.CopyRunning(); }, 10000));
    WaitForPlans();

    EXPECT_TRUE(dialogs.TakeMessages().empty());
    const std::string folder = phone.data() + "/Doroga";
    EXPECT_EQ(TempDir::Names(folder),
              (Lines{".trekvoz.json", "Doroga.mpl", "Doroga_one.mp3", "Doroga_two.mp3"}));
    EXPECT_EQ(TempDir::read(folder + "/Doroga.mpl"), "Doroga_one.mp3\r\nDoroga_two.mp3\r\n");
    EXPECT_FALSE(phone.LoggedNameStartingWith(".trekvoz-"));
    EXPECT_EQ(Report().rfind("Телефон (MTP)\nОстановлено\nСкопировано файлов: 2 (", 0), 0u)
        << Report();

    // The next press goes on where the stop came: the two songs there are the record's.
    phone.Set(Faults());
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    ExpectAllIn(folder, {".trekvoz.1.json", ".trekvoz.json"});
    EXPECT_NE(Report().find(")\nПропущено файлов: 2 — уже на карте\n"), std::string::npos)
        << Report();
    EXPECT_EQ(Report().rfind("Телефон (MTP)\nСкопировано файлов: 3 (", 0), 0u) << Report();
}

TEST_F(PhoneWindowTest, ASecondRunCopiesNoSongAgain) {
    if (!phone.mounted()) GTEST_SKIP() << phone.error();
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        OpenAndChoose(phone.folder());
        PressCopy();
        EXPECT_TRUE(dialogs.TakeMessages().empty());
    }
    ExpectAllIn(phone.data());
    EXPECT_EQ(Report().rfind("Телефон (MTP)\nСкопировано файлов: 0\nПропущено файлов: 5 — уже на "
                             "карте\n",
                             0),
              0u)
        << Report();
    // Each song was uploaded once, and the record with it: the runs after changed nothing it
    // says. The playlist on every run; never a temporary name.
    const std::vector<std::string> log = phone.Log();
    const auto created = [&log](const std::string& name) {
        return std::ranges::count(log, "create\t/mtp:host=Stand-in/Music/" + name);
    };
    for (const std::string& song : kSongs) EXPECT_EQ(created("Doroga_" + song + ".mp3"), 1) << song;
    EXPECT_EQ(created("Doroga.mpl"), 3);
    EXPECT_EQ(created(".trekvoz.json"), 1);
    EXPECT_EQ(created(".trekvoz.1.json"), 0);
    EXPECT_FALSE(phone.LoggedNameStartingWith(".trekvoz-"));
    // Chosen once more, the phone is known to hold every song: nothing to write.
    OpenAndChoose(phone.folder());
    EXPECT_TRUE(ShowsText("Будет записано: 0 МБайт"));
}

TEST_F(PhoneWindowTest, ACardThatRenamesAsAPhoneDoesIsLearnedOnTheFirstSong) {
    const std::string data = temp.mkdir("card-data");
    const std::string mount = temp.mkdir("card");
    FaultFileSystem card(data, mount);
    if (!card.mounted()) GTEST_SKIP() << card.error();
    Faults faults;
    faults.renameKeepsName = true;
    faults.nameLog = temp.at("card.names");
    card.Set(faults);
    OpenAndChoose(mount);

    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    ExpectAllIn(data);
    // The .mpl went first, through the one temporary file whose rename taught the writer.
    const std::string log = TempDir::read(temp.at("card.names"));
    EXPECT_EQ(log.find("create\t/.trekvoz-"), 0u) << log;
    EXPECT_EQ(log.find("create\t/.trekvoz-", 1), std::string::npos) << log;
    EXPECT_EQ(Report().rfind("Скопировано файлов: 5 (", 0), 0u) << Report();
}

TEST_F(PhoneWindowTest, AReadBackThroughKioFuseMayHaveReadTheComputersCopy) {
    const std::string data = temp.mkdir("kio-data/mtp/Pixel 7/Music");
    const std::string mount = temp.mkdir("kio-fuse-AbC123");
    FaultFileSystem kio(temp.at("kio-data"), mount, "kio-fuse");
    if (!kio.mounted()) GTEST_SKIP() << kio.error();
    OpenAndChoose(mount + "/mtp/Pixel 7/Music");

    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    ExpectAllIn(data);
    EXPECT_EQ(Report().rfind("Телефон (MTP)\n", 0), 0u) << Report();
    EXPECT_NE(Report().find("\nПроверено: файлы прочитаны и совпадают, но драйвер карты мог отдать "
                            "их из памяти компьютера.\n"),
              std::string::npos)
        << Report();
}

}  // namespace
}  // namespace trekvoz::testing
