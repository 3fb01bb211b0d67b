// The window's answers on a folder where every look-up is slow: a phone over MTP, each look-up
// a round trip over USB (the tests' fault file system, its getattr, readdir and statfs
// delayed), with the playlist's songs on it from an earlier run. Timed: how soon the window's
// event loop runs again (a timer of no time fires) after the folder is chosen and after a tick
// of a box, and how soon the plan of the next run is shown.
// Usage: trekvoz_bench_window WORK_ROOT [SONGS [DELAY_MS [RUNS]]]
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/SystemNumberFormat.h"
#include "bench/BenchSupport.h"
#include "tests/support/FaultFileSystem.h"
#include "ui/PlayerDialog.h"
#include "ui/TForm1.h"

namespace {

using namespace trekvoz;
using bench::Fail;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kAnswerGoal = 0.1;  // s: the window answers within it
constexpr double kPlanSlack = 0.5;   // s: the plan beyond one look-up per song

template <typename Control>
Control& Find(const TForm1& form, const char* name) {
    auto* const found = form.findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) Fail(std::string("the window has no ") + name);
    return *found;
}

void WaitUntil(const std::function<bool()>& done, const char* what) {
    const auto until = Clock::now() + std::chrono::minutes(2);
    while (!done()) {
        if (Clock::now() > until) Fail(std::string("waited in vain for ") + what);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

double Since(Clock::time_point start, Clock::time_point end = Clock::now()) {
    return std::chrono::duration<double>(end - start).count();
}

// What one action showed: when the window answered, when the plan was shown.
struct Timing {
    double answer = 0;
    double plan = 0;
};

// `act` (a click), then a timer of no time, then the event loop until the planning worker has
// answered.
Timing Time(const TForm1& form, const std::function<void()>& act) {
    const Clock::time_point start = Clock::now();
    act();
    std::optional<Clock::time_point> answered;
    QTimer::singleShot(0, &form, [&] { answered = Clock::now(); });
    WaitUntil([&] { return answered.has_value(); }, "the window's answer");
    WaitUntil([&] { return !form.Planning(); }, "the plan");
    return {Since(start, *answered), Since(start)};
}

struct Spread {
    double median = 0;
    double most = 0;
};
Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

void Report(const char* action, const std::vector<Timing>& timings, double planGoal) {
    std::vector<double> answers;
    std::vector<double> plans;
    for (const Timing& timing : timings) {
        answers.push_back(timing.answer);
        plans.push_back(timing.plan);
    }
    const Spread answer = SpreadOf(answers);
    const Spread plan = SpreadOf(plans);
    std::printf("%-22s answer: median %6.1f ms, max %6.1f ms (goal <= %.0f ms: %s)\n", action,
                answer.median * 1000, answer.most * 1000, kAnswerGoal * 1000,
                answer.most <= kAnswerGoal ? "met" : "MISSED");
    std::printf("%-22s plan:   median %6.0f ms, max %6.0f ms (goal <= %.0f ms: %s)\n", "",
                plan.median * 1000, plan.most * 1000, planGoal * 1000,
                plan.most <= planGoal ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);  // NOLINT(concurrency-mt-unsafe)
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORK_ROOT [SONGS [DELAY_MS [RUNS]]]\n", argv[0]);
        return 2;
    }
    const int songs = argc > 2 ? std::atoi(argv[2]) : 300;
    const int delayMs = argc > 3 ? std::atoi(argv[3]) : 5;
    const int runs = argc > 4 ? std::atoi(argv[4]) : 20;

    const bench::WorkDir work(argv[1], "window");
    std::printf("== The window on a slow folder ==\n");
    std::string playlist = "#EXTM3U\n";
    fs::create_directories(work.path() / "music");
    for (int i = 0; i < songs; ++i) {
        const std::string name = "song " + std::to_string(i) + ".mp3";
        bench::WriteFile(work.path() / "music" / name, std::string(4096, 's'));
        playlist.append(name).append("\n");
    }
    const fs::path list = work.path() / "music" / "Дорога.m3u";
    bench::WriteFile(list, playlist);
    const fs::path backing = work.path() / "card-data";
    const fs::path card = work.path() / "card";
    fs::create_directories(backing);
    fs::create_directories(card);
    std::optional<testing::FaultFileSystem> mount(std::in_place, backing.string(), card.string());
    if (!mount->mounted()) Fail(mount->error());

    QApplication app(argc, argv);
    bench::BenchDialogs dialogs;
    dialogs.openFileAnswer = list.string();
    dialogs.directoryAnswer = card.string();
    platform::FolderMemory keepsNothing({}, {});
    ModalPlayerDialog playerDialog;  // never opened
    TForm1 form(dialogs, playerDialog, keepsNothing, SystemNumberFormat());
    form.show();
    auto& open = Find<QPushButton>(form, "Button1");
    auto& choose = Find<QPushButton>(form, "Button5");
    auto& copy = Find<QPushButton>(form, "Button6");
    auto& translit = Find<QCheckBox>(form, "CheckBox4");

    // The songs onto the card as a run puts them there, before the card is slow.
    open.click();
    choose.click();
    WaitUntil([&] { return !form.Planning() && copy.isEnabled(); }, "the first plan");
    copy.click();
    WaitUntil([&] { return !form.CopyRunning() && !form.Planning(); }, "the first run");
    if (!dialogs.messages.empty()) Fail("the first run said: " + dialogs.messages.front());
    open.click();
    WaitUntil([&] { return !form.Planning(); }, "the list again");

    testing::Faults slow;
    slow.lookupDelayUs = static_cast<std::uint64_t>(delayMs) * 1000;
    mount->Set(slow);
    std::printf("%d songs on the card, %d ms for each getattr, readdir and statfs there, %d runs\n",
                songs, delayMs, runs);
    std::printf("answer: the click, then until a timer of no time fires (the window answers)\n");
    std::printf("plan:   the click, until the plan of the next run is shown\n");

    std::vector<Timing> chosen;
    std::vector<Timing> ticked;
    chosen.reserve(static_cast<std::size_t>(runs));
    ticked.reserve(static_cast<std::size_t>(runs));
    for (int run = 0; run < runs; ++run) chosen.push_back(Time(form, [&] { choose.click(); }));
    for (int run = 0; run < runs; ++run) ticked.push_back(Time(form, [&] { translit.click(); }));
    const double planGoal = songs * delayMs / 1000.0 + kPlanSlack;
    Report("folder chosen", chosen, planGoal);
    Report("a tick", ticked, planGoal);
    return 0;
}
