// A run of many small files onto a card in memory, through the real window: however fast the
// files go, the window hears of them at a pace it can follow and takes «Остановить» at once.
#include <QPlainTextEdit>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "copy/CopyRun.h"
#include "tests/support/TmpfsMount.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kSongs = 3000;

class FloodWindowTest : public WindowFixture {};

// The window is told of the file being copied at most once every CopyRun::kShownEvery; a stop
// that comes in with the window's other events is taken well within 100 ms, and the run then
// ends, leaving the rest of the list.
TEST_F(FloodWindowTest, ASmallFilesRunIsShownAtItsPaceAndStopsAtOnce) {
    const std::string card = temp.mkdir("card");
    TmpfsMount memory(card, "64m");
    if (!memory.mounted()) GTEST_SKIP() << memory.error();
    std::string playlist;
    for (int i = 0; i < kSongs; ++i) {
        const std::string name = std::to_string(100000 + i) + ".mp3";
        temp.write("music/" + name, name);
        playlist += name + "\n";
    }
    dialogs.AnswerOpenFile(temp.write("music/Поток.m3u", playlist));
    Click("Button1");
    dialogs.AnswerSelectDirectory(card);
    Click("Button5");
    ASSERT_TRUE(Button("Button6").isEnabled());

    int shown = 0;
    form.SetCopyHook([&](const std::string&) { ++shown; });
    const Clock::time_point began = Clock::now();
    Click("Button6");
    const auto onCard = [&] {
        return std::distance(fs::directory_iterator(card), fs::directory_iterator());
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return onCard() > kSongs / 10; }, 30000));

    // The click comes in as the desktop's input does: queued behind what the run has posted.
    std::atomic<Clock::time_point::rep> taken{0};
    const Clock::time_point clicked = Clock::now();
    std::thread([&] {
        QMetaObject::invokeMethod(
            &Button("StopButton"),
            [&] {
                taken = Clock::now().time_since_epoch().count();
                Button("StopButton").click();
            },
            Qt::QueuedConnection);
    }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.CopyRunning(); }, 30000));
    const auto ran = Clock::now() - began;
    form.SetCopyHook(nullptr);
    WaitForPlans();

    const auto tookToStop = Clock::time_point(Clock::duration(taken.load())) - clicked;
    EXPECT_LT(tookToStop, milliseconds(100))
        << std::chrono::duration_cast<milliseconds>(tookToStop).count() << " ms";
    EXPECT_LE(shown, ran / CopyRun::kShownEvery + 2)
        << std::chrono::duration_cast<milliseconds>(ran).count() << " ms";
    EXPECT_GT(shown, 0);
    const std::string report = Find<QPlainTextEdit>("Report").toPlainText().toStdString();
    EXPECT_EQ(report.rfind("Остановлено\n", 0), 0u) << report;
    EXPECT_LT(onCard(), kSongs);
}

}  // namespace
}  // namespace trekvoz::testing
