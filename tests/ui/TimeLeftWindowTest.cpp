// The time left that the window shows while files are copied onto a slow card, each read back
// from it: the tests' fault file system with its writes delayed to a rate.
#include <QProgressBar>
#include <chrono>
#include <iostream>
#include <optional>
#include <vector>

#include "tests/support/FaultFileSystem.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSongs = 30;
constexpr std::size_t kSongBytes = 1024 * 1024;
constexpr std::uint64_t kWriteRate = 4 * 1024 * 1024;  // bytes per second
constexpr std::uint64_t kReadRate = 2 * kWriteRate;    // as cards read faster than they write

// The seconds a progress line gives as left ("· осталось 7 с"), nothing when it gives none or
// more than a minute.
std::optional<int> SecondsLeft(const std::string& line) {
    const std::string mark = "· осталось ";
    const std::size_t at = line.find(mark);
    if (at == std::string::npos || !line.ends_with(" с")) return std::nullopt;
    return std::stoi(line.substr(at + mark.size()));
}

class TimeLeftWindowTest : public WindowFixture {
  protected:
    TimeLeftWindowTest() {
        std::string playlist;
        for (int song = 1; song <= kSongs; ++song) {
            const std::string name = "Трек " + std::to_string(song) + ".mp3";
            temp.write("music/" + name, std::string(kSongBytes, static_cast<char>(song)));
            playlist += name + "\r\n";
        }
        playlist_ = temp.write("music/Дорога.m3u", playlist);
    }

    int Bar() { return Find<QProgressBar>("ProgressBar").value(); }

    std::string playlist_;
    const std::string cardData = temp.mkdir("card-data");
    const std::string cardMount = temp.mkdir("card");
};

// At a quarter, half and three quarters of the bar the time shown is within a quarter of what
// the run then still takes (the time shown being rounded up to whole seconds), the read-back
// counted in the work done and left.
TEST_F(TimeLeftWindowTest, AtAQuarterHalfAndThreeQuartersTheTimeLeftIsTrue) {
    FaultFileSystem card(cardData, cardMount);
    if (!card.mounted()) GTEST_SKIP() << card.error();
    Faults faults;
    faults.writeRate = kWriteRate;
    faults.readRate = kReadRate;
    card.Set(faults);
    dialogs.AnswerOpenFile(playlist_);
    Click("Button1");
    dialogs.AnswerSelectDirectory(cardMount);
    Click("Button5");
    ASSERT_TRUE(CheckBox("CheckOnCardBox").isChecked());

    struct Seen {
        int permille;
        std::string line;
        Clock::time_point at;
    };
    std::vector<Seen> seen;
    const auto begun = Clock::now();
    std::optional<double> firstShown;  // seconds into the run
    Click("Button6");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::string line = Label("ProgressLine");
            if (!firstShown && SecondsLeft(line))
                firstShown = std::chrono::duration<double>(Clock::now() - begun).count();
            const int next = 250 * static_cast<int>(seen.size() + 1);
            if (next < 1000 && Bar() >= next) seen.push_back({next, line, Clock::now()});
            return !form.CopyRunning();
        },
        60000));
    const auto ended = Clock::now();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    ASSERT_EQ(seen.size(), 3u);
    ASSERT_TRUE(firstShown);
    EXPECT_GE(*firstShown, 2.0) << "nothing is told for the run's first two seconds";
    for (const Seen& at : seen) {
        SCOPED_TRACE(at.line);
        const double truth = std::chrono::duration<double>(ended - at.at).count();
        std::cout << at.permille / 10 << " %: " << at.line << "; the run then took " << truth
                  << " s\n";
        const std::optional<int> shown = SecondsLeft(at.line);
        ASSERT_TRUE(shown);
        // An estimate within ±25 %, rounded up.
        EXPECT_GE(*shown, 0.75 * truth);
        EXPECT_LT(*shown - 1, 1.25 * truth);
    }
}

}  // namespace
}  // namespace trekvoz::testing
