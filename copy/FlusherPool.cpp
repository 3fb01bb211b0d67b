#include "copy/FlusherPool.h"

#include <algorithm>
#include <utility>

namespace trekvoz {

using platform::CopyResult;
using platform::PaceStep;

FlusherPool::FlusherPool(std::stop_token stop, int flushers) : stop_(std::move(stop)) {
    for (int i = 0; i < flushers; ++i) flushers_.emplace_back([this] { Flusher(); });
}

FlusherPool::~FlusherPool() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    flushers_.clear();  // joined once the queue is empty
}

std::uint64_t FlusherPool::ChunkBytes() {
    const std::lock_guard lock(mutex_);
    if (!firstWrite_) firstWrite_ = Clock::now();
    const double seconds = SecondsSinceTheFirstWrite();
    if (seconds < kSecondsPerChunk) return kStartChunk;
    // The worker's own pace, its waits for the medium included: on a card whose writes take
    // their time (FUSE), a flush has nothing left to do, so this is the one measure there.
    const double rate = static_cast<double>(written_) / seconds;
    const auto chunk = static_cast<std::uint64_t>(kSecondsPerChunk * rate);
    return std::clamp(chunk / 4096 * 4096, kLeastChunk, kMostChunk);
}

PaceStep FlusherPool::Pace(std::uint64_t written, std::uint64_t unsettled) {
    std::unique_lock lock(mutex_);
    if (!firstWrite_) firstWrite_ = Clock::now();
    written_ += written;
    for (;;) {
        if (stop_.stop_requested()) return PaceStep::GiveUp;
        if (inFlightBytes_ + unsettled <= Budget(unsettled)) return PaceStep::Go;
        if (inFlightFiles_ == 0) return unsettled > 0 ? PaceStep::Settle : PaceStep::Go;
        // The older files first: wait for one of them to be done.
        const std::size_t files = inFlightFiles_;
        changed_.wait(lock, stop_, [&] { return inFlightFiles_ != files; });
    }
}

double FlusherPool::SecondsSinceTheFirstWrite() const {
    return std::chrono::duration<double>(Clock::now() - *firstWrite_).count();
}

std::uint64_t FlusherPool::Budget(std::uint64_t unsettled) const {
    const double seconds = SecondsSinceTheFirstWrite();
    const std::uint64_t pending = inFlightBytes_ + unsettled;
    const std::uint64_t onMedium = written_ > pending ? written_ - pending : 0;
    if (seconds < 0.25 || onMedium == 0) return kStartBytes;
    const double rate = static_cast<double>(onMedium) / seconds;
    return std::max(kLeastBytes, static_cast<std::uint64_t>(kSecondsInFlight * rate));
}

bool FlusherPool::Hand(std::size_t item, platform::ReplacingFile file, std::uint64_t unsettled) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, stop_, [this] { return inFlightFiles_ < kMaxFiles; });
        if (stop_.stop_requested()) return false;  // `file` goes, and its temporary file
        queue_.push_back(Job{item, std::move(file), unsettled});
        ++inFlightFiles_;
        inFlightBytes_ += unsettled;
    }
    changed_.notify_all();
    return true;
}

std::vector<FlusherPool::Done> FlusherPool::TakeDone() {
    const std::lock_guard lock(mutex_);
    return std::exchange(done_, {});
}

void FlusherPool::Drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return inFlightFiles_ == 0; });
}

void FlusherPool::Flusher() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
        if (queue_.empty()) return;
        Done done;
        std::uint64_t unsettled = 0;
        {
            Job job = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            done = {job.item, PutInPlace(job.file)};
            unsettled = job.unsettled;
        }  // a copy not put in place is removed here, before anyone hears it is done
        lock.lock();
        --inFlightFiles_;
        inFlightBytes_ -= unsettled;
        done_.push_back(done);
        changed_.notify_all();
    }
}

CopyResult FlusherPool::PutInPlace(platform::ReplacingFile& file) const {
    if (stop_.stop_requested()) return platform::GivenUpCopy();
    if (CopyResult flushed = file.Flush(); !flushed.ok()) return flushed;
    // A stop discards what has not taken its name yet, even what is on the medium already.
    if (stop_.stop_requested()) return platform::GivenUpCopy();
    return file.Commit();
}

}  // namespace trekvoz
