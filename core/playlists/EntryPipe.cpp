#include "core/playlists/EntryPipe.h"

namespace trekvoz::playlists {

void EntryPipe::Take(PlaylistEntry entry) {
    filling_.push_back(std::move(entry));
    if (filling_.size() < kBatchSize) return;
    platform::MutexLock lock(mutex_);
    changed_.wait(
        lock, [this]() REQUIRES(mutex_) { return abandoned_ || sent_.size() < kBatchesInFlight; });
    Send();
}

void EntryPipe::Close() {
    platform::MutexLock lock(mutex_);
    Send();
    closed_ = true;
    changed_.notify_all();
}

void EntryPipe::Send() {
    if (!abandoned_ && !filling_.empty()) sent_.push_back(std::move(filling_));
    // A moved-from vector has no stated content; clear makes it empty for certain, and also drops
    // the batch after Abandon.
    filling_.clear();
    filling_.reserve(kBatchSize);
    changed_.notify_all();
}

std::vector<PlaylistEntry> EntryPipe::NextBatch() {
    platform::MutexLock lock(mutex_);
    changed_.wait(lock, [this]() REQUIRES(mutex_) { return closed_ || !sent_.empty(); });
    if (sent_.empty()) return {};
    std::vector<PlaylistEntry> batch = std::move(sent_.front());
    sent_.pop_front();
    changed_.notify_all();
    return batch;
}

void EntryPipe::Abandon() {
    const platform::MutexLock lock(mutex_);
    abandoned_ = true;
    sent_.clear();
    changed_.notify_all();
}

}  // namespace trekvoz::playlists
