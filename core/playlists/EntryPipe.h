#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <vector>

#include "core/playlists/PlaylistEntry.h"
#include "platform/system/Mutex.h"

namespace trekvoz::playlists {

// Hands the entries a parser reads on a thread of its own to the thread that looks their
// files up, in batches, so that parsing and the look-ups overlap. Bounded: the parser waits
// while the other side is behind.
class EntryPipe final : public EntrySink {
  public:
    // The parser's side. Take drops the entry once the reading side has gone.
    void Take(PlaylistEntry entry) override;
    void Close();

    // The reading side: the next batch in order; empty once the pipe is closed and drained.
    std::vector<PlaylistEntry> NextBatch();
    // The reading side stops: the parser's further entries are dropped, so it never waits.
    void Abandon();

  private:
    // Small enough that the look-ups start at once and little is left to them at the end;
    // enough in flight that neither side waits for the other often: each wait may cost a
    // wake-up of a sleeping processor.
    static constexpr std::size_t kBatchSize = 1024;
    static constexpr std::size_t kBatchesInFlight = 16;

    void Send() REQUIRES(mutex_);

    platform::Mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<PlaylistEntry> filling_;  // the parser's own, never shared
    std::deque<std::vector<PlaylistEntry>> sent_ GUARDED_BY(mutex_);
    bool closed_ GUARDED_BY(mutex_) = false;
    bool abandoned_ GUARDED_BY(mutex_) = false;
};

}  // namespace trekvoz::playlists
