#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "copy/CopyRun.h"
#include "copy/texts/CopyReport.h"
#include "tests/support/NumberFormats.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace trekvoz::testing {

// The main window as the run sees it: options, a record of what the run asked of it, and an
// event loop of its own for what the worker posts. Its end of a completed copy phase does to
// the state what "Очистить список" does.
class RecordingWindow final : public CopyRunWindow {
  public:
    explicit RecordingWindow(ProgramState& state) : state_(state) {}

    bool writeMpl = false, writeM3u8 = false, makeSubfolder = false, translit = false,
         prefixed = false, readBack = true, deleteRemoved = false;
    std::optional<Conversion> conversion;
    PlayerSettings player;
    std::vector<std::string> calls;
    std::string report;
    bool cardMayGo = false;
    bool Completed() const { return !calls.empty() && calls.back() == "end"; }

    CopyOptions Options() const override {
        CopyOptions options;
        options.writeMpl = writeMpl;
        options.writeM3u8 = writeM3u8;
        options.makeSubfolder = makeSubfolder;
        options.translit = translit;
        options.prefixed = prefixed;
        options.readBack = readBack;
        options.deleteRemoved = deleteRemoved;
        options.conversion = conversion;
        options.player = player;
        return options;
    }
    void BeginPreparing() override {}
    void EndPreparing() override {}
    void BeginCopyPhase() override { calls.push_back("begin"); }
    void ShowCopying(const std::string& source) override { calls.push_back("show " + source); }
    void EndCopyPhase(bool completed) override {
        calls.push_back(completed ? "end" : "end, list kept");
        if (!completed) return;
        ClearTrackQueues(state_.tracks());
        state_.DestFolder.clear();
    }
    void ShowReport(const CopyReport& shown) override {
        report = shown.text;
        cardMayGo = shown.cardMayGo;
    }
    void Post(std::function<void()> call) override {
        {
            const std::lock_guard lock(mutex_);
            posted_.push_back(std::move(call));
        }
        wake_.notify_one();
    }

    // Runs what the worker posts until the run has ended, failing after `within`.
    void RunUntilEnded(const CopyRun& run, std::chrono::seconds within = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (run.Running()) {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_until(lock, deadline, [this] { return !posted_.empty(); })) {
                ADD_FAILURE() << "the copy run did not end";
                return;
            }
            const std::function<void()> call = std::move(posted_.front());
            posted_.pop_front();
            lock.unlock();
            call();
        }
    }

  private:
    ProgramState& state_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> posted_;
};

// A destination "card", a music folder with the playlist Дорога.m3u, and an empty list.
struct CopyRunFixture {
    CopyRunFixture() {
        state.Tracks.emplace();
        state.PlaylistFile = dir.at("music/Дорога.m3u");
        state.DestFolder = card;
    }

    // A found entry whose file holds its own path below the music folder, with the title and
    // length a playlist gave it.
    std::string Found(const std::string& name, std::string title = {},
                      std::optional<std::int64_t> seconds = std::nullopt) {
        std::string path = dir.write("music/" + name, name);
        AddTrackFile(state.tracks(), path, name.size(), kPointNumbers,
                     {std::move(title), seconds, MissingReason::None, {}, 0});
        return path;
    }

    void RunOnce(std::chrono::seconds within = std::chrono::seconds(30)) {
        CopyRun run(state, window, dialogs);
        run.Start();
        window.RunUntilEnded(run, within);
    }

    TempDir dir;
    const std::string card = dir.mkdir("card");
    ProgramState state;
    RecordingWindow window{state};
    ScriptedDialogs dialogs;
};

}  // namespace trekvoz::testing
