#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system/Mutex.h"
#include "platform/system/UniqueFd.h"
#include "platform/write/CardWriter.h"

namespace trekvoz {

// The hashes of a run's sources for the card's record, made on a thread of their own while
// the next files are copied: each source read again from its start through the copy's own
// descriptor, from the page cache as a rule. With the read-back off, a copy then waits on
// nothing but the kernel's copy and its flush.
class SourceHashes final : public platform::LaterHashes {
  public:
    explicit SourceHashes(std::size_t items);
    SourceHashes(const SourceHashes&) = delete;
    SourceHashes& operator=(const SourceHashes&) = delete;
    // Stops after the source being hashed.
    ~SourceHashes() override = default;

    // The item whose source the writer copies next; the writer's thread alone.
    void For(std::size_t item) { item_ = item; }
    void Hash(platform::UniqueFd source) override;

    // Waits for every source handed over; per item its hash, nothing for one not copied or
    // not read again.
    std::vector<std::optional<std::uint64_t>> Wait();

  private:
    void Run(const std::stop_token& stop);

    std::size_t item_ = 0;
    platform::Mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::pair<std::size_t, platform::UniqueFd>> queue_ GUARDED_BY(mutex_);
    std::vector<std::optional<std::uint64_t>> hashes_ GUARDED_BY(mutex_);
    bool hashing_ GUARDED_BY(mutex_) = false;
    std::jthread thread_;  // last: it starts when everything above is in place
};

}  // namespace trekvoz
