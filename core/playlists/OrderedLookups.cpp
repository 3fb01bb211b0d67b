#include "core/playlists/OrderedLookups.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace trekvoz::playlists {

OrderedLookups::OrderedLookups(EntryPipe& pipe, const std::string& playlistPath, LocationForm form,
                               unsigned threads)
    : pipe_(pipe), playlistPath_(playlistPath), form_(form) {
    threads_.reserve(threads);
    try {
        while (threads_.size() < threads) threads_.emplace_back([this] { LookUp(); });
    } catch (const std::system_error&) {
        // No more threads to be had: those that started do the work.
    }
    if (threads_.empty()) ownResolver_.emplace(playlistPath_);
}

OrderedLookups::~OrderedLookups() {
    {
        const platform::MutexLock lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // A thread waiting for the parser's next batch is woken when the parser closes the pipe,
    // which it does without waiting once the pipe is abandoned.
    pipe_.Abandon();
    threads_.clear();
}

std::vector<LookedUpEntry> OrderedLookups::NextBatch() {
    if (ownResolver_) return Resolved(*ownResolver_, pipe_.NextBatch());
    platform::MutexLock lock(mutex_);
    changed_.wait(
        lock, [this]() REQUIRES(mutex_) { return done_.contains(handedOn_) || end_ == handedOn_; });
    const auto found = done_.find(handedOn_);
    if (found == done_.end()) return {};
    std::vector<LookedUpEntry> batch = std::move(found->second);
    done_.erase(found);
    ++handedOn_;
    changed_.notify_all();
    return batch;
}

void OrderedLookups::LookUp() {
    LocationResolver resolver(playlistPath_);
    for (;;) {
        std::vector<PlaylistEntry> batch;
        std::size_t number = 0;
        {
            const platform::MutexLock take(takeMutex_);
            {
                platform::MutexLock lock(mutex_);
                changed_.wait(lock, [this]() REQUIRES(mutex_, takeMutex_) {
                    return stopping_ || taken_ < handedOn_ + kBatchesAhead;
                });
                if (stopping_) return;
            }
            batch = pipe_.NextBatch();
            number = taken_++;
        }
        if (batch.empty()) {
            {
                const platform::MutexLock lock(mutex_);
                // Of the threads that find the pipe drained, the first took the lowest number,
                // but it may come here last.
                end_ = std::min(end_.value_or(number), number);
            }
            changed_.notify_all();
            return;
        }
        std::vector<LookedUpEntry> resolved = Resolved(resolver, std::move(batch));
        {
            const platform::MutexLock lock(mutex_);
            done_.emplace(number, std::move(resolved));
        }
        changed_.notify_all();
    }
}

std::vector<LookedUpEntry> OrderedLookups::Resolved(LocationResolver& resolver,
                                                    std::vector<PlaylistEntry> batch) const {
    std::vector<LookedUpEntry> resolved;
    resolved.reserve(batch.size());
    for (PlaylistEntry& entry : batch) {
        Resolution resolution = resolver.Resolve(entry, form_);
        resolved.push_back({std::move(entry), std::move(resolution)});
    }
    return resolved;
}

}  // namespace trekvoz::playlists
