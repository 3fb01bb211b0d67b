#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "copy/run/RunOutcome.h"
#include "platform/system/Mutex.h"
#include "platform/write/ContentHash.h"
#include "platform/write/ReadBack.h"

namespace trekvoz {

// The files a run put on the card, with what was written to each, read again to see a card
// that stores less than it claims: on a card that wraps, the file just written reads back
// right, and the earlier ones are what changes. Its calls may come from any thread.
class WrapCheck final {
  public:
    // `on`: the files are read back. `driverMayCache`: the card's driver may answer a read
    // from a cache of its own (DestinationTraits::readsMayHitDriverCache).
    WrapCheck(bool on, bool driverMayCache);
    WrapCheck(const WrapCheck&) = delete;
    WrapCheck& operator=(const WrapCheck&) = delete;

    bool on() const { return on_; }

    // The item's file took its name at `path`, with what was written to it; files come in the
    // order they took their names. Unchecked, they are kept for their hashes alone.
    void Placed(std::size_t item, std::string path, platform::ContentDigest written);
    // How a read-back of the run got to the card.
    void ReadBy(platform::ReadPath path);

    // After a file's check: the head of the earliest file of the run, read again, still holds
    // what was written. A read that fails or is stopped tells nothing: true.
    bool EarliestStillHolds(platform::ReadPace* pace);
    // At the end: every file of the run read again by samples (SampleBlocks); those that no
    // longer hold what was written are removed from the card, and their items returned.
    std::vector<std::size_t> RemoveDamaged(platform::ReadPace* pace);

    // Per item of a plan of `items`: the hash of what was written, once its file took its name.
    std::vector<std::optional<std::uint64_t>> Hashes(std::size_t items) const;
    ReadBackOutcome Outcome() const;

  private:
    struct PlacedFile {
        std::size_t item;
        std::string path;
        platform::ContentDigest written;
    };

    void LostDataAt(std::size_t placed) REQUIRES(mutex_);

    const bool on_;
    mutable platform::Mutex mutex_;
    std::vector<PlacedFile> files_ GUARDED_BY(mutex_);
    ReadBackOutcome outcome_ GUARDED_BY(mutex_);
};

}  // namespace trekvoz
