// The destination as the window shows it while the planning worker reads it: shown whenever it
// is chosen, with figures that follow the card, and a window that goes on answering while the
// folder doesn't.
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "copy/plan/FreeSpaceMB.h"
#include "platform/text/SizeText.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/TmpfsMount.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kCounting = "Будет записано: подсчёт…";
// Soon, on a loaded machine: a window that waited on a folder held silent would not answer
// until the test lets the folder go.
constexpr auto kPrompt = 3s;

// Дорога.m3u lists two songs of 300 000 bytes; the card is a folder of its own, or the tests'
// fault file system over one.
class DestinationWindowTest : public WindowFixture {
  protected:
    DestinationWindowTest() {
        temp.write("music/one.mp3", std::string(300000, '1'));
        temp.write("music/two.mp3", std::string(300000, '2'));
        playlist = temp.write("music/Дорога.m3u", "one.mp3\r\ntwo.mp3\r\n");
    }

    void Open() {
        dialogs.AnswerOpenFile(playlist);
        Click("Button1");
    }
    void Choose(const std::string& folder) {
        dialogs.AnswerSelectDirectory(folder);
        Click("Button5");
    }
    // The click on «Выберите папку назначения» alone, the answer still to come.
    void ChooseWithoutWaiting(const std::string& folder) {
        dialogs.AnswerSelectDirectory(folder);
        QTest::mouseClick(&Button("Button5"), Qt::LeftButton);
    }
    // How long the window's event loop takes to run a timer of no time from now.
    std::chrono::duration<double> UntilTheWindowAnswers() {
        const auto asked = Clock::now();
        std::optional<Clock::time_point> answered;
        QTimer::singleShot(0, &form, [&] { answered = Clock::now(); });
        if (!QTest::qWaitFor([&] { return answered.has_value(); }, 5000)) return 5s;
        return *answered - asked;
    }
    // The fault file system over cardData at cardMount.
    bool MountCard() {
        card.emplace(cardData, cardMount);
        return card->mounted();
    }
    // Every look-up there held until the test lets them go.
    void StallCard(bool stall) {
        Faults faults;
        faults.stallLookups = stall;
        card->Set(faults);
    }
    bool MountStalledCard() {
        if (!MountCard()) return false;
        StallCard(true);
        return true;
    }
    // The window holds `folder` as the one chosen and shows it with its free space.
    void ExpectShown(const std::string& folder) {
        EXPECT_EQ(form.State().DestFolder, folder);
        EXPECT_EQ(Label("Label3"), "Папка назначения: " + folder);
        EXPECT_EQ(Label("Label4").rfind("Свободно на диске: ", 0), 0u) << Label("Label4");
        EXPECT_TRUE(Label("Label4").ends_with(" МБайт.")) << Label("Label4");
    }
    // What «Будет записано» says as the plans come in: each caption it takes, in turn, as
    // the label hears of it (a new caption gives it a new width).
    std::vector<std::string> ToWriteWhilePlanning() {
        std::vector<std::string> captions{Label("ToWriteLabel")};
        CaptionWatch watch(Find<platform::ElidedLabel>("ToWriteLabel"), captions);
        WaitForPlans();
        return captions;
    }
    class CaptionWatch final : public QObject {
      public:
        CaptionWatch(platform::ElidedLabel& label, std::vector<std::string>& captions)
            : label_(label), captions_(captions) {
            label_.installEventFilter(this);
        }
        ~CaptionWatch() override { label_.removeEventFilter(this); }

      protected:
        bool eventFilter(QObject* /*watched*/, QEvent* /*event*/) override {
            const std::string caption = label_.Caption().toStdString();
            if (caption != captions_.back()) captions_.push_back(caption);
            return false;
        }

      private:
        platform::ElidedLabel& label_;
        std::vector<std::string>& captions_;
    };

    std::string playlist;
    const std::string cardFolder = temp.mkdir("card");
    const std::string cardData = temp.mkdir("card-data");
    const std::string cardMount = temp.mkdir("card-mount");
    std::optional<FaultFileSystem> card;  // after the folders, so it goes first
};

// Whenever the window holds a folder it shows it with its free space, and «Копировать» is
// never offered without one: at the start, chosen, after a cancelled chooser, with another
// playlist, after a completed run, not found, and after «Очистить список».
TEST_F(DestinationWindowTest, TheFolderIsShownWheneverItIsChosen) {
    struct Step {
        const char* name;
        std::function<void()> act;
        std::string shown;  // the folder chosen and shown, or none
        bool copyOffered;
        const char* folderLine = "Папка назначения: ";  // when none is shown
    };
    const std::string missing = temp.at("gone");
    const Step steps[] = {
        {"the start", [] {}, "", false},
        {"a playlist, no folder", [&] { Open(); }, "", false},
        {"chosen", [&] { Choose(cardFolder); }, cardFolder, true},
        {"a cancelled chooser",
         [&] {
             dialogs.AnswerSelectDirectory(std::nullopt);
             Click("Button5");
         },
         cardFolder, true},
        {"another playlist opened", [&] { Open(); }, cardFolder, true},
        {"a completed run: the list is gone, the folder stays",
         [&] {
             PressCopy();
             EXPECT_EQ(Label("Label1"), "Плейлист не выбран.");
         },
         cardFolder, false},
        {"the next playlist for the same card", [&] { Open(); }, cardFolder, true},
        {"not found", [&] { Choose(missing); }, "", false,
         "Директория не найдена. Попробуйте выбрать другую."},
        {"chosen again", [&] { Choose(cardFolder); }, cardFolder, true},
        {"«Очистить список»", [&] { Click("Button2"); }, "", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        if (step.shown.empty()) {
            EXPECT_EQ(form.State().DestFolder, "");
            EXPECT_EQ(Label("Label3"), step.folderLine);
            EXPECT_EQ(Label("Label4"), "");
        } else {
            ExpectShown(step.shown);
        }
        EXPECT_EQ(Button("Button6").isEnabled(), step.copyOffered);
    }
}

// A folder that doesn't answer at all: «Копировать» waits for the first answer and «Будет
// записано» says it is being counted, the window answers meanwhile, ticks included, and
// after 5 s it says the folder doesn't answer. Once the folder answers, everything shows.
TEST_F(DestinationWindowTest, UntilTheFolderAnswersNothingIsCopiedAndTheWindowAnswers) {
    if (!MountStalledCard()) GTEST_SKIP() << card->error();
    Open();
    ChooseWithoutWaiting(cardMount);
    EXPECT_LT(UntilTheWindowAnswers(), kPrompt);
    EXPECT_EQ(Label("Label3"), "Папка назначения: " + cardMount);
    EXPECT_EQ(Label("Label4"), "Свободно на диске: подсчёт…");
    EXPECT_EQ(Label("ToWriteLabel"), kCounting);
    EXPECT_FALSE(Button("Button6").isEnabled());
    QTest::mouseClick(&CheckBox("CheckBox4"), Qt::LeftButton);
    EXPECT_LT(UntilTheWindowAnswers(), kPrompt) << "a tick waits for the folder";
    EXPECT_EQ(Label("ToWriteLabel"), kCounting);

    ASSERT_TRUE(QTest::qWaitFor([this] { return Label("Label4") == "Папка не отвечает"; },
                                static_cast<int>((CopyPlanning::kSilence + 5s).count() * 1000)));
    EXPECT_FALSE(Button("Button6").isEnabled());
    EXPECT_TRUE(form.isEnabled());
    EXPECT_LT(UntilTheWindowAnswers(), kPrompt);

    StallCard(false);
    WaitForPlans();
    ExpectShown(cardMount);
    EXPECT_NE(Label("ToWriteLabel"), kCounting);
    EXPECT_TRUE(Label("ToWriteLabel").starts_with("Будет записано: ")) << Label("ToWriteLabel");
    EXPECT_TRUE(Button("Button6").isEnabled());
}

// Choosing another folder leaves the worker that waits on the silent one: the new folder is
// answered at once.
TEST_F(DestinationWindowTest, AnotherChoiceIsAnsweredWhileTheLastFolderStaysSilent) {
    if (!MountStalledCard()) GTEST_SKIP() << card->error();
    Open();
    ChooseWithoutWaiting(cardMount);
    EXPECT_LT(UntilTheWindowAnswers(), kPrompt);
    Choose(cardFolder);
    ExpectShown(cardFolder);
    EXPECT_TRUE(Button("Button6").isEnabled());
    EXPECT_NE(Label("ToWriteLabel"), kCounting);
    StallCard(false);  // the silent worker ends, its answer shown nowhere
    QTest::qWait(100);
    ExpectShown(cardFolder);
}

// «Копировать» on a folder that stops answering: the run looks at it off the window's thread,
// which says so and goes on answering; once the folder answers again the run goes on to its
// end.
TEST_F(DestinationWindowTest, ACopyRunLooksAtTheFolderWhileTheWindowAnswers) {
    if (!MountCard()) GTEST_SKIP() << card->error();
    Open();
    Choose(cardMount);
    ASSERT_TRUE(Button("Button6").isEnabled());
    StallCard(true);
    QTest::mouseClick(&Button("Button6"), Qt::LeftButton);
    EXPECT_LT(UntilTheWindowAnswers(), kPrompt);
    EXPECT_TRUE(form.CopyRunning());
    EXPECT_EQ(Label("Label5"), "Пожалуйста, подождите. Идёт подготовка к копированию.");
    EXPECT_FALSE(Button("Button1").isEnabled()) << "the list is the run's while it plans";
    EXPECT_LT(UntilTheWindowAnswers(), kPrompt);

    StallCard(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form.CopyRunning(); }, 30000));
    WaitForPlans();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_TRUE(std::filesystem::exists(cardData + "/Doroga_one.mp3"));
    EXPECT_TRUE(std::filesystem::exists(cardData + "/Doroga_two.mp3"));
    EXPECT_EQ(Label("Label5"), "");
    EXPECT_TRUE(Button("Button1").isEnabled());
}

// Closing the window waits a second at most for a worker stuck on the folder.
TEST_F(DestinationWindowTest, ClosingWithAStuckWorkerTakesASecondAtMost) {
    if (!MountStalledCard()) GTEST_SKIP() << card->error();
    auto other = std::make_unique<TForm1>(dialogs, playerDialog, folders, numbers);
    other->show();
    dialogs.AnswerSelectDirectory(cardMount);
    QTest::mouseClick(other->findChild<QPushButton*>(QStringLiteral("Button5")), Qt::LeftButton);
    ASSERT_TRUE(other->Planning());
    QTest::qWait(100);  // into the cardFolder's look-up, which waits

    const auto closing = Clock::now();
    other->close();
    other.reset();
    EXPECT_LT(Clock::now() - closing, CopyPlanner::kEndWait + 1s);  // the widgets' end besides
}

// A tick keeps what the window shows until its plan is answered, and only the newest plan is
// shown: one that waited on the card while a newer tick came is not.
TEST_F(DestinationWindowTest, ATickKeepsTheLastPlanShownUntilTheNewestIsAnswered) {
    if (!MountCard()) GTEST_SKIP() << card->error();
    Open();
    Choose(cardMount);
    const std::string both = Label("ToWriteLabel");
    PressCopy();  // the songs on the card under their transliterated, prefixed names
    Open();
    const std::string none = "Будет записано: 0 МБайт";
    ASSERT_EQ(Label("ToWriteLabel"), none);

    CheckBox("CheckBox5").click();  // other names: none of them on the card
    EXPECT_EQ(Label("ToWriteLabel"), none);
    EXPECT_TRUE(Button("Button6").isEnabled());
    EXPECT_TRUE(form.Planning());
    EXPECT_EQ(ToWriteWhilePlanning(), (std::vector<std::string>{none, both}));
    Toggle("CheckBox5");
    ASSERT_EQ(Label("ToWriteLabel"), none);

    // Into a sub-folder, whose listing waits on the card; and out again, before it came.
    StallCard(true);
    CheckBox("CheckBox2").click();
    EXPECT_LT(UntilTheWindowAnswers(), kPrompt);
    QTest::qWait(100);  // into the look-up, which waits
    CheckBox("CheckBox2").click();
    StallCard(false);
    EXPECT_EQ(ToWriteWhilePlanning(), std::vector<std::string>{none});
}

// Another program fills the card: the window's next look at the folder shows the room left,
// and the list that no longer fits is not offered; so does coming back to the window.
TEST_F(DestinationWindowTest, TheFreeSpaceFollowsAnotherWriterFillingTheCard) {
    const TmpfsMount small(cardFolder, "2m");
    if (!small.mounted()) GTEST_SKIP() << small.error();
    const auto shownFreeSpace = [&] {
        return "Свободно на диске: " +
               platform::FormatSizeText(GetFreeSpaceMB(cardFolder), numbers) + " МБайт.";
    };
    Open();
    Choose(cardFolder);
    const std::string before = Label("Label4");
    ASSERT_TRUE(Button("Button6").isEnabled()) << before;

    std::ofstream(cardFolder + "/other.bin", std::ios::binary) << std::string(1600 * 1024, 'o');
    EXPECT_TRUE(LookedAgainUntil([&] { return Label("Label4") != before; }));
    EXPECT_EQ(Label("Label4"), shownFreeSpace());
    EXPECT_FALSE(Button("Button6").isEnabled()) << "the list no longer fits";

    // Away in another window while the other program makes room, and back.
    std::filesystem::resize_file(cardFolder + "/other.bin", 0);
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    WaitForPlans();
    EXPECT_EQ(Label("Label4"), shownFreeSpace());
    EXPECT_TRUE(Button("Button6").isEnabled());
}

}  // namespace
}  // namespace trekvoz::testing
