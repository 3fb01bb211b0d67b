#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/playlists/EntryPipe.h"
#include "core/playlists/LocationResolver.h"
#include "core/playlists/PlaylistEntry.h"
#include "platform/system/Mutex.h"

namespace trekvoz::playlists {

struct LookedUpEntry {
    PlaylistEntry entry;
    Resolution resolution;
};

// Looks the files of a pipe's entries up on a few threads, each with a resolver of its own,
// and hands them on in playlist order: a look-up is one system call, and the calls of
// several threads run side by side. A resolution depends only on the entry and the disk, so
// it is the same on any thread. Bounded: a thread takes no batch while the reading side is
// that far behind.
class OrderedLookups final {
  public:
    // Starts up to `threads` threads (fewer when the system gives fewer); with none, NextBatch
    // looks each batch up itself.
    OrderedLookups(EntryPipe& pipe, const std::string& playlistPath, LocationForm form,
                   unsigned threads);
    // Abandons the pipe and waits for the threads.
    ~OrderedLookups();
    OrderedLookups(const OrderedLookups&) = delete;
    OrderedLookups& operator=(const OrderedLookups&) = delete;

    // The next batch in playlist order; empty once the pipe is drained.
    std::vector<LookedUpEntry> NextBatch();

  private:
    static constexpr std::size_t kBatchesAhead = 8;

    void LookUp();  // one thread's loop
    std::vector<LookedUpEntry> Resolved(LocationResolver& resolver,
                                        std::vector<PlaylistEntry> batch) const;

    EntryPipe& pipe_;
    const std::string playlistPath_;
    const LocationForm form_;
    // Held while a batch is taken from the pipe and numbered: the numbers follow the pipe.
    platform::Mutex takeMutex_;
    std::size_t taken_ GUARDED_BY(takeMutex_) = 0;
    platform::Mutex mutex_;
    std::condition_variable_any changed_;
    std::map<std::size_t, std::vector<LookedUpEntry>> done_ GUARDED_BY(mutex_);  // by number
    std::size_t handedOn_ GUARDED_BY(mutex_) = 0;
    // The number of batches, once the pipe is drained.
    std::optional<std::size_t> end_ GUARDED_BY(mutex_);
    bool stopping_ GUARDED_BY(mutex_) = false;
    std::optional<LocationResolver> ownResolver_;  // NextBatch's, when no thread started
    std::vector<std::jthread> threads_;            // last: they stop before the rest goes
};

}  // namespace trekvoz::playlists
