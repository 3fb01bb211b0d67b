#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "copy/CopyPlanner.h"

namespace trekvoz {

// The window's side of the planning worker (CopyPlanner): it hands the worker the window's
// requests and takes the answers on the window's thread, shows only the newest plan, says when
// the folder has not answered for a while, and has the chosen folder looked at again now and
// then.
class CopyPlanning final {
  public:
    // How long the worker may take before the folder counts as not answering.
    static constexpr std::chrono::milliseconds kSilence{5000};
    // How often the chosen folder's free space is looked at again.
    static constexpr std::chrono::milliseconds kLookPeriod{5000};

    // `answered` gets each answer about the chosen folder on the window's thread that changes
    // what the window shows: an answer's totals only while no newer plan is on its way, a
    // look's facts only when they differ from the last ones (or the folder was silent until
    // then). `silent` is told when the folder has not answered for kSilence; `mayLook` says
    // whether a look at the folder is welcome now.
    CopyPlanning(QObject& window, std::function<void(const PlanAnswer&)> answered,
                 std::function<void()> silent, std::function<bool()> mayLook);

    // A folder newly chosen by the user (`chosen`), or the chosen one written to: everything
    // about it is read anew, and the looks at it begin.
    void Choose(PlanSnapshot snapshot, bool chosen);
    // The plan again, from what the worker read of the chosen folder.
    void Plan(PlanSnapshot snapshot);
    // The chosen folder's free space again, and its listing where the folder changed.
    void Look();
    // No folder chosen any more: no answer about the last one is shown.
    void Forget();

    // Every request answered, the answers shown.
    bool Idle() const { return answeredUpTo_ >= planner_.LastRequest(); }
    // The folder has not answered for kSilence, and has not answered since.
    bool Silent() const { return silent_; }
    void SetLookPeriod(std::chrono::milliseconds period) { looks_.setInterval(period); }
    std::function<void()> Replanner() const { return planner_.Replanner(); }

  private:
    void Asked(std::uint64_t request);
    void Take(const PlanAnswer& answer);
    void FolderSilent();

    QObject& window_;
    const std::function<void(const PlanAnswer&)> onAnswer_;
    const std::function<void()> onSilence_;
    const std::function<bool()> mayLook_;
    QTimer silence_;
    QTimer looks_;
    std::uint64_t answeredUpTo_ = 0;              // the last request answered
    std::uint64_t staleBelow_ = 0;                // requests before it were about a folder let go
    std::uint64_t newestPlan_ = 0;                // the last request that asked for a plan
    std::optional<DestinationFacts> shownFacts_;  // the last ones handed on
    bool silent_ = false;
    // What the worker posts to the window's thread holds this only weakly, so an answer that
    // arrives after this is gone does nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    CopyPlanner planner_;  // last: its end waits for the worker, and stops its answers
};

}  // namespace trekvoz
