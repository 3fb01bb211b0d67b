// Planning a card laid out for its player: 5,000 songs into folders of 255 against the record of
// the 5,000 already there, as the planning worker plans on a tick (the folders and records read
// once before), beside the goal of 200 ms; and the plan of the limit changed to 100, which moves
// songs by rename and writes none of them again.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "bench/BenchSupport.h"
#include "copy/CopyEnableRule.h"
#include "copy/CopyRun.h"
#include "copy/KnownCard.h"

namespace {

using namespace trekvoz;
using bench::Fail;
namespace fs = std::filesystem;

constexpr std::size_t kSongs = 5000;
constexpr double kGoalMs = 200;

// The window as a run sees it: the options, and an event loop for what the worker posts.
class QuietWindow final : public CopyRunWindow {
  public:
    CopyOptions options;
    bool completed = false;

    CopyOptions Options() const override { return options; }
    void BeginPreparing() override {}
    void EndPreparing() override {}
    void BeginCopyPhase() override {}
    void ShowCopying(const std::string&) override {}
    void EndCopyPhase(bool done) override { completed = done; }
    void ShowReport(const CopyReport&) override {}
    void Post(std::function<void()> call) override {
        const std::lock_guard lock(mutex_);
        posted_.push_back(std::move(call));
    }
    void RunUntilEnded(const CopyRun& run) {
        while (run.Running()) {
            std::function<void()> call;
            {
                const std::lock_guard lock(mutex_);
                if (!posted_.empty()) {
                    call = std::move(posted_.front());
                    posted_.pop_front();
                }
            }
            if (call)
                call();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
};

// The songs listed anew, as the window lists them.
void ListSongs(ProgramState& state, const fs::path& music) {
    state.Tracks.emplace();
    for (std::size_t number = 1; number <= kSongs; ++number) {
        const std::string path = (music / ("Song " + std::to_string(10000 + number) + ".mp3"));
        AddTrackFile(state.tracks(), path, 1024, {});
    }
}

// How long a tick's plan of the next run takes, best of five, in ms.
double TickMs(ProgramState& state, const CopyOptions& options) {
    KnownCard card;
    if (!TotalsOfNextRun(state, options, card)) Fail("the first plan was not made");
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto started = std::chrono::steady_clock::now();
        const std::optional<NextRunTotals> totals = TotalsOfNextRun(state, options, card);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        if (!totals) Fail("a tick's plan was not made");
        // Every song is on the card: a changed limit moves songs, it copies none.
        if (!totals->toWrite || totals->toWrite->files != 0)
            Fail("the plan copies songs that are on the card");
        best = std::min(best, ms);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = argc > 1 ? argv[1] : "build/bench-work";
    const bench::WorkDir work(root, "layout");
    const fs::path music = work.path() / "music";
    const fs::path card = work.path() / "card";
    fs::create_directories(music);
    fs::create_directories(card);
    for (std::size_t number = 1; number <= kSongs; ++number) {
        std::FILE* song =
            std::fopen((music / ("Song " + std::to_string(10000 + number) + ".mp3")).c_str(), "w");
        if (song == nullptr) Fail("a song could not be written");
        const std::string bytes(1024, 's');
        std::fwrite(bytes.data(), 1, bytes.size(), song);
        std::fclose(song);
    }

    ProgramState state;
    state.PlaylistFile = (music / "Дорога.m3u").native();
    state.DestFolder = card.native();
    bench::BenchDialogs dialogs;
    QuietWindow window;
    window.options.writeM3u8 = true;
    window.options.writeMpl = true;
    window.options.player.limitFilesPerFolder = true;
    window.options.player.filesPerFolder = 255;
    ListSongs(state, music);
    {
        CopyRun run(state, window, dialogs);
        run.Start();
        window.RunUntilEnded(run);
    }
    if (!window.completed) Fail("the first run did not complete");
    state.DestFolder = card.native();
    ListSongs(state, music);

    std::printf("== Planning %zu songs into folders of 255 against their record (%s) ==\n", kSongs,
                work.fileSystem().c_str());
    const double same = TickMs(state, window.options);
    std::printf("a tick, the layout as it is:     %7.1f ms (goal: under %.0f ms) %s\n", same,
                kGoalMs, same < kGoalMs ? "ok" : "MISSED");
    window.options.player.filesPerFolder = 100;
    const double changed = TickMs(state, window.options);
    std::printf("a tick, the limit changed to 100: %7.1f ms (goal: under %.0f ms) %s\n", changed,
                kGoalMs, changed < kGoalMs ? "ok" : "MISSED");
    return same < kGoalMs && changed < kGoalMs ? 0 : 1;
}
