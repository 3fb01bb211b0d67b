#include "copy/run/WriteBudget.h"

#include <algorithm>

namespace trekvoz {

void WriteBudget::Begin(Clock::time_point now) {
    if (!firstWrite_) firstWrite_ = now;
}

double WriteBudget::SecondsWriting(Clock::time_point now) const {
    if (!firstWrite_) return 0;
    return std::chrono::duration<double>(now - *firstWrite_).count();
}

std::uint64_t WriteBudget::ChunkBytes(Clock::time_point now) {
    Begin(now);
    const double seconds = SecondsWriting(now);
    if (seconds < kSecondsPerChunk) return kStartChunk;
    // The worker's own pace, its waits for the medium included: on a card whose writes take
    // their time (FUSE), a flush has nothing left to do, so this is the one measure there.
    const double rate = static_cast<double>(written_) / seconds;
    const auto chunk = static_cast<std::uint64_t>(kSecondsPerChunk * rate);
    return std::clamp(chunk / 4096 * 4096, kLeastChunk, kMostChunk);
}

void WriteBudget::Wrote(std::uint64_t bytes, Clock::time_point now) {
    Begin(now);
    written_ += bytes;
}

WriteBudget::Step WriteBudget::Next(std::uint64_t unsettled, Clock::time_point now) const {
    if (inFlight_ + unsettled <= Allowed(unsettled, now)) return Step::Go;
    if (files_ == 0) return unsettled > 0 ? Step::Settle : Step::Go;
    // The older files first: wait for one of them to be done.
    return Step::Wait;
}

std::uint64_t WriteBudget::Allowed(std::uint64_t unsettled, Clock::time_point now) const {
    const double seconds = SecondsWriting(now);
    const std::uint64_t pending = inFlight_ + unsettled;
    const std::uint64_t onMedium = written_ > pending ? written_ - pending : 0;
    if (seconds < kSecondsToKnowTheRate || onMedium == 0) return kStartBytes;
    const double rate = static_cast<double>(onMedium) / seconds;
    return std::max(kLeastBytes, static_cast<std::uint64_t>(kSecondsInFlight * rate));
}

void WriteBudget::Handed(std::uint64_t unsettled) {
    ++files_;
    inFlight_ += unsettled;
}

void WriteBudget::Settled(std::uint64_t unsettled) {
    --files_;
    inFlight_ -= unsettled;
}

}  // namespace trekvoz
