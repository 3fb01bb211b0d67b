// Every copy read back from the card before it is called safe, through the real window: a
// card that stores less than it claims and one that lies about a file, both the tests' fault
// file system keeping this computer's cache, and the check box that turns it off.
#include <QPlainTextEdit>
#include <filesystem>
#include <optional>

#include "tests/support/FaultFileSystem.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Kind = ScriptedDialogs::MessageKind;

const char* const kEject = "Все файлы записаны на карту — её можно извлечь.";
const char* const kWrong = "при проверке на карте оказалось не то, что записано";

// Дорога.m3u lists `songs` songs of `bytes` each, every one of its own bytes; the card is the
// fault file system over a folder.
class CardCheckWindowTest : public WindowFixture {
  protected:
    void MakeSongs(int songs, std::size_t bytes) {
        std::string playlist = "#EXTM3U\r\n";
        for (int i = 0; i < songs; ++i) {
            const std::string name = "song" + std::to_string(10 + i);
            sources.push_back(temp.write("music/" + name + ".mp3",
                                         std::string(bytes, static_cast<char>('a' + i))));
            playlist += name + ".mp3\r\n";
        }
        temp.write("music/Дорога.m3u", playlist);
    }

    bool Mount(const Faults& faults) {
        card.emplace(cardData, cardMount);
        if (!card->mounted()) return false;
        card->Set(faults);
        return true;
    }

    void OpenAndChoose() {
        dialogs.AnswerOpenFile(temp.at("music/Дорога.m3u"));
        Click("Button1");
        dialogs.AnswerSelectDirectory(cardMount);
        Click("Button5");
        ASSERT_TRUE(Button("Button6").isEnabled());
    }

    std::string Report() { return Find<QPlainTextEdit>("Report").toPlainText().toStdString(); }

    std::vector<std::string> sources;
    const std::string cardData = temp.mkdir("card-data");
    const std::string cardMount = temp.mkdir("card");
    std::optional<FaultFileSystem> card;  // after the folders, so it goes first
};

// Sold as 8 GB, it stores 6 MB and then writes over the first songs: each song reads back
// right just after it is written, so only reading the earlier ones again sees it.
TEST_F(CardCheckWindowTest, ACardThatStoresLessThanItClaimsIsCaught) {
    Faults faults;
    faults.keepCache = true;
    faults.wrapCapacity = 6 * 1024 * 1024;
    faults.advertisedBytes = 8'000'000'000;
    if (!Mount(faults)) GTEST_SKIP() << card->error();
    MakeSongs(20, 512 * 1024);
    OpenAndChoose();
    EXPECT_EQ(Label("Label4"), "Свободно на диске: 7629.95 МБайт.");  // what it claims
    PressCopy();

    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{
                  {Kind::Box, "Карта хранит меньше, чем объявляет: возможно, она поддельная."}}));
    const std::string report = Report();
    EXPECT_TRUE(
        report.starts_with("Карта хранит меньше, чем объявляет: возможно, она поддельная.\n"
                           "До первой испорченной песни записано "))
        << report;
    EXPECT_NE(report.find(kWrong), std::string::npos) << report;
    EXPECT_EQ(report.find("можно извлечь"), std::string::npos) << report;
    // The list stays for another card; nothing more was written to this one.
    EXPECT_EQ(form.State().tracks().Count(), 20);
    const Lines left = TempDir::Names(cardData);
    EXPECT_EQ(std::count(left.begin(), left.end(), "Doroga_song10.mp3"), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), ".trekvoz.json"), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), "Doroga.mpl"), 1);
}

// A worn card gives one file's bytes back changed, with no error: that song fails alone, the
// others are copied, and the card is not called safe.
TEST_F(CardCheckWindowTest, AFileTheCardGivesBackChangedFailsAlone) {
    Faults faults;
    faults.keepCache = true;
    faults.lyingFile = 3;  // after the .mpl and the first song: the second song
    faults.lieOffset = 5000;
    faults.lieLength = 1;
    if (!Mount(faults)) GTEST_SKIP() << card->error();
    MakeSongs(3, 64 * 1024);
    OpenAndChoose();
    PressCopy();

    EXPECT_EQ(
        dialogs.TakeMessages(),
        (std::vector<ScriptedDialogs::Message>{
            {Kind::Box, "Произошла ошибка при копировании файла " + sources[1] + ": " + kWrong}}));
    EXPECT_EQ(TempDir::Names(cardData),
              (Lines{".trekvoz.json", "Doroga.mpl", "Doroga_song10.mp3", "Doroga_song12.mp3"}));
    EXPECT_EQ(TempDir::read(cardData + "/Doroga.mpl"),
              "Doroga_song10.mp3\r\nDoroga_song12.mp3\r\n");
    const std::string report = Report();
    EXPECT_NE(report.find(sources[1] + ": " + kWrong), std::string::npos) << report;
    EXPECT_EQ(report.find("можно извлечь"), std::string::npos) << report;
}

// Unticked, the copy is not read back: the lie goes unseen, and the report says so.
TEST_F(CardCheckWindowTest, WithTheBoxUntickedNothingIsReadBack) {
    Faults faults;
    faults.keepCache = true;
    faults.lyingFile = 3;
    faults.lieLength = 1;
    if (!Mount(faults)) GTEST_SKIP() << card->error();
    MakeSongs(3, 64 * 1024);
    OpenAndChoose();
    Toggle("CheckOnCardBox");
    PressCopy();

    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_TRUE(Report().ends_with(std::string("\nФайлы после записи не проверялись.\n") + kEject))
        << Report();
    // A healthy card with the box ticked: every file read back, and said so.
    card->Set(Faults{});
    fs::remove_all(cardData);
    fs::create_directory(cardData);
    Toggle("CheckOnCardBox");
    OpenAndChoose();
    PressCopy();
    EXPECT_TRUE(Report().ends_with(
        std::string("\nПроверено: все файлы прочитаны с карты и совпадают.\n") + kEject))
        << Report();
}

// The box is kept from one start to the next as the user left it; toggling it clears the
// report, as the other options do.
TEST_F(CardCheckWindowTest, TheBoxIsKeptAndClearsTheReport) {
    MakeSongs(1, 1000);
    dialogs.AnswerOpenFile(temp.at("music/Дорога.m3u"));
    Click("Button1");
    dialogs.AnswerSelectDirectory(temp.mkdir("plain-card"));
    Click("Button5");
    PressCopy();
    ASSERT_FALSE(Report().empty());
    Toggle("CheckOnCardBox");
    EXPECT_TRUE(Report().empty());
    EXPECT_FALSE(CheckBox("CheckOnCardBox").isChecked());

    TForm1 restarted(dialogs, playerDialog, folders, numbers);
    auto* box = restarted.findChild<QCheckBox*>(QStringLiteral("CheckOnCardBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
}

}  // namespace
}  // namespace trekvoz::testing
