// A copy run the user watches, stops and resumes, through the real window, onto a slow card:
// the tests' fault file system with its writes delayed to a rate.
#include <sys/stat.h>

#include <QPlainTextEdit>
#include <QProgressBar>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>

#include "copy/run/WriteBudget.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/PlainNumber.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Kind = ScriptedDialogs::MessageKind;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kSmall = 64 * 1024;
constexpr std::size_t kBig = 3 * 1024 * 1024;
constexpr std::uint64_t kSlow = 2 * 1024 * 1024;  // bytes per second: the big song takes 1.5 s
// Bytes per second at which the whole run takes about 3 s.
constexpr std::uint64_t kThreeSecondRun = (3 * kSmall + kBig) / 3;
const Lines kSongs = {"one", "two", "big", "four"};
const char* const kEject = "Все файлы записаны на карту — её можно извлечь.";
const char* const kKept = "Записанное сохранено на карте — её можно извлечь.";
const char* const kChecked = "Проверено: все файлы прочитаны с карты и совпадают.\n";

// Дорога.m3u lists one, two, big and four; the card is the fault file system over a folder,
// mounted by each test that needs it. With the options as they start the card gets
// Doroga.mpl and Doroga_one.mp3 … Doroga_four.mp3. Numbers are written as on a Russian desktop.
class SlowCardFixture : public WindowFixture {
  protected:
    SlowCardFixture() : WindowFixture(kCommaNumbers) {
        std::string playlist = "#EXTM3U\r\n";
        for (std::size_t i = 0; i < kSongs.size(); ++i) {
            const std::size_t bytes = kSongs[i] == "big" ? kBig : kSmall;
            std::string content(bytes, static_cast<char>('a' + i));
            for (std::size_t at = 0; at < bytes; at += 4096) content[at] = static_cast<char>(at);
            sources.push_back(temp.write("music/" + kSongs[i] + ".mp3", content));
            playlist += "#EXTINF:1," + kSongs[i] + "\r\n" + kSongs[i] + ".mp3\r\n";
        }
        playlist_ = temp.write("music/Дорога.m3u", playlist);
    }

    bool Mount(std::uint64_t rate) {
        card.emplace(cardData, cardMount);
        if (!card->mounted()) return false;
        SetRate(rate);
        return true;
    }
    // A slow card reads at twice the rate it writes, as cards do, unless told: the read-back
    // of each file takes its time too.
    void SetRate(std::uint64_t rate, std::optional<std::uint64_t> readRate = std::nullopt) {
        Faults faults;
        faults.writeRate = rate;
        faults.readRate = readRate.value_or(2 * rate);
        card->Set(faults);
    }

    void OpenAndChoose() {
        dialogs.AnswerOpenFile(playlist_);
        Click("Button1");
        dialogs.AnswerSelectDirectory(cardMount);
        Click("Button5");
        ASSERT_TRUE(Button("Button6").isEnabled());
    }

    static std::string CardName(const std::string& song) { return "Doroga_" + song + ".mp3"; }
    static std::string MplOf(const Lines& songs) {
        std::string lines;
        for (const std::string& song : songs) lines += CardName(song) + "\r\n";
        return lines;
    }
    std::string Source(const std::string& song) const {
        return sources[std::find(kSongs.begin(), kSongs.end(), song) - kSongs.begin()];
    }

    // The songs on the card, each whole; fails on anything else there but the .mpl and the
    // card's record.
    Lines SongsOnCard() {
        Lines songs;
        for (const std::string& name : TempDir::Names(cardData)) {
            if (name == "Doroga.mpl" || name == ".trekvoz.json") continue;
            const std::string song = name.substr(7, name.size() - 11);  // Doroga_….mp3
            EXPECT_EQ(name, CardName(song)) << "not a song of the list";
            EXPECT_TRUE(TempDir::read(cardData + "/" + name) == TempDir::read(Source(song)))
                << name << " is not whole";
            songs.push_back(song);
        }
        return songs;
    }

    bool Wait(const std::function<bool()>& until, int ms = 20000) {
        return QTest::qWaitFor(until, ms);
    }
    bool CopyingSong(const std::string& song) {
        return Label("Label6") == "Копируется файл: " + Source(song);
    }
    // Copying the big song, the ones before it in place: they are flushed and renamed while
    // the next is copied, and a stop discards those that are not yet.
    bool CopyingBigAfterTheOthers() {
        return CopyingSong("big") && fs::exists(cardData + "/" + CardName("two"));
    }
    int Bar() { return Find<QProgressBar>("ProgressBar").value(); }
    std::string Report() { return Find<QPlainTextEdit>("Report").toPlainText().toStdString(); }
    // The run's end, and the window's new plan of what is on the card.
    void WaitForTheEnd() {
        if (!Wait([this] { return !form.CopyRunning(); }, 60000))
            ADD_FAILURE() << "the copy run did not end";
        WaitForPlans();
    }

    // Whether a temporary file on the card has a size `wanted` takes; one renamed or removed
    // while looked at is not there.
    template <typename Wanted>
    bool TempFileSized(Wanted wanted) const {
        const std::string work = cardData + "/.trekvoz-work";
        std::error_code none;
        if (!fs::is_directory(work, none)) return false;
        for (const std::string& name : TempDir::Names(work)) {
            std::error_code gone;
            const std::uintmax_t size = fs::file_size(fs::path(work) / name, gone);
            if (name.starts_with(".trekvoz-") && !gone && wanted(size)) return true;
        }
        return false;
    }

    // Stopped: the list kept, the controls given back, the .mpl listing what is on the card.
    void ExpectStopped(const Lines& onCard) {
        EXPECT_EQ(SongsOnCard(), onCard);
        Lines listed;
        for (const std::string& song : kSongs)
            if (std::find(onCard.begin(), onCard.end(), song) != onCard.end())
                listed.push_back(song);
        EXPECT_EQ(TempDir::read(cardData + "/Doroga.mpl"), MplOf(listed));
        EXPECT_EQ(Rows().size(), kSongs.size());
        EXPECT_EQ(Label("Label5"), "");
        EXPECT_EQ(Label("Label6"), "");
        EXPECT_FALSE(ControlsHeld());
        EXPECT_TRUE(Button("Button6").isEnabled());
        EXPECT_FALSE(Button("StopButton").isEnabled());
        EXPECT_EQ(form.State().DestFolder, cardMount);
        EXPECT_EQ(Report().rfind("Остановлено\n", 0), 0u) << Report();
    }

    std::vector<std::string> sources;
    std::string playlist_;
    const std::string cardData = temp.mkdir("card-data");
    const std::string cardMount = temp.mkdir("card");
    std::optional<FaultFileSystem> card;  // after the folders, so it goes first
};

class CopyProgressWindowTest : public SlowCardFixture {};

// The bar moves inside one large file; «Остановить» ends that file at once: the card gets at
// most one more chunk of it, nothing of it is left, what was copied is kept, and the next
// press copies only the rest.
TEST_F(CopyProgressWindowTest, AStopInTheMiddleOfALargeFileAndTheRunResumed) {
    if (!Mount(kSlow)) GTEST_SKIP() << card->error();
    OpenAndChoose();
    Click("Button6");
    ASSERT_TRUE(Wait([this] { return CopyingBigAfterTheOthers() && Bar() > 150; }));
    const int early = Bar();
    const std::string line = Label("ProgressLine");
    ASSERT_TRUE(Wait([&] { return Bar() > early + 50; }));
    EXPECT_TRUE(CopyingSong("big")) << "the bar moved within the big song";
    EXPECT_EQ(line.rfind("Файл 3 из 4 · ", 0), 0u) << line;

    const WriteCounts before = card->Counts();
    const auto pressed = Clock::now();
    Click("StopButton");
    WaitForTheEnd();
    // A backstop only: what reached the card is the measure, and load can't change that.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - pressed).count(), 2.0);
    const auto big =
        std::max_element(before.writtenTo.begin(), before.writtenTo.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_NE(big, before.writtenTo.end());
    ASSERT_GT(big->second, kSmall) << "the big song's temporary file: " << big->first;
    EXPECT_LE(card->Counts().writtenTo[big->first] - big->second, WriteBudget::kMostChunk)
        << "written to " << big->first << " after the press";
    EXPECT_FALSE(fs::exists(cardData + big->first)) << "left on the card: " << big->first;
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    ExpectStopped({"one", "two"});  // nothing of big, not even its temporary file
    EXPECT_EQ(Report().substr(Report().find("\nНе скопировано")),
              std::string("\nНе скопировано файлов: 2\n") + kChecked + kKept);
    // The figures say how far the run got: what is on the card.
    EXPECT_EQ(Label("ProgressLine"), "Файл 3 из 4 · 0,1 из 3,2 МБайт");
    EXPECT_EQ(Bar(), static_cast<int>(2 * kSmall * 1000 / (3 * kSmall + kBig)));

    SetRate(0);
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_EQ(SongsOnCard(), (Lines{"big", "four", "one", "two"}));
    EXPECT_EQ(TempDir::read(cardData + "/Doroga.mpl"), MplOf(kSongs));
    EXPECT_EQ(Report().substr(Report().find(")\n")),
              std::string(")\nПропущено файлов: 2 — уже на карте\n") + kChecked + kEject);
    EXPECT_EQ(Report().rfind("Скопировано файлов: 2 (3,1 МБайт", 0), 0u) << Report();
    EXPECT_EQ(form.State().tracks().Count(), 0);  // a completed run clears the list
}

// Stops pressed at the start, twice, and by Escape: each ends the run at once. Escape does
// nothing outside the copy phase.
TEST_F(CopyProgressWindowTest, StoppedAtTheStartTwiceAndByEscape) {
    if (!Mount(100 * 1024)) GTEST_SKIP() << card->error();  // the first song takes 0.6 s
    QTest::keyClick(&form, Qt::Key_Escape);                 // before any run: nothing
    OpenAndChoose();
    form.SetCopyHook([this](const std::string&) {
        Click("StopButton");
        Click("StopButton");
    });
    PressCopy();
    ExpectStopped({});
    EXPECT_EQ(Report(), std::string("Остановлено\nСкопировано файлов: 0\nНе скопировано файлов: "
                                    "4\n") +
                            kKept);
    EXPECT_EQ(TempDir::read(cardData + "/Doroga.mpl"), "");

    form.SetCopyHook(nullptr);
    SetRate(kSlow);
    Click("Button6");
    ASSERT_TRUE(Wait([this] { return CopyingBigAfterTheOthers(); }));
    QTest::keyClick(&form, Qt::Key_Escape);
    WaitForTheEnd();
    ExpectStopped({"one", "two"});

    const std::string report = Report();
    QTest::keyClick(&form, Qt::Key_Escape);  // after the run: nothing
    QTest::qWait(100);
    EXPECT_EQ(Report(), report);
    EXPECT_TRUE(dialogs.TakeMessages().empty());
}

// A stop at the very end, as the last file goes into place: whichever way that race goes,
// the report, the card, the .mpl and the list agree.
TEST_F(CopyProgressWindowTest, AStopAtTheVeryEndLeavesAllInAgreement) {
    if (!Mount(kSlow)) GTEST_SKIP() << card->error();
    OpenAndChoose();
    Click("Button6");
    ASSERT_TRUE(Wait([this] { return CopyingSong("four"); }));
    // Once the last song's bytes are all written to its temporary file and the song before
    // it has its name: a stop discards a copy whose flush is still under way.
    Wait([this] {
        if (!form.CopyRunning()) return true;
        return fs::exists(cardData + "/" + CardName("big")) &&
               TempFileSized([](std::uintmax_t size) { return size == kSmall; });
    });
    Click("StopButton");
    WaitForTheEnd();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    if (Report().starts_with("Остановлено")) {
        ExpectStopped({"big", "one", "two"});
    } else {
        EXPECT_EQ(SongsOnCard(), (Lines{"big", "four", "one", "two"}));
        EXPECT_EQ(TempDir::read(cardData + "/Doroga.mpl"), MplOf(kSongs));
        EXPECT_EQ(form.State().tracks().Count(), 0);
    }
}

// The .mpl rewritten at the end (a song had gone) cannot be cut short: a stop then changes
// nothing, and the .mpl is whole.
TEST_F(CopyProgressWindowTest, AStopDuringTheMplRewriteLeavesItWhole) {
    if (!Mount(0)) GTEST_SKIP() << card->error();
    OpenAndChoose();
    fs::remove(Source("four"));
    // While the message about it is up, the card turns slow: the rewrite takes a second.
    bool told = false;
    dialogs.OnMessage([&](const ScriptedDialogs::Message&) {
        SetRate(48, 0);  // the songs written before are read back as fast as ever
        told = true;
    });
    Click("Button6");
    // The new .mpl's temporary file, the only small one there.
    ASSERT_TRUE(Wait(
        [&] { return told && TempFileSized([](std::uintmax_t size) { return size < 100; }); }));
    Click("StopButton");
    // The card's record comes after the playlists: at this rate it would take half a minute.
    SetRate(0);
    WaitForTheEnd();
    EXPECT_EQ(dialogs.TakeMessages(), (std::vector<ScriptedDialogs::Message>{
                                          {Kind::Box, "Произошла ошибка при копировании файла " +
                                                          Source("four") + ": файл не найден"}}));
    EXPECT_EQ(SongsOnCard(), (Lines{"big", "one", "two"}));
    EXPECT_EQ(TempDir::read(cardData + "/Doroga.mpl"), MplOf({"one", "two", "big"}));
    EXPECT_EQ(Report().substr(Report().find(")\n")), ")\nНе удалось скопировать файлов: 1\n" +
                                                         Source("four") + ": файл не найден\n" +
                                                         kChecked + kKept);
    EXPECT_EQ(form.State().tracks().Count(), 0);  // nothing was left to stop: a completed run
}

// Closing while files are copied asks first; the close goes ahead once a run the answer
// stopped has ended. A run that ends while the question is up takes the question with it, and
// the window stays with the report until the user closes it again.
struct CloseCase {
    const char* name;
    bool stop;           // the answer
    bool endsMeanwhile;  // the run ends while the question is up
    bool closes;
    Lines onCard;
};

void PrintTo(const CloseCase& row, std::ostream* out) {
    *out << row.name;
}

class CloseQuestionTest : public SlowCardFixture,
                          public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQuestionTest, ClosingWhileCopyingAsksWhetherToStop) {
    const CloseCase& c = GetParam();
    if (!Mount(kSlow)) GTEST_SKIP() << card->error();
    OpenAndChoose();
    Click("Button6");
    ASSERT_TRUE(Wait([this] { return CopyingBigAfterTheOthers(); }));
    dialogs.AnswerQuestion(c.stop);
    if (c.endsMeanwhile)
        dialogs.OnMessage([this](const ScriptedDialogs::Message&) {
            Wait([this] { return !form.CopyRunning(); });
        });
    EXPECT_FALSE(form.close());  // never while files are copied
    WaitForTheEnd();
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<ScriptedDialogs::Message>{
                  {Kind::Question, "Остановить копирование? [Остановить | Продолжить]"}}));
    EXPECT_EQ(dialogs.questionsWithdrawn(), c.endsMeanwhile ? 1 : 0);
    EXPECT_EQ(Wait([this] { return !form.isVisible(); }, c.closes ? 5000 : 300), c.closes);
    EXPECT_EQ(SongsOnCard(), c.onCard);
    EXPECT_EQ(TempDir::read(cardData + "/Doroga.mpl"),
              MplOf(c.stop ? Lines{"one", "two"} : kSongs));
    if (c.closes) return;
    EXPECT_NE(Report(), "");
    EXPECT_TRUE(form.close());  // asked again, with nothing copying: no question
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseQuestionTest,
                         ::testing::Values(CloseCase{.name = "GoOnAndTheWindowStays",
                                                     .stop = false,
                                                     .endsMeanwhile = false,
                                                     .closes = false,
                                                     .onCard = {"big", "four", "one", "two"}},
                                           CloseCase{.name = "StopAndTheWindowClosesAfter",
                                                     .stop = true,
                                                     .endsMeanwhile = false,
                                                     .closes = true,
                                                     .onCard = {"one", "two"}},
                                           CloseCase{.name = "TheRunEndsWhileAsked",
                                                     .stop = false,
                                                     .endsMeanwhile = true,
                                                     .closes = false,
                                                     .onCard = {"big", "four", "one", "two"}}),
                         [](const ::testing::TestParamInfo<CloseCase>& row) {
                             return std::string(row.param.name);
                         });

// The copy is of what was read, and the report counts that; the progress counts no further
// than the planned size. The next plan compares the card with the source as it is then.
struct SourceChange {
    const char* name;
    std::uintmax_t newSize;
    const char* copiedMB;  // in the report
};

void PrintTo(const SourceChange& row, std::ostream* out) {
    *out << row.name;
}

class ChangingSourceTest : public SlowCardFixture,
                           public ::testing::WithParamInterface<SourceChange> {};

TEST_P(ChangingSourceTest, ASourceThatGrowsOrShrinksWhileItIsCopied) {
    if (!Mount(kSlow)) GTEST_SKIP() << card->error();
    OpenAndChoose();
    const std::string big = Source("big");
    const std::string before = TempDir::read(big);
    int highest = 0;
    form.SetCopyHook([&](const std::string& source) {
        if (source == big) fs::resize_file(big, GetParam().newSize);
    });
    Click("Button6");
    Wait([&] {
        highest = std::max(highest, Bar());
        return !form.CopyRunning();
    });
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_LE(highest, 1000);
    const std::string copied = TempDir::read(cardData + "/" + CardName("big"));
    const std::string now = TempDir::read(big);
    EXPECT_TRUE(copied == now) << "read to its end as it was then";
    const std::size_t common = std::min(now.size(), before.size());
    EXPECT_TRUE(now.compare(0, common, before, 0, common) == 0);
    EXPECT_EQ(Report().rfind(
                  "Скопировано файлов: 4 (" + std::string(GetParam().copiedMB) + " МБайт за ", 0),
              0u)
        << Report();

    form.SetCopyHook(nullptr);
    SetRate(0);
    OpenAndChoose();
    PressCopy();
    EXPECT_EQ(Report().rfind("Скопировано файлов: 0\nПропущено файлов: 4 — уже на карте", 0), 0u)
        << Report();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ChangingSourceTest,
    ::testing::Values(
        SourceChange{.name = "Grows", .newSize = kBig + 1024 * 1024, .copiedMB = "4,2"},
        SourceChange{.name = "Shrinks", .newSize = 1024 * 1024, .copiedMB = "1,2"}),
    [](const ::testing::TestParamInfo<SourceChange>& row) { return std::string(row.param.name); });

// A card that keeps times to 2 s, as FAT does: a second run of the same playlist copies
// nothing, and says so before and after.
TEST_F(CopyProgressWindowTest, ASecondRunOntoACardWithTwoSecondTimesCopiesNothing) {
    if (!Mount(0)) GTEST_SKIP() << card->error();
    Faults faults;
    faults.roundTimes = true;
    card->Set(faults);
    OpenAndChoose();
    PressCopy();
    ASSERT_EQ(SongsOnCard(), (Lines{"big", "four", "one", "two"}));
    struct stat first {};
    ASSERT_EQ(stat((cardData + "/" + CardName("big")).c_str(), &first), 0);
    EXPECT_EQ(first.st_mtim.tv_nsec, 0) << "stored in steps of 2 s";

    OpenAndChoose();
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: 3,19 МБайт");
    EXPECT_EQ(Label("ToWriteLabel"), "Будет записано: 0 МБайт");
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    // Nothing was written, so nothing was read back.
    EXPECT_EQ(Report(),
              std::string("Скопировано файлов: 0\nПропущено файлов: 4 — уже на карте\n") + kEject);
    struct stat second {};
    ASSERT_EQ(stat((cardData + "/" + CardName("big")).c_str(), &second), 0);
    EXPECT_EQ(second.st_ino, first.st_ino) << "not written again";
}

// The task bar shows the same progress, where the session bus carries it.
TEST_F(CopyProgressWindowTest, TheTaskBarHearsTheProgressOnTheSessionBus) {
    PrivateBus bus(temp.mkdir("bus"), "com.canonical.Unity.LauncherEntry");
    if (!bus.started()) GTEST_SKIP() << bus.error();
    if (!Mount(kThreeSecondRun)) GTEST_SKIP() << card->error();
    const ScopedEnvironment session({{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    OpenAndChoose();
    PressCopy();
    Wait([&] { return bus.Seen().find("boolean false") != std::string::npos; }, 5000);

    // Each Update: the desktop entry, then "progress" and "progress-visible" in turn.
    std::istringstream lines(bus.Seen());
    std::vector<double> progress;
    std::vector<bool> visible;
    std::size_t updates = 0, entries = 0;
    for (std::string line; std::getline(lines, line);) {
        updates += line.find("member=Update") != std::string::npos;
        entries +=
            line.find("string \"application://org.example.trekvoz.desktop\"") != std::string::npos;
        if (const std::size_t at = line.find("double "); at != std::string::npos) {
            const std::optional<double> figure = PlainNumber(line.substr(at + 7));
            ASSERT_TRUE(figure) << line;
            progress.push_back(*figure);
        }
        if (const std::size_t at = line.find("boolean "); at != std::string::npos)
            visible.push_back(line.substr(at + 8) == "true");
    }
    ASSERT_GE(updates, 2u) << bus.Seen();  // a figure on the way, then the bar hidden
    EXPECT_EQ(entries, updates);
    ASSERT_EQ(progress.size(), updates);
    ASSERT_EQ(visible.size(), updates);
    const std::vector<double> shown(progress.begin(), progress.end() - 1);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](double f) { return f > 0 && f < 1; }))
        << bus.Seen();
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "moves only forward";
    EXPECT_EQ(std::count(visible.begin(), visible.end(), true), updates - 1);
    EXPECT_FALSE(visible.back()) << "hidden at the end";
}

}  // namespace
}  // namespace trekvoz::testing
