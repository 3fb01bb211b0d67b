// «Извлечь карту» in the real window, against a stand-in disk service on a bus of the tests'
// own that this program uses as its system bus, and a real exFAT card on a loop device.
#include <sys/mount.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "copy/texts/CopyReport.h"
#include "tests/support/ExfatCard.h"
#include "tests/support/MountPoint.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/StandInDisks.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

using Calls = std::vector<std::string>;

constexpr std::uint64_t kCardBytes = 16 * 1024 * 1024;
const std::string kDrive = "/org/freedesktop/UDisks2/drives/Card_Reader_0001";

// The stand-in's object for the n-th partition it was given (from 1).
std::string PartitionObject(const ExfatCard& card, int number) {
    return "/org/freedesktop/UDisks2/block_devices/" +
           std::filesystem::path(card.device()).filename().string() + "p" + std::to_string(number);
}

class CardRemovalWindowTest : public WindowFixture {
  protected:
    // The program's system bus is ours, for every window it makes.
    static void SetUpTestSuite() {
        busFolder_ = std::make_unique<TempDir>();
        bus_ = std::make_unique<PrivateBus>(busFolder_->path().string());
        // NOLINTNEXTLINE(concurrency-mt-unsafe): before the suite's first window and its threads
        if (bus_->started()) setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_->address().c_str(), 1);
    }
    static void TearDownTestSuite() {
        bus_.reset();
        busFolder_.reset();
    }

    void SetUp() override {
        if (!bus_->started()) GTEST_SKIP() << bus_->error();
    }

    // A card whose mount point has a blank and Cyrillic in it, as the mount table escapes.
    std::unique_ptr<ExfatCard> MakeCard(const char* name) {
        return std::make_unique<ExfatCard>(temp.mkdir(std::string("карта памяти ") + name),
                                           kCardBytes);
    }
    std::unique_ptr<StandInDisks> StartDisks(const std::vector<StandInDisks::Partition>& parts,
                                             const std::vector<std::string>& options = {}) {
        // A folder each, so that each records only its own calls.
        return std::make_unique<StandInDisks>(temp.mkdir("disks" + std::to_string(++services_)),
                                              bus_->address(), parts, options);
    }

    // One song copied into `destination`, through the window: its report says the card may go.
    void RunOnto(const std::string& destination) {
        const std::string song = temp.write("music/Песня.mp3", std::string(50000, 's'));
        dialogs.AnswerOpenFile(temp.write("music/Хиты.m3u", "Песня.mp3\n"));
        Click("Button1");
        dialogs.AnswerSelectDirectory(destination);
        Click("Button5");
        PressCopy();
        ASSERT_TRUE(Report().ends_with(kAllOnCard)) << Report();
    }

    std::string Report() { return Find<QPlainTextEdit>("Report").toPlainText().toStdString(); }
    std::string ReportEnd() {
        const std::string report = Report();
        return report.substr(report.rfind('\n') + 1);
    }
    QPushButton& Eject() { return Button("EjectButton"); }
    bool Offered() {
        return QTest::qWaitFor([this] { return Eject().isVisible(); }, 10000);
    }
    // Waits until the disk service has answered the look-up, and a while after.
    void LetTheLookUpEnd(const StandInDisks& disks) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !disks.Calls().empty(); }, 10000));
        QTest::qWait(300);
    }
    // «Извлечь карту», then the event loop until the report tells how it went.
    void PressEject() {
        Click("EjectButton");
        if (!QTest::qWaitFor([this] { return ReportEnd() != "Извлечение…"; }, 20000))
            ADD_FAILURE() << "taking the card out did not end";
    }
    // The window as a press found it.
    struct Seen {
        std::string destination;
        std::string folderLine;
        bool copyEnabled = false;
    };
    Seen Look() {
        return {form.State().DestFolder, Label("Label3"), Button("Button6").isEnabled()};
    }
    void ExpectAsBefore(const Seen& before) {
        EXPECT_EQ(form.State().DestFolder, before.destination);
        EXPECT_EQ(Label("Label3"), before.folderLine);
        EXPECT_EQ(Button("Button6").isEnabled(), before.copyEnabled);
        EXPECT_TRUE(Button("Button5").isEnabled());
    }
    void ExpectDestinationCleared() {
        EXPECT_EQ(form.State().DestFolder, "");
        EXPECT_EQ(Label("Label3"), "Папка назначения: ");
        EXPECT_EQ(Label("Label4"), "");
        EXPECT_FALSE(Button("Button6").isEnabled());
        EXPECT_TRUE(Button("Button5").isEnabled());
        EXPECT_TRUE(Button("Button1").isEnabled());
        EXPECT_FALSE(Eject().isVisible());
    }

    int services_ = 0;
    static std::unique_ptr<TempDir> busFolder_;
    static std::unique_ptr<PrivateBus> bus_;
};

std::unique_ptr<TempDir> CardRemovalWindowTest::busFolder_;
std::unique_ptr<PrivateBus> CardRemovalWindowTest::bus_;

TEST_F(CardRemovalWindowTest, UnmountsThenEjectsTheCardInAReader) {
    const auto card = MakeCard("a");
    if (!card->mounted()) GTEST_SKIP() << card->error();
    const auto disks = StartDisks({{card->device(), card->path()}});
    ASSERT_TRUE(disks->started()) << disks->error();

    RunOnto(card->path());
    ASSERT_TRUE(Offered());
    QPushButton& eject = Eject();
    EXPECT_EQ(eject.text().toStdString(), "Извлечь карту");
    EXPECT_EQ(eject.accessibleName(), eject.text());
    EXPECT_TRUE(eject.isEnabled());
    EXPECT_LE(eject.sizeHint().width(), eject.width());
    // Below the report's right end, inside the window, clear of «Остановить».
    const QWidget& report = Find<QWidget>("Report");
    const QRect reportRect(report.mapTo(&form, QPoint(0, 0)), report.size());
    const QWidget& stop = Button("StopButton");
    const QRect stopRect(stop.mapTo(&form, QPoint(0, 0)), stop.size());
    const QRect ejectRect(eject.mapTo(&form, QPoint(0, 0)), eject.size());
    EXPECT_GT(ejectRect.top(), reportRect.bottom());
    EXPECT_EQ(ejectRect.right(), reportRect.right());
    EXPECT_FALSE(ejectRect.intersects(stopRect));
    EXPECT_TRUE(form.rect().contains(ejectRect));

    if (const char* shots = std::getenv("TREKVOZ_SCREENSHOTS"))
        form.grab().save(QString::fromUtf8(shots) + QStringLiteral("/card-offered.png"));
    PressEject();
    EXPECT_EQ(ReportEnd(), "Карту можно вынуть.");
    // The rest of the report stays.
    EXPECT_TRUE(Report().starts_with("Скопировано файлов: 1")) << Report();
    EXPECT_EQ(disks->Calls(),
              (Calls{"GetManagedObjects", "Unmount " + PartitionObject(*card, 1) + " 0",
                     "Eject " + kDrive + " 0"}));
    EXPECT_FALSE(IsMountedOn(card->path()));
    ExpectDestinationCleared();
    if (const char* shots = std::getenv("TREKVOZ_SCREENSHOTS"))
        form.grab().save(QString::fromUtf8(shots) + QStringLiteral("/card-removed.png"));
}

TEST_F(CardRemovalWindowTest, ARefusalLeavesTheCardMountedAndTheButtonOffered) {
    struct Case {
        const char* answer;
        const char* line;
    };
    const Case cases[] = {
        {.answer = "busy",
         .line = "Карта занята: закройте программы, которые её открыли, и попробуйте ещё раз."},
        {.answer = "notauthorized", .line = "Нет прав извлечь карту."},
        {.answer = "dismissed", .line = "Нет прав извлечь карту."},
    };
    const auto card = MakeCard("a");
    if (!card->mounted()) GTEST_SKIP() << card->error();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto disks = StartDisks({{card->device(), card->path()}}, {"--answer", c.answer});
        ASSERT_TRUE(disks->started()) << disks->error();
        RunOnto(card->path());
        ASSERT_TRUE(Offered());
        const Seen before = Look();
        EXPECT_EQ(before.destination, card->path());
        PressEject();
        EXPECT_EQ(ReportEnd(), c.line);
        if (const char* shots = std::getenv("TREKVOZ_SCREENSHOTS"))
            form.grab().save(QString::fromUtf8(shots) + QStringLiteral("/card-") +
                             QString::fromLatin1(c.answer) + QStringLiteral(".png"));
        EXPECT_EQ(disks->Calls(),
                  (Calls{"GetManagedObjects", "Unmount " + PartitionObject(*card, 1) + " 0"}));
        EXPECT_TRUE(IsMountedOn(card->path()));
        EXPECT_TRUE(Eject().isVisible());
        EXPECT_TRUE(Eject().isEnabled());
        EXPECT_TRUE(dialogs.TakeMessages().empty());  // no box
        ExpectAsBefore(before);
    }
}

TEST_F(CardRemovalWindowTest, ACardUnmountedBySomeoneElseIsStillEjected) {
    const auto card = MakeCard("a");
    if (!card->mounted()) GTEST_SKIP() << card->error();
    const auto disks = StartDisks({{card->device(), card->path()}});
    ASSERT_TRUE(disks->started()) << disks->error();
    RunOnto(card->path());
    ASSERT_TRUE(Offered());
    ASSERT_EQ(umount2(card->path().c_str(), 0), 0);

    PressEject();
    EXPECT_EQ(ReportEnd(), "Карту можно вынуть.");
    EXPECT_EQ(disks->Calls(),
              (Calls{"GetManagedObjects", "Unmount " + PartitionObject(*card, 1) + " 0",
                     "Eject " + kDrive + " 0"}));
    ExpectDestinationCleared();
}

TEST_F(CardRemovalWindowTest, AServiceGoneOrSilentMeansTheCardIsGone) {
    for (const bool vanishBeforePress : {true, false}) {
        SCOPED_TRACE(vanishBeforePress ? "gone before the press" : "gone without an answer");
        const auto card = MakeCard(vanishBeforePress ? "a" : "b");
        if (!card->mounted()) GTEST_SKIP() << card->error();
        const auto disks = StartDisks({{card->device(), card->path()}},
                                      vanishBeforePress ? Calls{} : Calls{"--answer", "vanish"});
        ASSERT_TRUE(disks->started()) << disks->error();
        RunOnto(card->path());
        ASSERT_TRUE(Offered());
        if (vanishBeforePress) disks->Stop();

        PressEject();
        EXPECT_EQ(ReportEnd(), "Карта уже извлечена или недоступна.");
        ExpectDestinationCleared();
        EXPECT_TRUE(dialogs.TakeMessages().empty());
    }
}

TEST_F(CardRemovalWindowTest, EveryMountedPartitionOfTheCardIsUnmounted) {
    const auto first = MakeCard("a");
    const auto second = MakeCard("b");
    if (!first->mounted()) GTEST_SKIP() << first->error();
    if (!second->mounted()) GTEST_SKIP() << second->error();
    // Both shown as partitions of one card; the songs go to the second, into a sub-folder of
    // it reached through a symbolic link.
    const auto disks =
        StartDisks({{first->device(), first->path()}, {second->device(), second->path()}});
    ASSERT_TRUE(disks->started()) << disks->error();
    std::filesystem::create_directory(second->path() + "/Music");
    const std::string link = temp.at("к карте");
    std::filesystem::create_directory_symlink(second->path() + "/Music", link);

    RunOnto(link);
    ASSERT_TRUE(Offered());
    PressEject();
    EXPECT_EQ(ReportEnd(), "Карту можно вынуть.");
    EXPECT_EQ(disks->Calls(),
              (Calls{"GetManagedObjects", "Unmount " + PartitionObject(*second, 2) + " 0",
                     "Unmount " + PartitionObject(*first, 1) + " 0", "Eject " + kDrive + " 0"}));
    EXPECT_FALSE(IsMountedOn(first->path()));
    EXPECT_FALSE(IsMountedOn(second->path()));
}

TEST_F(CardRemovalWindowTest, ACardTheServiceKnowsOnlyByItsDeviceIsFound) {
    // The disk service lists no mount point for a file system mounted over FUSE, and the
    // mount's device number is FUSE's own: the mount's source names the card. A USB stick
    // has no media to eject: it is powered off.
    const auto card = MakeCard("a");
    if (!card->mounted()) GTEST_SKIP() << card->error();
    const auto disks =
        StartDisks({{card->device(), card->path()}}, {"--drive", "stick", "--no-mount-points"});
    ASSERT_TRUE(disks->started()) << disks->error();
    RunOnto(card->path());
    ASSERT_TRUE(Offered());
    PressEject();
    EXPECT_EQ(ReportEnd(), "Карту можно вынуть.");
    EXPECT_EQ(disks->Calls(),
              (Calls{"GetManagedObjects", "Unmount " + PartitionObject(*card, 1) + " 0",
                     "PowerOff " + kDrive + " 0"}));
    EXPECT_FALSE(IsMountedOn(card->path()));
}

TEST_F(CardRemovalWindowTest, NoButtonForAFixedDiskALoopDeviceASystemDiskOrNoService) {
    const auto card = MakeCard("a");
    if (!card->mounted()) GTEST_SKIP() << card->error();
    const Calls machines[] = {{"--drive", "fixed"}, {"--drive", "none"}, {"--system"}};
    for (const Calls& machine : machines) {
        SCOPED_TRACE(machine.front());
        const auto disks = StartDisks({{card->device(), card->path()}}, machine);
        ASSERT_TRUE(disks->started()) << disks->error();
        RunOnto(card->path());
        const Seen before = Look();
        LetTheLookUpEnd(*disks);
        EXPECT_FALSE(Eject().isVisible());
        EXPECT_TRUE(Report().ends_with(kAllOnCard));
        ExpectAsBefore(before);
    }
    RunOnto(card->path());  // nobody answers for the disks at all
    const Seen before = Look();
    QTest::qWait(300);
    EXPECT_FALSE(Eject().isVisible());
    ExpectAsBefore(before);
}

TEST_F(CardRemovalWindowTest, TheWindowKeepsAnsweringWhileTheServiceIsSlow) {
    const auto card = MakeCard("a");
    if (!card->mounted()) GTEST_SKIP() << card->error();
    const auto disks = StartDisks({{card->device(), card->path()}}, {"--delay", "1.5"});
    ASSERT_TRUE(disks->started()) << disks->error();
    RunOnto(card->path());
    ASSERT_TRUE(Offered());

    // A timer of the window's thread ticks all the while: the window never waits on the bus.
    QElapsedTimer clock;
    qint64 longestGap = 0;
    qint64 last = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    ticker.start(20);
    Click("EjectButton");
    EXPECT_EQ(ReportEnd(), "Извлечение…");
    for (const char* held : {"EjectButton", "Button6", "Button5"})
        EXPECT_FALSE(Button(held).isEnabled()) << held;
    QTest::qWait(700);
    Toggle("CheckBox1");  // the user may still work with the window
    EXPECT_FALSE(CheckBox("CheckBox1").isChecked());
    EXPECT_FALSE(Button("Button6").isEnabled());  // the option's rule does not let a copy in
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return !form.findChild<QPushButton*>(QStringLiteral("EjectButton"))->isVisible() &&
                   form.State().DestFolder.empty();
        },
        20000));
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_LT(longestGap, 500);
    EXPECT_FALSE(IsMountedOn(card->path()));
    ExpectDestinationCleared();
}

}  // namespace
}  // namespace trekvoz::testing
