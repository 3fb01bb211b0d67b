#include "copy/CopyWorker.h"

#include "copy/CopyMessages.h"

namespace trekvoz {

CopyWorker::CopyWorker(const CopyPlan& plan, platform::CardWriter writer, CopyProgress& progress)
    : plan_(plan),
      writer_(writer),
      progress_(progress),
      thread_([this](const std::stop_token& stop) { Run(stop); }) {}

// The thread's own end asks it to stop and joins it; a wait for GoOn() ends on that too.
CopyWorker::~CopyWorker() = default;

void CopyWorker::GoOn() {
    {
        const std::lock_guard lock(mutex_);
        goOn_ = true;
    }
    wake_.notify_all();
}

bool CopyWorker::WaitToGoOn(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    const bool going = wake_.wait(lock, stop, [this] { return goOn_; });
    goOn_ = false;
    return going;
}

void CopyWorker::Run(const std::stop_token& stop) {
    RunOutcome outcome;
    outcome.items.assign(plan_.items.size(), ItemOutcome::NotReached);
    for (std::size_t index = 0; index < plan_.items.size() && !stop.stop_requested(); ++index) {
        const PlanItem& item = plan_.items[index];
        if (item.action == PlanAction::CopiedEarlier) {
            outcome.items[index] = outcome.items[item.copiedBy];
            continue;
        }
        progress_.ItemStarted(index);
        std::optional<std::uint64_t> device;
        if (item.stamp) device = item.stamp->device;
        const platform::CopyResult copied = writer_.Copy(item.source, item.targetPath, device);
        if (copied.ok()) {
            outcome.items[index] = ItemOutcome::Copied;
            continue;
        }
        outcome.items[index] = ItemOutcome::Failed;
        if (StopsTheRun(copied.error())) {
            outcome.stop = RunOutcome::Stop{index, copied.error()};
            break;
        }
        progress_.ItemFailed(index, copied.error());
        if (!WaitToGoOn(stop)) break;
    }
    outcome.playlistsNotUpdated = BringPlaylistsInLine(plan_, outcome.items, writer_);
    progress_.Finished(std::move(outcome));
}

}  // namespace trekvoz
