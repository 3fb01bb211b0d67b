#include "copy/run/RunCounters.h"

#include <algorithm>

namespace trekvoz {
namespace {

std::vector<std::size_t> FileNumbers(const CopyPlan& plan) {
    std::vector<std::size_t> numbers;
    numbers.reserve(plan.items.size());
    std::size_t copied = 0;
    for (const PlanItem& item : plan.items)
        numbers.push_back(item.action == PlanAction::Copy ? ++copied : 0);
    return numbers;
}

}  // namespace

RunCounters::RunCounters(const CopyPlan& plan, bool checking)
    : files_(ToCopy(plan).files),
      checking_(checking),
      fileNumbers_(FileNumbers(plan)),
      totalBytes_(ToCopy(plan).bytes),
      conversionsLeft_(static_cast<std::size_t>(std::ranges::count_if(plan.items, Converts))) {}

RunProgress RunCounters::Progress() const {
    RunProgress progress;
    progress.file = file_.load();
    progress.files = files_;
    progress.bytes = bytes_.load();
    progress.totalBytes = totalBytes_.load();
    progress.checking = checking_;
    progress.readBackBytes = readBack_.load();
    progress.converting = conversionsLeft_.load() > 0;
    return progress;
}

void RunCounters::Writes(std::size_t item) {
    file_.store(fileNumbers_[item]);
}

void RunCounters::Wrote(std::uint64_t written, std::uint64_t planned) {
    bytes_.store(bytesBefore_ + std::min(written, planned));
}

void RunCounters::Done(std::uint64_t planned) {
    bytesBefore_ += planned;
    bytes_.store(bytesBefore_);
}

void RunCounters::ReadBack(std::uint64_t bytes) {
    readBack_.fetch_add(bytes);
}

void RunCounters::ConversionEnded(std::uint64_t estimate, std::optional<std::uint64_t> real) {
    conversionsLeft_.fetch_sub(1);
    // Unsigned: adding the difference modulo 2^64 takes off what the estimate had too much.
    if (real) totalBytes_.fetch_add(*real - estimate);
}

}  // namespace trekvoz
