// Songs that are no longer regular files, and songs on a slow disk, while conversion is on, in
// the real window: the run goes on past the first, and the window closes at once while the
// second are looked at or converted.
#include <QPlainTextEdit>
#include <chrono>
#include <filesystem>
#include <optional>

#include "tests/media/convert/SongFixtures.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/SwappedFifo.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

using Clock = std::chrono::steady_clock;
using Kind = ScriptedDialogs::MessageKind;

constexpr const char* kEstimating = "Будет записано: оценка…";

// What takes a listed song's place after the list was read.
class SwappedSourceWindowTest : public WindowFixture,
                                public ::testing::WithParamInterface<const char*> {
  protected:
    std::string Song(const std::string& name) const { return temp.at("music/" + name); }

    const ScopedEnvironment cache{{{"XDG_CACHE_HOME", temp.mkdir("cache")}}};
    const std::string card = temp.mkdir("card");
};

// Today's hang: FFmpeg waited in the open of a FIFO for good. Now the song is looked at again,
// found no regular file, and fails alone.
TEST_P(SwappedSourceWindowTest, TheSongFailsAloneAndTheRunGoesOn) {
    const std::string kind = GetParam();
    temp.mkdir("music");
    ASSERT_TRUE(WriteSong(Song("turns.wav"), SongOf("wav", "pcm_s16le", 1)));
    ASSERT_TRUE(WriteSong(Song("rain.flac"), SongOf("flac", "flac", 1)));
    Toggle("CheckBox3");
    dialogs.AnswerOpenFile(temp.write("music/Дорога.m3u", "turns.wav\r\nrain.flac\r\n"));
    Click("Button1");
    dialogs.AnswerSelectDirectory(card);
    Click("Button5");
    Toggle("ConvertToMp3Box");
    ASSERT_TRUE(QTest::qWaitFor([this] { return Label("ToWriteLabel") != kEstimating; }, 20000));

    std::optional<SwappedFifo> fifo;
    if (kind == "fifo") {
        fifo.emplace(Song("turns.wav"));
        ASSERT_TRUE(fifo->made());
    } else {
        std::filesystem::remove(Song("turns.wav"));
        if (kind == "device")
            std::filesystem::create_symlink("/dev/zero", Song("turns.wav"));
        else
            std::filesystem::create_directory(Song("turns.wav"));
    }
    // The changed song is looked at again first; a look that a queued answer of the window
    // started before the press may have seen it already, and then the run goes at once.
    Click("Button6");
    if (form.CopyRunning()) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form.CopyRunning(); }, 60000));
    } else {
        ASSERT_TRUE(QTest::qWaitFor([this] { return Button("Button6").isEnabled(); }, 5000))
            << "still looking at it";
        PressCopy();
    }

    const std::string cause = "не удаётся прочитать звук: не обычный файл";
    EXPECT_EQ(dialogs.TakeMessages(), (std::vector<ScriptedDialogs::Message>{
                                          {Kind::Box, "Произошла ошибка при копировании файла " +
                                                          Song("turns.wav") + ": " + cause}}));
    EXPECT_EQ(TempDir::Names(card),
              (std::vector<std::string>{".trekvoz.json", "Doroga.mpl", "Doroga_rain.mp3"}));
    const std::string report = Find<QPlainTextEdit>("Report").toPlainText().toStdString();
    EXPECT_NE(report.find(Song("turns.wav") + ": " + cause), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SwappedSourceWindowTest,
                         ::testing::Values("fifo", "device", "folder"),
                         [](const auto& row) { return std::string(row.param); });

// The window over songs on a disk that gives 512 KB/s (the tests' fault file system), held
// so that the test can end it as the program does once its window has closed.
class SlowSourceWindowTest : public ::testing::Test {
  protected:
    SlowSourceWindowTest() { form->show(); }
    void SetUp() override {
        if (!disk.mounted()) GTEST_SKIP() << disk.error();
    }

    template <typename Control>
    Control& Find(const char* name) {
        auto* control = form->findChild<Control*>(QString::fromLatin1(name));
        if (control == nullptr) ADD_FAILURE() << "no control " << name;
        return *control;
    }
    // A user's click, and the window's answer to it: the planning worker's too.
    void Click(const char* name) {
        QTest::mouseClick(&Find<QPushButton>(name), Qt::LeftButton);
        WaitForPlans();
    }
    void Toggle(const char* name) {
        QTest::mouseClick(&Find<QCheckBox>(name), Qt::LeftButton);
        WaitForPlans();
    }
    void WaitForPlans() {
        if (!QTest::qWaitFor([this] { return !form->Planning(); }, 60000))
            ADD_FAILURE() << "the planning worker did not answer";
    }
    std::string Estimate() {
        return Find<platform::ElidedLabel>("ToWriteLabel").Caption().toStdString();
    }

    // Lists a 30-s FLAC of the slow disk, the mp3 filter off, the card chosen, conversion on.
    void ListSlowSong(bool withLength) {
        ASSERT_TRUE(WriteSong(backing + "/long.flac", SongOf("flac", "flac", 30)));
        // A FLAC whose header has no length is decoded whole by its look.
        if (!withLength) ClaimFlacSamples(backing + "/long.flac", 0);
        Toggle("CheckBox3");
        dialogs.AnswerOpenFile(temp.write("Дорога.m3u", "music/long.flac\r\n"));
        Click("Button1");
        dialogs.AnswerSelectDirectory(card);
        Click("Button5");
        Faults slow;
        slow.readRate = 512 * 1024;
        disk.Set(slow);
        Toggle("ConvertToMp3Box");
    }
    // The seconds from the user's close, «Остановить» answered when it asks, to the window
    // gone and ended, as the program ends it when its window has closed.
    double CloseAndEnd(bool asks) {
        const auto start = Clock::now();
        if (asks) dialogs.AnswerQuestion(true);
        form->close();
        if (!QTest::qWaitFor([this] { return !form->isVisible(); }, 5000))
            ADD_FAILURE() << "the window stays";
        form.reset();
        const std::chrono::duration<double> took = Clock::now() - start;
        RecordProperty("seconds", std::to_string(took.count()));
        return took.count();
    }

    ScriptedDialogs dialogs;
    ScriptedPlayerDialog playerDialog;
    TempDir temp;
    platform::FolderMemory folders{temp.at("config/trekvoz.conf"), {}};
    const ScopedEnvironment cache{{{"XDG_CACHE_HOME", temp.mkdir("cache")}}};
    const std::string backing = temp.mkdir("music-data");
    const std::string card = temp.mkdir("card");
    FaultFileSystem disk{backing, temp.mkdir("music")};
    std::unique_ptr<TForm1> form =
        std::make_unique<TForm1>(dialogs, playerDialog, folders, kPointNumbers);
};

TEST_F(SlowSourceWindowTest, ClosingDuringALookEndsWithinASecond) {
    ListSlowSong(false);
    ASSERT_EQ(Estimate(), kEstimating);
    QTest::qWait(300);  // well into the look's reads
    ASSERT_EQ(Estimate(), kEstimating) << "looked at already";
    EXPECT_LT(CloseAndEnd(false), 1.0);
}

TEST_F(SlowSourceWindowTest, ClosingDuringAConversionEndsWithinASecond) {
    ListSlowSong(true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Estimate() != kEstimating; }, 20000));
    Click("Button6");
    ASSERT_TRUE(form->CopyRunning());
    QTest::qWait(1000);  // the FLAC takes some 10 s to read
    ASSERT_TRUE(form->CopyRunning());
    EXPECT_LT(CloseAndEnd(true), 1.0);
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{
                  {Kind::Question, "Остановить копирование? [Остановить | Продолжить]"}}));
}

}  // namespace
}  // namespace trekvoz::testing
