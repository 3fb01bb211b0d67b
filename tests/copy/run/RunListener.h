#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "copy/run/CopyWorker.h"

namespace trekvoz::testing {

// Hears a worker's failures and its end, and answers each failure at once so that the run
// goes on. Tests that hear more derive from it and guard what they keep with mutex_.
class RunListener : public CopyProgress {
  public:
    using Failures = std::vector<std::pair<std::size_t, platform::CopyError>>;

    void ItemStarted(std::size_t) override {}
    void ItemFailed(std::size_t item, const platform::CopyError& error) override {
        const std::lock_guard lock(mutex_);
        failures_.emplace_back(item, error);
        changed_.notify_all();
    }
    void Finished(RunOutcome result) override {
        const std::lock_guard lock(mutex_);
        outcome_ = std::move(result);
        changed_.notify_all();
    }

    // Waits for the end, answering each failure at once; the run's outcome.
    RunOutcome Wait(CopyWorker& worker) {
        std::unique_lock lock(mutex_);
        std::size_t answered = 0;
        while (!outcome_) {
            changed_.wait(lock);
            for (; answered < failures_.size(); ++answered) worker.GoOn();
        }
        return *outcome_;
    }

    Failures failures() {
        const std::lock_guard lock(mutex_);
        return failures_;
    }

  protected:
    std::mutex mutex_;
    std::condition_variable changed_;

  private:
    Failures failures_;
    std::optional<RunOutcome> outcome_;
};

}  // namespace trekvoz::testing
