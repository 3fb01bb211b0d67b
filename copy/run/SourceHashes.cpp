#include "copy/run/SourceHashes.h"

#include "platform/write/ContentHash.h"

namespace trekvoz {

SourceHashes::SourceHashes(std::size_t items)
    : hashes_(items), thread_([this](const std::stop_token& stop) { Run(stop); }) {}

void SourceHashes::Hash(platform::UniqueFd source) {
    {
        const platform::MutexLock lock(mutex_);
        queue_.emplace_back(item_, std::move(source));
    }
    changed_.notify_all();
}

std::vector<std::optional<std::uint64_t>> SourceHashes::Wait() {
    platform::MutexLock lock(mutex_);
    changed_.wait(lock, [this]() REQUIRES(mutex_) { return queue_.empty() && !hashing_; });
    return hashes_;
}

void SourceHashes::Run(const std::stop_token& stop) {
    platform::MutexLock lock(mutex_);
    for (;;) {
        if (!changed_.wait(lock, stop, [this]() REQUIRES(mutex_) { return !queue_.empty(); }))
            return;
        auto [item, source] = std::move(queue_.front());
        queue_.pop_front();
        hashing_ = true;
        lock.unlock();
        std::optional<std::uint64_t> hash;
        {
            platform::ContentHasher hasher;
            if (hasher.AddFile(source.get()) == 0) hash = hasher.Finish().hash;
        }
        lock.lock();
        hashes_[item] = hash;
        hashing_ = false;
        changed_.notify_all();
    }
}

}  // namespace trekvoz
