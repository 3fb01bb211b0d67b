#include "copy/run/FlusherPool.h"

#include <algorithm>
#include <utility>

namespace trekvoz {

using platform::CopyResult;
using platform::PaceStep;

// A read-back's chunks, cut short by the run's stop; those of a file's own read-back are
// counted for the progress.
class FlusherPool::CheckPace final : public platform::ReadPace {
  public:
    CheckPace(FlusherPool& pool, bool counted) : pool_(pool), counted_(counted) {}
    bool Read(std::uint64_t bytes) override {
        if (counted_) pool_.readBack_.fetch_add(bytes);
        return !pool_.stop_.stop_requested();
    }

  private:
    FlusherPool& pool_;
    const bool counted_;
};

FlusherPool::FlusherPool(std::stop_token stop, CardCheck& check,
                         std::atomic<std::uint64_t>& readBack, int flushers)
    : stop_(std::move(stop)), check_(check), readBack_(readBack), wakeOnStop_(stop_, Wake{this}) {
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

void FlusherPool::Wake::operator()() const {
    const std::lock_guard lock(pool->mutex_);
    pool->changed_.notify_all();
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
        if (GivingUp()) return PaceStep::GiveUp;
        if (inFlightBytes_ + unsettled <= Budget(unsettled)) return PaceStep::Go;
        if (inFlightFiles_ == 0) return unsettled > 0 ? PaceStep::Settle : PaceStep::Go;
        // The older files first: wait for one of them to be done.
        const std::size_t files = inFlightFiles_;
        changed_.wait(lock, stop_, [&] { return inFlightFiles_ != files; });
    }
}

bool FlusherPool::GivingUp() const {
    return stop_.stop_requested() || cardLostData_.load();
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

bool FlusherPool::Hand(std::size_t item, platform::ReplacingFile file,
                       platform::ContentDigest written, std::uint64_t unsettled) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, stop_, [this] { return inFlightFiles_ < kMaxFiles; });
        if (GivingUp()) return false;  // `file` goes, and its temporary file
        queue_.push_back(Job{item, std::move(file), std::move(written), unsettled});
        ++inFlightFiles_;
        ++unplaced_;
        inFlightBytes_ += unsettled;
    }
    changed_.notify_all();
    return true;
}

void FlusherPool::Pass(std::size_t item) {
    {
        const std::lock_guard lock(mutex_);
        EndTurn(item);
    }
    changed_.notify_all();
}

std::size_t FlusherPool::Unplaced() {
    const std::lock_guard lock(mutex_);
    return unplaced_;
}

std::vector<FlusherPool::Done> FlusherPool::TakeDone() {
    const std::lock_guard lock(mutex_);
    return std::exchange(done_, {});
}

void FlusherPool::Drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return unplaced_ == 0; });
}

void FlusherPool::Flusher() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || ParkedDue() || closing_; });
        Done done;
        if (ParkedDue()) {
            {
                Job job = std::move(parked_.begin()->second);
                parked_.erase(parked_.begin());
                lock.unlock();
                done = PutInPlace(job);
            }  // a copy not put in place is removed here, before anyone hears it is done
            lock.lock();
        } else if (!queue_.empty()) {
            std::uint64_t unsettled = 0;
            std::optional<Job> settled;
            {
                Job job = std::move(queue_.front());
                queue_.pop_front();
                unsettled = job.unsettled;
                lock.unlock();
                CopyResult result = Settle(job);
                if (result.ok())
                    settled.emplace(std::move(job));
                else
                    done = Done{job.item, result};
            }  // a copy that failed is removed here, before anyone hears it is done
            lock.lock();
            --inFlightFiles_;
            inFlightBytes_ -= unsettled;
            if (settled) {
                // Flushed and checked: it waits for its turn aside.
                const std::size_t item = settled->item;
                parked_.emplace(item, std::move(*settled));
                changed_.notify_all();
                continue;
            }
        } else {
            return;  // closing, with nothing left that may go into place
        }
        EndTurn(done.item);
        --unplaced_;
        done_.push_back(done);
        changed_.notify_all();
    }
}

platform::CopyResult FlusherPool::Settle(Job& job) {
    if (GivingUp()) return platform::GivenUpCopy();
    if (CopyResult flushed = job.file.Flush(); !flushed.ok()) return flushed;
    if (!check_.on()) return {};
    CheckPace pace(*this, /*counted=*/true);
    platform::ReadPath how = platform::ReadPath::PagesDropped;
    CopyResult checked = platform::CheckOnMedium(job.file.path(), job.written, &pace, how);
    check_.ReadBy(how);
    return checked;
}

FlusherPool::Done FlusherPool::PutInPlace(Job& job) {
    // A stop discards what has not taken its name yet, even what is on the medium already.
    if (GivingUp()) return {job.item, platform::GivenUpCopy()};
    Done done{job.item, job.file.Commit()};
    if (!done.result.ok()) return done;
    check_.Placed(job.item, job.file.target(), std::move(job.written));
    CheckPace stopOnly(*this, /*counted=*/false);
    done.cardLostData = !check_.EarliestStillHolds(&stopOnly);
    // Nothing more goes onto a card that loses what it takes.
    if (done.cardLostData) cardLostData_.store(true);
    return done;
}

bool FlusherPool::ParkedDue() const {
    if (parked_.empty()) return false;
    return GivingUp() || parked_.begin()->first == nextTurn_;
}

void FlusherPool::EndTurn(std::size_t item) {
    doneOutOfTurn_.insert(item);
    while (doneOutOfTurn_.erase(nextTurn_) != 0) ++nextTurn_;
}

}  // namespace trekvoz
