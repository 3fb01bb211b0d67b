#include "copy/run/FlusherPool.h"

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
        if (counted_) pool_.counters_.ReadBack(bytes);
        return !pool_.stop_.stop_requested();
    }

  private:
    FlusherPool& pool_;
    const bool counted_;
};

FlusherPool::FlusherPool(std::stop_token stop, WrapCheck& wrapCheck, RunCounters& counters,
                         int flushers)
    : stop_(std::move(stop)),
      wrapCheck_(wrapCheck),
      counters_(counters),
      giveUp_(stop_),
      wakeOnStop_(giveUp_.token(), Wake{this}) {
    for (int i = 0; i < flushers; ++i) flushers_.emplace_back([this] { Flusher(); });
}

FlusherPool::~FlusherPool() {
    {
        const platform::MutexLock lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    flushers_.clear();  // joined once the queue is empty
}

void FlusherPool::Wake::operator()() const {
    const platform::MutexLock lock(pool->mutex_);
    pool->changed_.notify_all();
}

std::uint64_t FlusherPool::ChunkBytes() {
    const platform::MutexLock lock(mutex_);
    return budget_.ChunkBytes(WriteBudget::Clock::now());
}

PaceStep FlusherPool::Pace(std::uint64_t written, std::uint64_t unsettled) {
    platform::MutexLock lock(mutex_);
    budget_.Wrote(written, WriteBudget::Clock::now());
    for (;;) {
        if (GivingUp()) return PaceStep::GiveUp;
        switch (budget_.Next(unsettled, WriteBudget::Clock::now())) {
            case WriteBudget::Step::Go:
                return PaceStep::Go;
            case WriteBudget::Step::Settle:
                return PaceStep::Settle;
            case WriteBudget::Step::Wait:
                break;
        }
        const std::size_t files = budget_.filesInFlight();
        changed_.wait(lock, giveUp_.token(),
                      [&]() REQUIRES(mutex_) { return budget_.filesInFlight() != files; });
    }
}

bool FlusherPool::Hand(std::size_t item, platform::ReplacingFile file,
                       platform::ContentDigest written, std::uint64_t unsettled) {
    {
        platform::MutexLock lock(mutex_);
        changed_.wait(lock, giveUp_.token(),
                      [this]() REQUIRES(mutex_) { return budget_.TakesAFile(); });
        if (GivingUp()) return false;  // `file` goes, and its temporary file
        queue_.push_back(Job{item, std::move(file), std::move(written), unsettled});
        budget_.Handed(unsettled);
        ++unplaced_;
    }
    changed_.notify_all();
    return true;
}

void FlusherPool::Pass(std::size_t item) {
    {
        const platform::MutexLock lock(mutex_);
        turns_.End(item);
    }
    changed_.notify_all();
}

std::size_t FlusherPool::Unplaced() {
    const platform::MutexLock lock(mutex_);
    return unplaced_;
}

std::vector<FlusherPool::Done> FlusherPool::TakeDone() {
    const platform::MutexLock lock(mutex_);
    return std::exchange(done_, {});
}

void FlusherPool::Drain() {
    platform::MutexLock lock(mutex_);
    changed_.wait(lock, [this]() REQUIRES(mutex_) { return unplaced_ == 0; });
}

void FlusherPool::Flusher() {
    platform::MutexLock lock(mutex_);
    for (;;) {
        changed_.wait(
            lock, [this]() REQUIRES(mutex_) { return !queue_.empty() || ParkedDue() || closing_; });
        Done done;
        if (ParkedDue()) {
            {
                Job job = turns_.TakeEarliest();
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
            budget_.Settled(unsettled);
            if (settled) {
                // Flushed and checked: it waits for its turn aside.
                const std::size_t item = settled->item;
                turns_.Park(item, std::move(*settled));
                changed_.notify_all();
                continue;
            }
        } else {
            return;  // closing, with nothing left that may go into place
        }
        turns_.End(done.item);
        --unplaced_;
        done_.push_back(done);
        changed_.notify_all();
    }
}

platform::CopyResult FlusherPool::Settle(Job& job) {
    if (GivingUp()) return platform::GivenUpCopy();
    if (CopyResult flushed = job.file.Flush(); !flushed.ok()) return flushed;
    if (!wrapCheck_.on()) return {};
    CheckPace pace(*this, /*counted=*/true);
    platform::ReadPath how = platform::ReadPath::PagesDropped;
    CopyResult checked = platform::CheckOnMedium(job.file.path(), job.written, &pace, how);
    wrapCheck_.ReadBy(how);
    return checked;
}

FlusherPool::Done FlusherPool::PutInPlace(Job& job) {
    // A stop discards what has not taken its name yet, even what is on the medium already.
    if (GivingUp()) return {job.item, platform::GivenUpCopy()};
    Done done{job.item, job.file.Commit()};
    if (!done.result.ok()) return done;
    wrapCheck_.Placed(job.item, job.file.target(), std::move(job.written));
    CheckPace stopOnly(*this, /*counted=*/false);
    done.cardLostData = !wrapCheck_.EarliestStillHolds(&stopOnly);
    // Nothing more goes onto a card that loses what it takes.
    if (done.cardLostData) giveUp_.request_stop();
    return done;
}

bool FlusherPool::ParkedDue() const {
    return turns_.HasDue(GivingUp());
}

}  // namespace trekvoz
